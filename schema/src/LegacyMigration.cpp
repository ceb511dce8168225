#include "LegacyMigration.h"

#include "db/ArrayInsert.h"
#include "db/TModulo.h"
#include "dbase/DbfTable.h"
#include "log/ErrorLog.h"
#include "ui/MessageService.h"
#include "ui/Progress.h"
#include "worktables/CodeKey.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <memory>
#include <optional>
#include <utility>

namespace velmor::schema {

namespace {

// One record of an older table, read by field name. It remembers whether the fields read
// since the last look held a value of their type.
class OlderRecord {
public:
    OlderRecord(const QString &file, const QList<DbfField> &fields, QVariantList values, QList<int> unreadable)
        : m_file(file), m_fields(fields), m_values(std::move(values)), m_unreadable(std::move(unreadable))
    {
    }
    QVariant field(const QString &name) const
    {
        for (int i = 0; i < m_fields.size(); ++i)
            if (m_fields.at(i).name.compare(name, Qt::CaseInsensitive) == 0) {
                if (m_unreadable.contains(i))
                    m_readUnreadable = m_fields.at(i).type;
                return m_values.value(i);
            }
        throw MigrationError(QStringLiteral("%1: falta el campo %2").arg(m_file, name).toStdString());
    }
    // The type of the unreadable field read since the last call ('\0': none), and forgets it.
    char takeUnreadable() const { return std::exchange(m_readUnreadable, '\0'); }

private:
    QString m_file;
    const QList<DbfField> &m_fields;
    QVariantList m_values;
    QList<int> m_unreadable;
    mutable char m_readUnreadable = '\0';
};

using Source = std::function<QVariant(const OlderRecord &)>;

struct Column {
    QString name;
    Source source;
};

// An older value as the statements send it: dates as year-month-day, an empty date as the
// zero date; texts and numbers as read.
QVariant sqlValue(const QVariant &v)
{
    if (v.typeId() == QMetaType::QDate) {
        const QDate d = v.toDate();
        return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QStringLiteral("0000-00-00");
    }
    if (v.typeId() == QMetaType::QString)
        return v.toString().isNull() ? QStringLiteral("") : v.toString();
    if (!v.isValid() || v.isNull())
        return QStringLiteral("");
    return v;
}

Column same(const char *name)
{
    const QString n = QString::fromLatin1(name);
    return {n.toLower(), [n](const OlderRecord &r) { return sqlValue(r.field(n)); }};
}

Column fixed(const char *name, const QString &value)
{
    return {QString::fromLatin1(name), [value](const OlderRecord &) { return QVariant(value); }};
}

Column logical(const char *column, const char *field, const QString &yes, const QString &no)
{
    const QString f = QString::fromLatin1(field);
    return {QString::fromLatin1(column), [f, yes, no](const OlderRecord &r) { return QVariant(r.field(f).toBool() ? yes : no); }};
}

QList<Column> sameColumns(std::initializer_list<const char *> names)
{
    QList<Column> out;
    for (const char *n : names)
        out.append(same(n));
    return out;
}

enum class Mode { Upsert, InsertOnly, Employees };

struct LegacyTable {
    QString file;
    QString table;
    QStringList key;
    QList<Column> columns;
    Mode mode = Mode::Upsert;
};

QList<Column> employeeColumns()
{
    // An insert writes the same columns as an update, so that a second run finds nothing
    // to change.
    QList<Column> c = sameColumns({"codperson", "nomperson", "dirperson", "rucperson", "dniperson", "telefono1",
                                   "telefono2", "fax", "cargperson", "dirpadre", "referencia", "dirrefer", "adiperson",
                                   "lmven", "rfnumero"});
    c.append(fixed("activo", QStringLiteral("S")));
    c += sameColumns({"fechaing", "fecharet", "fechanac", "mail", "horario"});
    c.append(fixed("modalidad", QStringLiteral("00001")));
    c.append({QStringLiteral("sueldo"), [](const OlderRecord &r) {
                  return QVariant(QString::number(r.field(QStringLiteral("sueldo")).toDouble(), 'f', 3).rightJustified(10));
              }});
    c += sameColumns({"cusspp", "gpempresa", "gpgrupo", "gpopcional", "fotocheck", "autogenera", "supervisor", "contugue",
                      "clavereloj", "tipotrab"});
    c.append(logical("sexo", "sexo", QStringLiteral("M"), QStringLiteral("F")));
    c.append(same("estado"));
    return c;
}

QList<Column> scheduleColumns()
{
    QList<Column> c = sameColumns({"codhorario", "descanso", "ingreso1", "toleranci1", "toleranci2", "salida1", "ingreso3",
                                   "salida3", "thorario"});
    for (const char *day : {"lunes", "martes", "miercoles", "jueves", "viernes", "sabado", "domingo"})
        for (const char *suffix : {"", "1", "2", "3"}) {
            const QString n = QString::fromLatin1(day) + QString::fromLatin1(suffix);
            c.append({n, [n](const OlderRecord &r) { return sqlValue(r.field(n)); }});
        }
    c += sameColumns({"corteds", "horlun", "hormar", "hormie", "horjue", "horvie", "horsab", "hordom"});
    return c;
}

const QList<LegacyTable> &legacyTables()
{
    static const QList<LegacyTable> tables = [] {
        QList<LegacyTable> t;
        t.append({QStringLiteral("personal.dbf"), QStringLiteral("personal"), {QStringLiteral("codperson")},
                  employeeColumns(), Mode::Employees});
        t.append({QStringLiteral("horario.dbf"), QStringLiteral("horario"), {QStringLiteral("codhorario")}, scheduleColumns()});
        QList<Column> asiste = sameColumns({"codpersona", "nombre", "tipo", "estado", "codsoc", "aempresa", "agrupo",
                                            "control", "hora", "archivo"});
        asiste.append(logical("cmodif", "lmodif", QStringLiteral("S"), QStringLiteral(" ")));
        asiste += sameColumns({"acceso", "fecha", "incidencia"});
        t.append({QStringLiteral("asiste.dbf"), QStringLiteral("asiste"),
                  {QStringLiteral("codpersona"), QStringLiteral("fecha"), QStringLiteral("hora")}, asiste});
        t.append({QStringLiteral("fmarcas.dbf"), QStringLiteral("fmarcas"),
                  {QStringLiteral("codperson"), QStringLiteral("fecha"), QStringLiteral("hora")},
                  {same("codperson"), fixed("dniperson", QString()), same("hora"), same("device"), same("fecha")},
                  Mode::InsertOnly});
        QList<Column> incidencia = sameColumns({"codpersona", "descripcio", "codsoc", "fecha", "hora", "tipo"});
        incidencia.append(fixed("operador", QStringLiteral("        ")));
        incidencia.append({QStringLiteral("horaf"), [](const OlderRecord &r) { return sqlValue(r.field(QStringLiteral("hora"))); }});
        t.append({QStringLiteral("incidencia.dbf"), QStringLiteral("incidencia"),
                  {QStringLiteral("codpersona"), QStringLiteral("fecha"), QStringLiteral("hora")}, incidencia});
        t.append({QStringLiteral("tareos.dbf"), QStringLiteral("tareos"), {QStringLiteral("codperson"), QStringLiteral("fecha")},
                  sameColumns({"codperson", "fecha", "ing1", "sal1", "ing2", "sal2", "ing3", "sal3", "Horas", "Horario"})});
        t.append({QStringLiteral("feriado.dbf"), QStringLiteral("feriado"), {QStringLiteral("fecha")}, sameColumns({"tipo", "fecha"})});
        t.append({QStringLiteral("gpgrupo.dbf"), QStringLiteral("gpgrupo"), {QStringLiteral("gpgrupo")},
                  sameColumns({"gpgrupo", "gpdesgrup", "gpdesgrup1", "gpdesgrup2"})});
        t.append({QStringLiteral("gpempres.dbf"), QStringLiteral("gpempres"), {QStringLiteral("gpempresa")},
                  sameColumns({"gpempresa", "gperuc", "gpdireccio", "gprazonsoc", "gpdat1", "gpdat2", "gpdat3"})});
        t.append({QStringLiteral("gpopcion.dbf"), QStringLiteral("gpopcion"), {QStringLiteral("gpopcion")},
                  sameColumns({"gpopcion", "gpdesopc1", "gpdesopc2", "gpdesopc3"})});
        return t;
    }();
    return tables;
}

// The older file of that name, whatever the case of its letters.
QString findFile(const QDir &dir, const QString &name)
{
    for (const QString &entry : dir.entryList(QDir::Files))
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    return QString();
}

QString placeholders(int n)
{
    QStringList marks;
    for (int i = 0; i < n; ++i)
        marks.append(QStringLiteral("?"));
    return QLatin1Char('(') + marks.join(QLatin1Char(',')) + QLatin1Char(')');
}

using Row = QVariantList;

// What one statement did, in the server's own numbers: the rows it inserted and the
// existing rows it changed. The server compares keys its own way (cut to the column,
// without case or accents, a bad date as the zero date), so the program never guesses.
struct StatementCounts {
    int inserted = 0;
    int updated = 0;
};

// "Records: 3  Duplicates: 1  Warnings: 0": the rows a statement of many rows changed
// through ON DUPLICATE KEY UPDATE; -1 when the server said nothing.
int duplicatesOf(const QString &info)
{
    static const QRegularExpression duplicates(QStringLiteral("Duplicates:\\s*(\\d+)"));
    const QRegularExpressionMatch m = duplicates.match(info);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The run stops: the server is gone or takes no rows at all now (MigrationReport::Stop).
struct RunStopped {
    MigrationReport::Stop why;
};

// After a failure on `db`: stops the run when the failure will repeat for every row that
// follows, instead of trying every row against no server.
void stopWhenEveryRowFails(const TModulo &db)
{
    if (db.connectionLost())
        throw RunStopped{MigrationReport::Stop::ConnectionLost};
    if (db.refusesEveryRow())
        throw RunStopped{MigrationReport::Stop::WritesRefused};
}

// Runs inside the run's batch of error boxes: a failure that stops the run shows none (the
// end says it once); a row the server refuses shows its own.
class TableWriter {
public:
    TableWriter(TModulo &db, const LegacyTable &table, TableCounts &counts, ErrorBoxBatch &boxes)
        : m_db(db), m_table(table), m_counts(counts), m_boxes(boxes)
    {
        statementParts({}, m_head, m_tail);
    }

    // Queues a batch; every few batches go to the server in one transaction. Rows of one
    // key go to the server as they are: the later one wins, except for punches, where the
    // first is kept as an existing one is.
    void write(const QList<Row> &batch)
    {
        if (batch.isEmpty())
            return;
        m_group.append(batch);
        if (m_group.size() >= kBatchesPerTransaction)
            flush();
    }

    // Writes what is queued.
    void flush()
    {
        if (m_group.isEmpty())
            return;
        const QList<QList<Row>> group = std::move(m_group);
        m_group.clear();
        StatementCounts c;
        if (writeGroup(group, c)) {
            add(c);
            return;
        }
        stopWhenEveryRowFails(m_db);
        // The server refused something: the transaction is gone. Each batch is written again
        // on its own, and a refused batch row by row, so only the bad rows are lost.
        for (const QList<Row> &batch : group) {
            StatementCounts one;
            if (writeGroup({batch}, one)) {
                add(one);
                continue;
            }
            stopWhenEveryRowFails(m_db);
            for (const Row &r : batch) {
                StatementCounts row;
                if (writeGroup({{r}}, row)) {
                    add(row);
                } else {
                    stopWhenEveryRowFails(m_db);
                    ++m_counts.failed;
                    m_boxes.showLast();
                }
            }
        }
        // The failures of the group and its batches stood for rows written again or counted.
        m_boxes.forget();
    }

    // Affected rows of one statement for one row: 1 inserted, 2 changed, 0 unchanged. The
    // columns `leftOut` are not written: an existing row keeps its values, a new one gets
    // the columns' defaults.
    int writeOne(const Row &row, const QList<int> &leftOut = {})
    {
        const std::optional<StatementCounts> c = leftOut.isEmpty() ? run({row}) : runWithout(row, leftOut);
        if (!c) {
            stopWhenEveryRowFails(m_db);
            ++m_counts.failed;
            m_boxes.showLast();
            m_boxes.forget();
            return -1;
        }
        add(*c);
        return m_db.affectedRows();
    }

private:
    static constexpr int kBatchesPerTransaction = 10;

    void statementParts(const QList<int> &leftOut, QString &head, QString &tail) const
    {
        QStringList names, updates;
        for (int i = 0; i < m_table.columns.size(); ++i) {
            if (leftOut.contains(i))
                continue;
            const QString &name = m_table.columns.at(i).name;
            names.append(name);
            if (!m_table.key.contains(name, Qt::CaseInsensitive))
                updates.append(QStringLiteral("%1=VALUES(%1)").arg(name));
        }
        head = QStringLiteral("%1 INTO %2 (%3) VALUES ")
                   .arg(m_table.mode == Mode::InsertOnly ? QStringLiteral("INSERT IGNORE") : QStringLiteral("INSERT"),
                        m_table.table, names.join(QLatin1Char(',')));
        tail.clear();
        if (m_table.mode != Mode::InsertOnly)
            tail = QStringLiteral(" ON DUPLICATE KEY UPDATE ") + updates.join(QLatin1Char(','));
    }

    std::optional<StatementCounts> runWithout(const Row &row, const QList<int> &leftOut)
    {
        Row kept;
        for (int i = 0; i < row.size(); ++i)
            if (!leftOut.contains(i))
                kept.append(row.at(i));
        const QString head = std::exchange(m_head, QString());
        const QString tail = std::exchange(m_tail, QString());
        statementParts(leftOut, m_head, m_tail);
        const std::optional<StatementCounts> c = run({kept});
        m_head = head;
        m_tail = tail;
        return c;
    }

    void add(const StatementCounts &c)
    {
        m_counts.inserted += c.inserted;
        m_counts.updated += c.updated;
    }

    std::optional<int> rowCount()
    {
        const QVariant n = m_db.QueryVALUE(QStringLiteral("SELECT COUNT(*) FROM %1").arg(m_table.table));
        if (m_db.lastFailed())
            return std::nullopt;
        return n.toInt();
    }

    // One statement for the rows; what it did, or nothing when the server refused it.
    std::optional<StatementCounts> run(const QList<Row> &rows)
    {
        QStringList values;
        QVariantList params;
        for (const Row &r : rows) {
            values.append(placeholders(static_cast<int>(r.size())));
            params += r;
        }
        const QString statement = m_head + values.join(QLatin1Char(',')) + m_tail;
        const bool many = rows.size() > 1 && m_table.mode != Mode::InsertOnly;
        // A driver that cannot say how many rows were duplicates (ODBC) has the table's
        // rows counted around the statement, inside the same transaction.
        const bool counted = many && m_db.cModo.startsWith(QLatin1String("ODBC"), Qt::CaseInsensitive);
        std::optional<int> before;
        if (counted && !(before = rowCount()))
            return std::nullopt;
        m_db.QueryDATA(statement, params);
        if (m_db.lastFailed())
            return std::nullopt; // the connection is dropped, and the open transaction with it
        const int affected = m_db.affectedRows();
        StatementCounts c;
        if (m_table.mode == Mode::InsertOnly) {
            c.inserted = affected;
        } else if (!many) {
            c.inserted = affected == 1;
            c.updated = affected >= 2;
        } else {
            int inserted = -1;
            if (counted) {
                const std::optional<int> after = rowCount();
                if (!after)
                    return std::nullopt;
                inserted = *after - *before;
            } else if (const int changed = duplicatesOf(lastStatementInfo(m_db.oDataSource())); changed >= 0) {
                inserted = affected - 2 * changed;
            }
            if (inserted < 0)
                return std::nullopt; // the server did not say what it did: the rows go again one by one
            c.inserted = inserted;
            c.updated = (affected - inserted) / 2;
        }
        return c;
    }

    bool writeGroup(const QList<QList<Row>> &group, StatementCounts &c)
    {
        if (!m_db.begin())
            return false;
        for (const QList<Row> &batch : group) {
            const std::optional<StatementCounts> one = run(batch);
            if (!one) {
                m_db.rollback();
                return false;
            }
            c.inserted += one->inserted;
            c.updated += one->updated;
        }
        return m_db.commit();
    }

    TModulo &m_db;
    const LegacyTable &m_table;
    TableCounts &m_counts;
    ErrorBoxBatch &m_boxes;
    QString m_head, m_tail;
    QList<QList<Row>> m_group;
};

bool isPlainCode(const QString &s)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9]+$"));
    return plain.match(s).hasMatch();
}

// Stores an employee's photo; true when one was written.
bool storePhoto(TModulo &db, const QString &imageFolder, const QString &code, const QString &dni)
{
    const QString file = legacyPhotoFile(imageFolder, code, dni);
    if (file.isEmpty())
        return false;
    const qint64 size = QFileInfo(file).size();
    if (size <= 1000 || size >= 650000)
        return false;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QString text = QStringLiteral("0x") + QString::fromLatin1(f.readAll().toHex().toUpper());
    const QVariant n = db.QueryVALUE(QStringLiteral("SELECT COUNT(*) FROM fpersonal WHERE codperson = ?"), {code});
    if (db.lastFailed())
        return false;
    if (n.toInt() > 0)
        db.QueryDATA(QStringLiteral("UPDATE fpersonal SET fimagen = ?, dniperson = ? WHERE codperson = ?"), {text, dni, code});
    else
        db.QueryDATA(QStringLiteral("INSERT INTO fpersonal (codperson, dniperson, fimagen) VALUES (?, ?, ?)"), {code, dni, text});
    return !db.lastFailed();
}

// The width of each text column of a database table, by lower-case name.
QMap<QString, int> textWidths(TModulo &db, const QString &table)
{
    QMap<QString, int> widths;
    const auto rows = db.QuerySELECT(QStringLiteral("SELECT COLUMN_NAME, CHARACTER_MAXIMUM_LENGTH FROM "
                                                    "information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND "
                                                    "TABLE_NAME = ?"),
                                     {table});
    for (const QVariantList &r : rows)
        if (!r.value(1).isNull())
            widths.insert(r.value(0).toString().toLower(), r.value(1).toInt());
    return widths;
}

// Texts longer than their column: the server cuts them (or refuses the row), which the
// operator hears of.
void noteTooWide(const LegacyTable &table, const QVariantList &row, const QMap<QString, int> &widths, quint32 record,
                 TableCounts &counts)
{
    for (int c = 0; c < table.columns.size() && c < row.size(); ++c) {
        if (row.at(c).typeId() != QMetaType::QString)
            continue;
        const QString column = table.columns.at(c).name.toLower();
        const int width = widths.value(column, 0);
        if (width > 0 && row.at(c).toString().size() > width) {
            counts.tooWide[column].append(record);
            counts.columnWidths.insert(column, width);
        }
    }
}

// Notes the values of a record that were no value of their field's type; false when one of
// them is in the key, so that the record cannot be migrated.
bool noteUnreadable(const LegacyTable &table, const QList<int> &unreadable, const QList<bool> &numeric, quint32 record,
                    TableCounts &counts)
{
    bool inKey = false;
    for (int k = 0; k < unreadable.size(); ++k) {
        const QString column = table.columns.at(unreadable.at(k)).name.toLower();
        (numeric.value(k) ? counts.overflowed : counts.impossibleDates)[column].append(record);
        inKey = inKey || table.key.contains(column, Qt::CaseInsensitive);
    }
    if (inKey)
        counts.leftOut.append(record);
    return !inKey;
}

QString chooseFolder(QWidget *parent)
{
    return QFileDialog::getExistingDirectory(parent, QString(), QDir::currentPath());
}

std::function<QString(QWidget *)> &folderChooser()
{
    static std::function<QString(QWidget *)> chooser = chooseFolder;
    return chooser;
}

} // namespace

