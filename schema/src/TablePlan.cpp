/*
 * Compares one existing table with its specification and writes the SQL that would bring it into
 * line; no statement is run here. planTable gathers the missing and differing columns, both
 * primary keys and the engine into a TablePlan. The statement builders read that plan, or its list
 * of changes, and return an empty result when there is nothing to alter. Column types are judged
 * by sameType, and a change to a smaller type is marked by markNarrowing for the caller to check
 * against the stored values.
 */
#include "TablePlan.h"

#include "SchemaSql.h"

#include <QRegularExpression>

#include <optional>

namespace velmor::schema {

namespace {

// Position counts as well as name: the keys (a, b) and (b, a) are different, since the order of
// the columns decides what an index can serve.
bool sameNames(const QStringList &a, const QStringList &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i)
        if (a.at(i).compare(b.at(i), Qt::CaseInsensitive) != 0)
            return false;
    return true;
}

// How much a type holds, for the kinds whose change can cut stored values.
struct Capacity {
    enum class Family { Characters, Binary, Text };
    Family family;
    qint64 size;
};

// Gives the size of a type in characters for char and varchar and in bytes for the blob and text
// kinds, and nothing for the rest, such as int or date. "varchar(50)" gives Characters and 50,
// "mediumtext" gives Text and 16777215.
std::optional<Capacity> capacityOf(const QString &type)
{
    static const QRegularExpression sized(QStringLiteral("^\\s*(var)?char\\s*\\(\\s*(\\d+)\\s*\\)"),
                                          QRegularExpression::CaseInsensitiveOption);
    const auto m = sized.match(type);
    if (m.hasMatch())
        return Capacity{Capacity::Family::Characters, m.captured(2).toLongLong()};
    const QString t = type.trimmed().toLower();
    struct Lob {
        const char *binary;
        const char *text;
        qint64 size;
    };
    static const Lob lobs[] = {{"longblob", "longtext", 4294967295LL},
                               {"mediumblob", "mediumtext", 16777215LL},
                               {"tinyblob", "tinytext", 255},
                               {"blob", "text", 65535}};
    for (const Lob &lob : lobs) {
        if (t.startsWith(QLatin1String(lob.binary)))
            return Capacity{Capacity::Family::Binary, lob.size};
        if (t.startsWith(QLatin1String(lob.text)))
            return Capacity{Capacity::Family::Text, lob.size};
    }
    return std::nullopt;
}

// Marks a change as narrowing when both types belong to one family and the new one is smaller:
// varchar(50) to char(40) gets capacity 40 and CHAR_LENGTH, longblob to blob gets 65535 and
// LENGTH, which counts bytes. Across families, or with a type capacityOf does not know, the change
// stays unmarked.
void markNarrowing(ColumnChange &change)
{
    const auto from = capacityOf(change.existingType);
    const auto to = capacityOf(change.column->typeIn(Shape::Current));
    if (!from || !to || from->family != to->family || to->size >= from->size)
        return;
    change.narrows = true;
    change.capacity = to->size;
    change.measure = to->family == Capacity::Family::Characters ? QStringLiteral("CHAR_LENGTH")
                                                                : QStringLiteral("LENGTH");
}

// True when the text is one quoted literal as MariaDB reports it ('it''s', 'a\\b') with
// nothing before or after it.
bool isOneQuotedLiteral(const QString &text)
{
    if (text.size() < 2 || !text.startsWith(QLatin1Char('\'')))
        return false;
    // Looks for the quote that closes the literal and accepts it only as the last character. In
    // 'it''s' the quotes at 3 and 4 are skipped as a pair and the one at 6 ends the seven
    // characters, so the answer is true; in 'a' + 'b' the quote at 2 closes too early and the
    // answer is false.
    for (qsizetype i = 1; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('\\')) {
            ++i; // the escaped character
        } else if (text[i] == QLatin1Char('\'')) {
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('\''))
                ++i; // a doubled quote
            else
                return i == text.size() - 1;
        }
    }
    // The text ran out before a closing quote, as in 'abc or when the last quote is escaped.
    return false;
}

} // namespace

