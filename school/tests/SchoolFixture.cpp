/*
 * Gives each school test freshly created tables, a known operator and the report templates in the
 * global variables. SetUp runs the base set-up, rebuilds the tables from the schema registry, then
 * saves and fills the globals; TearDown puts the globals back. Rows are not inserted by SetUp: a
 * test class calls seedSchool after it, and before opening a form that reads them.
 */
#include "FormScreenshot.h"
#include "SchoolFixture.h"

#include "ReportCatalogue.h"
#include "SchemaRegistry.h"
#include "SchemaSql.h"

#include <QApplication>
#include <QDir>

namespace velmor::school::test {

namespace {
const char *const kTables[] = {"materia", "seccion", "escuela", "ciclo", "hsciclo", "aula", "hspperson", "cdperiodo",
                               "personal", "csystem", "bpdata", "fmarcas", "zfreloj"};
}

// Nothing is prepared here, because SetUp drops and creates the tables again for each test.
void SchoolFixture::prepareDatabase(velmor::test::TestDatabase &) {}

void SchoolFixture::SetUp()
{
    DatabaseSuite::SetUp();
    // A skip in the base set-up returns from that function alone, so it has to be checked here
    // before db is used.
    if (IsSkipped())
        return;
    for (const char *t : kTables) {
        const schema::TableSpec *spec = schema::findTable(QString::fromLatin1(t));
        ASSERT_NE(spec, nullptr) << t;
        db->exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(QLatin1String(t)));
        db->exec(schema::createTableStatement(*spec, schema::Shape::Current));
    }
    // The copy must be taken before the assignments below, or TearDown would restore the test
    // values.
    saved = globals();
    // Level 5 is the starting point; tests about permissions lower it before they build a form.
    globals().NNIVELACCESO = 5;
    globals().COPERADOR = QStringLiteral("ADMIN");
    globals().CVERSION = QStringLiteral("Velmor 5.0");
    globals().CDESTITULO1 = QStringLiteral("COLEGIO DE PRUEBA");
    globals().ADATAREP.clear();
    const auto rows = reports::readTemplateSources(QStringLiteral(SCHOOL_CATALOGUE));
    ASSERT_TRUE(rows.has_value());
    for (const reports::ReportRow &r : *rows)
        globals().ADATAREP.append({r.code, r.title, r.templateText, r.active, r.level, r.variants, r.form});
}

void SchoolFixture::TearDown()
{
    // In a skipped test SetUp returned before filling saved, and restoring it would overwrite the
    // globals with default values.
    if (!IsSkipped())
        globals() = saved;
}

void SchoolFixture::screenshot(QWidget &widget, const QString &name)
{
    EXPECT_THAT(velmor::test::saveScreenshot(widget, name), testing::IsEmpty()) << name.toStdString();
    widget.hide();
}

void SchoolFixture::seedSchool() const
{
    db->exec("INSERT INTO escuela (codesc, escdesc) VALUES ('ESC01', 'INGENIERIA'), ('ESC02', 'LETRAS')");
    // Each cycle code starts with the five characters of its school, which is how the cycles of
    // one school are found.
    db->exec("INSERT INTO ciclo (codcic, desccic) VALUES ('ESC0101', 'Ciclo 01 INGENIERIA'),"
             " ('ESC0112', 'Ciclo 12 INGENIERIA'), ('ESC0201', 'Ciclo 01 LETRAS')");
    db->exec("INSERT INTO materia (codmat, matdesc) VALUES ('MAT01', 'MATEMATICA'), ('FIS01', 'FISICA')");
    db->exec("INSERT INTO seccion (codsec, secdesc) VALUES ('A1', 'SECCION A1'), ('B1', 'SECCION B1')");
    db->exec("INSERT INTO cdperiodo (cdperio, finicio, ffinal, cdop) VALUES ('2026A', '2026-03-01', '2026-07-31', 'ADMIN')");
    db->exec("INSERT INTO personal (codperson, nomperson, dniperson, gpempresa, gpgrupo, gpopcional) VALUES"
             " ('00000001', 'ANA TORRES', '12345678', 'E0001', 'G0001', 'O0001'),"
             " ('00000002', 'LUIS PEREZ', '87654321', 'E0001', 'G0001', 'O0001')");
}

} // namespace velmor::school::test
