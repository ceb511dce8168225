#include "ControllerOperations.h"

#include "ControllerCommand.h"
#include "ResultFile.h"
#include "ResultLines.h"
#include "TCZKEM.h"
#include "TONDRASIL.h"
#include "ondrasil/ondrasil.h"

#include <QDateTime>
#include <QList>
#include <QSet>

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

bool isQn(const TerminalTarget &t)
{
    return t.family == QLatin1String("QN");
}

// The terminal gives a card as a signed 32-bit number; cards above 2147483647 are shown
// as the number printed on them. "-1" is the library's own mark and stays as it is.
QString unsignedCardText(const QString &card)
{
    bool ok = false;
    const qint64 value = card.toLongLong(&ok);
    if (ok && value < -1 && value >= -2147483648LL)
        return QString::number(value + 4294967296LL);
    return card;
}

Stamp stampOf(const QDateTime &when)
{
    return Stamp{when.date().year(), when.date().month(), when.date().day(),
                 when.time().hour(), when.time().minute(), when.time().second()};
}

// Closes the QN connection however the operation leaves.
class QnSession {
public:
    explicit QnSession(TONDRASIL &tqw) : m_tqw(tqw) {}
    ~QnSession() { m_tqw.DISCONNECT(); }

private:
    TONDRASIL &m_tqw;
};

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

ControllerOperations::ControllerOperations(TCZKEM &zkem, TONDRASIL &tqw, Progress &progress)
    : m_zkem(zkem), m_tqw(tqw), m_progress(progress)
{
}

bool isFailureResult(const QString &verbName, const ResultText &text)
{
    if (text.writesAlong())
        return false; // only a download's lines write themselves along
    if (verbName == verb::SINC)
        return text.isEmpty();
    static const QList<QByteArray> failures = [] {
        QList<QByteArray> out;
        for (const QString &t : {resulttext::NoConnection, resulttext::NotCompatible, resulttext::DownloadFailed,
                                 resulttext::UsersFailed, resulttext::TestNoConnection, resulttext::TestNotCompatible})
            out.append(encodeResultText(t));
        return out;
    }();
    return failures.contains(text.bytes());
}

std::optional<ResultText> ControllerOperations::run(const QString &verbName, const TerminalTarget &t)
{
    std::optional<ResultText> text;
    if (verbName == verb::DESC)
        text = ManImportareloj(t);
    else if (verbName == verb::TARJ)
        text = ManregTarjeta(t);
    else if (verbName == verb::SINC)
        text = TSincHora(t);
    else if (verbName == verb::RELO)
        text = TManRelojes(t);
    if (text)
        text->setFailed(isFailureResult(verbName, *text));
    return text;
}

ResultText ControllerOperations::ManImportareloj(const TerminalTarget &t)
{
    WaitScope wait(m_progress, QStringLiteral("Preparando Archivo de Descarga de Equipo Nº :") + width10(t.number));
    return isZk(t) ? zkDownload(t) : isQn(t) ? qnDownload(t) : ResultText();
}

ResultText ControllerOperations::downloadText() const
{
    ResultText text;
    if (!m_downloadFile.isEmpty())
        text.writeAlong(m_downloadFile);
    return text;
}

ResultText ControllerOperations::ManregTarjeta(const TerminalTarget &t)
{
    WaitScope wait(m_progress, QStringLiteral("Recogiendo Datos de Equipo ") + terminalDescription(t, QStringLiteral(" Serie")));
    return isZk(t) ? zkUsers(t) : isQn(t) ? qnUsers(t) : ResultText();
}

ResultText ControllerOperations::TSincHora(const TerminalTarget &t)
{
    WaitScope wait(m_progress, QStringLiteral("Chequeando Equipo ") + terminalDescription(t, QStringLiteral(" Serie ")));
    return isZk(t) ? zkClock(t) : isQn(t) ? qnClock(t) : ResultText();
}

ResultText ControllerOperations::TManRelojes(const TerminalTarget &t)
{
    WaitScope wait(m_progress, QStringLiteral("Preparando test de Equipo ") + terminalDescription(t, QStringLiteral(" Serie")));
    return isZk(t) ? zkTest(t) : isQn(t) ? qnTest(t) : ResultText();
}

ResultText ControllerOperations::zkDownload(const TerminalTarget &t)
{
    ZkSession session(m_zkem, t);
    if (!session.connected())
        return resulttext::NoConnection;
    if (!m_zkem.ISTFTMACHINE(t.number))
        return resulttext::NotCompatible;
    // Each entry goes into the text as soon as it is decoded: the log is never held whole,
    // and a text that writes itself along holds no more than a piece of its lines.
    ResultText text = downloadText();
    const bool read = m_zkem.READALLGLOGDATA(t.number, [&text, &t](const TCZKEM::LogEntry &e) {
        text.addPunchLine(e.user, Stamp{e.year, e.month, e.day, e.hour, e.minute, e.second}, t.number);
    });
    // The count is still asked after the log, as the terminal's own sequence has it; the
    // entries of the set read are all there is to write.
    int count = 0;
    if (!read || !m_zkem.GETDEVICESTATUS(t.number, 6, count))
        return resulttext::DownloadFailed;
    return text;
}

ResultText ControllerOperations::zkUsers(const TerminalTarget &t)
{
    ZkSession session(m_zkem, t);
    if (!session.connected())
        return resulttext::NoConnection;
    int count = 0;
    // Without the count, every user read is listed.
    const bool counted = m_zkem.GETDEVICESTATUS(t.number, 2, count);
    m_zkem.ENABLEDEVICE(t.number, false);
    ResultText text;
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
            text.addLine(userLine(user, name, QString::number(m_zkem.CardNumber(0))));
            ++read;
        } while (!counted || read < count);
    }
    m_zkem.CANCELOPERATION();
    m_zkem.ENABLEDEVICE(t.number, true);
    return text;
}

