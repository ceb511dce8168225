// The migration of an older local-file installation against the test server: a folder of
// the ten older dBase files built with the dBase writer (deleted records, empty dates,
// logicals, photos of several sizes), migrated into an empty database and into one that
// already holds part of the rows; a second run; the source files left as they were.

#include "LegacyMigration.h"
#include "PrivateServer.h"
#include "SchemaTestSupport.h"
#include "SchemaUpgrade.h"
#include "dbase/DbfTable.h"

#include "db/ConnectionFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QTextStream>
#include <QRegularExpression>

#include <functional>

using namespace velmor;
using namespace velmor::schema;

namespace {

// One dBase file to write. The entries of deleted are row positions counted from 0, marked after
// all rows are in the file. The texts are held as bare pointers, so whatever they point to must
// outlive the object.
struct OlderTable {
    const char *file;
    const char *fields; // "NAME:C8,FECHA:D,..."
    QList<QVariantList> rows;
    QList<int> deleted;
};

// Turns the short notation into field descriptions: "SUELDO:N10.3" gives name SUELDO, type N,
// length 10 and 3 decimals. D and L carry no size in the notation, because a dBase date takes 8
// bytes and a logical 1.
QList<DbfField> fieldsOf(const char *spec)
{
    QList<DbfField> out;
    for (const QString &f : QString::fromLatin1(spec).split(',')) {
        const QStringList p = f.split(':');
        DbfField d;
        d.name = p[0];
        d.type = p[1].at(0).toLatin1();
        const QStringList size = p[1].mid(1).split('.');
        d.length = d.type == 'D' ? 8 : d.type == 'L' ? 1 : size[0].toInt();
        d.decimals = size.size() > 1 ? size[1].toInt() : 0;
        out.append(d);
    }
    return out;
}

// Marks a record deleted in the file itself, as dBase does.
void markDeleted(const QString &path, int index)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // The lengths of the header and of one record stand in bytes 8 to 11, two bytes each with the
    // low one first. The casts to quint8 keep bytes above 127 from turning negative where char is
    // signed.
    const QByteArray header = f.read(12);
    const int headerSize = quint8(header[8]) | (quint8(header[9]) << 8);
    const int recordSize = quint8(header[10]) | (quint8(header[11]) << 8);
    // Each record starts with its deletion flag, so the flag of record 1 lies one record length
    // after the end of the header.
    ASSERT_TRUE(f.seek(headerSize + qint64(index) * recordSize));
    f.write("*", 1);
}

void writeTable(const QDir &dir, const OlderTable &t)
{
    const QString path = dir.filePath(QString::fromLatin1(t.file));
    ASSERT_TRUE(DbfTable::create(path, fieldsOf(t.fields)));
    {
        // The block ends the table object before markDeleted opens the same file, so the two do
        // not write to it at once.
        DbfTable table;
        ASSERT_TRUE(table.open(path, DbfTable::OpenMode::ReadWrite));
        for (const QVariantList &r : t.rows)
            ASSERT_TRUE(table.appendRecord(r)) << t.file;
    }
    for (int i : t.deleted)
        markDeleted(path, i);
}

void writeFile(const QString &path, int size)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    QByteArray bytes(size, '\0');
    // A fixed pattern that starts with 3, 10, 17, or 03 0A 11 in hexadecimal, which lets a test
    // recognise the stored photo by its first bytes.
    for (int i = 0; i < size; ++i)
        bytes[i] = char(i * 7 + 3);
    f.write(bytes);
}

// The order of these fields is the order of the values in employee(). A field added or moved here
// must be added or moved there too, and the index 20 that one test uses for SUELDO must still fit.
const char *const kPersonalFields =
    "CODPERSON:C8,NOMPERSON:C50,DIRPERSON:C60,RUCPERSON:C11,DNIPERSON:C9,TELEFONO1:C12,TELEFONO2:C12,FAX:C12,"
    "CARGPERSON:C42,DIRPADRE:C42,REFERENCIA:C42,DIRREFER:C50,ADIPERSON:C60,LMVEN:C16,RFNUMERO:C14,FECHAING:D,"
    "FECHARET:D,FECHANAC:D,MAIL:C42,HORARIO:C2,SUELDO:N10.3,CUSSPP:C14,GPEMPRESA:C5,GPGRUPO:C5,GPOPCIONAL:C5,"
    "FOTOCHECK:C15,AUTOGENERA:C16,SUPERVISOR:C20,CONTUGUE:C42,CLAVERELOJ:C6,TIPOTRAB:C1,SEXO:L,ESTADO:C2";

// Fills the fields that no test varies with fixed values. Without a leaving date the invalid QDate
// is written as an empty date, as for somebody still employed.
QVariantList employee(const char *code, const char *name, const char *dni, bool male, const QDate &leaving = {})
{
    return {code, name, "Av. Lima 123", "20123456789", dni, "555-0101", "", "", "OPERARIO", "", "", "", "nota",
            "", "", QDate(2010, 5, 3), leaving, QDate(1980, 1, 2), "a@b.pe", "01", 1500.0, "", "E0001", "G0001",
            "O0001", "", "", "", "", "1234", "E", male, "A"};
}

// Builds 45 fields: 9 general ones, 4 for each of the 7 days (LUNES, LUNES1, LUNES2, LUNES3 and so
// on) and 8 closing ones. scheduleRow() must give its values in this order.
QString scheduleFields()
{
    QStringList f = {"CODHORARIO:C2", "DESCANSO:C20", "INGRESO1:C5", "TOLERANCI1:C5", "TOLERANCI2:C5", "SALIDA1:C5",
                     "INGRESO3:C5", "SALIDA3:C5", "THORARIO:C1"};
    for (const char *d : {"LUNES", "MARTES", "MIERCOLES", "JUEVES", "VIERNES", "SABADO", "DOMINGO"})
        for (const char *s : {"", "1", "2", "3"})
            f << QStringLiteral("%1%2:C5").arg(QLatin1String(d), QLatin1String(s));
    for (const char *c : {"CORTEDS", "HORLUN", "HORMAR", "HORMIE", "HORJUE", "HORVIE", "HORSAB", "HORDOM"})
        f << QString::fromLatin1(c) + ":C5";
    return f.join(',');
}

