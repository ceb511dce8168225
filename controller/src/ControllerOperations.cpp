#include "ControllerOperations.h"

#include "ControllerCommand.h"
#include "ResultFile.h"
#include "ResultLines.h"
#include "TCZKEM.h"

#include <QDateTime>

namespace velmor {

namespace {
const QString kCrLf = QStringLiteral("\r\n");

// The wait window for the length of one operation.
class WaitScope {
public:
    WaitScope(Progress &progress, const QString &text) : m_progress(progress) { m_progress.begin(text, 0); }
    ~WaitScope() { m_progress.end(); }

private:
    Progress &m_progress;
};

QString terminalDescription(const TerminalTarget &t, const QString &seriesWord)
{
    return terminal3(t.number) + seriesWord + t.family + ' ' + t.name + ' ' + t.ip;
}

bool isZk(const TerminalTarget &t)
{
    return t.family == QLatin1String("ZK");
}

// Closes the ZK connection however the operation leaves.
class ZkSession {
public:
    ZkSession(TCZKEM &zkem, const TerminalTarget &t) : m_zkem(zkem)
    {
        m_connected = m_zkem.CONNECT_NET(t.ip, kZkPort);
    }
    ~ZkSession() { m_zkem.DISCONNECT(); }
    bool connected() const { return m_connected; }

private:
    TCZKEM &m_zkem;
    bool m_connected = false;
};
} // namespace

ControllerOperations::ControllerOperations(TCZKEM &zkem, Progress &progress) : m_zkem(zkem), m_progress(progress) {}

std::optional<QString> ControllerOperations::run(const QString &verbName, const TerminalTarget &t)
{
    if (verbName == verb::DESC)
        return ManImportareloj(t);
    if (verbName == verb::TARJ)
        return ManregTarjeta(t);
    if (verbName == verb::SINC)
        return TSincHora(t);
    if (verbName == verb::RELO)
        return TManRelojes(t);
    return std::nullopt;
}

QString ControllerOperations::ManImportareloj(const TerminalTarget &t)
{
    WaitScope wait(m_progress, QStringLiteral("Preparando Archivo de Descarga de Equipo Nº :") + width10(t.number));
    return isZk(t) ? zkDownload(t) : QString();
}

QString ControllerOperations::ManregTarjeta(const TerminalTarget &t)
{
    WaitScope wait(m_progress, QStringLiteral("Recogiendo Datos de Equipo ") + terminalDescription(t, QStringLiteral(" Serie")));
    return isZk(t) ? zkUsers(t) : QString();
}

QString ControllerOperations::TSincHora(const TerminalTarget &t)
{
    WaitScope wait(m_progress, QStringLiteral("Chequeando Equipo ") + terminalDescription(t, QStringLiteral(" Serie ")));
    return isZk(t) ? zkClock(t) : QString();
}

QString ControllerOperations::TManRelojes(const TerminalTarget &t)
{
    WaitScope wait(m_progress, QStringLiteral("Preparando test de Equipo ") + terminalDescription(t, QStringLiteral(" Serie")));
    return isZk(t) ? zkTest(t) : QString();
}

QString ControllerOperations::zkDownload(const TerminalTarget &t)
{
    ZkSession session(m_zkem, t);
    if (!session.connected())
        return resulttext::NoConnection;
    if (!m_zkem.ISTFTMACHINE(t.number))
        return resulttext::NotCompatible;
    int count = 0;
    if (!m_zkem.READALLGLOGDATA(t.number) || !m_zkem.GETDEVICESTATUS(t.number, 6, count))
        return resulttext::DownloadFailed;
    QString text;
    text.reserve(count * 38);
    QString user;
    int verify = 0, state = 0, work = 0;
    Stamp w;
    for (int i = 0; i < count; ++i) {
        // The entries were read above; the terminal's count may run past them only when
        // a punch came in between, which the next download brings.
        if (!m_zkem.SSR_GETGENERALLOGDATA(t.number, user, verify, state, w.year, w.month, w.day, w.hour, w.minute,
                                          w.second, work))
            break;
        text += kCrLf;
        text += punchLine(user, w, t.number);
    }
    return text;
}

QString ControllerOperations::zkUsers(const TerminalTarget &t)
{
    ZkSession session(m_zkem, t);
    if (!session.connected())
        return resulttext::NoConnection;
    int count = 0;
    // Without the count, every user read is listed.
    const bool counted = m_zkem.GETDEVICESTATUS(t.number, 2, count);
    m_zkem.ENABLEDEVICE(t.number, false);
    QString text;
    if (!m_zkem.READALLUSERID(t.number)) {
        text = resulttext::UsersFailed;
    } else {
        QString user, name, password;
        int privilege = 0;
        bool enabled = false;
        int read = 0;
        do {
            if (!m_zkem.SSR_GETALLUSERINFO(t.number, user, name, password, privilege, enabled))
                break;
            text += kCrLf;
            text += userLine(user, name, QString::number(m_zkem.CardNumber(0)));
            ++read;
        } while (!counted || read < count);
    }
    m_zkem.CANCELOPERATION();
    m_zkem.ENABLEDEVICE(t.number, true);
    return text;
}

QString ControllerOperations::zkClock(const TerminalTarget &t)
{
    ZkSession session(m_zkem, t);
    if (!session.connected())
        return QString();
    Stamp w;
    // A clock that could not be read is reported like no connection, not as 00-00-0000.
    if (!m_zkem.GETDEVICETIME(t.number, w.year, w.month, w.day, w.hour, w.minute, w.second))
        return QString();
    const QDateTime now = QDateTime::currentDateTime();
    return dateText(w, '-', true) + kCrLf + timeText(w) + kCrLf + now.toString(QStringLiteral("dd/MM/yyyy")) + kCrLf
           + now.toString(QStringLiteral("HH:mm:ss"));
}

QString ControllerOperations::zkTest(const TerminalTarget &t)
{
    ZkSession session(m_zkem, t);
    if (!session.connected())
        return resulttext::TestNoConnection;
    if (!m_zkem.ISTFTMACHINE(t.number))
        return resulttext::TestNotCompatible;
    QString serial;
    m_zkem.GETSERIALNUMBER(t.number, serial);
    QString text = cleanTerminalText(serial);
    for (int kind : {3, 6, 7, 2, 10, 12, 21, 22}) {
        int value = 0;
        if (!m_zkem.GETDEVICESTATUS(t.number, kind, value))
            value = 0;
        text += kCrLf + width10(value);
    }
    return text;
}

} // namespace velmor