LegacyTableReader::LegacyTableReader(const QString &path, const QString &file) : m_older(std::make_unique<DbfTable>())
{
    const QList<LegacyTable> &tables = legacyTables();
    for (int t = 0; t < tables.size(); ++t)
        if (tables.at(t).file.compare(file, Qt::CaseInsensitive) == 0)
            m_table = t;
    if (m_table < 0)
        throw MigrationError(QStringLiteral("%1: no es una tabla de la instalacion anterior").arg(file).toStdString());
    QString why;
    if (!m_older->open(path, DbfTable::OpenMode::ReadOnly, &why))
        throw MigrationError(why.toStdString());
}

LegacyTableReader::~LegacyTableReader() = default;

QString LegacyTableReader::table() const
{
    return legacyTables().at(m_table).table;
}

quint32 LegacyTableReader::recordCount() const
{
    return m_older->recordCount();
}

quint32 LegacyTableReader::headerRecordCount() const
{
    return m_older->headerRecordCount();
}

quint32 LegacyTableReader::recordsInFile() const
{
    return m_older->recordsInFile();
}

std::optional<QVariantList> LegacyTableReader::row(quint32 index, QList<int> *unreadable, QList<bool> *numeric) const
{
    const LegacyTable &table = legacyTables().at(m_table);
    if (m_older->isDeleted(index))
        return std::nullopt;
    QList<int> badFields;
    const QVariantList values = m_older->readRecord(index, &badFields);
    if (values.isEmpty())
        throw MigrationError(QStringLiteral("%1: registro %2 ilegible").arg(table.file).arg(index + 1).toStdString());
    const OlderRecord record(table.file, m_older->fields(), values, badFields);
    QVariantList row;
    row.reserve(table.columns.size());
    for (int c = 0; c < table.columns.size(); ++c) {
        row.append(table.columns.at(c).source(record));
        if (const char type = record.takeUnreadable(); type != '\0') {
            if (unreadable)
                unreadable->append(c);
            if (numeric)
                numeric->append(type == 'N');
        }
    }
    return row;
}

