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

    // Users and enrolments. Slots (backup numbers): 0 to 9 fingerprint templates, 10 the
    // password, 11 the card number. Templates travel as hex text, passwords and cards as
    // decimal text; names are plain text of at most 10 bytes of the terminal's code page.
    int READALLUSERID();
    // 1 and the next user-ID record of the list READALLUSERID loaded; -7 after the last.
    int GETALLUSERID(int &enrolNumber, int &backupNumber, int &privilege, int &enabled);
    int GETUSERNAME(int enrolNumber, QString &name);
    int SETUSERNAME(int enrolNumber, const QString &name);
    int GETENROLLDATAWITHSTRING(int enrolNumber, int backupNumber, int &privilege, QString &text);
    int PUTENROLLDATAWITHSTRING(int enrolNumber, int backupNumber, int privilege, const QString &text);
    int ENABLEUSER(int enrolNumber, int backupNumber, int flag);
    int DELETEENROLLDATA(int enrolNumber, int backupNumber);
    // An enrolment write that stored the record: 1, or -12 when the terminal already
    // holds it.
    static bool isStored(int result);

    // OLE dates and local date-times, to the second.
    static QDateTime fromOleDate(double date);
    static double toOleDate(const QDateTime &when);

private:
    int m_handle = 0;
};

} // namespace velmor
