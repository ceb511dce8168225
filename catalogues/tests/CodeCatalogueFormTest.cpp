// The maintenance form of companies, groups and options over the test database: the same
// cases for the three catalogues, each with its own table, texts and program-wide list.

#include "CatalogueFixture.h"
#include "CatalogueForm.h"
#include "CatalogueForms.h"
#include "ShownForms.h"
#include "mainwindow/FormOpeners.h"

#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTableView>

#include <functional>
#include <memory>

using namespace velmor;

namespace {

// One catalogue under test. The values of `first` and `second` follow the order of
// catalogue.fields, with the code at 0 and the name at 1, which the tests rely on. staffColumn is
// the column of personal that holds the code and can differ from the table's name, as gpopcional
// does for gpopcion.
struct Kind {
    const char *formClass;
    std::function<std::unique_ptr<CatalogueForm>()> make;
    const CodeCatalogue &catalogue;
    QStringList first, second; // rows to type, written columns
    const char *staffColumn;
};

// Built once and shared by the tests. Companies come first; the access level test relies on that
// when it takes kinds().first() for its Tempresa.
const QList<Kind> &kinds()
{
    static const QList<Kind> k = {
        {"Tempresa", [] { return std::make_unique<Tempresa>(); }, companyCatalogue(),
         {"E0001", "ACME SA", "20123456789", "AV. LIMA 123", "UNO", "DOS", "TRES"},
         {"E0002", "BETA SAC", "20999999999", "JR. PUNO 9", "", "", ""}, "gpempresa"},
        {"TGrupos", [] { return std::make_unique<TGrupos>(); }, groupCatalogue(),
         {"G0001", "OBREROS", "TURNO A", "PLANTA"}, {"G0002", "ADMINISTRATIVOS", "", ""}, "gpgrupo"},
        {"TOpciones", [] { return std::make_unique<TOpciones>(); }, optionCatalogue(),
         {"00001", "CONTRATADOS", "PLAZO FIJO", "X"}, {"00002", "NOMBRADOS", "", ""}, "gpopcional"},
    };
    return k;
}

// Helpers that type into a form, and others that write and read the table directly, so that what a
// form claims can be compared with what the database holds.
class CodeCatalogueForm : public test::CatalogueFixture {
protected:
    // Skips disabled fields, as an operator would have to: in edit mode the code keeps its value,
    // and with the whole form disabled nothing is typed.
    static void type(CatalogueForm &form, const QStringList &values)
    {
        for (int i = 0; i < values.size(); ++i)
            if (form.field(i)->isEnabled())
                form.field(i)->setText(values.at(i));
    }
    // Adds a row behind the form's back. Only the catalogue's own columns are named, so others in
    // the table take their defaults, and missing values become empty texts.
    void insertRow(const Kind &k, const QStringList &values) const
    {
        QStringList columns, quoted;
        for (int i = 0; i < k.catalogue.fields.size(); ++i) {
            columns << k.catalogue.fields.at(i).column;
            quoted << QStringLiteral("'%1'").arg(values.value(i));
        }
        db->exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                     .arg(k.catalogue.table, columns.join(','), quoted.join(',')));
    }
    // Returns the columns in field order, so the result can be compared directly with a typed row.
    QStringList stored(const Kind &k, const QString &code) const
    {
        QStringList out;
        for (const CatalogueField &f : k.catalogue.fields)
            out << db->scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = '%4'")
                                  .arg(f.column, k.catalogue.table, k.catalogue.key, code))
                       .toString();
        return out;
    }
    // The catalogue holds a pointer to the member of the program variables, which selects the list
    // belonging to this kind.
    static QStringList grantList(const Kind &k) { return globals().*(k.catalogue.grantList); }
};

