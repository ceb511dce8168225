/*
 * Loads small result sets through FCARGADATA and reads the tables back from disk with DbfTable. A
 * load gets rows of QVariant, a template name, a table name and, optionally, the names of the
 * columns: with names the template knows, values go to the fields of those names, otherwise they
 * go by position. contents() copies a written table into memory and field() picks one value out of
 * it by field name. The tests that load tables create a TestWorkDir first, because the tables are
 * written to it.
 */
#include "TestWorkDir.h"
#include "dbase/DbfTable.h"
#include "worktables/WorkTables.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace velmor;

namespace {

// A copy in memory, so that checks can go on after the DbfTable is closed. The value at index i of
// a row belongs to fields[i].
struct TableContents {
    QList<DbfField> fields;
    QList<QVariantList> rows;
};

TableContents contents(const QString &table)
{
    TableContents c;
    DbfTable t;
    // A table that cannot be opened gives no fields and no rows, so an empty row list alone does
    // not prove that the table exists. The tests therefore check the field count as well.
    if (!t.open(workTablePath(table), DbfTable::OpenMode::ReadOnly))
        return c;
    c.fields = t.fields();
    for (quint32 i = 0; i < t.recordCount(); ++i)
        c.rows.append(t.readRecord(i));
    return c;
}

QVariant field(const TableContents &c, int row, const QString &name)
{
    // Case is ignored, since the tests ask for "tordenac" while the load reports the field as
    // TORDENAC. value() returns an invalid QVariant for a row past the end, where operator[] would
    // assert.
    for (int i = 0; i < c.fields.size(); ++i)
        if (c.fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return c.rows.value(row).value(i);
    // Marks the test as failed but lets it run on, so a misspelt name cannot pass for a blank
    // value.
    ADD_FAILURE() << "no field " << name.toStdString();
    return {};
}

// The columns of the punch table, in table order.
const QStringList kAsisteColumns = {"codsoc",   "fecha",    "nombre",     "apellidos", "hora",    "acceso",  "tipo",
                                    "estado",   "archivo",  "codpersona", "aempresa",  "agrupo",  "control", "cmodif",
                                    "incidencia", "tareo",  "equipo",     "tipomarca", "tordenac", "atiempo"};

// Twenty values in the order of kAsisteColumns: tordenac is the 3 at index 18 and atiempo the
// "09:00" at index 19. Keep both lists in step, since one test pairs them by name.
QVariantList punchRow()
{
    return {"12345678", QDate(2014, 9, 9), "PEREZ", "", "08:00:00", "", "01", "", "", "00000001", "EMP01", "GRU01",
            "OK", "", "", "", "1", "", 3, "09:00"};
}

TEST(WorkTables, TemplatesHaveTheirStructures)
{
    // The counts are written out here, so a field added to or removed from a template must be
    // changed here too.
    const std::pair<const char *, int> counts[] = {{"ASISTE", 19},  {"TAREOS", 36},    {"HORARIO", 70},
                                                   {"BPASISTE", 91}, {"PERSONAL", 8},  {"INCIDENCIA", 8},
                                                   {"FERIADO", 2},  {"REPORTE", 86},   {"GCONCEPTOS", 5}};
    ASSERT_EQ(workTemplates().size(), 9);
    for (const auto &[name, fields] : counts) {
        const WorkTemplate *t = findWorkTemplate(name);
        // Has to be an ASSERT, because t is dereferenced next.
        ASSERT_NE(t, nullptr) << name;
        EXPECT_EQ(t->name, name);
        EXPECT_EQ(t->fields.size(), fields) << name;
    }
    // Lookup ignores case and also accepts some longer names, such as "asistencia" for ASISTE and
    // "reportec" for REPORTE.
    const std::pair<const char *, const char *> names[] = {
        {"asiste", "ASISTE"},   {"asistencia", "ASISTE"}, {"bpasiste", "BPASISTE"}, {"Personal", "PERSONAL"},
        {"reportec", "REPORTE"}, {"gconceptos", "GCONCEPTOS"}, {"tareos", "TAREOS"},
    };
    for (const auto &[given, chosen] : names) {
        const WorkTemplate *t = findWorkTemplate(given);
        ASSERT_NE(t, nullptr) << given;
        EXPECT_EQ(t->name, chosen) << given;
    }
    // One letter short of TAREOS: a mere beginning of a template's name does not find it.
    EXPECT_EQ(findWorkTemplate("tareo"), nullptr);
    EXPECT_EQ(findWorkTemplate("otra"), nullptr);
}

TEST(WorkTables, AnEmptyResultGivesAnEmptyTableWithTheFullStructure)
{
    test::TestWorkDir dir;
    ASSERT_TRUE(FCARGADATA({}, "ASISTE", "tasiste"));
    const TableContents c = contents("tasiste");
    EXPECT_EQ(c.fields.size(), 19);
    EXPECT_TRUE(c.rows.isEmpty());
    EXPECT_TRUE(QFile::exists(dir.file("tasiste.dbf")));

    // "BPASISTE" tables always stay empty; an unknown template makes nothing.
    ASSERT_TRUE(FCARGADATA({{"Lun"}}, "BPASISTE", "bpasiste"));
    EXPECT_TRUE(contents("bpasiste").rows.isEmpty());
    EXPECT_EQ(contents("bpasiste").fields.size(), 91);
    QString error;
    EXPECT_FALSE(FCARGADATA({{"x"}}, "OTRA", "otra", {}, &error));
    EXPECT_FALSE(QFile::exists(dir.file("otra.dbf")));
}

TEST(WorkTables, RowsWithoutNamesAreCopiedByPosition)
{
    test::TestWorkDir dir;
    // A concept row: the table's columns have other names than the template's fields.
    ASSERT_TRUE(FCARGADATA({{"V", "Vacaciones", "VAC", "D", "N"}}, "GCONCEPTOS", "conceptos",
                           {"codconcepto", "desconcepto", "abrconcepto", "tconcepto", "moticoncepto"}));
    // Names were passed here, but the values still arrive, in the order given.
    TableContents c = contents("conceptos");
    ASSERT_EQ(c.rows.size(), 1);
    EXPECT_EQ(c.rows[0], (QVariantList{"V", "Vacaciones", "VAC", "D", "N"}));

    // A punch row of 20 columns keeps the first 19; a short row leaves the rest blank; a
    // long text is cut to its field.
    const QString longName = QStringLiteral("ÑUÑEZ DE LA TORRE Y MONTALVO GARCÍA");
    ASSERT_TRUE(FCARGADATA({punchRow(), {"87654321", "2014-09-10", longName}}, "ASISTE", "tasiste"));
    c = contents("tasiste");
    ASSERT_EQ(c.rows.size(), 2);
    EXPECT_EQ(field(c, 0, "codpersona").toString(), "00000001");
    EXPECT_EQ(field(c, 0, "tordenac").toInt(), 3);
    EXPECT_EQ(field(c, 0, "fecha").toDate(), QDate(2014, 9, 9));
    EXPECT_EQ(field(c, 1, "fecha").toDate(), QDate(2014, 9, 10));
    // The text has 35 characters and the field keeps 30, so it ends in "MONTALVO G". The cut
    // counts each Ñ as one character.
    EXPECT_EQ(field(c, 1, "nombre").toString(), longName.left(30));
    EXPECT_EQ(field(c, 1, "hora").toString(), "");
    // A number that was not given reads back as an invalid QVariant, which keeps it apart from a
    // stored 0; toInt() would give 0 for both.
    EXPECT_FALSE(field(c, 1, "tordenac").isValid());
}

TEST(WorkTables, NamedColumnsAreCopiedByName)
{
    test::TestWorkDir dir;
    // A short query in its own column order lands in the right fields.
    ASSERT_TRUE(FCARGADATA({{"00000001", "08:00:00", QDate(2014, 9, 9), 2}}, "ASISTE", "tasiste",
                           {"codpersona", "hora", "fecha", "tordenac"}));
    TableContents c = contents("tasiste");
    EXPECT_EQ(field(c, 0, "codpersona").toString(), "00000001");
    EXPECT_EQ(field(c, 0, "hora").toString(), "08:00:00");
    EXPECT_EQ(field(c, 0, "fecha").toDate(), QDate(2014, 9, 9));
    EXPECT_EQ(field(c, 0, "tordenac").toInt(), 2);
    // The row had no codsoc, so the field stays blank instead of taking the row's first value.
    EXPECT_EQ(field(c, 0, "codsoc").toString(), "");

    // A whole roster row (56 columns) fills every field of its name, so the later code
    // columns do not shift into codcic1..tet.
    QStringList names = {"codperson", "fecha", "operador"};
    // The pairs run ing1, sal1, ing2, sal2 and so on. The total is 3 + 16 + 3 + 32 + 2 = 56 names,
    // while TAREOS has 36 fields, so at least 20 columns find no field and must be passed over.
    for (int i = 1; i <= 8; ++i)
        names << QStringLiteral("ing%1").arg(i) << QStringLiteral("sal%1").arg(i);
    names << "horas" << "horario" << "estado";
    for (const char *prefix : {"codesc", "codcic", "codmat", "codsec"})
        for (int i = 1; i <= 8; ++i)
            names << QString::fromLatin1(prefix) + QString::number(i);
    names << "tft" << "tet";
    ASSERT_EQ(names.size(), 56);
    QVariantList row;
    // Each value is its own column's index, so a shifted value betrays where it came from: codesc3
    // must hold "24" and codcic1 "30".
    for (int i = 0; i < names.size(); ++i)
        row.append(names[i] == "fecha" ? QVariant(QDate(2014, 9, 9)) : QVariant(QString::number(i)));
    ASSERT_TRUE(FCARGADATA({row}, "TAREOS", "rtareo", names));
    c = contents("rtareo");
    for (const char *name : {"codperson", "ing8", "sal8", "horas", "codesc3", "codcic1", "codcic3", "codmat2",
                             "codsec3", "tft", "tet"})
        EXPECT_EQ(field(c, 0, name).toString(), QString::number(names.indexOf(name))) << name;
    EXPECT_EQ(field(c, 0, "fecha").toDate(), QDate(2014, 9, 9));

    // The punch table's own columns go by name too; atiempo has no field.
    ASSERT_TRUE(FCARGADATA({punchRow()}, "ASISTE", "tasiste", kAsisteColumns));
    c = contents("tasiste");
    EXPECT_EQ(field(c, 0, "tipo").toString(), "01");
    EXPECT_EQ(field(c, 0, "tordenac").toInt(), 3);
}

TEST(WorkTables, AValueThatDoesNotFitFailsTheLoad)
{
    test::TestWorkDir dir;
    // Puts one row into the table, so that the refused load below has something older to clear
    // away.
    ASSERT_TRUE(FCARGADATA({{"2014-07-28", "Fiestas Patrias"}}, "FERIADO", "fferiado"));
    QString error;
    // The first row is good and the second is not: one bad value refuses the whole load, the good
    // row included.
    EXPECT_FALSE(FCARGADATA({{QDate(2014, 1, 1), "Año Nuevo"}, {"no es fecha", "x"}}, "FERIADO", "fferiado", {}, &error));
    EXPECT_TRUE(error.contains("no es fecha")) << error.toStdString();
    // The table is there, with nothing of the refused load and nothing of the older one.
    EXPECT_TRUE(contents("fferiado").rows.isEmpty());
    EXPECT_EQ(contents("fferiado").fields.size(), 2);
    // The same rule for a number field; here the reason must name the field.
    EXPECT_FALSE(FCARGADATA({{"00000001", "tres"}}, "ASISTE", "tasiste", {"codpersona", "tordenac"}, &error));
    EXPECT_TRUE(error.contains("TORDENAC")) << error.toStdString();
}

TEST(WorkTables, AnIndependentReaderReadsTheTable)
{
    const QString dbview = QStandardPaths::findExecutable("dbview");
    if (dbview.isEmpty())
        GTEST_SKIP() << "dbview is not installed";
    test::TestWorkDir dir;
    ASSERT_TRUE(FCARGADATA({{"00000001", "PEREZ GOMEZ, JUAN", "12345678", "EMP01", "GRU01", "OPC01", "S", "01"}},
                           "PERSONAL", "personal"));
    ASSERT_TRUE(FCARGADATA({{QDate(2014, 7, 28), "Fiestas Patrias"}}, "FERIADO", "fferiado"));
    // The date is expected as 20140728, the eight digits in which a DBF date field stores it.
    for (const auto &[table, texts] : {std::pair<QString, QStringList>{"personal.dbf", {"PEREZ GOMEZ, JUAN", "OPC01"}},
                                       std::pair<QString, QStringList>{"fferiado.dbf", {"20140728", "Fiestas Patrias"}}}) {
        QProcess p;
        p.start(dbview, {"-b", "-t", "-d", ";", dir.file(table)});
        // False if the program did not start or takes longer than Qt's default of 30 seconds; the
        // exit code means something only after a finished run.
        ASSERT_TRUE(p.waitForFinished());
        EXPECT_EQ(p.exitCode(), 0);
        const QString out = QString::fromLatin1(p.readAllStandardOutput());
        for (const QString &text : texts)
            EXPECT_TRUE(out.contains(text)) << table.toStdString() << ": " << out.toStdString();
    }
}

} // namespace
