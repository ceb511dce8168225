/*
 * Runs the reorganisation steps one after another on a SchemaStore and notes in a
 * ReorganisationResult what each achieved. The store hands back optional row counts, where an
 * absent value means failure and zero means success with nothing to do. A step that fails leaves
 * its flag false and does not keep the next from running, so callers must read the result and not
 * take the return of run() as success.
 */
#include "TableReorganizer.h"

#include "log/ErrorLog.h"
#include "ui/MessageService.h"

namespace velmor::schema {

TableReorganizer::TableReorganizer(TModulo &db, Progress &progress) : m_store(db), m_progress(progress) {}

ReorganisationResult TableReorganizer::run()
{
    ReorganisationResult result;
    m_progress.begin(QStringLiteral("Ajustando Valores "), 100);
    rebuildMemberships(result);
    m_progress.advance(0);
    // Runs outside the transaction of the memberships and whatever its outcome, so neither step
    // undoes the other.
    padTerminalNumbers(result);
    m_progress.advance(100);
    m_progress.end();
    offerOptimisation(result);
    return result;
}

bool TableReorganizer::rebuildMemberships(ReorganisationResult &result)
{
    // The main rows are written before the others are removed, inside one transaction
    // where the engine has them, so a failure never leaves an employee without his row.
    if (!m_store.begin())
        return false;
    const auto added = m_store.addMainMemberships();
    m_progress.advance(50);
    // The removal is not even tried when the insertion failed, since it would delete rows whose
    // replacements are missing.
    const auto removed = added ? m_store.removeOtherMemberships() : std::nullopt;
    // Tests whether a count is present, not its value: 0 added and 0 removed is a success and is
    // committed.
    if (!added || !removed) {
        m_store.rollback();
        return false;
    }
    if (!m_store.commit())
        return false;
    m_progress.advance(100);
    // The result is filled in only after the commit, so a failed commit leaves the flag false and
    // the counts at zero.
    result.membershipsRebuilt = true;
    result.membershipsAdded = *added;
    result.membershipsRemoved = *removed;
    return true;
}

bool TableReorganizer::padTerminalNumbers(ReorganisationResult &result)
{
    const auto padded = m_store.padTerminalNumbers();
    if (!padded)
        return false;
    result.terminalsPadded = true;
    result.punchesPadded = *padded;
    return true;
}

void TableReorganizer::offerOptimisation(ReorganisationResult &result)
{
    // Set before the answer is known: after a "no" this is true, optimised is false and the list
    // of failures is empty.
    result.optimisationAsked = true;
    if (!msgYesNo(QStringLiteral("Desea Optimizar los Archivos de Datos? - Quizas su servidor no lo permita. "),
                  QStringLiteral("Desea Continuar? ")))
        return;
    ErrorBoxBatch batch;
    const QStringList tables = m_store.tableNames();
    // Asked straight after tableNames(), before another statement can change the answer. An empty
    // list alone could not be told from a failed query, and this entry makes the run count as
    // failed.
    if (m_store.lastFailed())
        result.optimisationFailures.append(QStringLiteral("show tables"));
    m_progress.begin(QString(), int(tables.size()));
    int position = 0;
    for (const QString &table : tables) {
        // A table that fails is noted and the loop goes on, so one refusal does not cost the
        // others their turn.
        if (!m_store.optimizeTable(table))
            result.optimisationFailures.append(table);
        m_progress.advance(++position);
    }
    m_progress.end();
    if (!result.optimisationFailures.isEmpty()) {
        // One box, whether statements failed or the server reported errors in its answer.
        const QString text = QStringLiteral("No se pudo optimizar, vuelva a intentarlo mas tarde");
        // The plain box is shown only when the batch says it did not report the text itself.
        if (!batch.reportOnce(text, QStringLiteral("aviso")))
            msgStop(text, QStringLiteral("aviso"));
        return;
    }
    result.optimised = true;
    msgInfo(QStringLiteral("Proceso Finalizado"), QStringLiteral("Aviso"));
}

} // namespace velmor::schema
