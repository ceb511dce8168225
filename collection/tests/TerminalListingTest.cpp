// The printed terminal register: its data sets, the form's " Listar " and the empty case.
// The engine lays the report out through a presenter that writes a PDF instead of the
// preview.

#include "CollectionFixture.h"
#include "PdfText.h"
#include "RecordingPresenter.h"
#include "ReportCatalogue.h"
#include "TerminalListing.h"
#include "Trelojes.h"

#include "app/ProgramVariables.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QToolBar>

using namespace velmor;
using reports::test::RecordingPresenter;

namespace {

// The listing's template as the catalogue carries it.
reports::ReportRow listingTemplate()
{
    // The pointer found below points into rows, so the row is returned as a copy before rows goes
    // away. A catalogue that can't be read and a missing code both give an empty row, which SetUp
    // recognises by its empty code.
    const auto rows = reports::readTemplateSources(QStringLiteral(COLLECTION_CATALOGUE));
    if (!rows)
        return {};
    const reports::ReportRow *row = reports::findReportByCode(*rows, QString::fromLatin1(kTerminalListingCode));
    return row ? *row : reports::ReportRow{};
}

// Builds the data sets straight from values, with no database or form, and with a fixed run time
// so that the date and hour can be compared exactly.
TEST(TerminalListing, DataSetsOfTheRegisterTheRunAndTheHeader)
{
    reports::ReportContext context;
    context.CVERSION = "Velmor 5.0";
    context.COPERADOR = "ADMIN   ";
    context.CDESTITULO1 = "EMPRESA";
    context.CDESTITULO2 = "SEDE";
    context.CDESTITULO3 = "RRHH";
    context.CLOGO = "encablogo.jpg";
    // Each row has nine values but the register set carries seven: the sixth and seventh are left
    // out, so 001 ends in "ZK", "4370", "S". The second row shows that empty values stay as empty
    // cells.
    const QList<TerminalRow> terminals = {
        {"001", "PUERTA", "T", "10.0.0.5", "ZK", "ZK", "", "4370", "S"},
        {"002", "COMEDOR", "F", "10.0.0.6", "QN", "", "", "", ""},
    };
    reports::ReportRow report;
    // The blanks around the title and its mixed case are there to be changed: the "tit" field must
    // come out as "LISTADO DE RELOJES".
    report.title = " Listado de Relojes ";
    const auto sets = terminalListingDataSets(terminals, report, context, QDateTime(QDate(2014, 8, 12), QTime(14, 5, 9)));
    ASSERT_EQ(sets.size(), 3);
    EXPECT_EQ(sets[0].name, "DSRELOJES");
    EXPECT_EQ(sets[0].fields, (QStringList{"zfnumero", "zfnombre", "zftipo", "zfip", "zfcom", "zkpuerto", "modo"}));
    EXPECT_EQ(sets[0].rows, (QList<QVariantList>{{"001", "PUERTA", "T", "10.0.0.5", "ZK", "4370", "S"},
                                                 {"002", "COMEDOR", "F", "10.0.0.6", "QN", "", ""}}));
    EXPECT_EQ(sets[1].name, "OPCIONES");
    EXPECT_EQ(sets[1].fields, (QStringList{"fecha", "version", "operador", "hora"}));
    // The operator keeps its trailing blanks here, unlike the title, which is trimmed.
    EXPECT_EQ(sets[1].rows, (QList<QVariantList>{{"12/08/2014", "Velmor 5.0", "ADMIN   ", "14:05:09"}}));
    EXPECT_EQ(sets[2].name, "TITULO");
    EXPECT_EQ(sets[2].fields, (QStringList{"desc1", "desc2", "desc3", "ruta", "tit"}));
    EXPECT_EQ(sets[2].rows,
              (QList<QVariantList>{{"EMPRESA", "SEDE", "RRHH", "encablogo.jpg", "LISTADO DE RELOJES"}}));
}

class TerminalListingForm : public test::CollectionFixture {
protected:
    void SetUp() override
    {
        CollectionFixture::SetUp();
        // The globals are copied before the first change, so TearDown can put them back even when
        // the assertion below stops the set-up.
        saved = globals();
        globals().ADATAREP.clear();
        const reports::ReportRow row = listingTemplate();
        ASSERT_FALSE(row.code.isEmpty()) << "no MRELL001 among the templates";
        // The values follow the order of the report list's fields; the third, the template text,
        // is the one AFaultyTemplateSaysSo replaces through fsrdata.
        globals().ADATAREP.append({row.code, row.title, row.templateText, row.active, row.level, row.variants, row.form});
        globals().CVERSION = "Velmor 5.0";
        globals().COPERADOR = "ADMIN   ";
        globals().CDESTITULO1 = "EMPRESA DE PRUEBA";
    }
    void TearDown() override { globals() = saved; }

    // Matches the whole text, including the blanks around it, as in " Listar ". Returns null when
    // no tool bar of the form has such an action.
    static QAction *toolAction(const Trelojes &form, const QString &text)
    {
        for (QToolBar *bar : form.findChildren<QToolBar *>())
            for (QAction *a : bar->actions())
                if (a->text() == text)
                    return a;
        return nullptr;
    }

