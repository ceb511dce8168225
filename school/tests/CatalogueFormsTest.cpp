// The maintenance forms of the school catalogues against the test server: adding, editing
// and deleting with the usage guards, the composed cycle code, the actions by access level,
// the printed listings and the screenshots.

#include "SchoolFixture.h"

#include "PdfText.h"
#include "SchoolForms.h"
#include "ShownForms.h"
#include "TFrmCatalogo.h"
#include "TFrmCiclo.h"
#include "mainwindow/FormOpeners.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>

using namespace velmor;
using namespace velmor::school;

namespace {

// Drives the catalogue forms against a real database. Each test seeds its tables with SQL, builds
// a form, which loads its list while it is constructed, then selects a row and calls the form's
// own methods as its buttons would. The outcome is read from two sides: the message texts
// collected in boxes and the rows left in the tables. Seeding therefore has to come before the
// form is built, and a row has to be selected before mEditar or mEliminar. The calls to
// boxes.clear() between steps keep a text shown by an earlier step from satisfying a later check.
class CatalogueForms : public school::test::SchoolFixture {};

// Makes the row whose first column equals the code the current one, which is what mEditar and
// mEliminar then act on. The comparison is exact, so "a1" does not find "A1". A code that is not
// listed leaves the previous selection in place without failing the test.
void selectRow(TFrmCatalogo &form, const QString &code)
{
    for (int r = 0; r < form.list()->rowCount(); ++r)
        if (form.list()->item(r, 0)->text() == code)
            form.listView()->setCurrentIndex(form.listView()->model()->index(r, 0));
}

// The code is typed as "a1" and stored as "A1"; the second attempt types "A1" and collides with
// that stored form, not with what was first typed.
TEST_F(CatalogueForms, ASectionIsStoredInCapitalsAndADuplicateInAnotherCaseIsRefused)
{
    TFrmSeccion form;
    EXPECT_EQ(form.windowTitle(), "Velmor 5.0 - Mantenimiento de Secciones ");
    EXPECT_TRUE(form.codigo()->isEnabled()) << "an empty catalogue opens in Agregar";
    EXPECT_EQ(form.codigo()->text(), "00000");
    form.codigo()->setText("a1");
    form.descripcion()->setText("Seccion A uno");
    form.mGuardar();
    // No WHERE is needed because the catalogue started empty and this is its only row.
    EXPECT_EQ(value("SELECT codsec FROM seccion"), "A1");
    EXPECT_EQ(value("SELECT secdesc FROM seccion"), "Seccion A uno");
    EXPECT_TRUE(boxes.has("Esta seguro de Agregar una nueva Seccion"));
    ASSERT_EQ(form.list()->rowCount(), 1);
    // After a save the fields are locked again, so the next addition has to start with mAgregar.
    EXPECT_FALSE(form.descripcion()->isEnabled());

    boxes.clear();
    form.mAgregar();
    form.codigo()->setText("A1");
    form.descripcion()->setText("otra");
    form.mGuardar();
    EXPECT_TRUE(boxes.has("Codigo de Seccion registrado "));
    // The message alone would not prove the refusal; the unchanged count shows that nothing was
    // written.
    EXPECT_EQ(count("SELECT COUNT(*) FROM seccion"), 1);

    // Editing changes the description of the selected code only.
    boxes.clear();
    selectRow(form, "A1");
    form.mEditar();
    // The code identifies the row being changed, so an edit locks it and leaves only the
    // description open.
    EXPECT_FALSE(form.codigo()->isEnabled());
    form.descripcion()->setText("Seccion A");
    form.mGuardar();
    EXPECT_TRUE(boxes.has("Esta seguro de Modificar los Datos "));
    EXPECT_EQ(value("SELECT secdesc FROM seccion WHERE codsec = 'A1'"), "Seccion A");
    EXPECT_EQ(form.list()->item(0, 1)->text(), "Seccion A");
    screenshot(form, "TFrmSeccion");
}

// The delete guard for schools looks at the classrooms in aula. ESC01 is held by AULA1 and stays,
// while ESC02 appears only in the cdesc of an hsciclo row, which does not stop its deletion.
TEST_F(CatalogueForms, ASchoolUsedByAClassroomIsKeptAndOneUsedOnlyByACycleIsDeleted)
{
    seedSchool();
    db->exec("INSERT INTO aula (codaula, descaula, cdesc, cdsec) VALUES ('AULA1', 'Aula 1', 'ESC01', 'A1')");
    db->exec("INSERT INTO hsciclo (codhcic, cdaula, cdcic, cdperio, cdesc) VALUES ('H1', 'AULA1', 'ESC0201', '2026A', 'ESC02')");
    TFrmEscuela form;
    ASSERT_EQ(form.list()->rowCount(), 2);
    EXPECT_EQ(form.list()->item(0, 1)->text(), "INGENIERIA") << "schools are listed by description";
    selectRow(form, "ESC01");
    form.mEliminar();
    EXPECT_TRUE(boxes.has("Hay aulas registradas que pertenecen a esta escuela."));
    EXPECT_EQ(count("SELECT COUNT(*) FROM escuela WHERE codesc = 'ESC01'"), 1);
    boxes.clear();
    selectRow(form, "ESC02");
    form.mEliminar();
    EXPECT_TRUE(boxes.has("Esta seguro de Eliminar la Escuela"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM escuela WHERE codesc = 'ESC02'"), 0);
    EXPECT_EQ(form.list()->rowCount(), 1);

    // "No" deletes nothing.
    boxes.answer(false);
    // From here the confirmation is answered with No, so ESC01 has to survive for that reason
    // alone.
    selectRow(form, "ESC01");
    // Emptying aula removes the guard that kept ESC01 before. Without this step the count would
    // stay at 1 because of the classroom, and the answer No would not be tested.
    db->exec("DELETE FROM aula");
    form.mEliminar();
    EXPECT_EQ(count("SELECT COUNT(*) FROM escuela"), 1);
    screenshot(form, "TFrmEscuela");
}

// A subject counts as used when an hsciclo row carries its code in cdmat; here that holds for
// MAT01 and not for FIS01.
TEST_F(CatalogueForms, ASubjectUsedByACycleTimetableIsKept)
{
    seedSchool();
    db->exec("INSERT INTO hsciclo (codhcic, cdaula, cdcic, cdmat, cdperio) VALUES ('H1', 'AULA1', 'ESC0101', 'MAT01', '2026A')");
    TFrmMateria form;
    selectRow(form, "MAT01");
    form.mEliminar();
    EXPECT_TRUE(boxes.has("Hay ciclosque poseen esta materia."));
    selectRow(form, "FIS01");
    form.mEliminar();
    // One query checks both results: the remaining codes are joined into one text, so "MAT01"
    // means that MAT01 was kept and FIS01 is gone.
    EXPECT_EQ(value("SELECT GROUP_CONCAT(codmat) FROM materia"), "MAT01");
    screenshot(form, "TFrmMateria");
}

// A cycle code is the school code followed by a two-digit number, so ESC01 and 12 give ESC0112,
// and the description is built the same way as "Ciclo 12 INGENIERIA".
TEST_F(CatalogueForms, ACycleIsComposedFromItsSchoolAndNumber)
{
    seedSchool();
    // The seeded cycles are replaced by a single one, so the form opens on a known row and ESC0112
    // and ESC0104 are free to be created.
    db->exec("DELETE FROM ciclo");
    db->exec("INSERT INTO ciclo (codcic, desccic) VALUES ('ESC0103', 'Ciclo 03 INGENIERIA')");
    TFrmCiclo form;
    ASSERT_FALSE(form.closing());
    EXPECT_EQ(form.escuelas()->itemText(0), "[Seleccione]");
    EXPECT_EQ(form.escuelas()->itemText(1), "ESC01  INGENIERIA");
    // The placeholder plus twelve numbers. Because the placeholder takes index 0, an index equals
    // its cycle number: 12 selects "12" and 4 selects "04".
    EXPECT_EQ(form.numeros()->count(), 13);
    // The stored code is split back into its parts: ESC0103 gives the school ESC01 and the number
    // 03.
    EXPECT_EQ(form.escuela()->text(), "ESC01");
    EXPECT_EQ(form.grado()->text(), "03");

    form.mAgregar();
    // The school is checked before the number, so each missing choice brings up its own message in
    // turn.
    form.mGuardar();
    EXPECT_TRUE(boxes.has("Seleccione al Una Escuela"));
    form.escuelas()->setCurrentIndex(1);
    // The test calls the refresh itself after setting the index, so that the composed code follows
    // the new choice before the save.
    form.mRefreshcod();
    form.mGuardar();
    EXPECT_TRUE(boxes.has("Seleccione al un Ciclo"));
    form.numeros()->setCurrentIndex(12);
    form.mRefreshcod1();
    boxes.clear();
    form.mGuardar();
    EXPECT_TRUE(boxes.has("Desea Agregar el Codigo de Ciclo ESC0112"));
    EXPECT_EQ(value("SELECT desccic FROM ciclo WHERE codcic = 'ESC0112'"), "Ciclo 12 INGENIERIA");

    // Changing only the number keeps the school and its description.
    selectRow(form, "ESC0103");
    form.mEditar();
    boxes.clear();
    // Nothing was changed, so the composed code is still ESC0103 and collides with the row being
    // edited.
    form.mGuardar();
    EXPECT_TRUE(boxes.has("El codigo ya existe")) << "a change must alter the school or the number";
    form.numeros()->setCurrentIndex(4);
    form.mRefreshcod1();
    form.mGuardar();
    EXPECT_TRUE(boxes.has("Desea Actualizar el Codigo de Ciclo ESC0104"));
    // The edit replaces the code of the existing row; finding ESC0103 still there would mean that
    // a second cycle had been added instead.
    EXPECT_EQ(count("SELECT COUNT(*) FROM ciclo WHERE codcic = 'ESC0103'"), 0);
    EXPECT_EQ(value("SELECT desccic FROM ciclo WHERE codcic = 'ESC0104'"), "Ciclo 04 INGENIERIA");
    screenshot(form, "TFrmCiclo");
}

// An hsciclo row that names the cycle in cdcic blocks both a change of its code and its deletion,
// since either would leave that timetable pointing at a missing cycle.
TEST_F(CatalogueForms, ACycleInUseKeepsItsCodeAndIsNotDeleted)
{
    seedSchool();
    db->exec("INSERT INTO hsciclo (codhcic, cdaula, cdcic, cdperio) VALUES ('H1', 'AULA1', 'ESC0101', '2026A')");
    TFrmCiclo form;
    selectRow(form, "ESC0101");
    form.mEditar();
    form.numeros()->setCurrentIndex(5);
    form.mRefreshcod1();
    form.mGuardar();
    EXPECT_TRUE(boxes.has("Este codigo no puede ser modificado."));
    EXPECT_EQ(count("SELECT COUNT(*) FROM ciclo WHERE codcic = 'ESC0101'"), 1);
    // Together with the line above, this shows that the refused change neither renamed the cycle
    // nor added the new code beside it.
    EXPECT_EQ(count("SELECT COUNT(*) FROM ciclo WHERE codcic = 'ESC0105'"), 0);
    boxes.clear();
    selectRow(form, "ESC0101");
    form.mEliminar();
    // The question and the refusal both appear in one attempt, so confirming is not enough to
    // delete a cycle in use.
    EXPECT_TRUE(boxes.has("Desea Eliminar el Ciclo Selecionado"));
    EXPECT_TRUE(boxes.has("Hay horarios de ciclo que poseen este ciclo."));
    EXPECT_EQ(count("SELECT COUNT(*) FROM ciclo WHERE codcic = 'ESC0101'"), 1);
}

// No seeding here: without schools there is nothing to compose a code from, so the form marks
// itself as closing during construction.
TEST_F(CatalogueForms, TheCycleFormClosesWithoutSchools)
{
    TFrmCiclo form;
    EXPECT_TRUE(form.closing());
    EXPECT_TRUE(boxes.has("No existe Escuela Disponible"));
    registerSchoolForms();
    boxes.clear();
    // The opener has to respect that mark; a form that is closing must not be shown even once.
    EXPECT_EQ(velmor::test::timesShownByOpener(QStringLiteral("TFrmCiclo")), 0);
    EXPECT_TRUE(boxes.has("No existe Escuela Disponible"));
    // The opener registry is shared by the whole process, so it is emptied to keep these entries
    // out of other tests.
    formOpeners().clear();
}

// The rights build on each other: level 1 has no catalogue action, 2 adds the listing, 3 adds
// adding and editing, and 4 adds deleting.
TEST_F(CatalogueForms, TheActionsFollowTheAccessLevel)
{
    seedSchool();
    struct Case {
        int level;
        bool list, add, remove;
    };
    for (const Case c : {Case{1, false, false, false}, Case{2, true, false, false}, Case{3, true, true, false},
                         Case{4, true, true, true}}) {
        // The level is set before the form is built, and each level gets a new form, so no
        // visibility carries over from the previous case.
        globals().NNIVELACCESO = c.level;
        TFrmMateria form;
        EXPECT_EQ(form.toolAction(" Lista ")->isVisible(), c.list) << c.level;
        EXPECT_EQ(form.toolAction(" Agregar ")->isVisible(), c.add) << c.level;
        EXPECT_EQ(form.toolAction(" Editar ")->isVisible(), c.add) << c.level;
        EXPECT_EQ(form.toolAction(" Eliminar ")->isVisible(), c.remove) << c.level;
        EXPECT_TRUE(form.toolAction(" Salir ")->isVisible());
        EXPECT_FALSE(form.toolAction(" Ayuda ")->isVisible()) << "no help viewer in this test";
        if (!c.remove) {
            // Calling the method directly goes around the hidden action.
            form.mEliminar(); // refused without a question
            EXPECT_EQ(count("SELECT COUNT(*) FROM materia"), 2) << c.level;
        }
    }
}

TEST_F(CatalogueForms, EachCatalogueListingPrintsItsRows)
{
    seedSchool();
    struct Case {
        const char *title, *text;
    } cases[] = {{"Reporte de Materias", "MATEMATICA"},
                 {"Reporte de Secciones", "SECCION B1"},
                 {"Reporte de Escuelas", "LETRAS"},
                 {"Reporte de Ciclos", "Ciclo 12 INGENIERIA"}};
    // The forms stand in the same order as cases, because the loop pairs them by index.
    std::unique_ptr<TFrmCatalogo> forms[] = {std::make_unique<TFrmMateria>(), std::make_unique<TFrmSeccion>(),
                                             std::make_unique<TFrmEscuela>(), std::make_unique<TFrmCiclo>()};
    for (int i = 0; i < 4; ++i) {
        forms[i]->toolAction(" Lista ")->trigger();
        // One new run per trigger, so last() below belongs to this form and not to an earlier one.
        ASSERT_EQ(presenter.runs.size(), i + 1) << cases[i].title;
        const auto &run = presenter.runs.last();
        EXPECT_EQ(run.title, cases[i].title);
        ASSERT_NE(run.dataSet("oDataSet"), nullptr);
        EXPECT_EQ(run.dataSet("oDataSet")->fields, (QStringList{"A", "B"}));
        EXPECT_EQ(run.dataSet("oDataSet")->rows.size(), forms[i]->rows().size());
        ASSERT_NE(run.dataSet("oDataSet0"), nullptr);
        const QString text = reports::test::pdfText(run.pdf);
        // The run keeps the title as written, while the page prints it in capitals, so "Reporte de
        // Materias" is searched for as "REPORTE DE MATERIAS".
        for (const QString &expected : {QString::fromLatin1(cases[i].text), QString::fromLatin1(cases[i].title).toUpper(),
                                        QStringLiteral("COLEGIO DE PRUEBA"), QStringLiteral("Operador: ADMIN")})
            EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
    }
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

TEST_F(CatalogueForms, AFailedLoadShowsItsTextAndCloses)
{
    // Dropping the table makes the load query fail, which is a different path from an empty
    // catalogue.
    db->exec("DROP TABLE materia");
    {
        TFrmMateria form;
        EXPECT_TRUE(form.closing());
        EXPECT_TRUE(boxes.has("Error al ingresar a Materia"));
    }
    // Through their openers, the forms that cannot load are never shown.
    registerSchoolForms();
    boxes.clear();
    EXPECT_EQ(velmor::test::timesShownByOpener(QStringLiteral("TFrmMateria")), 0);
    EXPECT_TRUE(boxes.has("Error al ingresar a Materia"));
    // Renamed and not dropped, so that the table can be put back with its rows below.
    db->exec("RENAME TABLE cdperiodo TO cdperiodo_aparte");
    for (const char *form : {"ThsPerson", "frmManLectivo"}) {
        SCOPED_TRACE(form);
        boxes.clear();
        EXPECT_EQ(velmor::test::timesShownByOpener(QString::fromLatin1(form)), 0);
        EXPECT_TRUE(boxes.has("Error al Cargar Periodo"));
    }
    db->exec("RENAME TABLE cdperiodo_aparte TO cdperiodo");
    // The counterpart to the zeros above: a form that can load is shown once, which proves that
    // the helper does count showings.
    EXPECT_EQ(velmor::test::timesShownByOpener(QStringLiteral("TFrmSeccion")), 1);
    formOpeners().clear();
}

} // namespace
