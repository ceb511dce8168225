// The operators form and its data access against a real database: adding, editing and
// deleting operators with their grants, passwords kept as hashes, and the list each
// operator sees.

#include "ShellTables.h"
#include "TestDatabase.h"
#include "TestWorkDir.h"
#include "RecordingMessages.h"
#include "ShownForms.h"

#include "app/AccessLevel.h"
#include "app/ProgramVariables.h"
#include "db/TModulo.h"
#include "dialogs/TEdit.h"
#include "mainwindow/FormOpeners.h"
#include "operators/OperatorCodes.h"
#include "operators/OperatorStore.h"
#include "operators/StaffVisibility.h"
#include "operators/CodeFieldValidator.h"
#include "operators/TOperadores.h"
#include "security/Scramble.h"

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QValidator>
#include "ui/TextTableModel.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <functional>

using namespace velmor;
using namespace velmor::test;

namespace {

// Drives the operators form and OperatorStore against a freshly created database and judges each
// action by the message boxes it raised and the rows it left. SetUp builds the operator, grant and
// organisation tables; a test then fills the form's widgets directly, queues an answer for the
// confirmation question, calls the handler and reads the tables back with SQL. The queued answer
// has to come before the handler, which asks while it runs. All tests share globals(), whose
// access level and current operator steer both the form and the store, so SetUp resets it. Some
// tests go straight to the store or to StaffVisibility, and the last one opens the form by its
// registered name.
class OperatorsFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The skip macro returns from SetUp at once, so db stays null and the test body does not
        // run. TearDown still runs, and resetting a null pointer does nothing.
        if (!serverConfigured())
            GTEST_SKIP() << "no test database server (run through scripts/test)";
        db = std::make_unique<TestDatabase>(QStringLiteral("oper"));
        db->writeConnectionFile();
        createOperatorTables(*db);
        createOrganisationTables(*db);
        db->exec("INSERT INTO gpempres(gpempresa,gprazonsoc) VALUES('E0001','EMPRESA UNO'),('E0002','EMPRESA DOS')");
        db->exec("INSERT INTO gpgrupo(gpgrupo,gpdesgrup) VALUES('G0001','GRUPO UNO'),('G0002','GRUPO DOS'),('G0003','GRUPO TRES')");
        db->exec("INSERT INTO gpopcion(gpopcion,gpdesopc1) VALUES('O0001','OPCION UNO')");
        // Tests below lower the level or sign in as somebody else, and globals() outlives them, so
        // every field is put back first. Level 4 then allows all maintenance: at 3 the store
        // refuses a removal, at 2 a save as well.
        globals() = ProgramVariables{};
        globals().NNIVELACCESO = 4;
        globals().COPERADOR = QStringLiteral("MASTER");
    }
    void TearDown() override { db.reset(); }

    int count(const QString &sql) { return db->scalar(sql).toInt(); }
    // Matches on the first five characters of the item's text, so codes must be exactly five long,
    // like E0001. Items not named are deselected too: the call replaces the selection, and an
    // empty list clears it.
    void choose(QListWidget *list, const QStringList &codes)
    {
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setSelected(codes.contains(list->item(i)->text().left(5)));
    }

    // Members are built in this order and destroyed in reverse, so the work folder and the message
    // recorder exist before SetUp creates the database and remain until TearDown has released it.
    TestWorkDir dir;
    RecordingMessages boxes;
    std::unique_ptr<TestDatabase> db;
};

