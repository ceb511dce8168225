#pragma once
// The QW-family terminal object: the functions of the ondrasil command library under the
// same names without the connection handle; one object holds one connection. Results are
// the library's codes (1 success). Calls block the calling thread.

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>

#include <array>
#include <cstdint>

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
    int CONNECTCOMM(int machine, int comPort, int baudRate, const QString &dialString, int dialWait);
    int CONNECTUSB(int machine);
    void DISCONNECT();
    // A host name resolved in place to its dotted IPv4 address (left as it is when it
    // cannot be resolved, "No Host" when empty). Needs no connection.
    int CONNECTGETIP(QString &name);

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
    void POWERONALLDEVICE();
    int POWEROFFDEVICE();
    int BENUMBALLMANAGER();
    void SETFONTNAME(const QString &fontName);

    // Bell table (72 or 704 bytes by the terminal's format; the buffer is 704 bytes).
    int GETBELLTIME(int &count, QByteArray &table);
    int SETBELLTIME(int count, const QByteArray &table);
    int GETBELLTIMEWITHSTRING(int &count, QString &text);
    int SETBELLTIMEWITHSTRING(int count, const QString &text);

    // Per-user values.
    int GETUSERNEWSID(int enrolNumber, int &messageNumber);
    int SETUSERNEWSID(int enrolNumber, int messageNumber);
    int GETVERIFYMODE(int enrolNumber, int &mode);
    int SETVERIFYMODE(int enrolNumber, int mode);
    int GETACCESSTIME(int enrolNumber, int &value);
    int SETACCESSTIME(int enrolNumber, int value);

    // Adjustment record and real-time settings.
    int GETADJUSTINFO(std::array<int, 10> &values);
    int SETADJUSTINFO(const std::array<int, 10> &values);
    int GETREALTIMEINFO(std::array<std::uint32_t, 4> &words);
    int SETREALTIMEINFO(const std::array<std::uint32_t, 4> &words);

    // Clock, as one OLE date value (days since 30 December 1899).
    int GETDEVICETIME(double &date);
    int SETDEVICETIME(double date);
    int GETDEVICETIME_1(int &year, int &month, int &day, int &hour, int &minute, int &second, int &dayOfWeek);
    int SETDEVICETIME_1(int year, int month, int day, int hour, int minute, int second, int dayOfWeek);

    // Attendance log.
    int LOADGENERALLOGDATA(int newOnly);
    int GETGENERALLOGDATA(int &enrolNumber, int &verifyMode, int &inOutMode, double &date);
    int EMPTYGENERALLOGDATA();
    int GETGENERALLOGDATA_1(int &enrolNumber, int &verifyMode, int &inOutMode, int &year, int &month, int &day,
                            int &hour, int &minute, int &second);

    // Management log.
    int LOADSUPERLOGDATA(int newOnly);
    int GETSUPERLOGDATA(int &first, int &second, int &third, int &fourth, double &date);
    int GETSUPERLOGDATA_1(int &first, int &second, int &third, int &fourth, int &year, int &month, int &day,
                          int &hour, int &minute, int &seconds);
    int EMPTYSUPERLOGDATA();

    // Log files of a USB stick; without a connection they load into the library's own
    // device and are read with the same getters.
    int USBLOADGENERALLOGDATAFROMFILE(const QString &path);
    int USBLOADSUPERLOGDATAFROMFILE(const QString &path);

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
    // A template in its 1608 bytes; a password or card as its number.
    int GETENROLLDATA(int enrolNumber, int backupNumber, int &privilege, QByteArray &templateData, int &password);
    int PUTENROLLDATA(int enrolNumber, int backupNumber, int privilege, const QByteArray &templateData,
                      int password);
    int MODIFYPRIVILEGE(int enrolNumber, int backupNumber, int privilege);
    int GETNEWSMESSAGE(int messageNumber, QString &message);
    int SETNEWSMESSAGE(int messageNumber, const QString &message);

    // Access control (0 on terminals without it). Binary forms read `length` bytes into
    // the buffer and write the buffer whole.
    int GETDOORSTATUS(int &state);
    int SETDOORSTATUS(int state);
    int GETPASSTIME(int timeZone, QByteArray &buffer, int length);
    int SETPASSTIME(int timeZone, const QByteArray &buffer);
    int GETUSERPASSTIME(int enrolNumber, int &group, QByteArray &buffer, int length);
    int SETUSERPASSTIME(int enrolNumber, int group, const QByteArray &buffer);
    int GETGROUPPASSTIME(int group, QByteArray &buffer, int length);
    int SETGROUPPASSTIME(int group, const QByteArray &buffer);
    int GETGROUPMATCH(QByteArray &buffer, int length);
    int SETGROUPMATCH(const QByteArray &buffer);
    int GETPASSTIMEWITHSTRING(int timeZone, QString &text);
    int SETPASSTIMEWITHSTRING(int timeZone, const QString &text);
    int GETUSERPASSTIMEWITHSTRING(int enrolNumber, int &group, QString &text);
    int SETUSERPASSTIMEWITHSTRING(int enrolNumber, int group, const QString &text);
    int GETGROUPPASSTIMEWITHSTRING(int group, QString &text);
    int SETGROUPPASSTIMEWITHSTRING(int group, const QString &text);
    int GETGROUPMATCHWITHSTRING(QString &text);
    int SETGROUPMATCHWITHSTRING(const QString &text);

    // USB-stick enrolment file; without a connection the library's own device holds it.
    int USBREADALLENROLLDATAFROMFILE(const QString &path);
    int USBREADALLENROLLDATAFROMFILE_COLOR(const QString &path);
    int USBREADALLENROLLDATACOUNT(int &count);
    int USBGETONEENROLLDATA(int &enrolNumber, int &backupNumber, int &privilege, QByteArray &templateData,
                            int &password, int &enabled, QString &name);
    int USBGETONEENROLLDATAWITHSTRING(int &enrolNumber, int &backupNumber, int &privilege, QString &text,
                                      int &enabled, QString &name);
    int USBGETONEENROLLDATA_1(int &enrolNumber, int &backupNumber, int &attribute, int &privilege,
                              QByteArray &templateData, int &password, int &enabled, QString &name);
    int USBGETONEENROLLDATAWITHSTRING_1(int &enrolNumber, int &backupNumber, int &attribute, int &privilege,
                                        QString &text, int &enabled, QString &name);
    int USBGETONEENROLLDATA_COLOR(int &enrolNumber, int &backupNumber, int &privilege, QByteArray &templateData,
                                  int &password, int &enabled, QString &name, int unused);
    int USBGETONEENROLLDATAWITHSTRING_COLOR(int &enrolNumber, int &backupNumber, int &privilege, QString &text,
                                            int &enabled, QString &name, int unused);
    int USBSETONEENROLLDATA(int enrolNumber, int backupNumber, int privilege, const QByteArray &templateData,
                            int password, int enabled, const QString &name);
    int USBSETONEENROLLDATAWITHSTRING(int enrolNumber, int backupNumber, int privilege, const QString &text,
                                      int enabled, const QString &name);
    int USBSETONEENROLLDATA_1(int enrolNumber, int backupNumber, int attribute, int privilege,
                              const QByteArray &templateData, int password, int enabled, const QString &name);
    int USBSETONEENROLLDATAWITHSTRING_1(int enrolNumber, int backupNumber, int attribute, int privilege,
                                        const QString &text, int enabled, const QString &name);
    int USBSETONEENROLLDATA_COLOR(int enrolNumber, int backupNumber, int privilege, const QByteArray &templateData,
                                  int password, int enabled, const QString &name, int unused);
    int USBSETONEENROLLDATAWITHSTRING_COLOR(int enrolNumber, int backupNumber, int privilege, const QString &text,
                                            int enabled, const QString &name, int unused);
    int USBWRITEALLENROLLDATATOFILE(const QString &path);
    int USBWRITEALLENROLLDATATOFILE_COLOR(const QString &path, int tailKind);
    // An enrolment write that stored the record: 1, or -12 when the terminal already
    // holds it.
    static bool isStored(int result);

    // OLE dates and local date-times, to the second.
    static QDateTime fromOleDate(double date);
    static double toOleDate(const QDateTime &when);

private:
    // The call with the connection's handle, or 0 without contacting anything.
    template <typename Call>
    int connected(Call &&call) const
    {
        return m_handle > 0 ? call(m_handle) : 0;
    }

    int m_handle = 0;
};

} // namespace velmor
