#pragma once
// The real-time punch control for Qt hosts: a QObject around CSelvaroCtrl whose listening
// sockets join the Qt event loop, and whose punches arrive as the signal OnReceiveGLogData on
// the thread that owns the object (the GUI thread).

#include "CSelvaroCtrl.h"

#include <QDateTime>
#include <QObject>
#include <QString>

namespace velmor::selvaro {

class SelvaroQt : public QObject {
    Q_OBJECT
public:
    explicit SelvaroQt(QObject *parent = nullptr);
    ~SelvaroQt() override;

    Q_INVOKABLE int OpenNetwork(int anHostPort);
    Q_INVOKABLE int CloseNetwork(int anHostPort);

    QString localAddress() const;
    // Records raised whose date fields form no valid date.
    quint64 impossibleDateCount() const;

signals:
    // anLogDate is the punch's local date and time, seconds exact; an invalid QDateTime for a
    // record whose date fields form no valid date (the other arguments as received).
    void OnReceiveGLogData(const QString &astrDeviceIP, int anDevicePort, int vnDeviceID, int anSEnrollNumber,
                           int anVerifyMode, int anInOutMode, const QDateTime &anLogDate,
                           const QString &astrSerialNo);

private:
    CSelvaroCtrl m_control;
};

} // namespace velmor::selvaro
