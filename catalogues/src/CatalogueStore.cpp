/*
 * Builds and runs the SQL for the code catalogues, the concepts and the schedules on a TModulo
 * that the caller owns and must keep alive. Reads of whole lists go through select, inserts
 * through insert and the in-use checks of concepts and schedules through anyRow; updates and
 * deletes call QueryDATA themselves. The outcome is read from lastFailed straight after each
 * statement, before another one runs. A row is a list of strings with the code first, and the
 * other positions follow the column order of the statements.
 */
#include "CatalogueStore.h"

#include "CodeCatalogue.h"
#include "ScheduleRules.h"
#include "db/TModulo.h"
#include "worktables/CodeKey.h"

namespace velmor {

namespace {
// Gives one mark per bound value, so n = 3 yields "?, ?, ?"; n must equal the number of values
// passed with the statement.
QString placeholders(int n)
{
    QStringList marks;
    for (int i = 0; i < n; ++i)
        marks << QStringLiteral("?");
    return marks.join(QStringLiteral(", "));
}

QVariantList variants(const QStringList &values)
{
    QVariantList out;
    for (const QString &v : values)
        out << v;
    return out;
}
} // namespace

// An empty list means the table has no rows, while nullopt means the statement failed; callers
// have to keep the two apart. The columns argument must match the statement's select list, since
// missing values turn into empty strings without any error.
std::optional<QList<QStringList>> CatalogueStore::select(const QString &statement, int columns)
{
    const Rows rows = m_db.QuerySELECT(statement);
    if (m_db.lastFailed())
        return std::nullopt;
    QList<QStringList> out;
    out.reserve(rows.size());
    for (const QVariantList &r : rows) {
        QStringList row;
        for (int c = 0; c < columns; ++c)
            row << r.value(c).toString();
        out << row;
    }
    return out;
}

// A duplicate key is told by the insert itself: INSERT IGNORE writes no row for it, while
// every other fault (rights, a missing table) still fails the statement.
InsertOutcome CatalogueStore::insert(const QString &statement, const QVariantList &values)
{
    m_db.QueryDATA(statement, values);
    if (m_db.lastFailed())
        return InsertOutcome::Failed;
    return m_db.affectedRows() > 0 ? InsertOutcome::Inserted : InsertOutcome::Duplicate;
}

// Each statement must hold exactly one placeholder, because the code is bound once. The search
// stops at the first hit, and a failure before that gives nullopt. Test the optional before its
// value: an engaged optional holding false means that no use was found.
std::optional<bool> CatalogueStore::anyRow(const QStringList &statements, const QString &code)
{
    // The code as the list read it: a leading blank is part of it.
    const QString &c = code;
    // A code whose key is empty counts as unused, and no statement is run for it.
    if (codeKey(c).isEmpty())
        return false;
    for (const QString &s : statements) {
        const Rows rows = m_db.QuerySELECT(s, {c});
        // Checked before the rows are looked at, so that a failed lookup is not reported as a code
        // nobody uses, which could let a delete go ahead.
        if (m_db.lastFailed())
            return std::nullopt;
        if (!rows.isEmpty())
            return true;
    }
    return false;
}

std::optional<QList<QStringList>> CatalogueStore::rows(const CodeCatalogue &catalogue)
{
    // The same column list builds the statement and gives the width of the rows, so an extra
    // column of a catalogue reaches the list without a change here. Table and column names cannot
    // be bound as parameters and are therefore put into the text from the catalogue.
    const QStringList columns = catalogue.columns();
    return select(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                      .arg(columns.join(QStringLiteral(", ")), catalogue.table, catalogue.orderBy),
                  columns.size());
}

InsertOutcome CatalogueStore::insertRow(const CodeCatalogue &catalogue, const QStringList &values)
{
    // Takes the columns from the fields and not from columns(), which may add one that is only
    // read. The values are cut to the same count, so a full list row can be passed in, but a
    // shorter one would leave placeholders without a value.
    QStringList columns;
    for (const CatalogueField &f : catalogue.fields)
        columns << f.column;
    return insert(QStringLiteral("INSERT IGNORE INTO %1 (%2) VALUES (%3)")
                      .arg(catalogue.table, columns.join(QStringLiteral(", ")), placeholders(columns.size())),
                  variants(values.mid(0, columns.size())));
}

bool CatalogueStore::updateRow(const CodeCatalogue &catalogue, const QStringList &values)
{
    QStringList sets;
    QVariantList params;
    // Starts at 1 because the code identifies the row and is not rewritten. For the groups this
    // gives three assignments, gpdesgrup, gpdesgrup1 and gpdesgrup2, and the code is bound fourth,
    // for the WHERE clause.
    for (int i = 1; i < catalogue.fields.size(); ++i) {
        sets << catalogue.fields.at(i).column + QStringLiteral(" = ?");
        params << values.value(i);
    }
    // The row's code as listed: " G1" is another row than "G1".
    params << codeText(values.value(0));
    m_db.QueryDATA(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                       .arg(catalogue.table, sets.join(QStringLiteral(", ")), catalogue.key),
                   params);
    // True tells that the statement ran, not that a row matched the code.
    return !m_db.lastFailed();
}

// Deletes without looking at the employees; staffUsing answers that question separately and has to
// be asked first.
bool CatalogueStore::deleteRow(const CodeCatalogue &catalogue, const QString &code)
{
    m_db.QueryDATA(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(catalogue.table, catalogue.key), {code});
    return !m_db.lastFailed();
}

std::optional<int> CatalogueStore::staffUsing(const CodeCatalogue &catalogue, const QString &code)
{
    const QVariant n = m_db.QueryVALUE(
        QStringLiteral("SELECT COUNT(*) FROM personal WHERE %1 = ?").arg(catalogue.staffColumn), {code});
    // Without this check a failed count could be read as 0, the same answer as a code without
    // employees.
    if (m_db.lastFailed())
        return std::nullopt;
    return n.toInt();
}

std::optional<QList<QStringList>> CatalogueStore::concepts()
{
    return select(QStringLiteral("SELECT codconcepto, desconcepto, abrconcepto, tconcepto, moticoncepto FROM gconceptos"
                                 " ORDER BY codconcepto"),
                  5);
}

InsertOutcome CatalogueStore::insertConcept(const QStringList &row)
{
    return insert(QStringLiteral("INSERT IGNORE INTO gconceptos (codconcepto, desconcepto, abrconcepto, tconcepto,"
                                 " moticoncepto) VALUES (?, ?, ?, ?, ?)"),
                  variants(row.mid(0, 5)));
}

// The parameters follow the order of the placeholders: positions 1 to 4 of the row first, then the
// code from position 0 for the WHERE clause.
bool CatalogueStore::updateConcept(const QStringList &row)
{
    m_db.QueryDATA(QStringLiteral("UPDATE gconceptos SET desconcepto = ?, abrconcepto = ?, tconcepto = ?,"
                                  " moticoncepto = ? WHERE codconcepto = ?"),
                   {row.value(1), row.value(2), row.value(3), row.value(4), codeText(row.value(0))});
    return !m_db.lastFailed();
}

bool CatalogueStore::deleteConcept(const QString &code)
{
    m_db.QueryDATA(QStringLiteral("DELETE FROM gconceptos WHERE codconcepto = ?"), {code});
    return !m_db.lastFailed();
}

// The second statement compares one bound code with two columns, which keeps it to the single
// placeholder that anyRow fills.
std::optional<bool> CatalogueStore::conceptInUse(const QString &code)
{
    // Leave rows carry the concept in estado; leave notes in estado or, for hour
    // permissions, in tipo.
    return anyRow({QStringLiteral("SELECT 1 FROM asiste WHERE estado = ? LIMIT 1"),
                   QStringLiteral("SELECT 1 FROM incidencia WHERE ? IN (estado, tipo) LIMIT 1")},
                  code);
}

std::optional<QList<QStringList>> CatalogueStore::schedules()
{
    return select(QStringLiteral("SELECT %1 FROM horario ORDER BY codhorario").arg(schedule::rowSelectList()),
                  schedule::RowSize);
}

// Columns and values both come from the schedule rules and are paired by position, so
// writtenColumns and writtenValues must change together.
InsertOutcome CatalogueStore::insertSchedule(const QStringList &row, const std::array<QString, 7> &dayHours)
{
    const QStringList columns = schedule::writtenColumns();
    return insert(QStringLiteral("INSERT IGNORE INTO horario (%1) VALUES (%2)")
                      .arg(columns.join(QStringLiteral(", ")), placeholders(columns.size())),
                  schedule::writtenValues(row, dayHours));
}

bool CatalogueStore::updateSchedule(const QStringList &row, const std::array<QString, 7> &dayHours)
{
    const QStringList columns = schedule::writtenColumns();
    QVariantList values = schedule::writtenValues(row, dayHours);
    QStringList sets;
    for (int i = 1; i < columns.size(); ++i)
        sets << columns.at(i) + QStringLiteral(" = ?");
    // The values arrive with the code in front, as the insert needs them. Here the code is moved
    // to the end, because its placeholder stands in the WHERE clause after all the assignments.
    const QVariant code = values.takeFirst();
    values << code;
    m_db.QueryDATA(QStringLiteral("UPDATE horario SET %1 WHERE codhorario = ?").arg(sets.join(QStringLiteral(", "))),
                   values);
    return !m_db.lastFailed();
}

bool CatalogueStore::deleteSchedule(const QString &code)
{
    m_db.QueryDATA(QStringLiteral("DELETE FROM horario WHERE codhorario = ?"), {code});
    return !m_db.lastFailed();
}

std::optional<bool> CatalogueStore::scheduleInUse(const QString &code)
{
    return anyRow({QStringLiteral("SELECT 1 FROM personal WHERE horario = ? LIMIT 1"),
                   QStringLiteral("SELECT 1 FROM tareos WHERE horario = ? LIMIT 1")},
                  code);
}

} // namespace velmor