TEST_F(OperatorsFormTest, AddingStoresTheOperatorWithAHashAndHisGrants)
{
    TOperadores form;
    form.show();
    ASSERT_EQ(form.mode(), TOperadores::Mode::Adding) << "an empty list starts adding";
    EXPECT_TRUE(form.todosEmpresas->isChecked());
    EXPECT_EQ(form.empresas->count(), 2);

    form.codigo->setText("ANA");
    form.nombre->setText("ANA TORRES");
    form.tipo->setCurrentIndex(2);
    form.applyType("VISOR");
    QList<int> ticked;
    // The boxes count from 0 and the rights from 1, hence i + 1. The type VISOR should tick boxes
    // 1, 18 and 19, which are rights 2, 19 and 20.
    for (int i = 0; i < 21; ++i)
        if (form.derechos[i]->isChecked())
            ticked << i + 1;
    EXPECT_EQ(ticked, (QList<int>{2, 19, 20}));
    form.clave->setText("secreto-largo");
    form.reclave->setText("secreto-largo");
    form.todosEmpresas->setChecked(false);
    form.todosGrupos->setChecked(false);
    form.todosOpciones->setChecked(false);
    choose(form.empresas, {"E0001"});
    choose(form.grupos, {"G0001", "G0003"});
    choose(form.opciones, {});
    boxes.answer(true);
    form.mGrabar();
    EXPECT_TRUE(boxes.has("Desea Guardar este Nuevo Usuario"));
    EXPECT_TRUE(boxes.has("Operador fue agregado exitosamente"));

    // The operator table is keyed by the stored form of the code, so the lookup goes through
    // storedCodeKey. The grant table holds the plain code, which is why the csystem queries below
    // say 'ANA' directly.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM aoperador WHERE operator='%1'").arg(storedCodeKey("ANA"))), 1);
    const QString claveop = db->scalar("SELECT claveop FROM aoperador").toString();
    EXPECT_TRUE(isPasswordHash(claveop)) << claveop.toStdString();
    EXPECT_TRUE(verifyPassword(claveop, "secreto-largo"));
    EXPECT_EQ(db->scalar("SELECT nivel FROM aoperador").toString(), QStringLiteral("V"));
    EXPECT_EQ(DECRY(db->scalar("SELECT coperator FROM aoperador").toString()).trimmed(), QStringLiteral("ANA TORRES"));
    // One row per combination: one company times two groups (G0001 and G0003) makes 2, each with
    // XXXXX where no option was chosen. The total of 2 on the next line rules out stray rows.
    EXPECT_EQ(count("SELECT COUNT(*) FROM csystem WHERE csystem='ANA' AND csysemp='E0001' AND csysopcion='XXXXX'"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM csystem"), 2);

    ASSERT_EQ(form.operators().size(), 1);
    EXPECT_TRUE(form.clave->text().isEmpty()) << "no password is shown";
    // The row stores the letter V; the list shows the word for it in its third column.
    EXPECT_EQ(form.lista->model()->index(0, 2).data().toString(), QStringLiteral("Visor"));
    EXPECT_NE(qobject_cast<TextTableModel *>(form.lista->model()), nullptr) << "a model of rows, not cells";
}

// "Grabar" names the step that failed: the grants, or the operator's own row; either way
// nothing of the new operator is stored and the form closes.
TEST_F(OperatorsFormTest, AFailedSaveSaysWhichStepFailed)
{
    struct Case {
        const char *refusal;
        const char *undo;
        const char *text;
        const char *reason;
    };
    // The first case takes the grants table away, so writing the grants fails. The second leaves
    // both tables in place and lets a trigger reject the insert of the operator's row. Each
    // refusal has its own undo, so the next pass starts from working tables.
    const Case cases[] = {
        {"RENAME TABLE csystem TO csystem_aparte", "RENAME TABLE csystem_aparte TO csystem",
         "Error al guardar opciones del sistema", "Falta una tabla en la base de datos: "},
        {"CREATE TRIGGER aoperador_no BEFORE INSERT ON aoperador FOR EACH ROW SIGNAL SQLSTATE 'HY000'"
         " SET MESSAGE_TEXT = 'refused'",
         "DROP TRIGGER aoperador_no", "Error al guardar operador", "refused"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        TOperadores form;
        form.show();
        ASSERT_EQ(form.mode(), TOperadores::Mode::Adding);
        form.codigo->setText("ANA");
        form.nombre->setText("ANA TORRES");
        form.clave->setText("secreto-largo");
        form.reclave->setText("secreto-largo");
        form.todosGrupos->setChecked(false);
        choose(form.grupos, {"G0001"});
        db->exec(c.refusal);
        boxes.clear();
        boxes.answer(true);
        form.mGrabar();
        // The undo comes before the checks because the counts below read csystem, which does not
        // exist under that name while the first case is in force.
        db->exec(c.undo);
        // One box: the step that failed, then the server's reason.
        ASSERT_EQ(boxes.count("stop"), 1);
        const auto stop = std::find_if(boxes.boxes().cbegin(), boxes.boxes().cend(),
                                       [](const RecordedMessage &b) { return b.kind == QLatin1String("stop"); });
        EXPECT_TRUE(stop->text.startsWith(QLatin1String(c.text) + QLatin1Char('\n'))) << stop->text.toStdString();
        EXPECT_TRUE(stop->text.contains(QLatin1String(c.reason))) << stop->text.toStdString();
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(count("SELECT COUNT(*) FROM aoperador"), 0);
        EXPECT_EQ(count("SELECT COUNT(*) FROM csystem"), 0);
    }
}

TEST_F(OperatorsFormTest, TodosForEveryKindWritesNoGrantAndTheOperatorSeesEveryone)
{
    TOperadores form;
    form.show();
    form.codigo->setText("LUIS");
    form.nombre->setText("LUIS");
    form.clave->setText("1");
    form.reclave->setText("1");
    boxes.answer(true);
    form.mGrabar();
    EXPECT_EQ(count("SELECT COUNT(*) FROM aoperador"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM csystem"), 0);
    TModulo modulo;
    EXPECT_TRUE(StaffVisibility::forOperator(modulo, "LUIS").seesEveryone());
}

TEST_F(OperatorsFormTest, SavingIsBlockedByBadInput)
{
    TOperadores form;
    form.show();
    // Three spaces, not an empty text: a code of blanks counts as missing.
    form.codigo->setText("   ");
    form.mGrabar();
    EXPECT_TRUE(boxes.has("Debe ingresar un Codigo de usuario"));

    form.codigo->setText("ROSA");
    form.clave->setText("uno");
    form.reclave->setText("dos");
    form.validateRetype();
    EXPECT_EQ(boxes.boxes().last().text, QStringLiteral("Las Claves deben ser iguales"));
    // The same warning has just been raised by validateRetype. Clearing the record makes sure that
    // the next one comes from mGrabar, which repeats the check itself. No "ask" box may appear,
    // since the check comes before the question.
    boxes.clear();
    form.mGrabar();
    EXPECT_TRUE(boxes.has("Las Claves deben ser iguales"));
    EXPECT_EQ(boxes.count("ask"), 0) << "differing passwords block the save";
    EXPECT_EQ(count("SELECT COUNT(*) FROM aoperador"), 0);

    // The row goes in after the form was opened on an empty table, so the duplicate has to be
    // found in the database and not in the list the form read at the start. Both validateCode and
    // mGrabar must notice it.
    insertOperator(*db, "PEPE", "PEPE", "x", "A", {});
    form.codigo->setText("PEPE");
    form.clave->setText("a");
    form.reclave->setText("a");
    boxes.clear();
    form.validateCode();
    EXPECT_TRUE(boxes.has("Operador ya Existe "));
    boxes.clear();
    form.mGrabar();
    EXPECT_TRUE(boxes.has("Operador ya Existe "));
    EXPECT_EQ(count("SELECT COUNT(*) FROM aoperador"), 1);
}

TEST_F(OperatorsFormTest, EditingRewritesAnOldGenerationOperatorAndReplacesHisGrants)
{
    insertLegacyOperator(*db, "VIEJO", "OPERADOR VIEJO", "clave", true, {1, 2});
    // Two grants that differ only in the group. Outside editing the lists show what is granted,
    // each code once, so the company list has one entry, not two.
    db->exec("INSERT INTO csystem VALUES('VIEJO','G0001','O0001','E0001'),('VIEJO','G0002','O0001','E0001')");
    TOperadores form;
    form.show();
    ASSERT_EQ(form.operators().size(), 1);
    EXPECT_EQ(form.operators()[0].code, QStringLiteral("VIEJO"));
    EXPECT_FALSE(form.todosGrupos->isChecked());
    EXPECT_EQ(form.empresas->count(), 1) << "the company granted twice is listed once";

    form.mEditar();
    ASSERT_EQ(form.mode(), TOperadores::Mode::Editing);
    EXPECT_FALSE(form.codigo->isEnabled());
    EXPECT_EQ(form.grupos->selectedItems().size(), 2);
    // Editing offers ungranted codes too: G0001 and G0002, one separator line and G0003 make 4.
    // The separator is an item like the others, so code that walks this list must not take it for
    // a group.
    EXPECT_EQ(form.grupos->count(), 4) << "granted, separator, the rest";
    choose(form.grupos, {"G0003"});
    // Box 2 is right 3, which is stored in column op3 as S.
    form.derechos[2]->setChecked(true);
    boxes.answer(true);
    form.mGrabar();
    EXPECT_TRUE(boxes.has("Desea Guardar los cambios del Usuario VIEJO"));
    EXPECT_TRUE(boxes.has("Operador fue modificado exitosamente"));

    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM aoperador WHERE operator='%1'").arg(storedCodeKey("VIEJO"))), 1)
        << "rewritten in the new generation";
    EXPECT_EQ(count("SELECT COUNT(*) FROM aoperador"), 1);
    EXPECT_EQ(db->scalar("SELECT op3 FROM aoperador").toString(), QStringLiteral("S"));
    const QString claveop = db->scalar("SELECT claveop FROM aoperador").toString();
    // The old row holds the first 32 characters of the scrambled password, not a hash. As no new
    // password was typed, the edit must carry that value over unchanged even though the row gets a
    // new key.
    EXPECT_EQ(claveop, ENCRY("clave").left(32)) << "an empty password field keeps the stored password";
    // The two old grants give way to a single one for G0003. Had the new grant been added to the
    // old ones, the count would be 3.
    EXPECT_EQ(count("SELECT COUNT(*) FROM csystem WHERE csystem='VIEJO'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM csystem WHERE csysgrupo='G0003'"), 1);
}

TEST_F(OperatorsFormTest, ListsOthersOnlyAndDeletesWithTheGrants)
{
    insertOperator(*db, "JEFE", "JEFE", "j", "A", allRights());
    insertOperator(*db, "ANA", "ANA", "a", "V", {2});
    db->exec("INSERT INTO csystem VALUES('ANA','G0001','O0001','E0001')");
    // Set before the form is built, since the list leaves out whoever is signed in. JEFE and ANA
    // are both stored, but only ANA is listed.
    globals().COPERADOR = QStringLiteral("JEFE");
    TOperadores form;
    form.show();
    ASSERT_EQ(form.operators().size(), 1) << "an operator does not see himself";
    EXPECT_EQ(form.operators()[0].code, QStringLiteral("ANA"));
    boxes.answer(true);
    form.mAnular();
    EXPECT_TRUE(boxes.has("Esta seguro de Anular el Usuario ANA"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM aoperador"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM csystem"), 0);
    // JEFE's row is still stored but hidden from himself, so his list is now empty, and an empty
    // list puts the form back into adding.
    EXPECT_EQ(form.mode(), TOperadores::Mode::Adding);
}

// Each maintenance action checks the level when it runs, not only where its button is
// enabled: the form was opened by an operator who might, and the level is lower by the
// time the handler runs (or the handler is reached some other way). Below its level the
// action does nothing and the tables stay as they were; the store refuses as well.
TEST_F(OperatorsFormTest, EveryMaintenanceActionChecksTheLevelWhenItRuns)
{
    // Condenses both tables into one string: the operators' main columns in a fixed order, then
    // the number of grants. With no operator left GROUP_CONCAT gives NULL, which makes the whole
    // CONCAT NULL and the string empty; that still differs from the earlier value, so a removal
    // counts as a change.
    const auto tables = [&] {
        return db->scalar("SELECT CONCAT((SELECT GROUP_CONCAT(CONCAT_WS('|',operator,coperator,nivel,op1,op3) ORDER BY "
                          "operator) FROM aoperador),'/',(SELECT COUNT(*) FROM csystem))")
            .toString();
    };
    const auto addAna = [&] {
        db->exec("DELETE FROM aoperador");
        db->exec("DELETE FROM csystem");
        // The previous case may have left the level lowered, and the store would then refuse the
        // save below.
        globals().NNIVELACCESO = 4;
        TModulo modulo;
        OperatorStore store(modulo);
        OperatorRecord ana;
        ana.code = QStringLiteral("ANA");
        ana.name = QStringLiteral("ANA TORRES");
        ana.nivel = QStringLiteral("V");
        ASSERT_TRUE(store.save(ana, QStringLiteral("a"), true, {{"E0001", "G0001", "O0001"}}));
    };
    struct Action {
        const char *name;
        Maintenance needs;
        std::function<void(TOperadores &)> prepare; // at a level that allows it
        std::function<void(TOperadores &)> run;     // at the level of the case
    };
    // Adding and editing appear twice. One entry does everything at the case's level, so opening
    // the entry is tested too; the other opens and fills it at level 4 and only saves at the
    // case's level, which leaves mGrabar as the step that must refuse.
    const Action actions[] = {
        {"Agregar", Maintenance::Add, [](TOperadores &) {}, [](TOperadores &f) {
             f.mAgregar();
             f.codigo->setText("LUIS");
             f.mGrabar();
         }},
        {"Grabar nuevo", Maintenance::Add,
         [](TOperadores &f) {
             f.mAgregar();
             f.codigo->setText("LUIS");
             f.nombre->setText("LUIS");
         },
         [](TOperadores &f) { f.mGrabar(); }},
        {"Editar", Maintenance::Edit, [](TOperadores &) {}, [](TOperadores &f) {
             f.mEditar();
             f.nombre->setText("OTRO NOMBRE");
             f.mGrabar();
         }},
        {"Grabar cambios", Maintenance::Edit,
         [](TOperadores &f) {
             f.mEditar();
             f.nombre->setText("OTRO NOMBRE");
             f.derechos[0]->setChecked(true);
         },
         [](TOperadores &f) { f.mGrabar(); }},
        {"Anular", Maintenance::Delete, [](TOperadores &) {}, [](TOperadores &f) { f.mAnular(); }},
    };
    for (const Action &a : actions)
        for (int level = 1; level <= 4; ++level) {
            SCOPED_TRACE(QStringLiteral("%1 at level %2").arg(QLatin1String(a.name)).arg(level).toStdString());
            addAna();
            const QString before = tables();
            TOperadores form;
            form.show();
            ASSERT_EQ(form.operators().size(), 1);
            a.prepare(form);
            // Lowered only now, after the form was built and prepared at level 4, so whatever was
            // enabled then no longer matches the level.
            globals().NNIVELACCESO = level;
            a.run(form);
            // The comparison works both ways: a refused action must leave the string equal and an
            // allowed one must change it. A handler that did nothing at any level would fail as
            // well.
            EXPECT_EQ(tables() != before, levelAllows(a.needs, level)) << tables().toStdString();
        }

    // An empty list starts "Agregar" only for an operator who may add.
    for (int level = 1; level <= 4; ++level) {
        db->exec("DELETE FROM aoperador");
        globals().NNIVELACCESO = level;
        TOperadores form;
        form.show();
        EXPECT_EQ(form.mode() == TOperadores::Mode::Adding, level > 2) << level;
    }

    // The store refuses on its own.
    addAna();
    const QString before = tables();
    globals().NNIVELACCESO = 3;
    TModulo modulo;
    OperatorStore store(modulo);
    const auto ana = store.find(QStringLiteral("ANA"));
    ASSERT_TRUE(ana);
    EXPECT_FALSE(store.remove(*ana));
    globals().NNIVELACCESO = 2;
    EXPECT_FALSE(store.save(*ana, QString(), false, {}));
    // A copy of ANA under an unused code, so that the refusal cannot be put down to a duplicate
    // operator.
    OperatorRecord luis = *ana;
    luis.code = QStringLiteral("LUIS");
    EXPECT_FALSE(store.save(luis, QStringLiteral("l"), true, {}));
    EXPECT_EQ(tables(), before);
}

TEST_F(OperatorsFormTest, AFailedGrantKeepsTheOperatorAsHeWas)
{
    insertOperator(*db, "ANA", "ANA", "a", "V", {2});
    db->exec("INSERT INTO csystem VALUES('ANA','G0001','O0001','E0001')");
    TModulo modulo;
    OperatorStore store(modulo);
    auto record = store.find("ANA");
    ASSERT_TRUE(record);
    record->name = QStringLiteral("OTRO NOMBRE");
    // The same grant twice breaks the key half-way through the replacement.
    const Grant g{"E0002", "G0002", "O0001"};
    EXPECT_FALSE(store.save(*record, QString(), false, {g, g}));
    EXPECT_TRUE(boxes.count("stop") >= 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM csystem WHERE csysemp='E0001'"), 1) << "old grants kept";
    EXPECT_EQ(count("SELECT COUNT(*) FROM csystem"), 1);
    // The new name was part of the same save. With the old name still here, the old grant back and
    // no E0002 row left by the first insert, the operator's row and his grants prove to be stored
    // together or not at all.
    EXPECT_EQ(DECRY(db->scalar("SELECT coperator FROM aoperador").toString()).trimmed(), QStringLiteral("ANA"));
}

TEST_F(OperatorsFormTest, ANarrowPasswordColumnIsWidenedBeforeAHashIsStored)
{
    db->exec("ALTER TABLE aoperador MODIFY claveop char(64) NOT NULL DEFAULT ''");
    insertLegacyOperator(*db, "ANA", "ANA", "a", false, {});
    TModulo modulo;
    OperatorStore store(modulo);
    // Takes the key as stored in the row, not the code as typed.
    ASSERT_TRUE(store.storePassword(storedCodeKey("ANA"), "nueva"));
    const QString claveop = db->scalar("SELECT claveop FROM aoperador").toString();
    EXPECT_TRUE(verifyPassword(claveop, "nueva")) << "the hash was stored whole";
    // Reads the column's length from the schema: it went from 64 to 128, so the table was altered
    // to fit the hash.
    EXPECT_EQ(db->scalar("SELECT CHARACTER_MAXIMUM_LENGTH FROM information_schema.COLUMNS WHERE TABLE_SCHEMA=DATABASE() "
                         "AND TABLE_NAME='aoperador' AND COLUMN_NAME='claveop'")
                  .toInt(),
              128);
}

// Codes are stored scrambled in the system's code page: a code with a character outside
// it would be stored as "?" and be taken for another operator's.
TEST_F(OperatorsFormTest, CodesTakeOnlyCharactersTheStoredFormHolds)
{
    TOperadores form;
    form.show();
    ASSERT_EQ(form.mode(), TOperadores::Mode::Adding);
    EXPECT_TRUE(form.codigo->toolTip().contains(QLatin1String("Windows-1252")));
    // Typing: the field takes what the code page holds, in the capitals it makes.
    struct Typed {
        QString text;
        bool taken;
    };
    // Windows-1252 has ñ and its capital but neither Ł nor ł. In the last text the A would do, but
    // one character outside the code page is enough to reject the whole.
    for (const Typed &t : {Typed{QStringLiteral("ñandú"), true}, Typed{QStringLiteral("ŁUK"), false},
                           Typed{QStringLiteral("łuk"), false}, Typed{QStringLiteral("A😀"), false}}) {
        // validate may rewrite the text and the cursor it is given, so it gets a copy; the
        // original is needed for the failure message.
        QString text = t.text;
        int cursor = 0;
        ASSERT_NE(form.codigo->validator(), nullptr);
        EXPECT_EQ(form.codigo->validator()->validate(text, cursor) == QValidator::Acceptable, t.taken)
            << t.text.toStdString();
    }

    // A code that reached the field all the same is refused, and the form says why.
    form.codigo->setText(QStringLiteral("ŁUK"));
    form.nombre->setText("LUKASZ");
    form.clave->setText("1");
    form.reclave->setText("1");
    boxes.answer(true);
    form.mGrabar();
    EXPECT_TRUE(boxes.has(QStringLiteral("El Codigo no puede tener los caracteres Ł: ") + codeCharactersHint()));
    EXPECT_EQ(count("SELECT COUNT(*) FROM aoperador"), 0);

    // A row an earlier version stored that way is not found by another such code.
    insertOperator(*db, QStringLiteral("ŁUK"), "LUKASZ", "l", "A", {});
    boxes.clear();
    form.codigo->setText(QStringLiteral("ĆUK"));
    form.validateCode();
    EXPECT_FALSE(boxes.has("Operador ya Existe "));
    EXPECT_TRUE(boxes.has(QStringLiteral("El Codigo no puede tener los caracteres Ć: ") + codeCharactersHint()));
    TModulo modulo;
    OperatorStore store(modulo);
    EXPECT_FALSE(store.find(QStringLiteral("ĆUK"))) << "not the row of another code";
    EXPECT_TRUE(store.find(QStringLiteral("?UK"))) << "the row as it was stored";

    // The store refuses such a code itself, whoever asks it to save one.
    boxes.clear();
    const int before = count("SELECT COUNT(*) FROM aoperador");
    // Tried as a new operator and as an edit. The count was taken afresh because the row inserted
    // above is already there.
    for (const bool adding : {true, false}) {
        OperatorRecord r;
        r.code = QStringLiteral("ŁUK");
        r.name = QStringLiteral("LUKASZ");
        r.nivel = QStringLiteral("A");
        EXPECT_FALSE(store.save(r, QStringLiteral("1"), adding, {})) << adding;
    }
    EXPECT_TRUE(boxes.has(QStringLiteral("El Codigo no puede tener los caracteres Ł: ") + codeCharactersHint()));
    EXPECT_EQ(count("SELECT COUNT(*) FROM aoperador"), before);
}

// Where an earlier version left an operator a row of each generation of stored codes, an
// edit rewrites him into one row and a removal takes both.
TEST_F(OperatorsFormTest, AnOperatorWithARowOfEachGenerationIsEditedAndRemovedWhole)
{
    insertLegacyOperator(*db, "DOBLE", "OPERADOR DOBLE", "vieja", true, {1});
    insertOperator(*db, "DOBLE", "OPERADOR DOBLE", "nueva", "A", {1, 2});
    {
        TOperadores form;
        form.show();
        ASSERT_EQ(form.operators().size(), 2);
        form.selectRow(0);
        form.mEditar();
        ASSERT_EQ(form.mode(), TOperadores::Mode::Editing);
        form.derechos[2]->setChecked(true);
        boxes.answer(true);
        form.mGrabar();
        EXPECT_TRUE(boxes.has("Operador fue modificado exitosamente"));
        EXPECT_EQ(count("SELECT COUNT(*) FROM aoperador"), 1);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM aoperador WHERE operator='%1'").arg(storedCodeKey("DOBLE"))), 1);
        EXPECT_EQ(db->scalar("SELECT op3 FROM aoperador").toString(), QStringLiteral("S"));
        // Two passwords were stored, vieja in the old row and nueva in the newer one. The form was
        // opened on row 0 and no password was typed, yet nueva has to survive.
        EXPECT_TRUE(verifyPassword(db->scalar("SELECT claveop FROM aoperador").toString(), "nueva"))
            << "the password the sign-in checks, that of the newer row";
    }

    // The edit left one row, of the new generation, so adding the old one makes the pair again.
    insertLegacyOperator(*db, "DOBLE", "OPERADOR DOBLE", "vieja", true, {1});
    // The removal starts once from each of the two listed rows, since either must take the other
    // with it. The inserts at the end of the loop restore the pair for the next pass.
    for (int row : {0, 1}) {
        SCOPED_TRACE(row);
        TOperadores form;
        form.show();
        ASSERT_EQ(form.operators().size(), 2);
        form.selectRow(row);
        boxes.answer(true);
        form.mAnular();
        EXPECT_TRUE(boxes.has("Esta seguro de Anular el Usuario DOBLE"));
        EXPECT_EQ(count("SELECT COUNT(*) FROM aoperador"), 0) << "both rows removed";
        insertLegacyOperator(*db, "DOBLE", "OPERADOR DOBLE", "vieja", true, {1});
        insertOperator(*db, "DOBLE", "OPERADOR DOBLE", "nueva", "A", {1, 2});
    }
}

TEST_F(OperatorsFormTest, StaffVisibilityReadsTheGrantsOfTheOperator)
{
    // The group is stored with a small g and asked for below as G0001: the match must ignore case.
    // MASTER and NADIE have no rows here and therefore see everyone.
    db->exec("INSERT INTO csystem VALUES('ANA','g0001','O0001','E0001')");
    TModulo modulo;
    const StaffVisibility ana = StaffVisibility::forOperator(modulo, "ANA");
    EXPECT_FALSE(ana.seesEveryone());
    EXPECT_TRUE(ana.isVisible("E0001", "G0001", "O0001"));
    EXPECT_FALSE(ana.isVisible("E0002", "G0001", "O0001"));
    EXPECT_TRUE(StaffVisibility::forOperator(modulo, "MASTER").seesEveryone());
    EXPECT_TRUE(StaffVisibility::forOperator(modulo, "NADIE").seesEveryone());
}

} // namespace

namespace {

TEST_F(OperatorsFormTest, AnUnreadableOperatorListSaysSoAndTheFormIsNeverShown)
{
    db->exec("RENAME TABLE aoperador TO aoperador_aparte");
    registerForm<TOperadores>(QStringLiteral("TOperadores"));
    {
        ShownForms shown(QStringLiteral("TOperadores"));
        // open returns true here as well as in the successful pass below, so its result does not
        // tell whether the form appeared. The count of shown forms and the message box do.
        ASSERT_TRUE(formOpeners().open(QStringLiteral("TOperadores"), nullptr, QStringLiteral("Operadores")));
        EXPECT_EQ(shown.shown(), 0);
        EXPECT_TRUE(boxes.has(QStringLiteral("Error al ingresar a Operadores")));
    }
    db->exec("RENAME TABLE aoperador_aparte TO aoperador");
    ShownForms shown(QStringLiteral("TOperadores"));
    ASSERT_TRUE(formOpeners().open(QStringLiteral("TOperadores"), nullptr, QStringLiteral("Operadores")));
    EXPECT_EQ(shown.shown(), 1);
    // The opener was registered by this test, so it is taken out again and later tests do not find
    // it.
    formOpeners().remove(QStringLiteral("TOperadores"));
}

} // namespace