const TableCounts *MigrationReport::of(const QString &table) const
{
    for (const TableCounts &t : tables)
        if (t.table == table)
            return &t;
    return nullptr;
}

QStringList legacyFiles()
{
    QStringList out;
    for (const LegacyTable &t : legacyTables())
        out.append(t.file);
    return out;
}

QString legacyPhotoFile(const QString &imageFolder, const QString &code, const QString &dni)
{
    // The code as the older table holds it: " 0000009" is not the employee of "IMF0000009".
    const QString c = codeText(code);
    const QString d = dni.trimmed();
    QStringList names;
    if (isPlainCode(c))
        names << QStringLiteral("IMF") + c + QStringLiteral(".bmp") << QStringLiteral("IMF") + c + QStringLiteral(".jpg");
    if (isPlainCode(d))
        names << d + QStringLiteral(".jpg");
    if (isPlainCode(c))
        names << c + QStringLiteral(".jpg");
    const QDir dir(imageFolder);
    for (const QString &n : names) {
        const QString found = findFile(dir, n);
        if (!found.isEmpty())
            return found;
    }
    return QString();
}

MigrationReport LegacyMigration::migrate(const QString &folder, Progress &files, Progress &records)
{
    MigrationReport report;
    // Failures show no box of their own unless they stand for a refused row: a server that
    // is gone must not cost a box per row, and the end says how far the run came.
    ErrorBoxBatch boxes;
    try {
        migrateTables(folder, files, records, report, boxes);
    } catch (const RunStopped &stopped) {
        report.stop = stopped.why;
        records.end();
        files.end();
    }
    return report;
}

