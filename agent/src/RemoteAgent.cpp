#include "RemoteAgent.h"

#include "FileWrite.h"

#include "ControllerOperations.h"
#include "OrderBlock.h"
#include "PunchLines.h"
#include "ResultFile.h"
#include "app/ProgramVariables.h"
#include "dialogs/WaitWindow.h"
#include "db/TModulo.h"
#include "log/ErrorLog.h"
#include "ui/MessageService.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QThread>

namespace velmor {

namespace {

const QStringList kVerbs = {QStringLiteral("DESC"), QStringLiteral("RELO"), QStringLiteral("TARJ"),
                            QStringLiteral("SINC")};

// A trace file; one that cannot be written goes to the agent's log, with the reason.
void writeText(const QString &path, const QByteArray &bytes)
{
    QString why;
    if (!writeFileWhole(path, bytes, &why))
        messages().stop(QStringLiteral("velnremote"), fileWriteFailure(path, why));
}

// The punches of a download text, from its second line on, read and checked as the main
// program's download reads them: a line whose code is not digits (a user number too wide
// for its 8 columns comes as "********"), or whose date or time is not real, is none, and
// goes to `skipped` (blank lines aside). A failure text has none.
QList<RawPunch> punchRows(const QString &text, const QString &device, QStringList &skipped)
{
    QList<RawPunch> rows;
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (const auto punch = downloadLine(lines[i], device))
            rows.append(*punch);
        else if (!lines[i].trimmed().isEmpty())
            skipped.append(lines[i]);
    }
    return rows;
}

bool isFailureText(const QString &text)
{
    return text == resulttext::NoConnection || text == resulttext::NotCompatible ||
           text == resulttext::DownloadFailed || text == resulttext::UsersFailed ||
           text == resulttext::TestNoConnection;
}

} // namespace

RemoteAgent::RemoteAgent(TModulo &db, ControllerOperations &operations, StationIdentity identity,
                         AgentSettings settings, QObject *parent)
    : QObject(parent), m_db(db), m_store(db), m_operations(operations), m_settings(std::move(settings)),
      m_cDevice(identity.cDevice()), m_cUser(identity.cUser())
{
    m_timer.setInterval(m_settings.pollMs);
    connect(&m_timer, &QTimer::timeout, this, &RemoteAgent::fCheckop);
}

void RemoteAgent::factivar()
{
    if (m_registered)
        return;
    m_registered = true;
    m_timer.start();
    // A database that is not there yet: the next poll registers the row.
    m_store.registerStation(m_cDevice, m_cUser);
}

void RemoteAgent::fdesactivar()
{
    m_timer.stop();
    m_store.deregister(m_cDevice);
}

bool RemoteAgent::storePending()
{
    if (m_pending.isEmpty())
        return true;
    QString last;
    if (!m_store.insertPunches(m_pending, &last))
        return false;
    writeText(QDir(m_settings.folder).filePath(QStringLiteral("aver.txt")), last.toUtf8());
    m_pending.clear();
    return true;
}

bool RemoteAgent::writeFinish()
{
    if (!m_finish)
        return true;
    if (!m_store.finishOrder(m_cDevice, m_finish->order, m_finish->state, m_finish->why))
        return false;
    const QString state = m_finish->state;
    m_finish.reset();
    emit orderDone(state);
    return true;
}

void RemoteAgent::fCheckop()
{
    if (m_running)
        return;
    // What a run could not store when the database went away comes first: its order stays
    // in `cparam` until its punches are in, and its end state is what this poll leaves.
    if (!m_pending.isEmpty() || m_finish) {
        if (storePending())
            writeFinish();
        return;
    }
    // A server that cannot be read leaves the station's row as it was (the panel cannot
    // tell): the log says why at every poll.
    bool failed = false;
    std::optional<StationRow> row;
    QString why;
    {
        ErrorBoxBatch quiet;
        row = m_store.station(m_cDevice, &failed);
        why = m_db.lastErrorText();
    }
    if (!row) {
        if (failed)
            refuse(QStringLiteral("No se pudo leer la estacion en el servidor: ") + why);
        else
            m_store.registerStation(m_cDevice, m_cUser); // the row was removed meanwhile
        return;
    }
    bool alive;
    {
        ErrorBoxBatch quiet;
        alive = m_store.heartbeat(m_cDevice);
        why = m_db.lastErrorText();
    }
    if (!alive) {
        refuse(QStringLiteral("No se pudo marcar la estacion como activa en el servidor: ") + why);
        return;
    }
    if (!row->cparam.trimmed().isEmpty())
        factivare(row->cparam);
}

