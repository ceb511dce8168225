#include "Consolidation.h"
#include "PunchLines.h"

#include "log/ErrorLog.h"
#include "ui/MessageService.h"

#include <QHash>
#include <QTime>

#include <algorithm>
#include <set>

namespace velmor {

QString punchKey(const QString &date, const QString &time)
{
    const QDate d = isoDate(QStringView(date).left(10));
    const auto s = secondsOfDay(QStringView(time).trimmed());
    if (!d.isValid() || !s)
        return QString();
    const qint64 ymd = qint64(d.year()) * 10000 + d.month() * 100 + d.day();
    return QString::number(ymd * 86400 + *s);
}

std::optional<qint64> punchInstant(const QString &date, const QString &time)
{
    const QDate d = isoDate(QStringView(date).left(10));
    const auto s = secondsOfDay(QStringView(time).trimmed());
    if (!d.isValid() || !s)
        return std::nullopt;
    return d.toJulianDay() * 86400 + *s;
}

ConsolidationOutcome Consolidation::run(const QDate &from, const QDate &to, int windowSeconds,
                                        const QString &operatorCode)
{
    ConsolidationOutcome outcome;
    const QList<RawPunch> open = m_store.openRawPunches(from, to);
    outcome.read = int(open.size());
    if (open.isEmpty())
        return outcome;

    const QList<ActiveEmployee> staff = m_store.activeEmployees();
    QHash<QString, const ActiveEmployee *> active;
    for (const ActiveEmployee &e : staff)
        active.insert(e.code, &e);

    // The punches already in asiste around the range, by employee; a window never
    // reaches past the neighbouring day.
    QHash<QString, std::set<qint64>> existing;
    for (const RawPunch &p : m_store.punchesBetween(from.addDays(-1), to.addDays(1)))
        if (const auto at = punchInstant(p.date, p.time))
            existing[p.code].insert(*at);

    QList<TakenPunch> batch;
    batch.reserve(kTransactionRows);
    m_progress.begin(QStringLiteral("Ingresando Al Sistema la Importacion "), outcome.read);
    for (int i = 0; i < open.size(); ++i) {
        const RawPunch &raw = open.at(i);
        m_progress.advance(i + 1);
        const ActiveEmployee *employee = active.value(raw.code.trimmed());
        const auto at = punchInstant(raw.date, raw.time);
        if (!employee || !at) {
            ++outcome.notActive;
            continue;
        }
        std::set<qint64> &known = existing[employee->code];
        const auto near = known.lower_bound(*at - windowSeconds);
        if (near != known.end() && *near <= *at + windowSeconds) {
            ++outcome.inWindow;
            continue;
        }
        known.insert(*at);
        RawPunch taken = raw;
        if (m_threeDigitDevice)
            taken.device = raw.device.trimmed().rightJustified(3, QLatin1Char('0'));
        batch.append({taken, punchKey(raw.date, raw.time), employee});
        if (batch.size() >= kTransactionRows)
            flush(batch, operatorCode, outcome);
        if (outcome.connectionLost)
            break;
    }
    if (!outcome.connectionLost)
        flush(batch, operatorCode, outcome);
    m_progress.end();
    if (outcome.connectionLost)
        msgStop(QStringLiteral("Se perdio la conexion con el servidor: se ingresaron %1 de %2 marcaciones. "
                               "Procese de nuevo cuando la conexion vuelva.")
                    .arg(outcome.taken)
                    .arg(outcome.read));
    return outcome;
}

void Consolidation::flush(QList<TakenPunch> &pending, const QString &operatorCode, ConsolidationOutcome &outcome)
{
    if (pending.isEmpty())
        return;
    if (m_store.transactional(QStringLiteral("asiste")) && m_store.transactional(QStringLiteral("fmarcas"))) {
        bool stored;
        {
            // A refused transaction is written again piece by piece, where each failure is shown.
            ErrorBoxBatch quiet;
            stored = writeTogether(pending, operatorCode);
        }
        if (stored || m_store.connectionLost()) {
            if (stored)
                reportTaken(pending, outcome);
            outcome.connectionLost = !stored;
            pending.clear();
            return;
        }
    }
    for (qsizetype at = 0; at < pending.size() && !outcome.connectionLost; at += m_batchRows)
        writeBatch(pending.mid(at, m_batchRows), operatorCode, outcome);
    pending.clear();
}

bool Consolidation::writeTogether(const QList<TakenPunch> &pending, const QString &operatorCode)
{
    if (!m_store.begin())
        return false;
    if (!m_store.insertTakenTogether(pending, operatorCode) || !m_store.markTakenTogether(pending)) {
        m_store.rollback();
        return false;
    }
    return m_store.commit();
}

void Consolidation::reportTaken(const QList<TakenPunch> &rows, ConsolidationOutcome &outcome)
{
    outcome.taken += int(rows.size());
    if (m_taken)
        for (const TakenPunch &p : rows)
            m_taken(p.raw);
}

void Consolidation::writeBatch(const QList<TakenPunch> &batch, const QString &operatorCode,
                               ConsolidationOutcome &outcome)
{
    // Each write's failure shows its box, unless it lost the server: that ends the run.
    auto write = [&](auto &&statement) {
        ErrorBoxBatch quiet;
        if (statement())
            return true;
        if (m_store.connectionLost())
            outcome.connectionLost = true;
        else
            quiet.showLast();
        return false;
    };
    auto taken = [&](const QList<TakenPunch> &rows) {
        if (!write([&] { return m_store.markTaken(rows); })) {
            // The rows are in asiste; a later run finds them inside the window and leaves
            // the raw rows open, which loses nothing.
            outcome.failed += int(rows.size());
            return;
        }
        reportTaken(rows, outcome);
    };
    if (write([&] { return m_store.insertTaken(batch, operatorCode); })) {
        taken(batch);
    } else if (!outcome.connectionLost) {
        // One refused row refuses the statement: take the rows one by one so that each
        // row that can be stored is, and only those are marked.
        for (const TakenPunch &p : batch) {
            if (write([&] { return m_store.insertTaken({p}, operatorCode); }))
                taken({p});
            else
                ++outcome.failed;
            if (outcome.connectionLost)
                break;
        }
    }
}

} // namespace velmor