void LegacyMigration::migrateTables(const QString &folder, Progress &files, Progress &records, MigrationReport &report,
                                    ErrorBoxBatch &boxes)
{
    const QDir dir(folder);
    const QString imageFolder = dir.filePath(QStringLiteral("imagen"));
    QHash<QString, QString> dniOfCode; // the employees' DNI by codeKey, for the raw punches
    const QList<LegacyTable> &tables = legacyTables();
    // A failure that is not a refused row: stops the run when the server is gone, else is
    // shown as it would be without the batch.
    const auto failedStatement = [&] {
        stopWhenEveryRowFails(m_db);
        boxes.showLast();
        boxes.forget();
    };
    files.begin(QStringLiteral("Revisando Archivo "), static_cast<int>(tables.size()));
    for (int t = 0; t < tables.size(); ++t) {
        const LegacyTable &table = tables.at(t);
        const QString path = findFile(dir, table.file);
        if (!path.isEmpty()) {
            const LegacyTableReader older(path, table.file);
            const QMap<QString, int> widths = textWidths(m_db, table.table);
            if (m_db.lastFailed())
                failedStatement();
            report.tables.append(TableCounts{});
            TableCounts &counts = report.tables.last();
            counts.table = table.table;
            counts.file = QFileInfo(path).fileName();
            counts.headerRecords = older.headerRecordCount();
            counts.fileRecords = older.recordsInFile();
            counts.readable = older.recordCount();
            TableWriter writer(m_db, table, counts, boxes);
            const int width = static_cast<int>(table.columns.size());
            const int batch = qMax(1, qMin(m_batch, qMin(60000, m_db.placeholderLimit()) / qMax(1, width)));
            const quint32 total = older.recordCount();
            records.begin(table.table, static_cast<int>(total));
            QList<Row> pending;
            for (quint32 i = 0; i < total; ++i) {
                QList<int> unreadable;
                QList<bool> numeric;
                std::optional<Row> read = older.row(i, &unreadable, &numeric);
                if (!read) {
                    ++counts.deleted;
                    continue;
                }
                Row &row = *read;
                if (table.mode == Mode::InsertOnly && table.table == QLatin1String("fmarcas"))
                    row[1] = dniOfCode.value(codeKey(row.at(0).toString()), QStringLiteral(""));
                ++counts.records;
                const quint32 record = i + 1;
                noteTooWide(table, row, widths, record, counts);
                if (!noteUnreadable(table, unreadable, numeric, record, counts))
                    continue;
                if (table.mode == Mode::Employees) {
                    const QString code = codeText(row.at(0).toString());
                    const QString dni = row.at(4).toString().trimmed();
                    dniOfCode.insert(codeKey(row.at(0).toString()), dni);
                    if (writer.writeOne(row, unreadable) > 0) {
                        if (storePhoto(m_db, imageFolder, code, dni))
                            ++report.photos;
                        else if (m_db.lastFailed())
                            failedStatement();
                    }
                    if ((i + 1) % 100 == 0)
                        records.advance(static_cast<int>(i + 1));
                    continue;
                }
                if (!unreadable.isEmpty()) {
                    // Written on its own, after the rows before it, without the columns it
                    // has no value for.
                    writer.write(pending);
                    pending.clear();
                    writer.flush();
                    writer.writeOne(row, unreadable);
                    continue;
                }
                pending.append(row);
                if (pending.size() >= batch) {
                    writer.write(pending);
                    pending.clear();
                    records.advance(static_cast<int>(i + 1));
                    QCoreApplication::processEvents();
                }
            }
            writer.write(pending);
            writer.flush();
            records.advance(static_cast<int>(total));
            records.end();
        } else if (table.mode == Mode::Employees) {
            // Without the older staff the punches take the DNI the database knows.
            for (const QVariantList &r : m_db.QuerySELECT(QStringLiteral("SELECT codperson, dniperson FROM personal")))
                dniOfCode.insert(codeKey(r.value(0).toString()), r.value(1).toString().trimmed());
            if (m_db.lastFailed())
                failedStatement();
        }
        files.advance(t + 1);
        QCoreApplication::processEvents();
    }
    files.end();
}