QVariantList scheduleRow()
{
    QVariantList r = {"01", "SD", "08:00", "00:10", "00:05", "13:00", "14:00", "18:00", "N"};
    // Every fourth value belongs to a day field without a digit, so LUNES gets 08:00 and LUNES1 to
    // LUNES3 get 18:00. The different hours would show a mix-up of the columns.
    for (int i = 0; i < 28; ++i)
        r << (i % 4 == 0 ? "08:00" : "18:00");
    for (int i = 0; i < 8; ++i)
        r << "09:00";
    return r;
}

// The rows of each table as the end box counts them: "<table>: N leidos, M insertados, ...".
QMap<QString, int> insertedPerTable(const QString &text)
{
    // Takes the table name and the second number, so "fmarcas: 12000 leidos, 10000 insertados"
    // gives fmarcas and 10000. The heading and the line about photos do not match and are passed
    // over.
    static const QRegularExpression line(QStringLiteral("^(\\w+): \\d+ leidos, (\\d+) insertados"));
    QMap<QString, int> out;
    for (const QString &l : text.split(QStringLiteral("\r\n"))) {
        const QRegularExpressionMatch m = line.match(l);
        if (m.hasMatch())
            out.insert(m.captured(1), m.captured(2).toInt());
    }
    return out;
}

// Gives each test a database with the current schema and an empty folder for the older files.
// Tests call migrate() to look at the report itself, or runStep() to look at the boxes the
// operator would see.
class LegacyMigrationTest : public test::SchemaFixture {
protected:
    void SetUp() override
    {
        SchemaFixture::SetUp();
        // A skip in the base SetUp returns only from that function, so without this test the code
        // below would go on with no database prepared.
        if (IsSkipped())
            return;
        NoProgress none;
        SchemaUpgrade upgrade(*modulo, {none, none, none});
        UpgradeReport report;
        // The migration fills existing tables, so the schema has to be there before a test starts.
        upgrade.createDatabase(report);
        older = QDir(dir.file("older"));
        ASSERT_TRUE(QDir().mkpath(older.filePath("imagen")));
    }

    void writeFixture()
    {
        // Static because the table list keeps only a pointer to these characters, which must stay
        // valid until the files are written.
        static const std::string schedule = scheduleFields().toStdString();
        // The rows carry the special cases: one deleted employee and one deleted punch, an
        // employee code with a dot, a punch without a date, and two raw punches that differ only
        // in their device. Tests count on these numbers, so a row added here changes the expected
        // totals.
        const QList<OlderTable> tables = {
            {"personal.dbf", kPersonalFields,
             {employee("00000001", "ANA TORRES", "12345678", false),
              employee("00000009", "BORRADO", "99999999", true),
              employee("00000002", "LUIS PEREZ", "87654321", true, QDate(2020, 12, 31)),
              employee("00000003", "EVA DIAZ", "11112222", false),
              employee("A.B", "CODIGO RARO", "", true)},
             {1}},
            {"horario.dbf", schedule.c_str(), {scheduleRow()}, {}},
            {"asiste.dbf",
             "CODPERSONA:C8,NOMBRE:C30,TIPO:C2,ESTADO:C1,CODSOC:C9,AEMPRESA:C5,AGRUPO:C5,CONTROL:C2,HORA:C8,ARCHIVO:C40,"
             "LMODIF:L,ACCESO:C1,FECHA:D,INCIDENCIA:C1",
             {{"00000001", "ANA TORRES", "E", "", "", "E0001", "G0001", "", "08:01", "reloj1", false, "", QDate(2014, 3, 3), ""},
              {"00000001", "ANA TORRES", "S", "", "", "E0001", "G0001", "", "17:59", "reloj1", true, "", QDate(2014, 3, 3), ""},
              {"00000002", "BORRADA", "E", "", "", "", "", "", "08:00", "", false, "", QDate(2014, 3, 3), ""},
              {"00000002", "LUIS PEREZ", "E", "", "", "", "", "", "08:05", "", false, "", QDate(2014, 3, 4), ""},
              {"00000003", "EVA DIAZ", "E", "", "", "", "", "", "08:10", "", false, "", QDate(), ""}},
             {2}},
            {"fmarcas.dbf", "CODPERSON:C8,HORA:C8,DEVICE:C3,FECHA:D",
             {{"00000001", "08:01:00", "001", QDate(2014, 3, 3)},
              {"00000001", "08:01:00", "002", QDate(2014, 3, 3)},
              {"00000002", "08:05:00", "001", QDate(2014, 3, 4)}},
             {}},
            {"incidencia.dbf", "CODPERSONA:C8,DESCRIPCIO:C60,CODSOC:C9,FECHA:D,HORA:C8,TIPO:C1",
             {{"00000001", "CITA MEDICA", "", QDate(2014, 3, 3), "10:00", "P"}}, {}},
            {"tareos.dbf", "CODPERSON:C8,FECHA:D,ING1:C5,SAL1:C5,ING2:C5,SAL2:C5,ING3:C5,SAL3:C5,HORAS:C5,HORARIO:C2",
             {{"00000001", QDate(2014, 3, 3), "08:00", "13:00", "14:00", "18:00", "", "", "09:00", "01"}}, {}},
            {"feriado.dbf", "TIPO:C30,FECHA:D", {{"AÑO NUEVO", QDate(2014, 1, 1)}}, {}},
            {"gpgrupo.dbf", "GPGRUPO:C5,GPDESGRUP:C100,GPDESGRUP1:C25,GPDESGRUP2:C25", {{"G0001", "ADMINISTRACION", "ADM", ""}}, {}},
            {"gpempres.dbf", "GPEMPRESA:C5,GPERUC:C11,GPDIRECCIO:C50,GPRAZONSOC:C50,GPDAT1:C40,GPDAT2:C40,GPDAT3:C40",
             {{"E0001", "20123456789", "Av. Lima 1", "EMPRESA SA", "dato uno", "dato dos", "dato tres"}}, {}},
            {"gpopcion.dbf", "GPOPCION:C5,GPDESOPC1:C50,GPDESOPC2:C25,GPDESOPC3:C25", {{"O0001", "PLANTA", "P", ""}}, {}},
        };
        for (const OlderTable &t : tables)
            writeTable(older, t);
        // The photos are named in three ways: IMF and the code, the code alone, and the document
        // number of the third employee. Only the first one is expected in the database; 999 and
        // 650000 bytes are sizes to be left out, and the last belongs to the code with a dot.
        writeFile(older.filePath("imagen/IMF00000001.jpg"), 1001);
        writeFile(older.filePath("imagen/00000002.jpg"), 999);
        writeFile(older.filePath("imagen/11112222.jpg"), 650000);
        writeFile(older.filePath("imagen/IMFA.B.jpg"), 2000);
    }

