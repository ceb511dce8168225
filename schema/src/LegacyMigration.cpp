#include "LegacyMigration.h"

#include "db/TModulo.h"
#include "dbase/DbfTable.h"
#include "ui/MessageService.h"
#include "ui/Progress.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <memory>

namespace velmor::schema {

namespace {

// One record of an older table, read by field name.
class OlderRecord {
public:
    OlderRecord(const QString &file, const QList<DbfField> &fields, QVariantList values)
        : m_file(file), m_fields(fields), m_values(std::move(values))
    {
    }
    QVariant field(const QString &name) const
    {
        for (int i = 0; i < m_fields.size(); ++i)
            if (m_fields.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
                return m_values.value(i);
        throw MigrationError(QStringLiteral("%1: falta el campo %2").arg(m_file, name).toStdString());
    }

private:
    QString m_file;
    const QList<DbfField> &m_fields;
    QVariantList m_values;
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

class TableWriter {
public:
    TableWriter(TModulo &db, const LegacyTable &table, TableCounts &counts) : m_db(db), m_table(table), m_counts(counts)
    {
        QStringList names, updates;
        for (const Column &c : table.columns) {
            names.append(c.name);
            if (!table.key.contains(c.name, Qt::CaseInsensitive))
                updates.append(QStringLiteral("%1=VALUES(%1)").arg(c.name));
            m_keyIndex.append(table.key.contains(c.name, Qt::CaseInsensitive));
        }
        m_head = QStringLiteral("%1 INTO %2 (%3) VALUES ")
                     .arg(table.mode == Mode::InsertOnly ? QStringLiteral("INSERT IGNORE") : QStringLiteral("INSERT"),
                          table.table, names.join(QLatin1Char(',')));
        if (table.mode != Mode::InsertOnly)
            m_tail = QStringLiteral(" ON DUPLICATE KEY UPDATE ") + updates.join(QLatin1Char(','));
        // A table that starts empty holds only the keys this run writes, so they need not be
        // asked of the server.
        const Rows any = m_db.QuerySELECT(QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(table.table));
        m_startedEmpty = !m_db.lastFailed() && any.isEmpty();
    }

    // Queues a batch; every few batches go to the server in one transaction. Each row
    // counts once (the later one of two with the same key wins, except for punches, where
    // the first is kept as an existing one is).
    void write(const QList<Row> &batch)
    {
        QList<Row> rows;
        QStringList keys;
        QHash<QString, int> seen;
        for (const Row &r : batch) {
            const QString k = keyOf(r);
            const auto it = seen.constFind(k);
            if (it == seen.cend()) {
                seen.insert(k, static_cast<int>(rows.size()));
                rows.append(r);
                keys.append(k);
            } else if (m_table.mode != Mode::InsertOnly) {
                rows[*it] = r;
            }
        }
        if (rows.isEmpty())
            return;
        m_group.append({rows, keys});
        if (m_group.size() >= kBatchesPerTransaction)
            flush();
    }

    // Writes what is queued.
    void flush()
    {
        if (m_group.isEmpty())
            return;
        const QList<Pending> group = std::move(m_group);
        m_group.clear();
        Counts c;
        if (writeGroup(group, c)) {
            add(c);
            return;
        }
        // The server refused something: the transaction is gone. Each batch is written again
        // on its own, and a refused batch row by row, so only the bad rows are lost.
        for (const Pending &p : group) {
            Counts one;
            if (writeGroup({p}, one)) {
                add(one);
                continue;
            }
            for (int i = 0; i < p.rows.size(); ++i) {
                Counts row;
                if (writeGroup({Pending{{p.rows.at(i)}, {p.keys.at(i)}}}, row))
                    add(row);
                else
                    ++m_counts.failed;
            }
        }
    }

    // Affected rows of one statement for one row: 1 inserted, 2 changed, 0 unchanged.
    int writeOne(const Row &row)
    {
        m_db.QueryDATA(m_head + placeholders(static_cast<int>(row.size())) + m_tail, row);
        if (m_db.lastFailed()) {
            ++m_counts.failed;
            return -1;
        }
        const int affected = m_db.affectedRows();
        if (affected == 1)
            ++m_counts.inserted;
        else if (affected >= 2)
            ++m_counts.updated;
        return affected;
    }

private:
    static constexpr int kBatchesPerTransaction = 10;
    struct Pending {
        QList<Row> rows;
        QStringList keys;
    };
    struct Counts {
        int inserted = 0, updated = 0;
        QStringList keys;
    };

    void add(const Counts &c)
    {
        m_counts.inserted += c.inserted;
        m_counts.updated += c.updated;
        for (const QString &k : c.keys)
            m_written.insert(k);
    }

    QString keyOf(const Row &r) const
    {
        QString key;
        for (int i = 0; i < r.size(); ++i)
            if (m_keyIndex.at(i)) {
                key += r.at(i).toString().trimmed().toUpper();
                key += QChar(0x1f);
            }
        return key;
    }

    // The rows of the batch that already exist.
    std::optional<int> existing(const Pending &p)
    {
        if (m_startedEmpty) {
            int n = 0;
            for (const QString &k : p.keys)
                n += m_written.contains(k);
            return n;
        }
        QStringList keyCols;
        QList<int> keyAt;
        for (int i = 0; i < m_table.columns.size(); ++i)
            if (m_keyIndex.at(i)) {
                keyCols.append(m_table.columns.at(i).name);
                keyAt.append(i);
            }
        QStringList tuples;
        QVariantList params;
        for (const Row &r : p.rows) {
            tuples.append(placeholders(static_cast<int>(keyAt.size())));
            for (int i : keyAt)
                params.append(r.at(i));
        }
        const QVariant n = m_db.QueryVALUE(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE (%2) IN (%3)")
                                               .arg(m_table.table, keyCols.join(QLatin1Char(',')), tuples.join(QLatin1Char(','))),
                                           params);
        if (m_db.lastFailed())
            return std::nullopt;
        return n.toInt();
    }

    bool writeGroup(const QList<Pending> &group, Counts &c)
    {
        if (!m_db.begin())
            return false;
        for (const Pending &p : group) {
            int present = 0;
            if (m_table.mode != Mode::InsertOnly) {
                const auto n = existing(p);
                if (!n)
                    return false;
                present = *n;
            }
            QStringList values;
            QVariantList params;
            params.reserve(p.rows.size() * m_keyIndex.size());
            for (const Row &r : p.rows) {
                values.append(placeholders(static_cast<int>(r.size())));
                params += r;
            }
            m_db.QueryDATA(m_head + values.join(QLatin1Char(',')) + m_tail, params);
            if (m_db.lastFailed())
                return false; // the connection is dropped, and the open transaction with it
            const int affected = m_db.affectedRows();
            if (m_table.mode == Mode::InsertOnly) {
                c.inserted += affected;
            } else {
                const int inserted = static_cast<int>(p.rows.size()) - present;
                c.inserted += inserted;
                c.updated += (affected - inserted) / 2;
            }
            c.keys += p.keys;
        }
        return m_db.commit();
    }

    TModulo &m_db;
    const LegacyTable &m_table;
    TableCounts &m_counts;
    QString m_head, m_tail;
    QList<bool> m_keyIndex;
    bool m_startedEmpty = false;
    QSet<QString> m_written; // keys this run wrote into a table that started empty
    QList<Pending> m_group;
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
    const QString c = code.trimmed();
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
    const QDir dir(folder);
    const QString imageFolder = dir.filePath(QStringLiteral("imagen"));
    QHash<QString, QString> dniOfCode; // the employees' DNI, for the raw punches
    const QList<LegacyTable> &tables = legacyTables();
    files.begin(QStringLiteral("Revisando Archivo "), static_cast<int>(tables.size()));
    for (int t = 0; t < tables.size(); ++t) {
        const LegacyTable &table = tables.at(t);
        const QString path = findFile(dir, table.file);
        if (!path.isEmpty()) {
            DbfTable older;
            QString why;
            if (!older.open(path, DbfTable::OpenMode::ReadOnly, &why))
                throw MigrationError(why.toStdString());
            TableCounts counts;
            counts.table = table.table;
            TableWriter writer(m_db, table, counts);
            const int width = static_cast<int>(table.columns.size());
            const int batch = qMax(1, qMin(m_batch, 60000 / qMax(1, width)));
            const quint32 total = older.recordCount();
            records.begin(table.table, static_cast<int>(total));
            QList<Row> pending;
            for (quint32 i = 0; i < total; ++i) {
                if (older.isDeleted(i)) {
                    ++counts.deleted;
                    continue;
                }
                const QVariantList values = older.readRecord(i);
                if (values.isEmpty())
                    throw MigrationError(QStringLiteral("%1: registro %2 ilegible").arg(table.file).arg(i + 1).toStdString());
                const OlderRecord record(table.file, older.fields(), values);
                Row row;
                row.reserve(width);
                for (const Column &c : table.columns)
                    row.append(c.source(record));
                if (table.mode == Mode::InsertOnly && table.table == QLatin1String("fmarcas"))
                    row[1] = dniOfCode.value(row.at(0).toString().trimmed().toUpper(), QStringLiteral(""));
                ++counts.records;
                if (table.mode == Mode::Employees) {
                    const QString code = row.at(0).toString().trimmed();
                    const QString dni = row.at(4).toString().trimmed();
                    dniOfCode.insert(code.toUpper(), dni);
                    if (writer.writeOne(row) > 0 && storePhoto(m_db, imageFolder, code, dni))
                        ++report.photos;
                    if ((i + 1) % 100 == 0)
                        records.advance(static_cast<int>(i + 1));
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
            report.tables.append(counts);
        } else if (table.mode == Mode::Employees) {
            // Without the older staff the punches take the DNI the database knows.
            for (const QVariantList &r : m_db.QuerySELECT(QStringLiteral("SELECT codperson, dniperson FROM personal")))
                dniOfCode.insert(r.value(0).toString().trimmed().toUpper(), r.value(1).toString().trimmed());
        }
        files.advance(t + 1);
        QCoreApplication::processEvents();
    }
    files.end();
    return report;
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
    LegacyMigration(db).migrate(folder, files, records);
    msgInfo(QStringLiteral("Proceso de Actualizacion Terminada"), QStringLiteral("Aviso"));
}

} // namespace velmor::schema
