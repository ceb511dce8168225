// The printed lists of the catalogue forms: the data sets each form hands the engine and
// the text of the laid-out report.

#include "CatalogueFixture.h"
#include "CatalogueForm.h"
#include "CatalogueListing.h"
#include "PdfText.h"
#include "RecordingPresenter.h"
#include "TConceptos.h"
#include "THorario.h"

#include <QFile>

using namespace velmor;
using reports::test::RecordingPresenter;

namespace {

// Runs the real listing of a form and inspects what reached the recording presenter, both the data
// sets and the text of the PDF.
class CatalogueListingTest : public test::CatalogueFixture {
protected:
    void SetUp() override
    {
        CatalogueFixture::SetUp();
        if (IsSkipped())
            return;
        // Comes after the base SetUp, which saves the program variables; the templates loaded here
        // are thus undone by TearDown.
        loadListingTemplates();
    }
    // Expects exactly one recorded run and removes it at the end, so that several forms can be
    // checked one after another in the same test. The field names are compared in order, the rows
    // only by number; their content is checked through the printed texts.
    void expectPrinted(const QString &title, const QStringList &fields, int rows, const QStringList &texts)
    {
        ASSERT_EQ(presenter.runs.size(), 1) << title.toStdString();
        const auto &run = presenter.runs.first();
        EXPECT_EQ(run.title, title);
        const reports::ReportDataSet *data = run.dataSet("oDataSet");
        // Ends only this helper, not the calling test, and keeps the null pointer from being used
        // below.
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->fields, fields);
        EXPECT_EQ(data->rows.size(), rows);
        const reports::ReportDataSet *header = run.dataSet("oDataSet0");
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(header->fields,
                  (QStringList{"figura", "titulo1", "titulo2", "titulo3", "fecha", "hora", "version", "operador"}));
        const QString text = reports::test::pdfText(run.pdf);
        for (const QString &t : texts)
            EXPECT_TRUE(text.contains(t)) << t.toStdString() << "\n" << text.toStdString();
        // A successful listing shows no message at all.
        EXPECT_TRUE(boxes.boxes().isEmpty());
        presenter.runs.clear();
    }
    RecordingPresenter presenter;
};

// Each form lives in its own block, so it is gone before the next one prints. The second row of
// each table has empty texts, which must not keep it from being printed or counted.
TEST_F(CatalogueListingTest, CompaniesGroupsAndOptionsPrintEveryRow)
{
    db->exec("INSERT INTO gpempres VALUES ('E0001','20123456789','AV. LIMA 123','ACME SA','UNO','DOS','TRES'),"
             " ('E0002','20999999999','JR. PUNO 9','BETA SAC','','','')");
    db->exec("INSERT INTO gpgrupo VALUES ('G0001','OBREROS','TURNO A','PLANTA',''), ('G0002','ADMINISTRATIVOS','','','')");
    db->exec("INSERT INTO gpopcion VALUES ('00001','CONTRATADOS','PLAZO FIJO',''), ('00002','NOMBRADOS','','')");
    {
        Tempresa form;
        form.show();
        form.mListar();
        expectPrinted("Reporte de Empresas", {"A", "B", "C", "D", "E", "F", "G"}, 2,
                      {"REPORTE DE EMPRESAS", "EMPRESA DE PRUEBA", "E0001", "ACME SA", "20123456789", "AV. LIMA 123",
                       "UNO DOS TRES", "E0002", "BETA SAC", "Total de Empresas: 2", "Operador: ADMIN"});
    }
    {
        TGrupos form;
        form.show();
        form.mListar();
        expectPrinted("Reporte de Grupos", {"A", "B", "C", "D"}, 2,
                      {"REPORTE DE GRUPOS", "G0001", "OBREROS", "TURNO A", "G0002", "ADMINISTRATIVOS",
                       "Total de Grupos: 2"});
    }
    {
        TOpciones form;
        form.show();
        form.mListar();
        expectPrinted("Reporte de Opciones", {"A", "B", "C", "D"}, 2,
                      {"REPORTE DE OPCIONES", "00001", "CONTRATADOS", "PLAZO FIJO", "00002", "NOMBRADOS",
                       "Total de Opciones: 2"});
    }
}

// The table stores the type as a letter, P or S here, while the report must show words such as NO
// REMUNERABLE.
TEST_F(CatalogueListingTest, ConceptsPrintWithTheirType)
{
    db->exec("INSERT INTO gconceptos VALUES ('M','DESCANSO MEDICO','DM','P','M'), ('L','LICENCIA','LIC','S','L')");
    TConceptos form;
    form.show();
    form.mListar();
    // Listing also refreshes the program-wide date, which must be today's in day/month/year form.
    EXPECT_EQ(globals().CFECHA, QDate::currentDate().toString("dd/MM/yyyy"));
    expectPrinted("Reporte de Conceptos", {"A", "B", "C", "D", "E"}, 2,
                  {"REPORTE DE CONCEPTOS", "DESCANSO MEDICO", "LICENCIA", "LIC", "NO REMUNERABLE",
                   "Total de Conceptos: 2"});
}