    // Punches enough for the default batches to reach the server in two transactions.
    static constexpr int kManyPunches = 12000;
    void writeManyPunches()
    {
        // Replaces the three punches of writeFixture(), so this must be called after it.
        QFile::remove(older.filePath("fmarcas.dbf"));
        OlderTable punches{"fmarcas.dbf", "CODPERSON:C8,HORA:C8,DEVICE:C3,FECHA:D", {}, {}};
        // The minute is i % 60 and the day is i / 60, so no two rows share both and all 12000 keys
        // differ, over 200 days. The employee codes go round from 00000001 to 00000003. Repeated
        // keys would make fewer rows arrive than the tests expect.
        for (int i = 0; i < kManyPunches; ++i)
            punches.rows.append({QStringLiteral("0000000%1").arg(1 + i % 3), QStringLiteral("08:%1:00").arg(i % 60, 2, 10, QChar('0')),
                                 "001", QDate(2000, 1, 1).addDays(i / 60)});
        writeTable(older, punches);
    }

    // Runs the form's step of the migration on `folder` with `onto`.
    void runStep(TModulo &onto, Progress &recordsBar)
    {
        const QString folder = older.path();
        // Answers for the folder dialog, so the step runs without a person; it is taken back after
        // the run so that it does not reach later tests.
        setLegacyFolderChooser([folder](QWidget *) { return folder; });
        NoProgress none;
        runLegacyMigration(onto, none, recordsBar, nullptr);
        setLegacyFolderChooser(nullptr);
    }

    QString boxTexts() const
    {
        QStringList out;
        for (const auto &b : boxes.boxes())
            out.append(b.kind + ": " + b.text);
        return out.join("\n---\n");
    }

    // Calls the migration directly, without the folder question and the closing message, so errors
    // arrive as exceptions and the counts as a report.
    MigrationReport migrate()
    {
        LegacyMigration migration(*modulo);
        return migration.migrate(older.path(), files, records);
    }

    QByteArray sourceDigest() const
    {
        QCryptographicHash hash(QCryptographicHash::Sha256);
        // The listing is sorted by name, so the digest depends on names and contents and not on
        // the order the file system gives. It covers the files directly in the folder, not those
        // in imagen.
        for (const QString &name : older.entryList(QDir::Files, QDir::Name)) {
            QFile f(older.filePath(name));
            EXPECT_TRUE(f.open(QIODevice::ReadOnly));
            hash.addData(name.toUtf8());
            hash.addData(f.readAll());
        }
        return hash.result();
    }

    QString checksums() const { return checksumsOf(*db); }

