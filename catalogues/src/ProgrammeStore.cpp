/*
 * Reads staff, schedules and programmed days from MySQL and writes the programme into tareos. The
 * reading methods each run one query and return nullopt when it fails, so an empty list means that
 * there was nothing to read. consolidate() is the main path: inside one transaction it notes which
 * days exist, sends the rows to upsert() in batches, and falls back to single rows when a batch is
 * refused. upsert() leaves the first single-row error in m_refusal, which consolidate() clears at
 * its start and logs at its end.
 */
#include "ProgrammeStore.h"

#include "db/BoundValue.h"
#include "db/TModulo.h"
#include "log/ErrorLog.h"
#include "ui/Progress.h"
#include "worktables/CodeKey.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

namespace velmor {

using programme::ProgrammeDay;
using programme::WorkRow;

namespace {
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

// One text for a person and a day. Stored and incoming rows both pass through here, so their codes
// are compared in the same form.
QString keyOf(const QString &codperson, const QDate &fecha)
{
    return codeKey(codperson) + QLatin1Char('|') + fecha.toString(kDateFormat);
}

QString workerType(const QString &tipotrab)
{
    // Blanks around the letter are ignored; any letter but D, E and O gives an empty text.
    const QString t = tipotrab.trimmed();
    return t == QLatin1String("D")   ? QStringLiteral("Designado")
           : t == QLatin1String("E") ? QStringLiteral("Empleado")
           : t == QLatin1String("O") ? QStringLiteral("Obrero")
                                     : QString();
}

// The columns of tareos that have no default and must be named by every insert.
QStringList requiredColumns()
{
    QStringList c{QStringLiteral("codesc1")};
    for (int i = 1; i <= 8; ++i)
        c << QStringLiteral("codcic%1").arg(i) << QStringLiteral("codmat%1").arg(i);
    return c;
}
} // namespace

std::optional<QList<ProgrammeStaff>> ProgrammeStore::staff()
{
    const Rows rows = m_db.QuerySELECT(QStringLiteral(
        "SELECT codperson, nomperson, dniperson, gpempresa, gpgrupo, gpopcional, horario, tipotrab FROM personal"));
    if (m_db.lastFailed())
        return std::nullopt;
    QList<ProgrammeStaff> out;
    for (const QVariantList &r : rows)
        out.append({r.value(0).toString(), r.value(1).toString(), r.value(2).toString(), r.value(3).toString(),
                    r.value(4).toString(), r.value(5).toString(), r.value(6).toString(),
                    workerType(r.value(7).toString())});
    return out;
}

std::optional<QList<programme::ScheduleTimes>> ProgrammeStore::schedules()
{
    const Rows rows =
        m_db.QuerySELECT(QStringLiteral("SELECT codhorario, ingreso1, salida1, ingreso3, salida3 FROM horario"));
    if (m_db.lastFailed())
        return std::nullopt;
    QList<programme::ScheduleTimes> out;
    for (const QVariantList &r : rows) {
        programme::ScheduleTimes s{r.value(0).toString(), r.value(1).toString(), r.value(2).toString(),
                                   r.value(3).toString(), r.value(4).toString(), {}};
        // The hours are not read from horario but worked out from the four times just loaded.
        s.horas = programme::hoursOf(s.ing, s.ref1, s.ref2, s.sal);
        out << s;
    }
    return out;
}

// Both end dates are included. ing1, sal1, ing2 and sal2 become ing, ref1, ref2 and sal, the
// mapping upsert() reverses.
std::optional<QList<WorkRow>> ProgrammeStore::period(const QDate &start, const QDate &end)
{
    const Rows rows = m_db.QuerySELECT(
        QStringLiteral("SELECT codperson, fecha, ing1, sal1, ing2, sal2, horas, horario FROM tareos"
                       " WHERE fecha BETWEEN ? AND ? ORDER BY codperson, fecha"),
        {start.toString(kDateFormat), end.toString(kDateFormat)});
    if (m_db.lastFailed())
        return std::nullopt;
    QList<WorkRow> out;
    for (const QVariantList &r : rows) {
        ProgrammeDay d;
        d.fecha = r.value(1).toDate();
        d.ing = r.value(2).toString();
        d.ref1 = r.value(3).toString();
        d.ref2 = r.value(4).toString();
        d.sal = r.value(5).toString();
        d.horas = r.value(6).toString();
        d.code = r.value(7).toString();
        out.append({r.value(0).toString(), d});
    }
    return out;
}

// Returns the number of days deleted: 0 when the person had none in the range, nullopt when the
// statement failed.
std::optional<int> ProgrammeStore::withdraw(const QString &codperson, const QDate &start, const QDate &end)
{
    m_db.QueryDATA(QStringLiteral("DELETE FROM tareos WHERE codperson = ? AND fecha BETWEEN ? AND ?"),
                   {codperson, start.toString(kDateFormat), end.toString(kDateFormat)});
    if (m_db.lastFailed())
        return std::nullopt;
    return m_db.affectedRows();
}

bool ProgrammeStore::upsert(const QList<WorkRow> &rows)
{
    static const QStringList required = requiredColumns();
    QStringList columns = {QStringLiteral("codperson"), QStringLiteral("fecha"), QStringLiteral("ing1"),
                           QStringLiteral("sal1"),      QStringLiteral("ing2"),  QStringLiteral("sal2"),
                           QStringLiteral("ing3"),      QStringLiteral("sal3"),  QStringLiteral("horas"),
                           QStringLiteral("horario")};
    // Ten programme columns and 17 required ones make 27 values a row, so a batch of 100 rows
    // binds 2700.
    columns << required;
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    const QString tuple = QLatin1Char('(') + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    QStringList tuples;
    QVariantList params;
    params.reserve(rows.size() * columns.size());
    for (const WorkRow &r : rows) {
        tuples << tuple;
        // The order must follow columns exactly, since the marks are matched by position. The two
        // QString() stand for ing3 and sal3, which the programme does not fill.
        params << r.codperson << r.day.fecha.toString(kDateFormat) << r.day.ing << r.day.ref1 << r.day.ref2
               << r.day.sal << QString() << QString() << r.day.horas << r.day.code;
        for (int i = 0; i < required.size(); ++i)
            params << QString();
    }
    // Run on the connection itself: a refused row fails only its statement and leaves the
    // transaction open, where the database object would reconnect and lose it.
    QSqlQuery query(m_db.oDataSource());
    // A day already stored is updated in place. Its ing3 and sal3 are overwritten too, but the
    // codesc1, codcic and codmat columns are not in the update list and keep their values.
    const QString statement =
        QStringLiteral("INSERT INTO tareos (%1) VALUES %2 ON DUPLICATE KEY UPDATE ing1 = VALUES(ing1),"
                       " sal1 = VALUES(sal1), ing2 = VALUES(ing2), sal2 = VALUES(sal2), ing3 = VALUES(ing3),"
                       " sal3 = VALUES(sal3), horas = VALUES(horas), horario = VALUES(horario)")
            .arg(columns.join(QStringLiteral(", ")), tuples.join(QStringLiteral(", ")));
    bool ok = query.prepare(statement);
    if (ok) {
        bindValues(query, params);
        ok = query.exec();
    }
    // Only a single row's error is kept, and only the first: a refused batch is tried again row by
    // row, which finds the row at fault.
    if (!ok && m_refusal.message.isEmpty() && rows.size() == 1)
        m_refusal = {QStringLiteral("MySQL"), query.lastError().text(), query.lastError().nativeErrorCode().toInt(),
                     QStringLiteral("ProgrammeStore:consolidate")};
    return ok;
}

// Counts rows added, updated and refused. A refused row does not stop the others; failed is set
// when the transaction cannot start, the existing days cannot be read or the commit fails. batch
// must be above 0, as the loop advances by it.
ProgrammeConsolidation ProgrammeStore::consolidate(const QList<WorkRow> &rows, Progress *progress, int batch)
{
    ProgrammeConsolidation c;
    m_refusal = {};
    // Leaves before the transaction opens and before rows.first(), which needs at least one row.
    if (rows.isEmpty())
        return c;
    QDate first = rows.first().day.fecha, last = first;
    for (const WorkRow &r : rows) {
        first = std::min(first, r.day.fecha);
        last = std::max(last, r.day.fecha);
    }
    if (!m_db.begin()) {
        c.failed = true;
        return c;
    }
    // Read before any write: afterwards a new day could no longer be told from an updated one. The
    // range runs from the earliest to the latest date of the rows, whatever their order.
    const Rows keys = m_db.QuerySELECT(QStringLiteral("SELECT codperson, fecha FROM tareos WHERE fecha BETWEEN ? AND ?"),
                                       {first.toString(kDateFormat), last.toString(kDateFormat)});
    if (m_db.lastFailed()) {
        m_db.rollback();
        c.failed = true;
        return c;
    }
    QSet<QString> existing;
    existing.reserve(keys.size());
    for (const QVariantList &k : keys)
        existing.insert(keyOf(k.value(0).toString(), k.value(1).toDate()));
    auto count = [&](const WorkRow &r) {
        QString k = keyOf(r.codperson, r.day.fecha);
        if (existing.contains(k)) {
            ++c.updated;
        } else {
            ++c.added;
            // A later row for the same person and day then counts as an update, as it is in the
            // table: two such rows for a new day give added 1, updated 1.
            existing.insert(std::move(k));
        }
    };
    if (progress)
        progress->begin(QStringLiteral("Consolidando"), int(rows.size()));
    for (int at = 0; at < rows.size(); at += batch) {
        // mid() shortens the last part: 250 rows in batches of 100 go as 100, 100 and 50.
        const QList<WorkRow> part = rows.mid(at, batch);
        if (upsert(part)) {
            for (const WorkRow &r : part)
                count(r);
        } else {
            // A refused statement undoes only itself: the rows go again one by one.
            for (const WorkRow &r : part) {
                if (upsert({r}))
                    count(r);
                else
                    ++c.refused;
            }
        }
        if (progress)
            progress->advance(int(std::min<qsizetype>(at + batch, rows.size())));
    }
    if (!m_db.commit()) {
        // Without the commit nothing was kept, so the counts go back to zero.
        c = ProgrammeConsolidation{};
        c.failed = true;
    }
    if (c.refused > 0 && !c.failed) {
        // The first refusal is kept in the error log; the form says how many rows were left out.
        ErrorBoxBatch quiet;
        ErrorLog().mErrorLog(QList<StatementError>{m_refusal});
    }
    // Also reached after a failed commit; the early returns all come before begin(), so the two
    // calls stay paired.
    if (progress)
        progress->end();
    return c;
}

// The left join keeps days whose person is not in personal. They get an empty name and come first,
// because MySQL sorts NULL before any text.
std::optional<QList<programme::ListingRow>> ProgrammeStore::listing(const QDate &start, const QDate &end)
{
    const Rows rows = m_db.QuerySELECT(
        QStringLiteral("SELECT COALESCE(p.nomperson, ''), t.codperson, t.fecha, t.ing1, t.sal1, t.ing2, t.sal2, t.horas, t.horario"
                       " FROM tareos t LEFT JOIN personal p ON p.codperson = t.codperson WHERE t.fecha BETWEEN ? AND ?"
                       " ORDER BY p.nomperson, t.codperson, t.fecha"),
        {start.toString(kDateFormat), end.toString(kDateFormat)});
    if (m_db.lastFailed())
        return std::nullopt;
    QList<programme::ListingRow> out;
    for (const QVariantList &r : rows)
        out.append({r.value(0).toString(), r.value(1).toString(), r.value(2).toDate(), r.value(3).toString(),
                    r.value(4).toString(), r.value(5).toString(), r.value(6).toString(), r.value(7).toString(),
                    r.value(8).toString()});
    return out;
}

} // namespace velmor