// N1 has one set of hours for its working days, while V2 has its hours in the columns of the
// single days, so both kinds of schedule pass through the same listing.
TEST_F(CatalogueListingTest, SchedulesPrintTheirTwentySevenValuesAndTheWeek)
{
    db->exec("INSERT INTO horario (codhorario, thorario, ingreso1, salida1, ingreso3, salida3, toleranci1, descanso,"
             " corteds) VALUES ('N1', 'N', '08:00', '12:00', '13:00', '17:00', '00:10', ' DO_SA_', '04:00'),"
             " ('V2', 'V', '', '', '', '', '', ' DO_', '')");
    // Monday has only its first and last time, Tuesday only its first pair. This tests that
    // half-empty pairs are printed, as "07:00 -" and "- 15:30", and still counted.
    db->exec("UPDATE horario SET lunes = '07:00', lunes3 = '15:30', martes = '09:00', martes1 = '13:00' WHERE codhorario = 'V2'");
    THorario form;
    form.show();
    form.mListar();
    ASSERT_EQ(presenter.runs.size(), 1);
    const reports::ReportDataSet *data = presenter.runs.first().dataSet("oDataSet");
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->fields.size(), 28);
    // The fields are named after the Spanish alphabet: A to N take 0 to 13, Ñ takes 14 and Z ends
    // at 26. Index 27 is left for the hours of the week.
    EXPECT_EQ(data->fields.at(14), "Ñ");
    EXPECT_EQ(data->fields.at(26), "Z");
    EXPECT_EQ(data->rows.first().size(), 28);
    // N1 works 08:00-12:00 and 13:00-17:00, eight hours a day; with DO and SA marked, five days
    // remain and 5 x 8 gives 40:00.
    EXPECT_EQ(data->rows.first().at(27), "40:00");
    // V2 has 07:00 to 15:30 on Monday, 8:30, and 09:00 to 13:00 on Tuesday, 4:00, together 12:30.
    EXPECT_EQ(data->rows.at(1).at(27), "12:30");
    // The checks above only read the run, so it is still there for this call to examine and
    // remove.
    expectPrinted("Reporte de Horarios", scheduleListingFields(), 2,
                  {"REPORTE DE HORARIOS", "N1", "Normal", "08:00", "17:00", "DO_SA_", "40:00", "V2", "Variado",
                   "07:00 -", "- 15:30", "09:00 - 13:00", "Total de Horarios: 2"});

    // The list rows themselves keep their 61 values.
    EXPECT_EQ(form.rows().first().size(), 61);
}

// The two cases differ in what the operator sees: an empty list asks for a first schedule, while a
// missing template ends the listing silently.
TEST_F(CatalogueListingTest, WithoutRowsOrTemplateNothingIsPrinted)
{
    THorario empty;
    empty.show();
    // Discards messages raised while the form opened, so that only those of the listing are
    // examined.
    boxes.clear();
    empty.mListar();
    EXPECT_TRUE(boxes.has("Agregue un horario primero"));
    EXPECT_TRUE(presenter.runs.isEmpty());

    db->exec("INSERT INTO gpgrupo VALUES ('G0001','OBREROS','','','')");
    globals().ADATAREP.clear();
    TGrupos form;
    form.show();
    boxes.clear();
    form.mListar();
    EXPECT_TRUE(presenter.runs.isEmpty());
    EXPECT_TRUE(boxes.boxes().isEmpty());
    // No template file may be left behind when there was no template to write.
    EXPECT_FALSE(QFile::exists(QString::fromLatin1(reports::kTemplateFile)));
}

// An element the engine does not know makes the template unusable. The form then reports the error
// and closes, and nothing reaches the presenter.
TEST_F(CatalogueListingTest, AFaultyTemplateSaysSoAndClosesTheForm)
{
    db->exec("INSERT INTO gpempres (gpempresa, gprazonsoc) VALUES ('E0001','ACME SA')");
    // Only the template of the companies listing is replaced. The loop takes references, so the
    // change reaches the program-wide list itself.
    for (ReportTemplateRow &r : globals().ADATAREP)
        if (r.fsrcod == "MEMPR001")
            r.fsrdata = "<report><desconocido/></report>";
    Tempresa form;
    form.show();
    form.mListar();
    EXPECT_TRUE(presenter.runs.isEmpty());
    ASSERT_FALSE(boxes.boxes().isEmpty());
    EXPECT_EQ(boxes.boxes().last().text, "Error al Listar Empresas");
    EXPECT_FALSE(form.isVisible());
}

} // namespace