    static QString checksumsOf(const test::TestDatabase &of)
    {
        // Gives "count:digest" for each table the migration writes to, so a failed comparison also
        // shows which table differs and whether rows are missing or changed.
        QStringList out;
        for (const char *t : {"personal", "fpersonal", "horario", "asiste", "fmarcas", "incidencia", "tareos", "feriado",
                              "gpgrupo", "gpempres", "gpopcion"})
            out.append(of.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(t))).toString() + ':'
                       + checksumOf(of, QLatin1String(t)));
        return out.join(' ');
    }

    // A digest of the table's rows, whatever their order, engine or server.
    static QString checksumOf(const test::TestDatabase &of, const QString &table)
    {
        QSqlQuery q(of.connection());
        if (!q.exec(QStringLiteral("SELECT * FROM %1").arg(table)))
            return QString();
        QStringList rows;
        while (q.next()) {
            QStringList values;
            // NULL gets a text of its own, because toString() would make it equal to an empty
            // value and hide the difference.
            for (int i = 0; i < q.record().count(); ++i)
                values.append(q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
            // Values are joined with a control character, so that "ab" and "c" do not give the
            // same text as "a" and "bc".
            rows.append(values.join(QChar(0x1F)));
        }
        // A SELECT without ORDER BY promises no order, so the rows are sorted before they are
        // hashed.
        rows.sort();
        return QString::fromLatin1(
            QCryptographicHash::hash(rows.join(QChar(0x1E)).toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
    }

    int count(const QString &sql) const { return db->scalar(sql).toInt(); }
    QString text(const QString &sql) const { return db->scalar(sql).toString().trimmed(); }

    QDir older;
    test::RecordingProgress files, records;
};

TEST_F(LegacyMigrationTest, AnEmptyDatabaseGetsTheOlderRowsAndASecondRunChangesNothing)
{
    writeFixture();
    const QByteArray before = sourceDigest();
    const MigrationReport report = migrate();

    ASSERT_NE(report.of("personal"), nullptr);
    // Five employees are in the file and one of them is marked deleted: records counts the four
    // live ones and deleted the other.
    EXPECT_EQ(report.of("personal")->records, 4);
    EXPECT_EQ(report.of("personal")->deleted, 1);
    EXPECT_EQ(report.of("personal")->inserted, 4);
    // Here too five rows less one deleted leave four; the punch without a date is among those
    // inserted.
    EXPECT_EQ(report.of("asiste")->inserted, 4);
    EXPECT_EQ(report.of("asiste")->deleted, 1);
    EXPECT_EQ(report.of("fmarcas")->inserted, 2) << "the second punch of a key is not taken";
    for (const char *t : {"horario", "incidencia", "tareos", "feriado", "gpgrupo", "gpempres", "gpopcion"})
        EXPECT_EQ(report.of(t)->inserted, 1) << t;
    EXPECT_EQ(report.photos, 1);
    // The bar for files moves once for each of the ten tables.
    EXPECT_EQ(files.total, 10);
    EXPECT_EQ(files.last, 10);

    EXPECT_EQ(count("SELECT COUNT(*) FROM personal"), 4);
    EXPECT_EQ(count("SELECT COUNT(*) FROM personal WHERE codperson = '00000009'"), 0);
    // The activo and modalidad values have no field in the older file, so this also checks what
    // the migration fills in by itself. The missing leaving date is expected as the zero date, not
    // as NULL.
    EXPECT_EQ(text("SELECT CONCAT_WS('|', nomperson, dniperson, activo, modalidad, sueldo, sexo, fechaing, fecharet, adiperson)"
                   " FROM personal WHERE codperson = '00000001'"),
              "ANA TORRES|12345678|S|00001|1500|F|2010-05-03|0000-00-00|nota");
    EXPECT_EQ(text("SELECT CONCAT_WS('|', sexo, fecharet) FROM personal WHERE codperson = '00000002'"), "M|2020-12-31");
    EXPECT_EQ(text("SELECT LEFT(fimagen, 8) FROM fpersonal WHERE codperson = '00000001'"), "0x030A11");
    // The photo is stored as text: two characters for "0x" and two for each of the 1001 bytes,
    // 2004 in all.
    EXPECT_EQ(count("SELECT LENGTH(fimagen) FROM fpersonal WHERE codperson = '00000001'"), 2 + 2 * 1001);
    EXPECT_EQ(count("SELECT COUNT(*) FROM fpersonal"), 1) << "999 and 650,000 bytes, and a code of other characters, are left out";
    // The morning punch has LMODIF false and gives an empty mark, the evening one has it true and
    // gives S, hence the comma in front.
    EXPECT_EQ(text("SELECT GROUP_CONCAT(cmodif ORDER BY hora SEPARATOR ',') FROM asiste WHERE codpersona = '00000001'"), ",S");
    EXPECT_EQ(text("SELECT CAST(fecha AS CHAR) FROM asiste WHERE codpersona = '00000003'"), "0000-00-00");
    // Both punches of this key differ in the device, and the first one, 001, is kept. The older
    // file has no document number for punches; the expected one is that of the employee with this
    // code.
    EXPECT_EQ(text("SELECT CONCAT_WS('|', device, dniperson) FROM fmarcas WHERE codperson = '00000001'"), "001|12345678");
    // The older file has no HORAF field; the expected 10:00 equals the HORA of the record.
    EXPECT_EQ(text("SELECT CONCAT_WS('|', descripcio, operador, horaf) FROM incidencia"), "CITA MEDICA||10:00");
    EXPECT_EQ(text("SELECT CONCAT_WS('|', horas, horario, sal2) FROM tareos"), "09:00|01|18:00");
    EXPECT_EQ(text("SELECT tipo FROM feriado WHERE fecha = '2014-01-01'"), "AÑO NUEVO");
    EXPECT_EQ(text("SELECT CONCAT_WS('|', lunes, lunes1, domingo3, corteds, hordom) FROM horario"), "08:00|18:00|18:00|09:00|09:00");
    EXPECT_EQ(text("SELECT CONCAT_WS('|', gpdat1, gpdat2, gpdat3) FROM gpempres"), "dato uno|dato dos|dato tres");

    const QString stored = checksums();
    // Puts a mark in place of the photo, so that a second run which wrote the photo again would
    // show in the checksum even though the file is the same.
    db->exec("UPDATE fpersonal SET fimagen = 'GUARDADA'");
    const QString keptPhoto = checksums();
    const MigrationReport again = migrate();
    for (const TableCounts &t : again.tables) {
        EXPECT_EQ(t.inserted, 0) << t.table.toStdString();
        EXPECT_EQ(t.updated, 0) << t.table.toStdString();
        EXPECT_EQ(t.failed, 0) << t.table.toStdString();
    }
    EXPECT_EQ(again.photos, 0) << "an unchanged employee keeps his stored photo";
    EXPECT_EQ(checksums(), keptPhoto);
    // Shows that the checksum does notice a changed photo; without this the equality above would
    // prove little.
    EXPECT_NE(stored, keptPhoto);
    EXPECT_EQ(sourceDigest(), before) << "the older files are only read";
    // migrate() works without the form step, so a clean run must leave no message at all.
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

TEST_F(LegacyMigrationTest, ADatabaseWithPartOfTheRowsGetsTheRestAndTheChanges)
{
    writeFixture();
    // The stored employee has the code of an older record but another name, so that record must
    // count as updated and the other three as inserted.
    db->exec("INSERT INTO personal (codperson, nomperson, dniperson) VALUES ('00000001', 'NOMBRE ANTIGUO', '12345678')");
    db->exec("INSERT INTO fpersonal (codperson, dniperson, fimagen) VALUES ('00000001', '12345678', 'VIEJA')");
    // Both punches agree with older records in employee, date and hour and differ in other
    // columns. Of the four live records, two are therefore updates and two are insertions.
    db->exec("INSERT INTO asiste (codpersona, fecha, hora, nombre) VALUES ('00000002', '2014-03-04', '08:05', 'LUIS PEREZ')");
    db->exec("INSERT INTO asiste (codpersona, fecha, hora, nombre, tipo) VALUES ('00000001', '2014-03-03', '08:01', 'OTRO', 'E')");
    // Raw punches follow another rule than the rest: a key that is present is left alone. Of three
    // records one has this key and two share another, which leaves one insertion.
    db->exec("INSERT INTO fmarcas (codperson, fecha, hora, device) VALUES ('00000002', '2014-03-04', '08:05:00', '999')");
    const MigrationReport report = migrate();
    EXPECT_EQ(report.of("personal")->inserted, 3);
    EXPECT_EQ(report.of("personal")->updated, 1);
    EXPECT_EQ(report.of("asiste")->inserted, 2);
    EXPECT_EQ(report.of("asiste")->updated, 2);
    EXPECT_EQ(report.of("fmarcas")->inserted, 1);
    // The record of this employee changed, so his stored photo is replaced; the first test shows
    // the opposite for an unchanged one.
    EXPECT_EQ(report.photos, 1);
    EXPECT_EQ(text("SELECT nomperson FROM personal WHERE codperson = '00000001'"), "ANA TORRES");
    EXPECT_EQ(text("SELECT LEFT(fimagen, 4) FROM fpersonal WHERE codperson = '00000001'"), "0x03");
    EXPECT_EQ(count("SELECT COUNT(*) FROM fpersonal"), 1);
    EXPECT_EQ(text("SELECT nombre FROM asiste WHERE codpersona = '00000001' AND hora = '08:01'"), "ANA TORRES");
    EXPECT_EQ(text("SELECT device FROM fmarcas WHERE codperson = '00000002'"), "999") << "an existing punch stays";
    EXPECT_EQ(count("SELECT COUNT(*) FROM asiste"), 4);
}

TEST_F(LegacyMigrationTest, ARowTheServerRefusesIsLostAloneAndTheOthersAreKept)
{
    writeFixture();
    // The trigger refuses one employee's punch with an error of its own, so a single row fails
    // while the table goes on accepting the others.
    db->exec("CREATE TRIGGER asiste_refuses BEFORE INSERT ON asiste FOR EACH ROW"
             " BEGIN IF NEW.codpersona = '00000003' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'; END IF; END");
    LegacyMigration migration(*modulo);
    // The four live punches make two batches, so the refused row shares its batch with a good one.
    // The three insertions expected below show that its neighbour is not lost with it.
    migration.setBatchSize(2); // several batches in one transaction
    const MigrationReport report = migration.migrate(older.path(), files, records);
    EXPECT_EQ(report.of("asiste")->inserted, 3);
    EXPECT_EQ(report.of("asiste")->failed, 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM asiste"), 3);
    EXPECT_EQ(count("SELECT COUNT(*) FROM asiste WHERE codpersona = '00000003'"), 0);
    // This table is migrated after the punches, so its row proves that the failure did not end the
    // run.
    EXPECT_EQ(report.of("tareos")->inserted, 1) << "the run goes on";
    EXPECT_GE(boxes.count("stop"), 1) << "the refused statement is reported";
}

TEST_F(LegacyMigrationTest, AFolderWithOnlyTheCompaniesMigratesOnlyThem)
{
    writeTable(older, {"gpempres.dbf", "GPEMPRESA:C5,GPERUC:C11,GPDIRECCIO:C50,GPRAZONSOC:C50,GPDAT1:C40,GPDAT2:C40,GPDAT3:C40",
                       {{"E0002", "", "", "OTRA SA", "a", "b", "c"}}, {}});
    const MigrationReport report = migrate();
    // A file that is absent is no error and gets no entry in the report, not even one with zero
    // counts.
    ASSERT_EQ(report.tables.size(), 1);
    EXPECT_EQ(report.tables.first().table, "gpempres");
    EXPECT_EQ(text("SELECT CONCAT_WS('|', gprazonsoc, gpdat1, gpdat2, gpdat3) FROM gpempres WHERE gpempresa = 'E0002'"),
              "OTRA SA|a|b|c");
    EXPECT_EQ(count("SELECT COUNT(*) FROM personal"), 0);
}

// The counts are what the server did. Its keys are cut to the column width and compared
// without case or accents, so older records the program would take for several keys may
// be one row of the table.
TEST_F(LegacyMigrationTest, TheCountsAreTheRowsTheServerInsertedAndChanged)
{
    // The key field is 7 wide here and 5 in the other fixtures, so that the file can hold keys
    // longer than the column, such as G00091.
    const char *const fields = "GPGRUPO:C7,GPDESGRUP:C100,GPDESGRUP1:C25,GPDESGRUP2:C25";
    struct Case {
        const char *name;
        QList<QVariantList> records;
        // Adds the group G0001 beforehand, which raises the expected number of rows by one and
        // shows that it is not counted as inserted or changed.
        bool tableHoldsAnotherRow;
        int inserted, updated, rows;
        const char *stored; // gpdesgrup of the group G0009
    };
    // In the first case G00091 is cut to G0009 and g0009 equals it without case, so three records
    // make one insertion and no change; with G0001 there are 2 rows. In the third, G000912 is also
    // G0009 but brings DOS, which makes 1 insertion and 1 update. In the last, the two spellings
    // of GA009 are one row that is updated, and G0009 is a second insertion, so 3 rows with G0001.
    const Case cases[] = {
        {"three records of one key to the server, same values",
         {{"G0009", "UNO", "", ""}, {"G00091", "UNO", "", ""}, {"g0009", "UNO", "", ""}}, true, 1, 0, 2, "UNO"},
        {"the same into an empty table", {{"G0009", "UNO", "", ""}, {"G00091", "UNO", "", ""}}, false, 1, 0, 1, "UNO"},
        {"one key, the later values win", {{"G0009", "UNO", "", ""}, {"G000912", "DOS", "", ""}}, true, 1, 1, 2, "DOS"},
        {"accents and case",
         {{QString::fromUtf8("GÁ009"), "UNO", "", ""}, {"ga009", "DOS", "", ""}, {"G0009", "TRES", "", ""}}, true, 2, 1, 3,
         "TRES"},
    };
    for (const Case &c : cases) {
        db->exec("DELETE FROM gpgrupo");
        if (c.tableHoldsAnotherRow)
            db->exec("INSERT INTO gpgrupo (gpgrupo, gpdesgrup) VALUES ('G0001', 'OTRO')");
        // Each case starts with its own file, so the records of the one before cannot be counted
        // again.
        QFile::remove(older.filePath("gpgrupo.dbf"));
        writeTable(older, {"gpgrupo.dbf", fields, c.records, {}});
        const MigrationReport report = migrate();
        ASSERT_NE(report.of("gpgrupo"), nullptr) << c.name;
        // Counts the records of the file, so it stays at 3 even where the server makes a single
        // row of them.
        EXPECT_EQ(report.of("gpgrupo")->records, c.records.size()) << c.name;
        EXPECT_EQ(report.of("gpgrupo")->inserted, c.inserted) << c.name;
        EXPECT_EQ(report.of("gpgrupo")->updated, c.updated) << c.name;
        EXPECT_EQ(count("SELECT COUNT(*) FROM gpgrupo"), c.rows) << c.name;
        EXPECT_EQ(text("SELECT gpdesgrup FROM gpgrupo WHERE gpgrupo = 'G0009'"), c.stored) << c.name;
    }
}

// A damaged older table: a file cut short, and a header whose record count was never
// brought up to date (0 over whole records). The records the file holds are migrated, and
// the end message says which table was damaged and how many of its records were read of
// how many it holds; when records were left out it is a warning that says how many.
TEST_F(LegacyMigrationTest, ADamagedOlderTableIsNamedWithTheRecordsReadOfThoseItHolds)
{
    // One way to damage the file, with the number of rows that must still arrive and the kind,
    // heading and detail line of the closing message.
    struct Case {
        const char *name;
        std::function<void(const QString &path)> damage;
        int migrated;
        const char *said;
        const char *kind;
        const char *heading;
    };
    // A record of these fields takes 651 bytes with its deletion flag, so cutting 300 bytes breaks
    // the fourth record and leaves three whole. With much shorter fields the same cut would reach
    // further records.
    const auto resize = [](const QString &path, qint64 cut) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.resize(f.size() - cut));
    };
    // Bytes 4 to 7 of the header hold the number of records, low byte first. Only these are
    // overwritten, so the records themselves stay whole.
    const auto setCount = [](const QString &path, quint32 count) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.seek(4));
        const char bytes[4] = {char(count), char(count >> 8), char(count >> 16), char(count >> 24)};
        f.write(bytes, 4);
    };
    // The cut file loses one record and must end in a warning that counts it. With the count of 0
    // all four whole records are found from the file size, nothing is lost, and the message stays
    // an ordinary one that still names the damage.
    const Case cases[] = {
        {"cut 300 bytes short", [&](const QString &p) { resize(p, 300); }, 3,
         "  personal.dbf esta dañado: se leyeron 3 de 4 registros (su cabecera indica 4, el archivo contiene 3 completos)",
         "stop",
         "Proceso de Actualizacion con registros no migrados: 1 registros de las tablas anteriores no pasaron a la base "
         "de datos"},
        {"a count of 0 with records following", [&](const QString &p) { setCount(p, 0); }, 4,
         "  personal.dbf esta dañado: se leyeron 4 de 4 registros (su cabecera indica 0, el archivo contiene 4 completos)",
         "info", "Proceso de Actualizacion Terminada"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        db->exec("DELETE FROM personal");
        QFile::remove(older.filePath("personal.dbf"));
        writeTable(older, {"personal.dbf", kPersonalFields,
                           {employee("00000001", "ANA TORRES", "12345678", false),
                            employee("00000002", "LUIS PEREZ", "87654321", true),
                            employee("00000003", "EVA DIAZ", "11112222", false),
                            employee("00000004", "JUAN RIOS", "22223333", true)},
                           {}});
        // The damage comes after writeTable() has finished, because appending through the table
        // object would bring the header up to date again.
        c.damage(older.filePath("personal.dbf"));
        const QString folder = older.path();
        setLegacyFolderChooser([folder](QWidget *) { return folder; });
        boxes.clear();
        NoProgress none;
        runLegacyMigration(*modulo, none, none, nullptr);
        setLegacyFolderChooser(nullptr);
        EXPECT_EQ(count("SELECT COUNT(*) FROM personal"), c.migrated);
        ASSERT_EQ(boxes.boxes().size(), 1);
        EXPECT_EQ(boxes.boxes().last().kind, c.kind);
        const QStringList said = boxes.boxes().last().text.split("\r\n");
        // The first line is the heading, which depends on whether records were left out; the line
        // about the damage may stand anywhere after it.
        EXPECT_EQ(said.value(0), c.heading);
        EXPECT_TRUE(said.contains(QString::fromUtf8(c.said))) << boxes.boxes().last().text.toStdString();
    }
}

// A server lost on the way (killed as a crash would, or frozen past the read time-out),
// through either data source: the run stops at once with one box that says the connection
// was lost and the run did not finish, and counts for each table the rows the table holds
// afterwards. The next run finishes the job: the tables equal those of a clean run.
TEST_F(LegacyMigrationTest, AServerLostOnTheWayStopsTheRunWithOneBoxAndTheNextRunFinishesIt)
{
    writeFixture();
    writeManyPunches();
    NoProgress none;
    // A run without any fault on the fixture's own database gives the contents that the
    // interrupted runs must reach in the end. Nothing may be left out here, or the comparison
    // would be against an incomplete copy.
    ASSERT_EQ(LegacyMigration(*modulo).migrate(older.path(), none, none).notMigrated(), 0);
    const QString clean = checksums();

    // The fault stops a whole server, so it strikes one started for this test and not the one the
    // other tests share.
    test::PrivateServer server;
    ASSERT_TRUE(server.running()) << server.failure().toStdString();
    const test::ServerAddress a = server.address();
    // The connection file of the program to `to`, through either source, and its schema.
    int sources = 0;
    const auto connect = [&](const test::TestDatabase &to, bool odbc, TModulo &onto) {
        if (odbc) {
            // A data source of its own each time: the driver manager keeps what it read.
            const QString dsn = QStringLiteral("velmormig%1").arg(++sources);
            QFile ini(dir.file("odbc.ini"));
            // Appended, so the sources written for earlier connections stay in the file.
            ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Append));
            QTextStream(&ini) << "[" << dsn << "]\nDriver=MariaDB Unicode\nServer=" << a.host << "\nPort=" << a.port
                              << "\nDatabase=" << to.name() << "\n";
            ini.close();
            qputenv("ODBCINI", dir.file("odbc.ini").toLocal8Bit());
            ASSERT_TRUE(writeConnectionFile(kConnectionFileName, {QString(), dsn, a.user, a.password, QString(),
                                                                  "ODBC", "5000", "lan"}));
        } else {
            to.writeConnectionFile();
        }
        // A frozen server does not close the connection, so the loss shows only through this
        // time-out; a low value keeps the test short.
        onto.setReadTimeout(2);
        SchemaUpgrade upgrade(onto, {none, none, none});
        UpgradeReport created;
        upgrade.createDatabase(created);
        ASSERT_TRUE(created.failedTables.isEmpty());
    };
    // Without the driver the ODBC case is passed over and the two others still run.
    const bool odbc = QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC"));
    // A clean run through ODBC, whose texts may reach the server otherwise than through MySQL.
    QString cleanThroughOdbc;
    if (odbc) {
        test::TestDatabase reference(QStringLiteral("migclean"), a);
        TModulo through;
        connect(reference, true, through);
        ASSERT_EQ(LegacyMigration(through).migrate(older.path(), none, none).notMigrated(), 0);
        cleanThroughOdbc = checksumsOf(reference);
    }
    struct Case {
        const char *name;
        bool odbc;
        bool freeze;
    };
    // A killed server breaks the connection, a frozen one keeps it open and falls silent, so the
    // two reach the migration as different errors. Freezing is tried through MySQL only.
    for (const Case &c : {Case{"MySQL, killed", false, false}, Case{"MySQL, frozen", false, true},
                          Case{"ODBC, killed", true, false}}) {
        SCOPED_TRACE(c.name);
        if (c.odbc && !odbc)
            continue;
        // A database of its own for each case, so that rows from the case before cannot make up
        // for missing ones.
        test::TestDatabase own(QStringLiteral("migfault"), a);
        TModulo apart;
        connect(own, c.odbc, apart);
        boxes.clear();
        // Between the first transaction of punches and the second.
        test::FaultAtStep fault(QStringLiteral("fmarcas"), 11000, [&] { c.freeze ? server.freeze() : server.kill(); });
        runStep(apart, fault);
        // Without this the test could pass on a run that nothing had disturbed.
        ASSERT_TRUE(fault.happened);
        if (c.freeze)
            server.thaw();
        else
            ASSERT_TRUE(server.start()) << server.failure().toStdString();
        // The test's own connection went down with the server as well and is needed again for the
        // counts below.
        own.reopen();

        ASSERT_EQ(boxes.boxes().size(), 1) << boxTexts().toStdString();
        const test::RecordedMessage box = boxes.boxes().first();
        EXPECT_EQ(box.kind, "stop");
        EXPECT_TRUE(box.text.startsWith("Se perdio la conexion con el servidor: el Proceso de Actualizacion no llego a "
                                        "su fin.")) << box.text.toStdString();
        EXPECT_FALSE(box.text.contains("Terminada")) << box.text.toStdString();
        // Read counts the records taken from the file and inserted counts what the server kept:
        // 10000 punches of the first transaction remain and the 2000 after them do not.
        EXPECT_TRUE(box.text.contains("fmarcas: 12000 leidos, 10000 insertados, 0 actualizados (sin terminar)"))
            << box.text.toStdString();
        const QMap<QString, int> said = insertedPerTable(box.text);
        // QMap returns its keys sorted, which is why the order differs from that of the migration.
        // Tables after the punches must not be named, since the run stopped there.
        EXPECT_EQ(said.keys(), QStringList({"asiste", "fmarcas", "horario", "personal"})) << "the tables reached";
        // A table that the message does not name counts as 0, so this also checks that nothing was
        // written after the stop.
        for (const char *t : {"personal", "horario", "asiste", "fmarcas", "incidencia", "tareos", "feriado", "gpgrupo"})
            EXPECT_EQ(own.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(t))).toInt(),
                      said.value(QLatin1String(t), 0)) << t;

        boxes.clear();
        // The same database object is used again, so it must be able to connect anew after the
        // loss. The rows already there are met again, and the final checksum would show one
        // doubled or missing.
        runStep(apart, none);
        ASSERT_EQ(boxes.boxes().size(), 1) << boxTexts().toStdString();
        EXPECT_EQ(boxes.boxes().first().kind, "info");
        EXPECT_TRUE(boxes.boxes().first().text.startsWith("Proceso de Actualizacion Terminada\r\n"));
        // Each source is compared with a clean run through the same source, as texts could differ
        // between the two.
        EXPECT_EQ(checksumsOf(own), c.odbc ? cleanThroughOdbc : clean);
    }
}