int TableCounts::notMigrated() const
{
    const quint32 held = qMax(headerRecords, fileRecords);
    return failed + int(leftOut.size()) + int(held > readable ? held - readable : 0);
}

int MigrationReport::notMigrated() const
{
    int n = 0;
    for (const TableCounts &t : tables)
        n += t.notMigrated();
    return n;
}

namespace {
QString recordList(const QList<quint32> &records)
{
    constexpr int kShown = 10;
    QStringList shown;
    for (int i = 0; i < records.size() && i < kShown; ++i)
        shown.append(QString::number(records.at(i)));
    QString text = (records.size() == 1 ? QStringLiteral("registro ") : QStringLiteral("registros "))
                   + shown.join(QStringLiteral(", "));
    if (records.size() > kShown)
        text += QStringLiteral(" y %1 mas").arg(records.size() - kShown);
    return text;
}

// The lines of one table beyond its counts: a damaged file, and each value not written
// as it stood.
QStringList findingLines(const TableCounts &t)
{
    QStringList lines;
    if (t.damaged())
        lines.append(QStringLiteral("  %1 esta dañado: se leyeron %2 de %3 registros (su cabecera indica %4, el archivo "
                                    "contiene %5 completos)")
                         .arg(t.file)
                         .arg(t.readable)
                         .arg(qMax(t.headerRecords, t.fileRecords))
                         .arg(t.headerRecords)
                         .arg(t.fileRecords));
    const auto values = [&](const ValueFindings &found, const QString &what) {
        for (auto it = found.cbegin(); it != found.cend(); ++it)
            lines.append(QStringLiteral("  %1: %2 %3 en %4").arg(t.table, it.key(), what, recordList(it.value())));
    };
    values(t.overflowed, QStringLiteral("con un numero desbordado (*) que no se grabo"));
    values(t.impossibleDates, QStringLiteral("con una fecha imposible que no se grabo"));
    if (!t.leftOut.isEmpty())
        lines.append(QStringLiteral("  %1: no se migraron por un valor imposible en su clave: %2")
                         .arg(t.table, recordList(t.leftOut)));
    for (auto it = t.tooWide.cbegin(); it != t.tooWide.cend(); ++it)
        lines.append(QStringLiteral("  %1: %2 con un texto mas ancho que su columna (%3 caracteres) en %4")
                         .arg(t.table, it.key())
                         .arg(t.columnWidths.value(it.key()))
                         .arg(recordList(it.value())));
    return lines;
}
} // namespace

