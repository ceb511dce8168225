#pragma once
// The ZK-family terminal object: the operations and events the forms use, spoken over
// the terminal's own wire protocol on port 4370. Calls block the calling (GUI) thread;
// events arrive on that thread as signals, also those that came during a call (they are
// raised once the call has returned).
//
// Every bool result is true on success; GETLASTERROR then gives the terminal's reply code
// or one of the local codes of zkwire/ZkCodes.h. The machine number is accepted for the
// callers' sake and not used on the network.

#include "zkwire/ZkClient.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QSocketNotifier;

namespace velmor {

class TCZKEM : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString cCLSID READ cCLSID CONSTANT)

public:
    // TCP first, then UDP when no TCP connection can be opened; or one of them only.
    enum class Protocol { Auto, Tcp, Udp };

    explicit TCZKEM(QObject *parent = nullptr);
    ~TCZKEM() override;

    QString cCLSID() const { return QStringLiteral("zkemkeeper.ZKEM.1"); }
    void setProtocol(Protocol protocol) { m_protocol = protocol; }
    // How long a reply (and a connection) may take, in milliseconds.
    void setTimeout(int ms);
    bool isConnected() const { return m_client.connected(); }
    zk::Transport transport() const { return m_client.transport(); }

    // Connection.
    bool CONNECT_NET(const QString &ip, int port);
    bool DISCONNECT();
    bool ISTFTMACHINE(int machine);

    // Lock and refresh.
    bool ENABLEDEVICE(int machine, bool enable);
    bool REFRESHDATA(int machine);
    bool CANCELOPERATION();
    bool CLEARADMINISTRATORS(int machine);

    // Attendance log.
    bool READALLGLOGDATA(int machine);
    bool SSR_GETGENERALLOGDATA(int machine, QString &user, int &verifyMode, int &inOutMode, int &year, int &month,
                               int &day, int &hour, int &minute, int &second, int &workCode);
    // One entry of the log as SSR_GETGENERALLOGDATA gives it.
    struct LogEntry {
        QString user;
        int verifyMode = 0, inOutMode = 0, year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0,
            workCode = 0;
    };
    // The log read as READALLGLOGDATA reads it, each entry handed to `each` as soon as it
    // is decoded, in the terminal's order, and none kept (SSR_GETGENERALLOGDATA then has
    // nothing): a log of hundreds of thousands of entries is never held whole. False when
    // the read failed, also after entries were handed on.
    bool READALLGLOGDATA(int machine, const std::function<void(const LogEntry &)> &each);
    bool CLEARGLOG(int machine);

    // Device data.
    bool GETDEVICESTATUS(int machine, int kind, int &value);
    bool GETSERIALNUMBER(int machine, QString &serial);
    bool GETDEVICETIME(int machine, int &year, int &month, int &day, int &hour, int &minute, int &second);
    bool SETDEVICETIME(int machine);
    bool PLAYVOICEBYINDEX(int index);

    // Users and cards.
    bool READALLUSERID(int machine);
    bool SSR_GETALLUSERINFO(int machine, QString &user, QString &name, QString &password, int &privilege,
                            bool &enabled);
    // The card of the last user read or looked up.
    qint64 CardNumber(int index) const;
    bool SETSTRCARDNUMBER(const QString &card);
    bool SSR_SETUSERINFO(int machine, const QString &user, const QString &name, const QString &password,
                         int privilege, bool enabled);
    bool SSR_GETUSERINFO(int machine, const QString &user, QString &name, QString &password, int &privilege,
                         bool &enabled);
    bool SSR_ENABLEUSER(int machine, const QString &user, bool enabled);
    bool SSR_DELETEENROLLDATA(int machine, const QString &user, int backupNumber);
    bool DELETEUSERINFOEX(int machine, const QString &user);

    // Templates, as base64 text of the terminal's bytes.
    bool SSR_GETUSERTMPSTR(int machine, const QString &user, int finger, QString &text, int &length);
    bool SSR_SETUSERTMPSTR(int machine, const QString &user, int finger, const QString &text);
    bool SSR_DELUSERTMPEXT(int machine, const QString &user, int finger);

    // Events and enrolment.
    bool REGEVENT(int machine, int mask);
    bool STARTENROLLEX(const QString &user, int finger, int flag = 1);
    // The enrolment of terminals without a colour screen: numeric user, no option reads and
    // no template check; the terminal starts taking presses at once (OnFinger, then
    // OnEnrollFinger).
    bool STARTENROLL(int user, int finger);
    bool STARTIDENTIFY();
    bool GETLASTERROR(int &code) const;

signals:
    void OnAttTransaction(int nEnrollNumber, int nIsInValid, int nAttState, int nVerifyMethod, int nYear, int nMonth,
                          int nDay, int nHour, int nMinute, int nSecond);
    void OnAttTransactionEx(const QString &cEnrollNumber, int nIsInValid, int nAttState, int nVerifyMethod, int nYear,
                            int nMonth, int nDay, int nHour, int nMinute, int nSecond, int nWorkCode);
    void OnFinger();
    void OnEnrollFinger(int nEnrollNumber, int nFingerIndex, int nActionResult, int nTemplateLength);
    void OnEnrollFingerEx(const QString &cEnrollNumber, int nFingerIndex, int nActionResult, int nTemplateLength);
    void OnHIDNum(int nCardNumber);

private:
    class CallScope;
    bool fail(int code);
    // DISABLEDEVICE ... ENABLEDEVICE around a step, unless the caller holds the lock.
    bool locked(const std::function<bool()> &step);
    bool fetchUsers();
    const zk::UserEntry *keptUser(const QString &user);
    bool writeUser(const zk::UserEntry &entry);
    void afterCall();
    void drainEvents();
    void raise(const zk::Packet &event);
    void watchSocket();

    zk::ZkClient m_client;
    Protocol m_protocol = Protocol::Auto;
    int m_lastError = 0;
    bool m_callerLock = false;
    std::vector<zk::UserEntry> m_users;
    bool m_usersRead = false;
    std::size_t m_userCursor = 0;
    std::optional<zk::AttSet> m_log; // as it came from the terminal
    std::size_t m_logCursor = 0;
    qint64 m_lastCard = 0;
    std::optional<std::uint32_t> m_nextCard;
    QString m_enrolUser;
    std::vector<zk::Packet> m_events;
    bool m_drainQueued = false;
    QSocketNotifier *m_notifier = nullptr;
};

} // namespace velmor