TEST_F(CodeCatalogueForm, AnEmptyCatalogueOpensInAddModeAndTakesItsFirstRows)
{
    for (const Kind &k : kinds()) {
        SCOPED_TRACE(k.formClass);
        auto form = k.make();
        form->show();
        EXPECT_EQ(form->statusBar()->currentMessage(), k.catalogue.statusText);
        EXPECT_TRUE(form->lnuevo);
        EXPECT_TRUE(form->field(0)->isEnabled());
        EXPECT_TRUE(form->grabar()->isEnabled());
        EXPECT_EQ(form->field(0)->text(), k.catalogue.presetCode);

        // The first row needs no mAgregar because the empty catalogue already opened in add mode;
        // the second one does.
        type(*form, k.first);
        form->mGuardar();
        form->mAgregar();
        type(*form, k.second);
        form->mGuardar();
        EXPECT_EQ(stored(k, k.first.first()), k.first);
        EXPECT_EQ(stored(k, k.second.first()), k.second);
        ASSERT_EQ(form->model()->rowCount(), 2);
        // After a save the form is back to viewing: fields locked and nothing to save.
        EXPECT_FALSE(form->field(1)->isEnabled());
        EXPECT_FALSE(form->grabar()->isEnabled());
        // The list is rebuilt after every save, with the save's separator.
        const int sep = k.catalogue.saveSeparator;
        EXPECT_EQ(grantList(k), (QStringList{grantListEntry(k.first.at(1), k.first.at(0), sep),
                                             grantListEntry(k.second.at(1), k.second.at(0), sep)}));
        EXPECT_EQ(boxes.count("stop"), 0);
        // The first box is the question whether to add, and the lack of a stop box above shows
        // that both saves went through. Clearing the boxes below keeps this check valid for the
        // next kind.
        EXPECT_EQ(boxes.boxes().first().text, k.catalogue.addQuestion);
        // The screenshot returns the texts that do not fit their controls, so an empty result
        // means that none is cut.
        EXPECT_THAT(screenshot(*form, QString::fromLatin1(k.formClass)), testing::IsEmpty());
        boxes.clear();
    }
}

TEST_F(CodeCatalogueForm, EditChangesTheSelectedRowAndDeleteRemovesIt)
{
    for (const Kind &k : kinds()) {
        SCOPED_TRACE(k.formClass);
        insertRow(k, k.first);
        insertRow(k, k.second);
        auto form = k.make();
        form->show();
        // Finds the row by its code, so the test does not depend on the order in which the form
        // lists its rows.
        const int row = form->rows().first().first() == k.first.first() ? 0 : 1;
        form->list()->selectRow(row);
        form->mEditar();
        EXPECT_FALSE(form->field(0)->isEnabled());
        EXPECT_TRUE(form->field(1)->isEnabled());
        form->field(1)->setText("NUEVO NOMBRE");
        form->mGuardar();
        // Only the name may differ from the original row; comparing all columns shows that the
        // update left the others alone.
        QStringList edited = k.first;
        edited[1] = "NUEVO NOMBRE";
        EXPECT_EQ(stored(k, k.first.first()), edited);
        EXPECT_EQ(form->rows().at(row).at(1), "NUEVO NOMBRE");

        // Declining the question changes nothing.
        form->mEditar();
        form->field(1)->setText("OTRO");
        // The next question is answered with no, so the typed text must not reach the table.
        boxes.answer(false);
        form->mGuardar();
        EXPECT_EQ(stored(k, k.first.first()).at(1), "NUEVO NOMBRE");

        // Selects the row again, so the delete does not depend on what the declined edit left
        // behind.
        form->list()->selectRow(row);
        form->mEliminar();
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(k.catalogue.table)), 1);
        ASSERT_EQ(form->model()->rowCount(), 1);
        EXPECT_EQ(form->rows().first().first(), k.second.first());
        // After a delete the entries are built with 2 as the separator, also for a catalogue whose
        // saveSeparator is another number.
        EXPECT_EQ(grantList(k), (QStringList{grantListEntry(k.second.at(1), k.second.at(0), 2)}));
        EXPECT_EQ(boxes.count("stop"), 0);
        boxes.clear();
    }
}

