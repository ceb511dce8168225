// The concept form over the test database: add with type and motive, edit, the checks
// before a save, and the delete that refuses a concept still used by leave rows.

#include "CatalogueFixture.h"
#include "CatalogueForms.h"
#include "OpenRegistered.h"
#include "TConceptos.h"

#include "mainwindow/FormOpeners.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolBar>

using namespace velmor;

namespace {

// Drives the concept form through its own methods and widgets, then compares three places that
// must agree: the gconceptos table, the rows held by the form, and the message boxes collected by
// the fixture. A save goes through the type check, the motive check and a confirmation before the
// row is written, and a refused one leaves table and rows as they were. The rows are loaded when a
// form opens, so each test inserts its starting concepts first. The later tests cover the
// selection and the typed text when a header click reorders the list.
class ConceptsForm : public test::CatalogueFixture {
protected:
    // Picks an item as an operator would. A missing item fails the test at the assert, but that
    // only leaves this helper, and the calling test goes on with the old choice.
    static void choose(QComboBox *list, const QString &item)
    {
        const int i = list->findText(item);
        ASSERT_GE(i, 0) << item.toStdString();
        list->setCurrentIndex(i);
        // Setting the index from code does not emit activated, so it is emitted by hand; otherwise
        // whatever the form does on a pick, such as setting the type letter, would not run.
        emit list->activated(i);
    }
    // Joins the five columns of one concept with bars. CONCAT_WS drops NULL values but keeps empty
    // strings, so a result such as R|RECUPERO||S|R also proves that the blank abbreviation was
    // stored as an empty string. A concept that does not exist gives an empty text.
    QString stored(const char *code) const
    {
        return db->scalar(QStringLiteral("SELECT CONCAT_WS('|', codconcepto, desconcepto, abrconcepto, tconcepto,"
                                         " moticoncepto) FROM gconceptos WHERE codconcepto = '%1'")
                              .arg(QLatin1String(code)))
            .toString();
    }
};

TEST_F(ConceptsForm, AfterTheLastConceptIsDeletedTheFormAddsNewOnes)
{
    db->exec("INSERT INTO gconceptos VALUES ('S','POR VERIFICAR','PV','X','S')");
    {
        TConceptos last;
        last.show();
        // No row is selected by the test: the form already stands on its only concept when it
        // opens.
        last.mEliminar();
        EXPECT_TRUE(last.rows().isEmpty());
        EXPECT_TRUE(last.codigo->text().isEmpty());
        EXPECT_EQ(count("SELECT COUNT(*) FROM gconceptos"), 0);
    }
    // An empty table opens in add mode.
    boxes.clear();
    TConceptos form;
    form.show();
    EXPECT_TRUE(form.lnuevo);
    EXPECT_TRUE(form.codigo->isEnabled());
    EXPECT_FALSE(form.tipoLetra->isEnabled());
    EXPECT_EQ(form.tipo->currentIndex(), -1);
    EXPECT_EQ(form.tipo->placeholderText(), "[Seleccione]");
    EXPECT_EQ(form.motivo->count(), 10);

    form.codigo->setText("m");
    form.descripcion->setText("DESCANSO MEDICO");
    form.abreviatura->setText("DM");
    // The type is checked before the motive. With neither chosen only the type is asked for, and
    // the form stays in add mode with its save button enabled, so the operator can go on from the
    // same fields.
    form.mGuardar();
    EXPECT_TRUE(boxes.has("Seleccione un Tipo"));
    EXPECT_TRUE(form.lnuevo);
    EXPECT_TRUE(form.guardar->isEnabled());
    choose(form.tipo, "REMUNERABLE");
    EXPECT_EQ(form.tipoLetra->text(), "P");
    form.mGuardar();
    EXPECT_TRUE(boxes.has("Seleccione un Motivo"));
    // Two saves have been refused by now, and neither may have written a row.
    EXPECT_EQ(count("SELECT COUNT(*) FROM gconceptos"), 0);
    choose(form.motivo, "POR VERIFICAR----");
    EXPECT_EQ(form.oMoti, "S");
    form.mGuardar();
    // The code was set as a small m and is stored as M. P comes from the type REMUNERABLE and S
    // from the motive POR VERIFICAR.
    EXPECT_EQ(stored("M"), "M|DESCANSO MEDICO|DM|P|S");
    EXPECT_EQ(boxes.boxes().last().text, "Esta seguro de Agregar un nuevo Concepto Laboral");
    ASSERT_EQ(form.rows().size(), 1);
    EXPECT_FALSE(form.descripcion->isEnabled());

    form.mAgregar();
    form.codigo->setText("R");
    form.descripcion->setText("RECUPERO");
    choose(form.tipo, "NO REMUNERABLE");
    choose(form.motivo, "RECUPERACIÓN");
    form.mGuardar();
    EXPECT_EQ(stored("R"), "R|RECUPERO||S|R");
    EXPECT_THAT(screenshot(form, "TConceptos"), testing::IsEmpty());
}

TEST_F(ConceptsForm, ShowsEditsAndRefusesADuplicate)
{
    db->exec("INSERT INTO gconceptos VALUES ('S','POR VERIFICAR','PV','X','S'), ('V','VACACIONES','VAC','P','V')");
    TConceptos form;
    form.show();
    EXPECT_EQ(form.codigo->text(), "S");
    EXPECT_EQ(form.motivo->currentText(), "POR VERIFICAR----");
    EXPECT_EQ(form.tipo->currentText(), "NO REMUNERABLE"); // neither P nor S

    // Row 1 is V. The code is locked while editing, because it is the key by which the row is
    // found again; only the description differs in the stored text afterwards.
    form.lista->selectRow(1);
    form.mEditar();
    EXPECT_FALSE(form.codigo->isEnabled());
    EXPECT_EQ(form.oMoti, "V");
    form.descripcion->setText("VACACIONES ANUALES");
    form.mGuardar();
    EXPECT_EQ(stored("V"), "V|VACACIONES ANUALES|VAC|P|V");

    // V is in the loaded rows, so this is a duplicate the form can see for itself.
    form.mAgregar();
    form.codigo->setText("V");
    choose(form.tipo, "REMUNERABLE");
    choose(form.motivo, "VACACIONES");
    form.mGuardar();
    EXPECT_TRUE(boxes.has("Codigo de Concepto ya existe"));
    EXPECT_EQ(form.rows().size(), 2);

    // Added elsewhere after the list was loaded: refused by the table's key.
    db->exec("INSERT INTO gconceptos VALUES ('C','COMISION','COM','P','C')");
    // The message expected next is the same as for the first duplicate. Without clearing the
    // collected boxes the check would pass on the old one.
    boxes.clear();
    form.mAgregar();
    form.codigo->setText("C");
    form.descripcion->setText("OTRA");
    choose(form.tipo, "REMUNERABLE");
    choose(form.motivo, "COMISION");
    form.mGuardar();
    EXPECT_TRUE(boxes.has("Codigo de Concepto ya existe"));
    // The refused save does not reload the list: the table now holds three concepts while the form
    // still shows the two it loaded.
    EXPECT_EQ(form.rows().size(), 2);
    EXPECT_EQ(stored("C"), "C|COMISION|COM|P|C");
}

TEST_F(ConceptsForm, AConceptStillUsedIsNotDeleted)
{
    // Inserted as L, M, H but listed by code as H, L, M, so the rows are 0, 1 and 2 in that order.
    // L is used only in asiste and M only in incidencia, so each of the two tables has to block
    // the delete by itself.
    db->exec("INSERT INTO gconceptos VALUES ('L','LICENCIA','LIC','S','L'), ('M','MEDICO','MED','P','M'),"
             " ('H','HUELGA','HUE','S','H')");
    db->exec("INSERT INTO asiste (codpersona, fecha, hora, estado) VALUES ('00000001', '2014-08-12', 'xx', 'L')");
    db->exec("INSERT INTO incidencia (codpersona, fecha, hora, tipo) VALUES ('00000001', '2014-08-13', 'xx', 'M')");
    TConceptos form;
    form.show();
    for (int row : {1, 2}) { // L and M
        form.lista->selectRow(row);
        form.mEliminar();
        EXPECT_TRUE(boxes.has("Este codigo no puede ser eliminado.\r\nHay registros de este concepto."));
        boxes.clear();
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM gconceptos"), 3);
    form.lista->selectRow(0); // H
    form.mEliminar();
    EXPECT_EQ(count("SELECT COUNT(*) FROM gconceptos"), 2);
    EXPECT_EQ(form.rows().size(), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM gconceptos WHERE codconcepto = 'H'"), 0);

    // With H gone, row 0 is L. The statement on gconceptos is refused, and the form must keep
    // LICENCIA in its rows and not the unsaved CAMBIO.
    refuse("gconceptos");
    form.lista->selectRow(0);
    form.mEditar();
    form.descripcion->setText("CAMBIO");
    form.mGuardar();
    EXPECT_EQ(boxes.boxes().last().text, "Error al Grabar el Concepto");
    EXPECT_EQ(form.rows().first().at(1), "LICENCIA");
}

// "Editar" works on the selected concept right after one is added, and after a click on a
// column header sorts the list.
TEST_F(ConceptsForm, EditarAfterAnAddOrASortWorksOnTheSelectedConcept)
{
    db->exec("INSERT INTO gconceptos VALUES ('S','POR VERIFICAR','PV','X','S'), ('V','VACACIONES','VAC','P','V')");
    TConceptos form;
    form.show();
    form.mAgregar();
    form.codigo->setText("C");
    form.descripcion->setText("COMISION");
    choose(form.tipo, "REMUNERABLE");
    choose(form.motivo, "POR VERIFICAR----");
    form.mGuardar();
    ASSERT_EQ(stored("C"), "C|COMISION||P|S");
    boxes.clear();
    // No row is selected between the save and this edit: the added concept has to be the current
    // one already.
    form.mEditar();
    EXPECT_FALSE(boxes.has("Primero Agrege un Nuevo Concepto"));
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.codigo->text(), "C");
    EXPECT_TRUE(form.descripcion->isEnabled());
    // Saves C unchanged, which ends the edit before the next selection.
    form.mGuardar();

    // Sorted by the description, the selected concept stays selected.
    form.lista->selectRow(1); // V
    // V holds row 1 before the click, with the added C not placed ahead of it by code. Sorted by
    // description the order is COMISION, POR VERIFICAR, VACACIONES, so V moves to row 2 and row 1
    // becomes S. An edit that went by the old row number would open S.
    emit form.lista->horizontalHeader()->sectionClicked(1);
    ASSERT_EQ(form.lista->model()->index(0, 1).data().toString(), "COMISION");
    boxes.clear();
    form.mEditar();
    EXPECT_FALSE(boxes.has("Primero Agrege un Nuevo Concepto"));
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.codigo->text(), "V");
    EXPECT_EQ(form.oMoti, "V");
}

} // namespace

