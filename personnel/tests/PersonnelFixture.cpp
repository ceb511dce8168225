/*
 * Prepares the database and the shared program variables that the personnel tests run on, and puts
 * the variables back afterwards. SetUp creates the tables and then fills in an operator of level
 * 4. A test adds its own employees and, where it needs reports, loads the templates; both need
 * SetUp to have run. The forms read the same shared variables, so a test must change them before
 * it makes the form.
 */
#include "PersonnelFixture.h"

#include "ReportCatalogue.h"
#include "SchemaTables.h"

#include <QApplication>
#include <QDir>
#include <QWidget>

namespace velmor::test {

void PersonnelFixture::SetUp()
{
    DatabaseSuite::SetUp();
    if (IsSkipped())
        return;
    for (const char *t : {"personal", "fpersonal", "nivelpersonal", "hphuella", "gpgrupo", "gpopcion", "gpempres",
                          "horario", "bpdata", "asiste", "csystem", "zfreloj"})
        createTable(*db, QString::fromLatin1(t));
    // The copy is taken before the first change, since TearDown puts back exactly this state.
    saved = globals();
    ProgramVariables &g = globals();
    g.COPERADOR = QStringLiteral("ANA     ");
    g.NNIVELACCESO = 4;
    g.CVERSION = QStringLiteral("Velmor 5.0");
    g.CDESTITULO1 = QStringLiteral("EMPRESA DE PRUEBA");
    // Grants all 22 rights, so that a test about one rule is not stopped by another.
    g.AOPERADOR = QVariantList(22, QStringLiteral("S"));
    g.AEMPRESAG = {QStringLiteral("EMPRESA UNO     EMP01"), QStringLiteral("EMPRESA DOS     EMP02")};
    g.AGRUPOG = {QStringLiteral("GRUPO UNO     GRU01")};
    g.AOPCIONG = {QStringLiteral("OPCION UNO     OPC01")};
    g.ADATAREP.clear();
    g.ADATAREPS.clear();
}

void PersonnelFixture::TearDown()
{
    globals() = saved;
}

void PersonnelFixture::addEmployee(const QString &code, const QString &name, const QString &empresa,
                                   const QString &grupo, const QString &opcion, const QString &activo)
{
    // The document number is the code with a 4 in front: 00000001 gives 400000001. It is therefore
    // as unique as the code.
    db->exec(QStringLiteral("INSERT INTO personal (codperson, nomperson, dniperson, gpempresa, gpgrupo, gpopcional,"
                            " activo, horario, tipotrab, fechaing, fechanac) VALUES"
                            " ('%1','%2','4%1','%3','%4','%5','%6','01','E','2010-02-01','1980-03-05')")
                 .arg(code, name, empresa, grupo, opcion, activo));
}

void PersonnelFixture::loadStaffTemplates()
{
    const auto rows = reports::readTemplateSources(QStringLiteral(PERSONNEL_CATALOGUE));
    ASSERT_TRUE(rows.has_value());
    // The catalogue holds more than staff reports; those have codes that start with MPER.
    for (const reports::ReportRow &r : *rows)
        if (r.code.startsWith(QLatin1String("MPER")))
            globals().ADATAREP.append({r.code, r.title, r.templateText, r.active, r.level, r.variants, r.form});
}

CutTexts PersonnelFixture::screenshot(QWidget &form, const QString &name)
{
    return saveScreenshot(form, name);
}

} // namespace velmor::test