// Two paths lead to the same message. First the code is already in the loaded list; then it is in
// the table only, and the refusal has to come from the database key.
TEST_F(CodeCatalogueForm, ADuplicateCodeIsRefusedByTheListOrByTheTableKey)
{
    for (const Kind &k : kinds()) {
        SCOPED_TRACE(k.formClass);
        insertRow(k, k.first);
        auto form = k.make();
        form->show();
        form->mAgregar();
        type(*form, k.first);
        form->field(1)->setText("REPETIDO");
        form->mGuardar();
        EXPECT_TRUE(boxes.has(k.catalogue.duplicateMessage));
        EXPECT_NE(stored(k, k.first.first()).at(1), "REPETIDO");
        // The refusal also ends add mode, which is why mAgregar is called again below.
        EXPECT_FALSE(form->field(1)->isEnabled());

        // Another station added the code after the list was loaded.
        boxes.clear();
        // Inserted while the form is open, so the form's list does not know this code yet.
        insertRow(k, k.second);
        form->mAgregar();
        type(*form, k.second);
        form->field(1)->setText("REPETIDO");
        form->mGuardar();
        EXPECT_TRUE(boxes.has(k.catalogue.duplicateMessage));
        // The table now has two rows, but the refused save must not add the other station's row to
        // the list or to the program-wide one.
        EXPECT_EQ(form->model()->rowCount(), 1);
        EXPECT_EQ(stored(k, k.second.first()), k.second);
        EXPECT_EQ(grantList(k).size(), 1);
        // A key conflict is told apart from other database errors: it shows the duplicate message
        // and no stop box.
        EXPECT_EQ(boxes.count("stop"), 0);
        boxes.clear();
    }
}

// The refusal must leave the table, the form's list and the program-wide list as they were.
TEST_F(CodeCatalogueForm, ACodeUsedByStaffIsNotDeleted)
{
    for (const Kind &k : kinds()) {
        SCOPED_TRACE(k.formClass);
        insertRow(k, k.first);
        db->exec(QStringLiteral("INSERT INTO personal (codperson, %1) VALUES ('00000001', '%2')")
                     .arg(QLatin1String(k.staffColumn), k.first.first()));
        auto form = k.make();
        form->show();
        // No row is selected beforehand; the delete acts on the one the form shows after opening.
        form->mEliminar();
        EXPECT_TRUE(boxes.has(k.catalogue.inUseRefusal));
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(k.catalogue.table)), 1);
        EXPECT_EQ(form->model()->rowCount(), 1);
        EXPECT_EQ(grantList(k), (QStringList{grantListEntry(k.first.at(1), k.first.at(0), 2)}));
        // The next kind inserts the same codperson, so the employee has to go first.
        db->exec("DELETE FROM personal");
        boxes.clear();
    }
}

// Add, edit and delete are each refused by the server in turn. The form must show the matching
// error and keep its list equal to the table, and it stays open for further work.
TEST_F(CodeCatalogueForm, AFailedStatementLeavesTheListAndSaysSo)
{
    for (const Kind &k : kinds()) {
        SCOPED_TRACE(k.formClass);
        insertRow(k, k.first);
        auto form = k.make();
        form->show();
        // Has to follow insertRow and the opening of the form, because from here on the table
        // refuses the test's own inserts as well.
        refuse(k.catalogue.table.toLatin1().constData());
        globals().*(k.catalogue.grantList) = QStringList{"antes"};

        form->mAgregar();
        type(*form, k.second);
        form->mGuardar();
        EXPECT_EQ(form->model()->rowCount(), 1);
        EXPECT_EQ(boxes.boxes().last().text, k.catalogue.saveError);
        EXPECT_EQ(boxes.boxes().last().kind, "stop");

        form->list()->selectRow(0);
        form->mEditar();
        form->field(1)->setText("CAMBIADO");
        form->mGuardar();
        // The new name was typed and refused, so the list must still show the old one.
        EXPECT_EQ(form->rows().first().at(1), k.first.at(1));
        EXPECT_EQ(boxes.boxes().last().text, k.catalogue.saveError);

        // Shows the first row again after the failed edit, so that the delete starts from a stored
        // row.
        form->mMostrar(0);
        form->mEliminar();
        EXPECT_EQ(form->model()->rowCount(), 1);
        EXPECT_EQ(boxes.boxes().last().text, k.catalogue.deleteError);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(k.catalogue.table)), 1);
        EXPECT_TRUE(form->isVisible());
        // The names have to match those built by refuse(): table, "_refuses_" and the event.
        for (const char *event : {"INSERT", "UPDATE", "DELETE"})
            db->exec(QStringLiteral("DROP TRIGGER %1_refuses_%2").arg(k.catalogue.table, QLatin1String(event)));
        boxes.clear();
    }
}