ResultText ControllerOperations::zkClock(const TerminalTarget &t)
{
    ZkSession session(m_zkem, t);
    if (!session.connected())
        return ResultText();
    Stamp w;
    // A clock that could not be read is reported like no connection, not as 00-00-0000.
    if (!m_zkem.GETDEVICETIME(t.number, w.year, w.month, w.day, w.hour, w.minute, w.second))
        return ResultText();
    const QDateTime now = QDateTime::currentDateTime();
    return dateText(w, '-', true) + kCrLf + timeText(w) + kCrLf + now.toString(QStringLiteral("dd/MM/yyyy")) + kCrLf
           + now.toString(QStringLiteral("HH:mm:ss"));
}

ResultText ControllerOperations::zkTest(const TerminalTarget &t)
{
    ZkSession session(m_zkem, t);
    if (!session.connected())
        return resulttext::TestNoConnection;
    if (!m_zkem.ISTFTMACHINE(t.number))
        return resulttext::TestNotCompatible;
    QString serial;
    m_zkem.GETSERIALNUMBER(t.number, serial);
    ResultText text(cleanTerminalText(serial));
    // A serial the terminal does not give stays empty, but a status read it refuses or
    // leaves unanswered fails the test at once: counters of 0 would read as a terminal
    // tested well, and asking again for each counter would wait once a counter.
    for (int kind : {3, 6, 7, 2, 10, 12, 21, 22}) {
        int value = 0;
        if (!m_zkem.GETDEVICESTATUS(t.number, kind, value))
            return resulttext::TestNoConnection;
        text.addLine(width10(value));
    }
    return text;
}

bool ControllerOperations::qnConnect(const TerminalTarget &t)
{
    return m_tqw.CONNECTNET(t.number, t.ip, kQnPort, 500, 0, 0) == QW_OK;
}

ResultText ControllerOperations::qnDownload(const TerminalTarget &t)
{
    QnSession session(m_tqw);
    if (!qnConnect(t))
        return resulttext::NoConnection;
    const int loaded = m_tqw.LOADGENERALLOGDATA(0);
    if (loaded == QW_ERR_NOTHING)
        return ResultText(); // an empty log
    if (loaded != QW_OK)
        return resulttext::DownloadFailed;
    ResultText text = downloadText();
    int user = 0, verify = 0, inOut = 0;
    double date = 0;
    for (;;) {
        const int result = m_tqw.GETGENERALLOGDATA(user, verify, inOut, date);
        if (result == QW_ERR_NO_MORE)
            break;
        if (result != QW_OK)
            return resulttext::DownloadFailed;
        text.addPunchLine(QString::number(static_cast<quint32>(user)), stampOf(TONDRASIL::fromOleDate(date)),
                          t.number);
    }
    return text;
}

ResultText ControllerOperations::qnUsers(const TerminalTarget &t)
{
    QnSession session(m_tqw);
    if (!qnConnect(t))
        return resulttext::NoConnection;
    m_tqw.ENABLEDEVICE(0);
    ResultText text;
    const int loaded = m_tqw.READALLUSERID();
    if (loaded == QW_OK)
        text = qnUserLines();
    else if (loaded != QW_ERR_NOTHING) // nothing enrolled is an empty list, not a failure
        text = resulttext::UsersFailed;
    m_tqw.ENABLEDEVICE(1);
    return text;
}

ResultText ControllerOperations::qnUserLines()
{
    // The list holds one record per enrolment (templates, password, card); each user is
    // listed once, in the order the terminal gives them.
    QList<quint32> users;
    QSet<quint32> seen;
    int user = 0, slot = 0, privilege = 0, enabled = 0;
    while (m_tqw.GETALLUSERID(user, slot, privilege, enabled) == QW_OK) {
        const auto number = static_cast<quint32>(user);
        if (!seen.contains(number)) {
            seen.insert(number);
            users.append(number);
        }
    }
    ResultText text;
    for (const quint32 number : users) {
        const int enrol = static_cast<int>(number);
        QString name;
        if (m_tqw.GETUSERNAME(enrol, name) != QW_OK)
            name.clear();
        QString card;
        int cardPrivilege = 0;
        if (m_tqw.GETENROLLDATAWITHSTRING(enrol, kQnCardSlot, cardPrivilege, card) != QW_OK)
            card.clear();
        text.addLine(userLine(QString::number(number), name, unsignedCardText(card)));
    }
    return text;
}

ResultText ControllerOperations::qnClock(const TerminalTarget &t)
{
    QnSession session(m_tqw);
    if (!qnConnect(t))
        return ResultText();
    double date = 0;
    if (m_tqw.GETDEVICETIME(date) != QW_OK)
        return ResultText();
    const Stamp w = stampOf(TONDRASIL::fromOleDate(date));
    const QDateTime now = QDateTime::currentDateTime();
    return dateText(w, '/', true) + kCrLf + timeText(w) + kCrLf + now.toString(QStringLiteral("dd/MM/yyyy")) + kCrLf
           + now.toString(QStringLiteral("HH:mm:ss"));
}

ResultText ControllerOperations::qnTest(const TerminalTarget &t)
{
    QnSession session(m_tqw);
    if (!qnConnect(t))
        return resulttext::TestNoConnection;
    QString product;
    m_tqw.GETPRODUCTDATA(1, product);
    ResultText text(cleanTerminalText(product));
    for (int kind : {2, 3, 7}) {
        int value = 0;
        if (m_tqw.GETDEVICESTATUS(kind, value) != QW_OK)
            value = 0;
        text.addLine(width10(value));
    }
    return text;
}

} // namespace velmor