void RemoteAgent::refuse(const QString &why)
{
    messages().stop(QStringLiteral("velnremote"), why); // logged: nobody watches this PC
}

void RemoteAgent::factivare(const QString &cparam)
{
    const auto order = parseStationOrder(cparam);
    if (!order)
        return;
    m_running = true;
    m_timer.stop();
    QStringList failures;
    bool databaseFailed = false;
    for (const TerminalGroup &group : order->groups) {
        m_store.setState(m_cDevice, stationstate::Working);
        const Outcome outcome = runGroup(order->verb, group);
        if (outcome.databaseFailed) {
            databaseFailed = true;
            break;
        }
        if (!outcome.ok)
            failures << outcome.why;
    }
    if (databaseFailed) {
        // The order stays in `cparam` and runs again, whole, at a poll that reaches the
        // server; punches it has already read are stored once however often it runs.
        storePending();
    } else {
        m_finish = Finish{cparam, failures.isEmpty() ? stationstate::Finished : stationstate::Failed,
                          failures.join(QStringLiteral("; "))};
        if (storePending())
            writeFinish();
    }
    m_running = false;
    m_timer.start();
}

RemoteAgent::Outcome RemoteAgent::runGroup(const QString &verb, const TerminalGroup &group)
{
    if (!kVerbs.contains(verb))
        return {};
    bool failed = false;
    const auto family = m_store.registeredFamily(group.number, group.ip, &failed);
    if (failed)
        return {false, {}, true};
    if (!family) {
        const QString why = QStringLiteral("Equipo no registrado %1 %2").arg(group.number, group.ip);
        refuse(QStringLiteral("Orden rechazada: ") + why);
        return {false, why};
    }
    // The family picks the terminal object and its port: the wrong one reads another
    // terminal, or nothing, under this terminal's number.
    if (group.family.isEmpty() || group.family != *family) {
        const QString why = QStringLiteral("%1: familia %2, registrado %3")
                                .arg(group.number, group.family.isEmpty() ? QStringLiteral("(ninguna)") : group.family,
                                     family->isEmpty() ? QStringLiteral("(ninguna)") : *family);
        refuse(QStringLiteral("Orden rechazada: ") + why);
        return {false, why};
    }
    if (!group.operatorCode.isEmpty() && !m_store.isOperator(group.operatorCode, &failed)) {
        if (failed)
            return {false, {}, true};
        const QString why = QStringLiteral("Operador desconocido en el equipo %1").arg(group.number);
        refuse(QStringLiteral("Orden rechazada: ") + why);
        return {false, why};
    }
    ProgramVariables &g = globals();
    g.CTIPO = group.family;
    g.CRELOJ = group.number;
    g.CIP = group.ip;
    g.CNOMRELOJ = group.name;
    if (!group.operatorCode.isEmpty())
        g.COPERADOR = group.operatorCode;
    if (verb == QLatin1String("DESC"))
        return ManImportareloj(group);
    const TerminalTarget target{group.number.toInt(), group.ip, group.family, group.name};
    if (const auto text = m_operations.run(verb, target))
        writeResultBytes(text->bytes(), QDir(m_settings.folder).filePath(QStringLiteral("data.vel")));
    return {};
}

RemoteAgent::Outcome RemoteAgent::ManImportareloj(const TerminalGroup &group)
{
    // The whole download, the punches' storing included, runs under the wait window.
    WAITON(QStringLiteral("Descargando Marcaciones de Equipo Nº : ") + group.number.rightJustified(10, QLatin1Char(' '))
           + QLatin1Char(' ') + group.family + QLatin1Char(' ') + group.ip);
    const auto closeWait = qScopeGuard([] { WAITOFF(); });
    const TerminalTarget target{group.number.toInt(), group.ip, group.family, group.name};
    const ResultText result = m_operations.ManImportareloj(target);
    const QString text = result.text();
    writeText(QDir(m_settings.folder).filePath(QStringLiteral("averi.txt")), result.bytes());
    if (isFailureText(text))
        return {false, group.number + QStringLiteral(": ") + text};
    if (m_settings.settleMs > 0)
        QThread::msleep(static_cast<unsigned long>(m_settings.settleMs));
    QStringList skipped;
    m_pending += punchRows(text, group.number, skipped);
    // The agent never clears a terminal's log: those lines wait there for the operator.
    if (!skipped.isEmpty())
        refuse(QStringLiteral("%1 marcaciones del equipo %2 no se pueden grabar (%3); quedan en el reloj")
                   .arg(skipped.size())
                   .arg(group.number, downloadLineFaults(skipped)));
    // Punches the database did not take stay pending; the order ends once they are in.
    storePending();
    return {};
}

} // namespace velmor