// Level 2 can only list, level 3 may also add and edit, and level 4 may delete too. Entries with
// two leading blanks are those inside the maintenance menu, as menuTexts returns them.
TEST_F(CodeCatalogueForm, TheMenuAndToolbarFollowTheAccessLevel)
{
    struct Case {
        int level;
        QStringList menu, tools;
    };
    const Case cases[] = {
        {2, {"Listado", "Salir"}, {" Listar ", " Salir "}},
        {3, {"Mantenimiento ", "  Agregar", "  Editar", "Listado", "Salir"},
         {" Agregar ", " Editar ", " Listar ", " Salir "}},
        {4, {"Mantenimiento ", "  Agregar", "  Editar", "  Eliminar", "Listado", "Salir"},
         {" Agregar ", " Editar ", " Eliminar ", " Listar ", " Salir "}},
    };
    // The table stays empty through this loop, so the code field shows whether the form went into
    // add mode. A new form is made for each level, after the level has been set.
    for (const Case &c : cases) {
        globals().NNIVELACCESO = c.level;
        Tempresa form;
        form.show();
        EXPECT_EQ(menuTexts(form), c.menu) << c.level;
        EXPECT_EQ(toolTexts(form), c.tools) << c.level;
        // An empty catalogue opens in add mode only for an operator who may add.
        EXPECT_EQ(form.field(0)->isEnabled(), c.level > 2) << c.level;
    }
    // Captions differ between the catalogues: groups have "Listados" in the menu where options
    // have "Listado", and both say " Lista " on the toolbar where companies say " Listar ".
    globals().NNIVELACCESO = 4;
    TGrupos grupos;
    EXPECT_TRUE(menuTexts(grupos).contains("Listados"));
    EXPECT_TRUE(toolTexts(grupos).contains(" Lista "));
    TOpciones opciones;
    EXPECT_TRUE(menuTexts(opciones).contains("Listado"));
    EXPECT_TRUE(toolTexts(opciones).contains(" Lista "));

    // Deleting is refused below level 4 even when called directly.
    insertRow(kinds().first(), kinds().first().first);
    globals().NNIVELACCESO = 3;
    Tempresa form;
    form.show();
    form.mEliminar();
    EXPECT_EQ(count("SELECT COUNT(*) FROM gpempres"), 1);
}

} // namespace

namespace {

using velmor::test::CatalogueFixture;

// Adds nothing to the fixture; it gives the opener test a suite name of its own.
class CataloguesThatCannotOpen : public CatalogueFixture {};

// Each catalogue form whose list cannot be read says so and its opener never shows it; with
// its table back, the same opener shows it.
TEST_F(CataloguesThatCannotOpen, AFormWhoseListCannotBeReadIsNeverShown)
{
    struct Case {
        const char *form, *table, *text;
    };
    const Case cases[] = {
        {"Tempresa", "gpempres", "Error al cargar las Empresas"},
        {"TGrupos", "gpgrupo", "Error al cargar los Grupos"},
        {"TOpciones", "gpopcion", "Error al ingresar a Opciones"},
        {"THorario", "horario", "Error de consulta a la base de datos"},
        {"TConceptos", "gconceptos", "Error al Cargar los Conceptos"},
    };
    velmor::registerCatalogueForms();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.form);
        const QString form = QString::fromLatin1(c.form);
        // Renaming makes the form's query fail without losing the table, which the second half of
        // the loop brings back.
        db->exec(QStringLiteral("RENAME TABLE %1 TO %1_aparte").arg(QLatin1String(c.table)));
        boxes.clear();
        {
            // The inner block ends this counter before the second one is made, so each counts a
            // single opening.
            velmor::test::ShownForms shown(form);
            // open() returns true although the form never appears, so its result alone does not
            // tell whether a form was shown; the counter does.
            ASSERT_TRUE(velmor::formOpeners().open(form, nullptr, form));
            EXPECT_EQ(shown.shown(), 0);
            EXPECT_TRUE(boxes.has(QString::fromLatin1(c.text)));
        }
        db->exec(QStringLiteral("RENAME TABLE %1_aparte TO %1").arg(QLatin1String(c.table)));
        velmor::test::ShownForms shown(form);
        ASSERT_TRUE(velmor::formOpeners().open(form, nullptr, form));
        EXPECT_EQ(shown.shown(), 1);
    }
    // The openers are registered program-wide, so they are removed again for the tests that
    // follow.
    velmor::formOpeners().clear();
}

} // namespace
