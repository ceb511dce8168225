/*
 * Carries out the database side of the schema work through one TModulo: it reads table structures
 * from information_schema, runs alterations, seeds concepts and the administrator, and repairs
 * memberships and terminal numbers. Each method sends its statement and then asks lastFailed(),
 * which speaks for the latest statement only, so the state must be read before another query is
 * sent. Many queries return an optional, where no value means the query failed and zero or false
 * is a real answer. After a failed execute(), connectionLost() and refusesEveryWrite() tell the
 * causes apart.
 */
#include "SchemaStore.h"

#include <QElapsedTimer>

#include "SchemaSql.h"
#include "db/TModulo.h"
#include "log/ErrorLog.h"
#include "operators/OperatorStore.h"

namespace velmor::schema {

namespace {
// An empty group or option counts as "XXXXX" in the memberships.
constexpr const char *kMainGroup = "IF(COALESCE(TRIM(p.gpgrupo),'')='','XXXXX',p.gpgrupo)";
// Both fragments name the employee table by the alias p, so a statement using them must give it
// that alias. NULL, '' and blanks all turn into XXXXX; a filled value is kept as stored,
// untrimmed.
constexpr const char *kMainOption = "IF(COALESCE(TRIM(p.gpopcional),'')='','XXXXX',p.gpopcional)";
} // namespace

// Built at the first call and then handed out by reference. Each row has its own one-letter code,
// the value conceptExists looks for, so a new row needs a letter not yet in the list.
const QList<ConceptRow> &defaultConcepts()
{
    static const QList<ConceptRow> rows = {
        {"X", "Omision al Marcado", "Omi.", "P", "O"},
        {"A", "Atencion Medica", "A/M.", "P", "M"},
        {"C", "Comision de Servicio", "C/S.", "P", "C"},
        {"Q", "Comision Servicio con retorno", "CSCR", "P", "C"},
        {"T", "Comision Servicio sin retorno", "CSSR", "P", "C"},
        {"K", "Lactancia", "LAC.", "P", "N"},
        {"D", "Descanso Medico", "D/M.", "P", "M"},
        {"Z", "Licencia por Paternidad", "LPP.", "P", "N"},
        {"M", "Descanso Post Natal", "DPONA", "P", "N"},
        {"N", "Descanso Pre Natal", "DPRNA", "P", "N"},
        {"V", "Vacaciones", "Vac.", "P", "V"},
        {"B", "Paro Sindical", "P/S.", "S", "H"},
        {"E", "Permiso Programado", "P/P.", "P", "P"},
        {"F", "Licencia por Fallecimiento", "L/F.", "P", "P"},
        {"G", "Permiso Sin Goce de Haber", "PSGH", "S", "L"},
        {"H", "Licencia Sin Goce de Haber", "LSGH", "S", "L"},
        {"I", "Permiso por Estudio", "P/E.", "P", "P"},
        {"J", "Citacion Judicial", "JUDI", "P", "P"},
        {"L", "Licencia con Goce de Haber", "LCGH", "P", "P"},
        {"O", "Onomastico", "ONOM", "P", "S"},
        {"P", "Permiso con Goce de Haber", "PCGH", "P", "P"},
        {"S", "Suspension", "SUSP", "S", "S"},
        {"U", "Huelga", "HUEL", "S", "H"},
        {"W", "Capacitacion Oficializada", "C/OF", "P", "P"},
        {"Y", "Compensacion de Horas", "C/HO", "P", "R"},
    };
    return rows;
}

// The heading of this result contains the database's name, so the value is taken by position.
QStringList SchemaStore::tableNames()
{
    QStringList names;
    for (const QVariantList &row : m_db.QuerySELECT(QStringLiteral("show tables")))
        if (!row.isEmpty())
            names.append(row.first().toString());
    return names;
}

// A table that does not exist is not a failure here: the queries succeed with no rows, and the
// result has neither columns nor key. No value is returned only when one of the three queries
// fails, so a half-read structure never reaches the caller.
std::optional<ExistingTable> SchemaStore::readTable(const QString &table)
{
    const Rows columns = m_db.QuerySELECT(
        QStringLiteral("SELECT COLUMN_NAME, COLUMN_TYPE, IS_NULLABLE, COLUMN_DEFAULT FROM information_schema.COLUMNS "
                       "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ? ORDER BY ORDINAL_POSITION"),
        {table});
    if (m_db.lastFailed())
        return std::nullopt;
    // SEQ_IN_INDEX gives the order of the columns within the key, which can differ from their
    // order in the table; a key on (b, a) must not be read as (a, b).
    const Rows key = m_db.QuerySELECT(
        QStringLiteral("SELECT COLUMN_NAME FROM information_schema.STATISTICS "
                       "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ? AND INDEX_NAME = 'PRIMARY' "
                       "ORDER BY SEQ_IN_INDEX"),
        {table});
    if (m_db.lastFailed())
        return std::nullopt;

    ExistingTable t;
    t.name = table;
    for (const QVariantList &row : columns) {
        ExistingColumn c;
        c.name = row.value(0).toString();
        c.type = row.value(1).toString();
        c.nullable = row.value(2).toString().compare(QLatin1String("YES"), Qt::CaseInsensitive) == 0;
        c.defaultSql = defaultSqlFromServer(row.value(3));
        t.columns.append(c);
    }
    for (const QVariantList &row : key)
        t.primaryKey.append(row.value(0).toString());
    t.engine = m_db.QueryVALUE(QStringLiteral("SELECT ENGINE FROM information_schema.TABLES "
                                              "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ?"),
                               {table})
                   .toString();
    if (m_db.lastFailed())
        return std::nullopt;
    return t;
}

bool SchemaStore::execute(const QString &statement)
{
    QElapsedTimer took;
    took.start();
    m_db.QueryDATA(statement);
    // The client gives up a little before its whole time-out has passed by its own clock.
    m_timedOut = m_db.lastFailed() && m_db.connectionLost() && took.elapsed() >= m_db.readTimeout() * 1000 - 500;
    return !m_db.lastFailed();
}

// The number endSession() takes. It has to be fetched while the session still answers, since
// CONNECTION_ID() describes the connection that asks.
std::optional<qint64> SchemaStore::sessionId()
{
    const QVariant id = m_db.QueryVALUE(QStringLiteral("SELECT CONNECTION_ID()"));
    if (m_db.lastFailed() || !id.isValid())
        return std::nullopt;
    return id.toLongLong();
}

// Both a failed query and an answer other than 1 count as not answering.
bool SchemaStore::answersAgain()
{
    ErrorBoxBatch quiet;
    const QVariant one = m_db.QueryVALUE(QStringLiteral("SELECT 1"));
    quiet.forget();
    return !m_db.lastFailed() && one.toInt() == 1;
}

// Ends the session with that id on the server, along with a statement it may still be running. The
// outcome is not returned.
void SchemaStore::endSession(qint64 id)
{
    ErrorBoxBatch quiet;
    m_db.QueryDATA(QStringLiteral("KILL CONNECTION %1").arg(id));
    quiet.forget();
}

bool SchemaStore::lastFailed() const
{
    return m_db.lastFailed();
}

QString SchemaStore::lastErrorText() const
{
    return m_db.lastErrorText();
}

bool SchemaStore::connectionLost() const
{
    return m_db.lastFailed() && m_db.connectionLost();
}

// Excludes a lost connection, so this and connectionLost() are never both true for the same
// statement.
bool SchemaStore::refusesEveryWrite() const
{
    return m_db.lastFailed() && !m_db.connectionLost() && m_db.refusesEveryRow();
}

// One row is enough for the answer, so a large table is not counted. The table name is quoted into
// the text because a placeholder can stand only for a value.
std::optional<bool> SchemaStore::holdsRows(const QString &table)
{
    const Rows rows = m_db.QuerySELECT(QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(quoteName(table)));
    if (m_db.lastFailed())
        return std::nullopt;
    return !rows.isEmpty();
}

bool SchemaStore::clusterNode() const
{
    return m_db.clusterNode();
}

std::optional<int> SchemaStore::clusterSize()
{
    const QVariant v = m_db.QueryVALUE(QStringLiteral(
        "SELECT VARIABLE_VALUE FROM information_schema.GLOBAL_STATUS WHERE VARIABLE_NAME = 'wsrep_cluster_size'"));
    if (m_db.lastFailed() || !v.isValid())
        return std::nullopt;
    return v.toInt();
}

// Only the exact text LENGTH selects bytes; any other measure counts characters, so the argument
// itself never enters the statement. In utf8 the word "año" has 3 characters but 4 bytes. On an
// empty table MAX gives NULL, which COALESCE turns into 0.
std::optional<qint64> SchemaStore::longestValue(const QString &table, const QString &column, const QString &measure)
{
    const QString function = measure == QLatin1String("LENGTH") ? QStringLiteral("LENGTH") : QStringLiteral("CHAR_LENGTH");
    const QVariant v = m_db.QueryVALUE(QStringLiteral("SELECT COALESCE(MAX(%1(%2)), 0) FROM %3")
                                           .arg(function, quoteName(column), quoteName(table)));
    if (m_db.lastFailed())
        return std::nullopt;
    return v.toLongLong();
}

bool SchemaStore::conceptExists(const QString &code)
{
    const Rows rows = m_db.QuerySELECT(QStringLiteral("SELECT codconcepto FROM gconceptos WHERE codconcepto = ?"), {code});
    return !rows.isEmpty();
}

bool SchemaStore::insertConcept(const ConceptRow &row)
{
    m_db.QueryDATA(QStringLiteral("INSERT INTO gconceptos (codconcepto, desconcepto, abrconcepto, tconcepto, moticoncepto) "
                                  "VALUES (?, ?, ?, ?, ?)"),
                   {QString::fromLatin1(row.code), QString::fromLatin1(row.description),
                    QString::fromLatin1(row.abbreviation), QString::fromLatin1(row.type),
                    QString::fromLatin1(row.motive)});
    return !m_db.lastFailed();
}

// One match among the given forms of the code is enough. An empty list is answered without a
// query, as IN () is a syntax error.
bool SchemaStore::operatorExists(const QStringList &storedCodes)
{
    if (storedCodes.isEmpty())
        return false;
    QStringList marks;
    QVariantList params;
    for (const QString &c : storedCodes) {
        marks.append(QStringLiteral("?"));
        params.append(c);
    }
    const Rows rows = m_db.QuerySELECT(
        QStringLiteral("SELECT operator FROM aoperador WHERE operator IN (%1)").arg(marks.join(QLatin1Char(','))), params);
    return !rows.isEmpty();
}

bool SchemaStore::insertAdministrator(const OperatorRow &row)
{
    // A password hash cut by a narrow column could never be verified again: the row is
    // written only into a column wide enough for it.
    if (!OperatorStore(m_db).ensurePasswordColumn())
        return false;
    // Columns and values are paired by position, so both lists must grow together: 3 entries here,
    // 21 from the loop and 6 after it make 30 of each.
    QStringList columns{QStringLiteral("operator"), QStringLiteral("claveop"), QStringLiteral("nivel")};
    QVariantList values{row.code, row.password, QStringLiteral("A")};
    for (int i = 1; i <= 21; ++i) {
        columns.append(QStringLiteral("op%1").arg(i));
        values.append(QStringLiteral("S"));
    }
    columns << QStringLiteral("op22") << QStringLiteral("coperator") << QStringLiteral("goperator")
            << QStringLiteral("eoperator") << QStringLiteral("gpempresa") << QStringLiteral("gpgrupo");
    values << QString() << row.name << QStringLiteral(" ") << QStringLiteral(" ") << QStringLiteral(" ")
           << QStringLiteral(" ");
    QStringList marks;
    for (int i = 0; i < values.size(); ++i)
        marks.append(QStringLiteral("?"));
    // IGNORE turns a duplicate key into a warning, so an operator already stored keeps its row and
    // password, and the method still returns true.
    m_db.QueryDATA(QStringLiteral("INSERT IGNORE INTO aoperador (%1) VALUES (%2)")
                       .arg(columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                   values);
    return !m_db.lastFailed();
}

std::optional<qint64> SchemaStore::membershipCount()
{
    const QVariant v = m_db.QueryVALUE(QStringLiteral("SELECT COUNT(*) FROM nivelpersonal"));
    if (m_db.lastFailed())
        return std::nullopt;
    return v.toLongLong();
}

std::optional<qint64> SchemaStore::employeeCount()
{
    const QVariant v = m_db.QueryVALUE(QStringLiteral("SELECT COUNT(*) FROM personal"));
    if (m_db.lastFailed())
        return std::nullopt;
    return v.toLongLong();
}

// Must directly follow the statement it reports on, because any query in between would replace
// both the failure state and the row count.
std::optional<qint64> SchemaStore::changed()
{
    if (m_db.lastFailed())
        return std::nullopt;
    return m_db.affectedRows();
}

// Gives each employee the membership of their own company, group and option. Rows that would
// repeat a key are skipped and not counted.
std::optional<qint64> SchemaStore::addMainMemberships()
{
    m_db.QueryDATA(
        QStringLiteral("INSERT IGNORE INTO nivelpersonal (codperson, gpgrupo, gpopcion, gpempresa) "
                       "SELECT p.codperson, %1, %2, p.gpempresa FROM personal p")
            .arg(QLatin1String(kMainGroup), QLatin1String(kMainOption)));
    return changed();
}

// Removes memberships whose employee no longer exists, which the left join shows as a NULL
// p.codperson, and those that differ from the employee's main one. For an employee with a blank
// group and option, the row with XXXXX in both and the same company stays, while one with group 02
// goes.
std::optional<qint64> SchemaStore::removeOtherMemberships()
{
    m_db.QueryDATA(
        QStringLiteral("DELETE n FROM nivelpersonal n LEFT JOIN personal p ON p.codperson = n.codperson "
                       "WHERE p.codperson IS NULL OR NOT (n.gpempresa = p.gpempresa AND n.gpgrupo = %1 "
                       "AND n.gpopcion = %2)")
            .arg(QLatin1String(kMainGroup), QLatin1String(kMainOption)));
    return changed();
}

// Pads to three characters: "5" becomes "005" and "12" becomes "012". Blank numbers and those of
// three or more characters are not touched, so a second run finds nothing left to change.
std::optional<qint64> SchemaStore::padTerminalNumbers()
{
    m_db.QueryDATA(
        QStringLiteral("UPDATE fmarcas SET device = CASE CHAR_LENGTH(TRIM(device)) "
                       "WHEN 1 THEN CONCAT('00', TRIM(device)) ELSE CONCAT('0', TRIM(device)) END "
                       "WHERE CHAR_LENGTH(TRIM(device)) IN (1, 2)"));
    return changed();
}

namespace {
// Whether the rows a table maintenance statement reports (Table, Op, Msg_type, Msg_text)
// hold no error.
bool reportHasNoError(const Rows &rows)
{
    // Maintenance statements can succeed as statements and still report an error about the table
    // in a row, so the third column, Msg_type, is checked as well. Notes and status rows pass,
    // such as the note InnoDB gives that it recreates the table instead.
    for (const QVariantList &row : rows)
        if (row.value(2).toString().compare(QLatin1String("error"), Qt::CaseInsensitive) == 0)
            return false;
    return true;
}
} // namespace

bool SchemaStore::optimizeTable(const QString &table)
{
    // The MariaDB ODBC driver runs OPTIMIZE TABLE without taking its report, and the
    // connection then breaks on its next statement. There the table is rebuilt and its
    // statistics made again, which is what the server does for OPTIMIZE TABLE on an InnoDB
    // table; a rebuild also compacts a MyISAM table.
    if (m_db.throughOdbc()) {
        m_db.QueryDATA(QStringLiteral("ALTER TABLE ") + quoteName(table) + QStringLiteral(" FORCE"));
        if (m_db.lastFailed())
            return false;
        // ANALYZE TABLE also returns a report, so it is sent as a query whose rows are read.
        const Rows rows = m_db.QuerySELECT(QStringLiteral("ANALYZE TABLE ") + quoteName(table));
        return !m_db.lastFailed() && reportHasNoError(rows);
    }
    const Rows rows = m_db.QuerySELECT(QStringLiteral("OPTIMIZE TABLE ") + quoteName(table));
    return !m_db.lastFailed() && reportHasNoError(rows);
}

// These transactions cover row changes only: the server commits by itself at statements such as
// ALTER TABLE or CREATE TABLE, and rollback() cannot take those back.
bool SchemaStore::begin()
{
    return m_db.begin();
}

bool SchemaStore::commit()
{
    return m_db.commit();
}

void SchemaStore::rollback()
{
    m_db.rollback();
}

} // namespace velmor::schema