// A server that takes no rows at all now (full, read-only) stops the run the same way, and
// the next run, once the server takes them, finishes it.
TEST_F(LegacyMigrationTest, AServerThatTakesNoMoreRowsStopsTheRunWithOneBox)
{
    writeFixture();
    writeManyPunches();
    NoProgress none;
    ASSERT_EQ(LegacyMigration(*modulo).migrate(older.path(), none, none).notMigrated(), 0);
    const QString clean = checksums();
    // The clean run and the interrupted one share this database, so it is emptied in between;
    // otherwise the punches would be there already and the counts would say nothing.
    for (const char *t : {"personal", "fpersonal", "horario", "asiste", "fmarcas", "incidencia", "tareos", "feriado",
                          "gpgrupo", "gpempres", "gpopcion"})
        db->exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
    // Between the first transaction of punches and the second the server takes no more
    // writes from this connection (as a read-only server refuses them).
    test::FaultAtStep readOnly(QStringLiteral("fmarcas"), 11000,
                         [&] {
                             // The setting holds for the transactions that begin after it in this
                             // session, so what is already committed stays and the next write is
                             // refused while the connection itself is alive.
                             modulo->QueryDATA("SET SESSION TRANSACTION READ ONLY");
                             ASSERT_FALSE(modulo->lastFailed());
                         });
    boxes.clear();
    runStep(*modulo, readOnly);
    ASSERT_TRUE(readOnly.happened);
    ASSERT_EQ(boxes.boxes().size(), 1) << boxTexts().toStdString();
    const test::RecordedMessage box = boxes.boxes().first();
    EXPECT_EQ(box.kind, "stop");
    EXPECT_TRUE(box.text.startsWith("El servidor no acepta mas datos (tabla o disco lleno, o solo lectura): el Proceso "
                                    "de Actualizacion no llego a su fin.")) << box.text.toStdString();
    EXPECT_FALSE(box.text.contains("Terminada"));
    const QMap<QString, int> said = insertedPerTable(box.text);
    // The number told to the operator must be the number of rows in the table, not of those sent.
    EXPECT_EQ(said.value("fmarcas"), count("SELECT COUNT(*) FROM fmarcas"));
    EXPECT_EQ(said.value("personal"), 4);
    EXPECT_TRUE(box.text.contains("fmarcas: 12000 leidos, 10000 insertados, 0 actualizados (sin terminar)"))
        << box.text.toStdString();
    // Incidents come after the punches in the migration, so an empty table shows that no later
    // step was tried.
    EXPECT_EQ(count("SELECT COUNT(*) FROM incidencia"), 0) << "the run stopped at the punches";

    // The session is the same one, so the refusal has to be lifted by hand before the second run.
    modulo->QueryDATA("SET SESSION TRANSACTION READ WRITE");
    ASSERT_FALSE(modulo->lastFailed());
    boxes.clear();
    runStep(*modulo, none);
    ASSERT_EQ(boxes.boxes().size(), 1) << boxTexts().toStdString();
    EXPECT_EQ(boxes.boxes().first().kind, "info");
    EXPECT_EQ(checksums(), clean);
}

