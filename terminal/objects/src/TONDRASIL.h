#pragma once
// The QW-family terminal object: the functions of the ondrasil command library under the
// same names without the connection handle; one object holds one connection. Results are
// the library's codes (1 success). Calls block the calling thread.

#include <QDateTime>
#include <QObject>
#include <QString>

namespace velmor {

class TONDRASIL : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString cCLSID READ cCLSID CONSTANT)

public:
    explicit TONDRASIL(QObject *parent = nullptr);
    ~TONDRASIL() override;

    QString cCLSID() const { return QStringLiteral("ONDRASIL.OndrasilCtrl.1"); }
    bool isConnected() const { return m_handle > 0; }

    // Connection: 1 when connected, else the library's code. A second connect closes the
    // first connection.
    int CONNECTNET(int machine, const QString &ip, int port, int timeoutMs, int protocol, int password);
    void DISCONNECT();

    // Terminal control.
    int ENABLEDEVICE(int flag);
    int GETDEVICESTATUS(int kind, int &value);
    int GETDEVICEINFO(int kind, int &value);
    int SETDEVICEINFO(int kind, int value);
    int GETDEVICEVERSION(int &version);
    int GETPRODUCTDATA(int kind, QString &text);
    int SAVEENROLLDATA();
    int EMPTYENROLLDATA();
    int CLEARKEEPERDATA();

    // Clock, as one OLE date value (days since 30 December 1899).
    int GETDEVICETIME(double &date);
    int SETDEVICETIME(double date);

    // Attendance log.
    int LOADGENERALLOGDATA(int newOnly);
    int GETGENERALLOGDATA(int &enrolNumber, int &verifyMode, int &inOutMode, double &date);
    int EMPTYGENERALLOGDATA();

    // OLE dates and local date-times, to the second.
    static QDateTime fromOleDate(double date);
    static double toOleDate(const QDateTime &when);

private:
    int m_handle = 0;
};

} // namespace velmor