QString defaultSqlFromServer(const QVariant &columnDefault)
{
    // Null and empty differ: null gives an empty result, meaning no default, while an empty text
    // that is not null goes on to quoteText and becomes a literal.
    if (columnDefault.isNull())
        return {};
    const QString text = columnDefault.toString();
    // Accepts NULL and plain decimal numbers such as 0 or -1.50, which are already valid SQL
    // without quotes.
    static const QRegularExpression bare(QStringLiteral("^(NULL|-?\\d+(\\.\\d+)?)$"),
                                         QRegularExpression::CaseInsensitiveOption);
    // The few expression defaults of the servers, as MariaDB and MySQL spell them.
    static const QRegularExpression expression(
        QStringLiteral("^(current_timestamp|now|localtime|localtimestamp)(\\(\\d?\\))?$"),
        QRegularExpression::CaseInsensitiveOption);
    if (isOneQuotedLiteral(text) || bare.match(text).hasMatch() || expression.match(text).hasMatch())
        return text;
    // Anything else is the bare text of a literal (MySQL reports them so).
    return quoteText(text);
}

// The pointer refers to an element of columns, so it is good only while that list is left
// unchanged; null means that the table has no such column.
const ExistingColumn *ExistingTable::column(const QString &columnName) const
{
    for (const ExistingColumn &c : columns)
        if (c.name.compare(columnName, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

bool TablePlan::keyDiffers() const
{
    return !sameNames(existingKey, wantedKey);
}

bool TablePlan::engineDiffers() const
{
    // An engine that is not known counts as no difference, so no conversion is planned on a guess.
    return !existingEngine.isEmpty() && existingEngine.compare(QLatin1String("InnoDB"), Qt::CaseInsensitive) != 0;
}

bool sameType(const QString &listed, const QString &reported)
{
    const QString r = reported.trimmed();
    // The comparison runs one way: listed "int(5)" matches reported "int", but listed "int" does
    // not match reported "int(11)". An empty reported type would be a prefix of anything, so it is
    // refused first and the column is planned for a change.
    return !r.isEmpty() && listed.trimmed().startsWith(r, Qt::CaseInsensitive);
}

TablePlan planTable(const TableSpec &spec, const ExistingTable &existing)
{
    TablePlan plan;
    plan.table = existing.name;
    // The plan keeps the address of spec and of its columns, not copies, so the specification must
    // outlive the plan.
    plan.spec = &spec;
    plan.existingKey = existing.primaryKey;
    plan.wantedKey = spec.primaryKey(Shape::Current);
    plan.existingEngine = existing.engine;

    QString previous;
    // Walks the specification, not the table, so columns that exist only in the database are
    // neither changed nor dropped.
    for (const ColumnSpec *c : spec.checkedColumns()) {
        const ExistingColumn *found = existing.column(c->columnName());
        if (!found) {
            ColumnChange add;
            add.kind = ColumnChange::Kind::Add;
            add.column = c;
            // With a present and b and c missing, b is placed after a and c after b. That works
            // because the server applies the clauses of one ALTER from left to right.
            add.after = previous;
            plan.changes.append(add);
        } else if (!sameType(c->typeIn(Shape::Current), found->type)) {
            ColumnChange change;
            change.kind = ColumnChange::Kind::Change;
            change.column = c;
            change.existingType = found->type;
            change.existingNullable = found->nullable;
            change.existingDefaultSql = found->defaultSql;
            markNarrowing(change);
            plan.changes.append(change);
        }
        // Moves on for present, changed and added columns alike, so the next missing column has
        // its neighbour in the specification as its anchor.
        previous = c->columnName();
    }
    return plan;
}

// An added column takes its whole definition from the specification, while a modified one takes
// only the type and keeps its own NULL rule and default. The narrows mark is not looked at here,
// so the caller must leave out the changes that would cut values before passing the list.
QString alterColumnsStatement(const QString &table, const QList<ColumnChange> &changes)
{
    if (changes.isEmpty())
        return {};
    QStringList clauses;
    for (const ColumnChange &ch : changes) {
        if (ch.kind == ColumnChange::Kind::Add)
            clauses.append(QLatin1String("ADD COLUMN ") + columnDefinition(*ch.column, Shape::Current)
                           + (ch.after.isEmpty() ? QLatin1String(" FIRST")
                                                 : QLatin1String(" AFTER ") + quoteName(ch.after)));
        else
            clauses.append(QLatin1String("MODIFY COLUMN ")
                           + columnDefinition(ch.column->columnName(), ch.column->typeIn(Shape::Current),
                                              ch.existingNullable, ch.existingDefaultSql));
    }
    return QLatin1String("ALTER TABLE ") + quoteName(table) + QLatin1Char(' ') + clauses.join(QLatin1String(", "));
}

QString alterKeyStatement(const TablePlan &plan)
{
    if (!plan.keyDiffers())
        return {};
    // Dropping and adding go into one ALTER, so there is no moment between two statements at which
    // the table has no primary key.
    const QString add = QLatin1String("ADD PRIMARY KEY ") + nameList(plan.wantedKey);
    return QLatin1String("ALTER TABLE ") + quoteName(plan.table) + QLatin1Char(' ')
           + (plan.existingKey.isEmpty() ? add : QLatin1String("DROP PRIMARY KEY, ") + add);
}

QString alterEngineStatement(const TablePlan &plan)
{
    if (!plan.engineDiffers())
        return {};
    return QLatin1String("ALTER TABLE ") + quoteName(plan.table) + QLatin1String(" ENGINE=InnoDB");
}

// The name depends on the table alone, so a later run finds what an interrupted one left: asiste
// gives velmor_innodb_asiste.
QString engineCopyTable(const QString &table)
{
    return QLatin1String("velmor_innodb_") + table;
}

QString engineFormerTable(const QString &table)
{
    return QLatin1String("velmor_former_") + table;
}

QStringList engineStatements(const TablePlan &plan, bool replicated)
{
    if (!plan.engineDiffers())
        return {};
    if (!replicated)
        return {alterEngineStatement(plan)};
    const QString table = quoteName(plan.table);
    const QString copy = quoteName(engineCopyTable(plan.table));
    const QString former = quoteName(engineFormerTable(plan.table));
    // The first statement clears the leftovers of an interrupted run, without which CREATE TABLE
    // would fail on an existing name. Until the rename the original keeps its name and its rows.
    // The rename swaps both names in one statement, so other clients do not find the table
    // missing, and the old rows are dropped only after that.
    return {QLatin1String("DROP TABLE IF EXISTS ") + copy + QLatin1String(", ") + former,
            QLatin1String("CREATE TABLE ") + copy + QLatin1String(" LIKE ") + table,
            QLatin1String("ALTER TABLE ") + copy + QLatin1String(" ENGINE=InnoDB"),
            QLatin1String("INSERT INTO ") + copy + QLatin1String(" SELECT * FROM ") + table,
            QLatin1String("RENAME TABLE ") + table + QLatin1String(" TO ") + former + QLatin1String(", ") + copy
                + QLatin1String(" TO ") + table,
            QLatin1String("DROP TABLE ") + former};
}

bool mayConvertEngineHere(bool clusterNode, std::optional<int> clusterSize, bool holdsRows)
{
    // A plain server gives true whatever the other arguments are. On a cluster node an unknown
    // size compares unequal to 1, so it gives false just as a size of 3 does; size 1 gives true
    // only with rows.
    return !clusterNode || (clusterSize == 1 && holdsRows);
}

} // namespace velmor::schema