// Values an older record holds that are no value of their field's type: a salary dBase
// could not fit (its asterisks), dates that are no date, and texts wider than their
// database column. None is written as a wrong value without a word: the end message names
// each one by table, column and record; a salary or date that cannot be read leaves the
// stored one as it was, and a punch whose date (part of its key) cannot be read is not
// migrated.
TEST_F(LegacyMigrationTest, ValuesThatAreNoValueOfTheirTypeAreToldAndNotWrittenWrong)
{
    // Puts values in place that differ from those in the older file, so that the test can tell a
    // column left alone from one overwritten with zero or an empty date.
    db->exec("INSERT INTO personal (codperson, nomperson, sueldo, fechanac) VALUES ('00000001', 'ANA', 2500, '1979-07-07')");
    QVariantList overflowing = employee("00000001", "ANA TORRES", "12345678", false);
    // Index 20 counts from 0 and is SUELDO in kPersonalFields. With three decimals the number
    // needs 13 characters, and the field has 10.
    overflowing[20] = 123456789.0; // SUELDO N10.3: ten asterisks in the file
    QVariantList badDate = employee("00000002", "LUIS PEREZ", "87654321", true);
    writeTable(older, {"personal.dbf", kPersonalFields, {overflowing, badDate}, {}});
    {
        DbfTable personal;
        ASSERT_TRUE(personal.open(older.filePath("personal.dbf"), DbfTable::OpenMode::ReadWrite));
        // Makes sure that the file really holds the asterisks; otherwise the checks below would
        // pass or fail for another reason.
        ASSERT_EQ(personal.readRawField(0, personal.fieldIndex("SUELDO")), QByteArray(10, '*'));
        // Written as raw text, since a QDate could not carry such a value: month 13 for the second
        // employee and 30 February for the first.
        ASSERT_TRUE(personal.writeRawField(1, personal.fieldIndex("FECHAING"), "20141345"));
        ASSERT_TRUE(personal.writeRawField(0, personal.fieldIndex("FECHANAC"), "19800230"));
    }
    writeTable(older, {"asiste.dbf",
                       "CODPERSONA:C8,NOMBRE:C30,TIPO:C2,ESTADO:C1,CODSOC:C9,AEMPRESA:C5,AGRUPO:C5,CONTROL:C2,HORA:C8,"
                       "ARCHIVO:C40,LMODIF:L,ACCESO:C1,FECHA:D,INCIDENCIA:C1",
                       {{"00000001", "ANA", "E", "", "", "", "", "", "08:01", "", false, "", QDate(2014, 3, 3), ""},
                        {"00000001", "ANA", "S", "", "", "", "", "", "17:59", "", false, "", QDate(2014, 3, 3), ""}},
                       {}});
    {
        DbfTable asiste;
        ASSERT_TRUE(asiste.open(older.filePath("asiste.dbf"), DbfTable::OpenMode::ReadWrite));
        // Spoils the date of the second punch only, so the first shows that the table is still
        // migrated.
        ASSERT_TRUE(asiste.writeRawField(1, asiste.fieldIndex("FECHA"), "20140230"));
    }
    // The file's field is 80 wide and holds all 70 characters, so the text first exceeds its limit
    // at the 50 characters of the database column.
    const QString wide = QString(70, QLatin1Char('W'));
    writeTable(older, {"gpopcion.dbf", "GPOPCION:C5,GPDESOPC1:C80,GPDESOPC2:C25,GPDESOPC3:C25", {{"O0001", wide, "", ""}}, {}});

    const QString folder = older.path();
    setLegacyFolderChooser([folder](QWidget *) { return folder; });
    NoProgress none;
    runLegacyMigration(*modulo, none, none, nullptr);
    setLegacyFolderChooser(nullptr);

    // The name and the entry date could be read and are the new ones; the salary and the birth
    // date could not and are the stored ones. One bad value does not hold back the rest of its
    // record.
    EXPECT_EQ(text("SELECT CONCAT_WS('|', nomperson, sueldo, fechaing, fechanac) FROM personal WHERE codperson = '00000001'"),
              "ANA TORRES|2500|2010-05-03|1979-07-07") << "the salary and the date it could not read are the stored ones";
    // This employee was not stored before, so there is no older value to keep and the unreadable
    // entry date ends as NULL, while his valid birth date is written.
    EXPECT_EQ(text("SELECT CONCAT_WS('|', nomperson, IFNULL(fechaing, 'sin fecha'), fechanac) FROM personal WHERE codperson = '00000002'"),
              "LUIS PEREZ|sin fecha|1980-01-02");
    // The date is part of the key of a punch, so the record cannot be stored without it, unlike
    // the employee with a bad date above.
    EXPECT_EQ(count("SELECT COUNT(*) FROM asiste"), 1) << "the punch of no date is not migrated under the zero date";
    EXPECT_EQ(text("SELECT hora FROM asiste"), "08:01");
    // A text that is too wide is reported but its row is still migrated.
    EXPECT_EQ(count("SELECT COUNT(*) FROM gpopcion"), 1);

    ASSERT_FALSE(boxes.boxes().isEmpty());
    const QStringList said = boxes.boxes().last().text.split("\r\n");
    // The messages count records from 1 and the calls above from 0, so writeRawField(1, ...) is
    // told as registro 2. The punch appears twice: once for its bad date and once because the
    // record was left out.
    for (const char *line : {"  personal: sueldo con un numero desbordado (*) que no se grabo en registro 1",
                             "  personal: fechaing con una fecha imposible que no se grabo en registro 2",
                             "  personal: fechanac con una fecha imposible que no se grabo en registro 1",
                             "  asiste: fecha con una fecha imposible que no se grabo en registro 2",
                             "  asiste: no se migraron por un valor imposible en su clave: registro 2",
                             "  gpopcion: gpdesopc1 con un texto mas ancho que su columna (50 caracteres) en registro 1"})
        EXPECT_TRUE(said.contains(QString::fromLatin1(line))) << line << "\n" << boxes.boxes().last().text.toStdString();
}