namespace {

// A click on a column header sorts the list while a concept is being added or changed: what
// the operator typed stays in the fields, and so does the mode, until it is saved.
TEST_F(ConceptsForm, ASortDuringAnAddOrAnEditKeepsWhatWasTyped)
{
    // The description of A sorts last, so code order A, S, V becomes S, V, A. Both selected rows
    // move: A from 0 to 2 in the add case, V from 2 to 1 in the edit case.
    db->exec("INSERT INTO gconceptos VALUES ('A','ZONA ALTA','ZA','P','S'), ('S','POR VERIFICAR','PV','X','S'),"
             " ('V','VACACIONES','VAC','P','V')");
    struct Case {
        const char *tool;
        int row; // selected before the tool
        const char *code, *description;
        bool adding;
        const char *stored;
    };
    const Case cases[] = {{" Agregar ", 0, "C", "COMISION", true, "C|COMISION||P|V"},
                          {" Editar ", 2, "", " ANUALES", false, "V|VACACIONES ANUALES|VAC|P|V"}};
    // Fills the table of form openers so that the form can be opened by its name; it is
    // program-wide, and the test empties it again at the end.
    registerCatalogueForms();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tool);
        const bool opened = test::openRegistered<TConceptos>("TConceptos", [&](TConceptos &form) {
            form.lista->selectRow(c.row);
            QAction *tool = toolAction(form, QString::fromLatin1(c.tool));
            ASSERT_NE(tool, nullptr);
            QTest::mouseClick(form.toolBar->widgetForAction(tool), Qt::LeftButton);
            if (c.adding)
                QTest::keyClicks(form.codigo, QString::fromLatin1(c.code));
            form.descripcion->setFocus();
            // The caret goes to the end so that the typed text is appended: VACACIONES becomes
            // VACACIONES ANUALES, while a new concept starts from an empty field.
            form.descripcion->end(false);
            QTest::keyClicks(form.descripcion, QString::fromLatin1(c.description));
            choose(form.tipo, "REMUNERABLE");
            choose(form.motivo, "VACACIONES");
            // Read back from the fields before the sort, so the comparison does not depend on how
            // the form changed the typed letters.
            const QString code = form.codigo->text(), description = form.descripcion->text();

            QHeaderView *header = form.lista->horizontalHeader();
            // A real click in the middle of column 1. It goes to the viewport, which is where a
            // header receives its mouse events.
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(1) + header->sectionSize(1) / 2, header->height() / 2));
            ASSERT_EQ(form.lista->model()->index(0, 1).data().toString(), "POR VERIFICAR"); // sorted by description
            EXPECT_EQ(form.codigo->text(), code);
            EXPECT_EQ(form.descripcion->text(), description);
            EXPECT_EQ(form.tipo->currentText(), "REMUNERABLE");
            EXPECT_EQ(form.motivo->currentText(), "VACACIONES");
            EXPECT_EQ(form.lnuevo, c.adding);
            EXPECT_EQ(form.codigo->isEnabled(), c.adding);
            EXPECT_TRUE(form.descripcion->isEnabled());
            EXPECT_TRUE(form.guardar->isEnabled());

            QTest::mouseClick(form.guardar, Qt::LeftButton);
            EXPECT_EQ(stored(c.adding ? c.code : "V"), c.stored);
            EXPECT_EQ(count("SELECT COUNT(*) FROM gconceptos"), c.adding ? 4 : 3);
        });
        EXPECT_TRUE(opened);
        // Removes the concept of the add case so that the edit case starts again from three rows.
        db->exec("DELETE FROM gconceptos WHERE codconcepto = 'C'");
    }
    formOpeners().clear();
}

} // namespace