QString migrationSummary(const MigrationReport &report)
{
    QStringList lines;
    switch (report.stop) {
    case MigrationReport::Stop::ConnectionLost:
        lines.append(QStringLiteral("Se perdio la conexion con el servidor: el Proceso de Actualizacion no llego a su "
                                    "fin. Se grabo lo siguiente:"));
        break;
    case MigrationReport::Stop::WritesRefused:
        lines.append(QStringLiteral("El servidor no acepta mas datos (tabla o disco lleno, o solo lectura): el Proceso "
                                    "de Actualizacion no llego a su fin. Se grabo lo siguiente:"));
        break;
    case MigrationReport::Stop::None:
        if (const int left = report.notMigrated(); left > 0)
            lines.append(QStringLiteral("Proceso de Actualizacion con registros no migrados: %1 registros de las "
                                        "tablas anteriores no pasaron a la base de datos")
                             .arg(left));
        else
            lines.append(QStringLiteral("Proceso de Actualizacion Terminada"));
        break;
    }
    for (qsizetype i = 0; i < report.tables.size(); ++i) {
        const TableCounts &t = report.tables.at(i);
        QString line = QStringLiteral("%1: %2 leidos, %3 insertados, %4 actualizados")
                           .arg(t.table)
                           .arg(t.records)
                           .arg(t.inserted)
                           .arg(t.updated);
        if (t.failed > 0)
            line += QStringLiteral(", %1 rechazados").arg(t.failed);
        if (report.stopped() && i + 1 == report.tables.size())
            line += QStringLiteral(" (sin terminar)");
        lines.append(line);
        lines += findingLines(t);
    }
    if (!report.tables.isEmpty() || report.stopped())
        lines.append(QStringLiteral("fotos: %1 guardadas").arg(report.photos));
    if (report.stop == MigrationReport::Stop::ConnectionLost)
        lines.append(QStringLiteral("Actualice de nuevo desde la misma carpeta cuando la conexion vuelva."));
    else if (report.stop == MigrationReport::Stop::WritesRefused)
        lines.append(QStringLiteral("Actualice de nuevo desde la misma carpeta cuando el servidor acepte los datos."));
    return lines.join(QStringLiteral("\r\n"));
}

bool migrationEndsWithWarning(const MigrationReport &report)
{
    return report.stopped() || report.notMigrated() > 0;
}

void setLegacyFolderChooser(std::function<QString(QWidget *parent)> chooser)
{
    folderChooser() = chooser ? std::move(chooser) : std::function<QString(QWidget *)>(chooseFolder);
}

void runLegacyMigration(TModulo &db, Progress &files, Progress &records, QWidget *parent)
{
    const QString folder = folderChooser()(parent);
    if (folder.trimmed().isEmpty()) {
        msgInfo(QStringLiteral("No ha seleccionado ninguna carpeta para actualizar "), QStringLiteral("Aviso"));
        return;
    }
    const MigrationReport report = LegacyMigration(db).migrate(folder, files, records);
    if (migrationEndsWithWarning(report))
        msgStop(migrationSummary(report), QStringLiteral("Aviso"));
    else
        msgInfo(migrationSummary(report), QStringLiteral("Aviso"));
}

} // namespace velmor::schema