    ProgramVariables saved;
    // No form is handed this presenter; the tests read from its runs what was laid out, and an
    // empty list means that no report was started.
    RecordingPresenter presenter;
};

TEST_F(TerminalListingForm, ListarPrintsTheRegister)
{
    // Inserted before the form is created, because a form that finds the register empty opens in
    // "Agregar".
    db->exec("INSERT INTO zfreloj (zfnumero,zfnombre,zftipo,zfip,zfcom,zkpuerto,modo) VALUES"
             " ('001','PUERTA','T','10.0.0.5','ZK','4370','S'), ('002','COMEDOR','F','10.0.0.6','QN','','')");
    Trelojes form;
    QAction *listar = toolAction(form, " Listar ");
    ASSERT_NE(listar, nullptr);
    // trigger() does nothing on a disabled action, so this check tells a disabled action apart
    // from a listing that failed.
    EXPECT_TRUE(listar->isEnabled());
    listar->trigger();
    ASSERT_EQ(presenter.runs.size(), 1);
    const auto &run = presenter.runs.first();
    EXPECT_EQ(run.title, "Listado de Relojes");
    EXPECT_EQ(run.buttons, 121);
    ASSERT_NE(run.dataSet("DSRELOJES"), nullptr);
    EXPECT_EQ(run.dataSet("DSRELOJES")->rows.size(), 2);
    ASSERT_NE(run.dataSet("TITULO"), nullptr);
    // Column 4 is "tit", the last field of the TITULO set.
    EXPECT_EQ(run.dataSet("TITULO")->rows.first().at(4), QVariant("LISTADO DE RELOJES"));
    // Reading the text back from the PDF shows that the data got through the template and not just
    // into the data sets. "Total de Relojes: 2" has to agree with the two rows inserted above.
    const QString text = reports::test::pdfText(run.pdf);
    for (const char *expected : {"LISTADO DE RELOJES", "EMPRESA DE PRUEBA", "PUERTA", "10.0.0.6", "COMEDOR", "DNI",
                                 "NOMBRE", "Total de Relojes: 2", "Operador: ADMIN"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(expected))) << expected << "\n" << text.toStdString();
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

TEST_F(TerminalListingForm, AnEmptyRegisterSaysSoAndStartsNoReport)
{
    Trelojes form; // opens in "Agregar"
    // Called directly, so the result does not depend on whether the action is enabled.
    form.listar();
    EXPECT_TRUE(boxes.has("[No Existen Relojes Para Listar]"));
    EXPECT_TRUE(presenter.runs.isEmpty());
    // The empty register must be noticed before the template file is written.
    EXPECT_FALSE(QFile::exists(QString::fromLatin1(reports::kTemplateFile)));
}

TEST_F(TerminalListingForm, WithoutItsReportNothingIsPrintedOrSaid)
{
    db->exec("INSERT INTO zfreloj (zfnumero,zfnombre,zfip,zfcom) VALUES ('001','PUERTA','10.0.0.5','ZK')");
    // With a terminal in the register, the missing report is the only reason left for printing
    // nothing, and it passes without a box.
    globals().ADATAREP.clear();
    Trelojes form;
    form.listar();
    EXPECT_TRUE(presenter.runs.isEmpty());
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

TEST_F(TerminalListingForm, AFaultyTemplateSaysSo)
{
    db->exec("INSERT INTO zfreloj (zfnumero,zfnombre,zfip,zfcom) VALUES ('001','PUERTA','10.0.0.5','ZK')");
    // The text is well-formed XML with an element unknown to reports, so the failure comes from
    // the template's content and not from a missing report.
    globals().ADATAREP.first().fsrdata = "<report><desconocido/></report>";
    Trelojes form;
    form.listar();
    EXPECT_TRUE(presenter.runs.isEmpty());
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes().first().text, "Error al procesar listado");
    EXPECT_EQ(boxes.boxes().first().title, "Importante");
}

TEST_F(TerminalListingForm, TheActionsFollowTheAccessLevel)
{
    struct Case {
        int level;
        bool list, add, remove;
    };
    // Each level adds to the one before: 2 may list, 3 may also add and edit, 4 may also remove.
    // Editing has no column of its own and is checked against add.
    for (const Case c : {Case{1, false, false, false}, Case{2, true, false, false}, Case{3, true, true, false},
                         Case{4, true, true, true}}) {
        // The level is set before the form is created, and each case gets a new form, so no state
        // carries over from the previous level.
        globals().NNIVELACCESO = c.level;
        Trelojes form;
        EXPECT_EQ(toolAction(form, " Listar ")->isEnabled(), c.list) << c.level;
        EXPECT_EQ(toolAction(form, " Agregar ")->isEnabled(), c.add) << c.level;
        EXPECT_EQ(toolAction(form, " Editar ")->isEnabled(), c.add) << c.level;
        EXPECT_EQ(toolAction(form, " Eliminar ")->isEnabled(), c.remove) << c.level;
        // An empty register opens in "Agregar" only for an operator who may add.
        EXPECT_EQ(form.codigo()->isEnabled(), c.add) << c.level;
    }
}

} // namespace