TEST_F(LegacyMigrationTest, AMissingFieldEndsTheRunAndTheFormStepSaysWhatHappened)
{
    // The file is readable but lacks the FECHA field, which no row can do without, so the run ends
    // with an exception and not with a count of failures.
    writeTable(older, {"feriado.dbf", "TIPO:C30", {{"SIN FECHA"}}, {}});
    EXPECT_THROW(migrate(), MigrationError);

    // An empty path stands for an operator who cancelled the folder dialog; the step must say so
    // and not migrate.
    setLegacyFolderChooser([](QWidget *) { return QString(); });
    NoProgress none;
    runLegacyMigration(*modulo, none, none, nullptr);
    EXPECT_TRUE(boxes.has("No ha seleccionado ninguna carpeta para actualizar "));
    // Taken away because the incomplete file would end the next run as well.
    QFile::remove(older.filePath("feriado.dbf"));
    writeTable(older, {"gpopcion.dbf", "GPOPCION:C5,GPDESOPC1:C50,GPDESOPC2:C25,GPDESOPC3:C25", {{"O0002", "X", "", ""}}, {}});
    const QString folder = older.path();
    setLegacyFolderChooser([folder](QWidget *) { return folder; });
    runLegacyMigration(*modulo, none, none, nullptr);
    // The whole text is compared, so this fixes the layout of the message: the heading, one line
    // for each table found, then the photos. insertedPerTable() reads the same layout.
    EXPECT_EQ(boxes.boxes().last().text, "Proceso de Actualizacion Terminada\r\n"
                                          "gpopcion: 1 leidos, 1 insertados, 0 actualizados\r\n"
                                          "fotos: 0 guardadas");
    EXPECT_EQ(count("SELECT COUNT(*) FROM gpopcion WHERE gpopcion = 'O0002'"), 1);
    setLegacyFolderChooser(nullptr);
}

} // namespace
