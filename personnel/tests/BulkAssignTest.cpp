// The bulk assignment of schedules (tAjhorario) and of groups and options (tAjgrupos1)
// over the test database: simple and multiple selection, the memberships moved with the
// staff, "No" writing nothing, and the staff outside the operator's grants left out.

#include "DatabaseSuite.h"
#include "FormScreenshot.h"
#include "PersonnelForms.h"
#include "SchemaRegistry.h"
#include "SchemaSql.h"
#include "ShownForms.h"
#include "tAjgrupos1.h"
#include "tAjhorario.h"

#include "app/ProgramVariables.h"
#include "mainwindow/FormOpeners.h"

#include <QCheckBox>

#include <functional>
#include <QDir>
#include <QPushButton>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTableView>

using namespace velmor;

namespace {

// Fixture that gives each test six freshly created tables, four employees, two schedules, two
// options and two groups, with an operator who may see three of the employees. Its helpers read
// the tables directly, so a test can compare what was stored with what the form shows.
class BulkAssign : public test::DatabaseSuite<BulkAssign> {
public:
    static constexpr const char *kPrefix = "bulk";

protected:
    void SetUp() override
    {
        DatabaseSuite::SetUp();
        // A skip or failure raised in the base class does not leave this function by itself, so it
        // has to return before touching the database.
        if (IsSkipped())
            return;
        for (const char *name : {"personal", "horario", "gpopcion", "gpgrupo", "nivelpersonal", "csystem"}) {
            const schema::TableSpec *spec = schema::findTable(QString::fromLatin1(name));
            ASSERT_NE(spec, nullptr) << name;
            // Dropped and created again, so rows written by an earlier test cannot change the
            // result of this one.
            db->exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(QLatin1String(name)));
            db->exec(schema::createTableStatement(*spec, schema::Shape::Current));
        }
        // Each employee stands for a case: ANA has a listed schedule, BETO has none, CARLA has the
        // code ZZ that horario does not hold, and DANI belongs to another company, option and
        // group.
        db->exec("INSERT INTO personal (codperson, nomperson, dniperson, gpempresa, gpgrupo, gpopcional, horario) VALUES"
                 " ('00000001','ANA','1','E1','G1','O1','A1'), ('00000002','BETO','2','E1','G1','O1',''),"
                 " ('00000003','CARLA','3','E1','G1','O1','ZZ'), ('00000004','DANI','4','E2','G2','O2','A1')");
        // A1 rests on Sunday and has one set of times. V2 is varied, rests on Saturday and Sunday,
        // and has times for Monday, which are the ones the week grid is checked with.
        db->exec("INSERT INTO horario (codhorario, ingreso1, salida1, ingreso3, salida3, thorario, descanso,"
                 " lunes, lunes1, lunes2, lunes3) VALUES ('A1','08:00','12:00','13:00','17:00','N',' DO_','','','',''),"
                 " ('V2','','','','','V',' DO_SA_','07:00','11:00','12:00','16:00')");
        db->exec("INSERT INTO gpopcion (gpopcion, gpdesopc1) VALUES ('O1','UNO'), ('O2','DOS')");
        db->exec("INSERT INTO gpgrupo (gpgrupo, gpdesgrup) VALUES ('G1','UNO'), ('G2','DOS')");
        // Copied before the level and the operator are changed, so that TearDown can put the
        // program's shared variables back.
        saved = globals();
        // Above both limits used by the forms: more than 2 to assign and more than 3 to remove a
        // membership.
        globals().NNIVELACCESO = 5;
        // The operator sees company E1, group G1, option O1 only.
        globals().COPERADOR = "OPER1   ";
        // The grant is stored without the trailing blanks that COPERADOR carries, so the tests
        // also need the two to be matched in spite of them.
        db->exec("INSERT INTO csystem (csystem, csysemp, csysgrupo, csysopcion) VALUES ('OPER1','E1','G1','O1')");
    }
    void TearDown() override { globals() = saved; }

    // Reads the table and not the form's grid, so an update that reached the screen alone would be
    // noticed.
    QString of(const char *code, const char *column) const
    {
        return db->scalar(QStringLiteral("SELECT %1 FROM personal WHERE codperson = '%2'")
                              .arg(QLatin1String(column), QLatin1String(code)))
            .toString();
    }
    // Lists one employee's memberships as company/option/group. The table's own order is
    // different: a row inserted as ('00000001','G1','O1','E1') comes back as "E1/O1/G1". Sorting
    // makes the lists comparable as they stand.
    QStringList memberships(const char *code) const
    {
        QStringList out;
        QSqlQuery q(db->connection());
        q.exec(QStringLiteral("SELECT CONCAT(gpempresa,'/',gpopcion,'/',gpgrupo) FROM nivelpersonal WHERE codperson = '%1'"
                              " ORDER BY 1").arg(QLatin1String(code)));
        while (q.next())
            out << q.value(0).toString();
        return out;
    }
    static void mark(AssignStaffGrid *grid, const QList<int> &rows)
    {
        // Multiple selection is switched on first; in single selection each selectRow would
        // replace the one before and leave the last row alone.
        grid->setMultiple(true);
        for (int r : rows)
            grid->view()->selectRow(r);
    }
    static void screenshot(QWidget &form, const QString &name)
    {
        // saveScreenshot answers with a text that is empty when the picture was saved, so anything
        // else fails the test.
        EXPECT_THAT(test::saveScreenshot(form, name), testing::IsEmpty()) << name.toStdString();
    }
    // Staff codes in the order of the grid's rows, which lets a test check at once who is listed
    // and at which row.
    static QStringList codes(const AssignStaffGrid *grid)
    {
        QStringList out;
        for (const AssignStaffRow &r : grid->rows())
            out << r.codperson;
        return out;
    }

    ProgramVariables saved;
};

TEST_F(BulkAssign, ASchedulesGoesToOneEmployeeOrToTheMarkedOnes)
{
    tAjhorario form;
    form.show();
    // The employee of another company is not listed.
    EXPECT_EQ(codes(form.staff), (QStringList{"00000001", "00000002", "00000003"}));
    // The first show selected ANA, whose schedule A1 is the first row. Boxes 6 and 5 are Sunday
    // and Saturday, and A1 rests on Sunday alone.
    EXPECT_EQ(form.horarios->currentIndex().row(), 0);
    EXPECT_TRUE(form.descansos[6]->isChecked());
    EXPECT_FALSE(form.descansos[5]->isChecked());

    // Without a listed schedule the cursor ends on the last one, whose rest days show.
    form.staff->setCurrent(2);
    EXPECT_EQ(form.horarios->currentIndex().row(), 1);
    EXPECT_TRUE(form.descansos[5]->isChecked());
    EXPECT_TRUE(form.descansos[6]->isChecked());
    // A varied schedule gives a row for each of the seven days, even those without times. Column 4
    // of the first row is Monday's last time, 16:00.
    ASSERT_EQ(form.semanaModel->rowCount(), 7);
    EXPECT_EQ(form.semanaModel->item(0, 0)->text(), "Lun");
    EXPECT_EQ(form.semanaModel->item(0, 4)->text(), "16:00");

    form.asignar(); // V2 to CARLA
    // Box 0 is the question, shown before the result box. No answer was set beforehand, and the
    // question then counts as accepted.
    EXPECT_EQ(boxes.boxes().at(0).text, "¿Desea cambiar al usuario CARLA al Horario V2?");
    EXPECT_EQ(of("00000003", "horario"), "V2");
    EXPECT_EQ(form.staff->rows().at(2).horario, "V2");
    EXPECT_TRUE(boxes.has("Proceso Finalizado"));

    boxes.clear();
    // Declines the next question. The schedule cursor is moved to A1 first, so that a write made
    // in spite of the "No" would change V2 to A1 and be seen.
    boxes.answer(false);
    form.horarios->selectRow(0);
    form.asignar();
    EXPECT_EQ(of("00000003", "horario"), "V2");
    EXPECT_FALSE(boxes.has("Proceso Finalizado"));

    mark(form.staff, {0, 1, 2});
    // Chosen after the marking, because a change of current employee moves the schedule cursor to
    // that employee's own schedule. In the opposite order the marked staff could receive V2.
    form.horarios->selectRow(0);
    boxes.clear();
    form.asignar();
    EXPECT_EQ(boxes.boxes().at(0).text, "¿Desea cambiar los 3 Usuarios al Horario A1?");
    for (const char *c : {"00000001", "00000002", "00000003"})
        EXPECT_EQ(of(c, "horario"), "A1") << c;
    EXPECT_EQ(of("00000004", "horario"), "A1");
    screenshot(form, "tAjhorario");
}

TEST_F(BulkAssign, AnEmptyStaffAsksForAnEmployee)
{
    // Emptied before the form is built, since the constructor is where the staff is read.
    db->exec("DELETE FROM personal");
    tAjhorario form;
    form.show();
    EXPECT_TRUE(boxes.has("Debes seleccionar un personal"));
}

TEST_F(BulkAssign, TwoMarkedEmployeesMoveWithTheirMemberships)
{
    // Sets up three starting points for the same move: ANA with G1/O1 in two companies, BETO with
    // no membership, and CARLA already holding the target G2/O2 beside her old one. DANI's row
    // must come through untouched.
    db->exec("INSERT INTO nivelpersonal VALUES ('00000001','G1','O1','E1'), ('00000001','G1','O1','E9'),"
             " ('00000003','G1','O1','E1'), ('00000003','G2','O2','E1'), ('00000004','G2','O2','E2')");
    tAjgrupos1 form;
    form.show();
    EXPECT_EQ(codes(form.staff), (QStringList{"00000001", "00000002", "00000003"}));
    // The first show lists ANA's two memberships. Two rows at level 5 are enough to enable the
    // button.
    EXPECT_EQ(form.memberships().size(), 2);
    EXPECT_TRUE(form.eliminarButton->isEnabled());

    mark(form.staff, {0, 1, 2});
    // Row 1 of each grid is the second code, O2 and G2.
    form.opciones->selectRow(1);
    form.grupos->selectRow(1);
    form.asignar(tAjgrupos1::Change::Both);
    EXPECT_EQ(boxes.boxes().at(0).text, "¿Desea Asignar los 3 Usuarios al GRUPO G2 y a la OPCION O2?");
    EXPECT_EQ(boxes.count("info"), 1); // one "Proceso Finalizado"
    for (const char *c : {"00000001", "00000002", "00000003"}) {
        EXPECT_EQ(of(c, "gpgrupo"), "G2") << c;
        EXPECT_EQ(of(c, "gpopcional"), "O2") << c;
    }
    // Both companies' rows moved; a missing row created; a row already held merged.
    EXPECT_EQ(memberships("00000001"), (QStringList{"E1/O2/G2", "E9/O2/G2"}));
    // BETO had no row; the new one takes its company, E1, from his row in personal.
    EXPECT_EQ(memberships("00000002"), (QStringList{"E1/O2/G2"}));
    // CARLA's E1/O1/G1 would become E1/O2/G2, which she already had, so one row is left of the
    // two.
    EXPECT_EQ(memberships("00000003"), (QStringList{"E1/O2/G2"}));
    EXPECT_EQ(memberships("00000004"), (QStringList{"E2/O2/G2"}));
    EXPECT_EQ(form.staff->rows().at(0).gpgrupo, "G2");
    screenshot(form, "tAjgrupos1");
}

// The server compares codes without letter case: a move from "g1" to "G1" (or "o1" to
// "O1") rewrites the membership in the new spelling and never deletes it.
TEST_F(BulkAssign, AMoveToTheSameCodeInOtherLettersKeepsTheMembership)
{
    // One change of spelling or code: what the employee has at first, the kind of change, the grid
    // rows to choose and the one membership expected afterwards.
    struct Case {
        const char *oldGroup, *oldOption;
        tAjgrupos1::Change change;
        int option, group; // rows of the grids
        const char *membership;
    };
    const Case cases[] = {
        {"g1", "O1", tAjgrupos1::Change::Group, 0, 0, "E1/O1/G1"},
        {"G1", "o1", tAjgrupos1::Change::Option, 0, 0, "E1/O1/G1"},
        {"g1", "o1", tAjgrupos1::Change::Both, 0, 0, "E1/O1/G1"},
        {"g1", "o1", tAjgrupos1::Change::Both, 1, 0, "E1/O2/G1"},
    };
    db->exec("DELETE FROM csystem"); // the operator sees everyone
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.oldGroup) + "/" + c.oldOption);
        db->exec("DELETE FROM nivelpersonal");
        // Both tables get the same old spelling, so the employee's row and the membership agree
        // before the move.
        db->exec(QStringLiteral("UPDATE personal SET gpgrupo = '%1', gpopcional = '%2' WHERE codperson = '00000001'")
                     .arg(QLatin1String(c.oldGroup), QLatin1String(c.oldOption)));
        db->exec(QStringLiteral("INSERT INTO nivelpersonal VALUES ('00000001','%1','%2','E1')")
                     .arg(QLatin1String(c.oldGroup), QLatin1String(c.oldOption)));
        boxes.clear();
        // A new form for each case, because the staff rows are read when the form is built and
        // must carry the spelling just written.
        tAjgrupos1 form;
        form.show();
        // Found by code, since with the grants gone the list is no longer limited to the three
        // employees of the other tests.
        form.staff->setCurrent(int(codes(form.staff).indexOf("00000001")));
        // Both cursors are set in all cases; for a Group change the option's cursor is ignored,
        // and for an Option change the group's.
        form.opciones->selectRow(c.option);
        form.grupos->selectRow(c.group);
        form.asignar(c.change);
        EXPECT_TRUE(boxes.has("Proceso Finalizado"));
        // Kept, in the new spelling.
        EXPECT_EQ(memberships("00000001").join(' ').toStdString(), c.membership);
    }
}

TEST_F(BulkAssign, NoWritesNothingAndARefusedMoveChangesNobody)
{
    tAjgrupos1 form;
    form.show();
    // No employee is marked, so the change concerns ANA, whom the first show made current.
    form.grupos->selectRow(1);
    boxes.answer(false);
    form.asignar(tAjgrupos1::Change::Group);
    EXPECT_EQ(boxes.boxes().at(0).text, "¿Desea Asignar al usuario ANA al Grupo G2?");
    EXPECT_EQ(of("00000001", "gpgrupo"), "G1");
    // ANA starts with no membership, and an accepted move would have created one. An empty list
    // therefore shows that nivelpersonal was left alone as well as personal.
    EXPECT_TRUE(memberships("00000001").isEmpty());
    EXPECT_FALSE(boxes.has("Proceso Finalizado"));

    // The second employee's membership cannot be written: the first one's move is undone too.
    db->exec("CREATE TRIGGER nivel_refuses BEFORE INSERT ON nivelpersonal FOR EACH ROW"
             " BEGIN IF NEW.codperson = '00000002' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'; END IF; END");
    mark(form.staff, {0, 1});
    form.opciones->selectRow(1);
    boxes.clear();
    form.asignar(tAjgrupos1::Change::Option);
    EXPECT_EQ(boxes.boxes().at(0).text, "¿Desea Asignar los 2 Usuarios a la opcion O2?");
    EXPECT_EQ(boxes.count("stop"), 1);
    // The text has three parts, each on its own line: what failed, the reason given by the server,
    // and the employees left unchanged with their number and codes.
    EXPECT_EQ(boxes.boxes().last().text, "Error al asignar opcion\nrefused\n"
                                         "No se cambio ninguno de los 2 empleados: 00000001, 00000002");
    EXPECT_EQ(of("00000001", "gpopcional"), "O1");
    // Had ANA's part been kept, she would now have a membership with O2.
    EXPECT_TRUE(memberships("00000001").isEmpty());
    // The grid must agree with the table: asignar returns on the failure before it writes the new
    // option into the rows.
    EXPECT_EQ(form.staff->rows().at(0).gpopcional, "O1");
}

// The server refuses the change of personal as a read-only server does, or as it refuses the
// later of two stations' transactions (a deadlock) once or at every try: a conflict is
// tried again whole; what is not stored is said in one box with the reason and the
// employees left, and the table holds what the box says.
TEST_F(BulkAssign, AReadOnlyServerOrADeadlockGiveOneBoxAndTheTableAsItSays)
{
    // One way for the server to refuse the update of personal, with the text the operator must be
    // told.
    struct Fault {
        const char *name;
        int tries;          // rows refused (-1: all)
        const char *signal; // what the server answers
        const char *reason; // nothing when the change goes through
    };
    const Fault faults[] = {
        {"read-only", -1,
         "SQLSTATE 'HY000' SET MYSQL_ERRNO = 1290, MESSAGE_TEXT = 'The MariaDB server is running with the --read-only"
         " option so it cannot execute this statement'",
         "El servidor solo acepta lecturas (solo lectura): The MariaDB server is running with the --read-only option"},
        {"deadlock once", 1,
         "SQLSTATE '40001' SET MYSQL_ERRNO = 1213, MESSAGE_TEXT = 'Deadlock found when trying to get lock; try"
         " restarting transaction'",
         nullptr},
        {"deadlock at every try", -1,
         "SQLSTATE '40001' SET MYSQL_ERRNO = 1213, MESSAGE_TEXT = 'Deadlock found when trying to get lock; try"
         " restarting transaction'",
         "Conflicto con otra estacion que grababa los mismos datos: Deadlock found"},
    };
    // One form's assignment under test, with the column it writes and that column's values for the
    // three employees, joined by commas, before and after.
    struct Step {
        const char *text;
        std::function<void()> assign;
        const char *column, *before, *after;
    };
    // Both forms are opened once and serve all the faults; each step marks its staff and sets its
    // cursor again before assigning.
    tAjhorario schedules;
    schedules.show();
    tAjgrupos1 groups;
    groups.show();
    const Step steps[] = {
        {"Error al asignar horario",
         [&] {
             mark(schedules.staff, {0, 1, 2});
             schedules.horarios->selectRow(1);
             schedules.asignar();
         },
         "horario", "A1,,ZZ", "V2,V2,V2"},
        {"Error al asignar grupo",
         [&] {
             mark(groups.staff, {0, 1, 2});
             groups.grupos->selectRow(1);
             groups.asignar(tAjgrupos1::Change::Group);
         },
         "gpgrupo", "G1,G1,G1", "G2,G2,G2"},
    };
    const auto column = [&](const char *name) {
        return QStringList{of("00000001", name), of("00000002", name), of("00000003", name)}.join(',');
    };
    // MyISAM takes no part in transactions, so the rollback of a refused update does not take the
    // count back with it.
    db->exec("CREATE TABLE tries (n INT) ENGINE=MyISAM"); // counts through the failed statements
    for (const Step &step : steps)
        for (const Fault &f : faults) {
            SCOPED_TRACE(std::string(step.text) + ", " + f.name);
            // Puts the starting values back before each fault. ELT picks by position: code
            // 00000003 becomes 3 and takes the third text, 'ZZ'.
            db->exec(QStringLiteral("UPDATE personal SET horario = ELT(CAST(codperson AS UNSIGNED), 'A1', '', 'ZZ', 'A1'),"
                                    " gpgrupo = ELT(CAST(codperson AS UNSIGNED), 'G1', 'G1', 'G1', 'G2')"));
            db->exec("DELETE FROM tries");
            db->exec("INSERT INTO tries VALUES (0)");
            // Counts the row first and then decides. With one refusal allowed, the first row makes
            // n 1 and is refused; the second try makes n 2, 3 and 4, all above 1, and goes
            // through. A negative number of tries refuses every row.
            db->exec(QStringLiteral("CREATE TRIGGER personal_refused BEFORE UPDATE ON personal FOR EACH ROW BEGIN"
                                    " UPDATE tries SET n = n + 1;"
                                    " IF %1 THEN SIGNAL %2; END IF; END")
                         .arg(f.tries < 0 ? QStringLiteral("TRUE") : QStringLiteral("(SELECT n FROM tries) <= %1").arg(f.tries),
                              QLatin1String(f.signal)));
            boxes.clear();
            step.assign();
            // Removed before anything is checked, so the next fault can create its own trigger
            // under the same name.
            db->exec("DROP TRIGGER personal_refused");
            const int tries = db->scalar("SELECT n FROM tries").toInt();
            if (!f.reason) {
                EXPECT_EQ(boxes.count("stop"), 0);
                EXPECT_TRUE(boxes.has("Proceso Finalizado"));
                EXPECT_EQ(column(step.column), step.after);
                EXPECT_EQ(tries, 4) << "the refused row, then the three of the second try";
                continue;
            }
            // An ASSERT, because the lines after it read the last box and mean nothing if there is
            // none.
            ASSERT_EQ(boxes.count("stop"), 1);
            const QString box = boxes.boxes().last().text;
            EXPECT_TRUE(box.startsWith(QString::fromLatin1(step.text) + QLatin1Char('\n'))) << box.toStdString();
            EXPECT_TRUE(box.contains(QString::fromLatin1(f.reason))) << box.toStdString();
            // Compared at the end of the text, since the list of employees comes after the
            // server's reason, whose wording may go on beyond the part checked above.
            EXPECT_TRUE(box.endsWith("No se cambio ninguno de los 3 empleados: 00000001, 00000002, 00000003"))
                << box.toStdString();
            EXPECT_FALSE(boxes.has("Proceso Finalizado"));
            EXPECT_EQ(column(step.column), step.before);
            // A read-only server is asked once; a conflict is tried again whole.
            EXPECT_EQ(tries, QByteArray(f.name) == "read-only" ? 1 : TModulo::kTransactionAttempts);
        }
}

TEST_F(BulkAssign, OnlyAnotherMembershipThanTheMainOneIsRemoved)
{
    // ANA gets her main membership and one other; BETO gets his main one alone, for the check of
    // the button at the end.
    db->exec("INSERT INTO nivelpersonal VALUES ('00000001','G1','O1','E1'), ('00000001','G2','O2','E1'),"
             " ('00000002','G1','O1','E1')");
    tAjgrupos1 form;
    form.show();
    ASSERT_EQ(form.memberships().size(), 2);
    // Looked up by value, so the test does not depend on the order in which the store returns the
    // two rows. The fields here run company, option, group, unlike the columns of the insert
    // above.
    const int main = form.memberships().indexOf(Membership{"E1", "O1", "G1"});
    form.detalle->selectRow(main);
    form.eliminar();
    EXPECT_TRUE(boxes.has("No se Puede Eliminar la Opcion y Grupo Principal del Usuario ANA"));
    // The refusal comes before any question, and the table still has both rows.
    EXPECT_EQ(memberships("00000001").size(), 2);
    // With two rows, 1 - main is the other one: 1 when the main one is at 0, and 0 when it is at
    // 1.
    form.detalle->selectRow(1 - main);
    form.eliminar();
    EXPECT_EQ(memberships("00000001"), (QStringList{"E1/O1/G1"}));
    EXPECT_EQ(form.memberships().size(), 1);
    // The reload after the removal leaves one row, which disables the button. BETO, selected next,
    // has one row from the start.
    EXPECT_FALSE(form.eliminarButton->isEnabled());
    form.staff->setCurrent(1);
    EXPECT_FALSE(form.eliminarButton->isEnabled());
}

// A form that cannot load, or that finds no staff to assign groups to, says so and its
// opener never shows it.
TEST_F(BulkAssign, AFormThatCannotLoadIsNeverShown)
{
    // A form, the statements that spoil its data, those that put the data back, and the message
    // expected in between.
    struct Case {
        const char *form, *statement, *undo, *text;
    };
    const Case cases[] = {
        {"tAjhorario", "RENAME TABLE horario TO horario_aparte", "RENAME TABLE horario_aparte TO horario",
         "Error al ingresar a ajuste horarios"},
        {"tAjgrupos1", "RENAME TABLE gpgrupo TO gpgrupo_aparte", "RENAME TABLE gpgrupo_aparte TO gpgrupo",
         "Error al ingresar a Asignacion de Grupos y Opciones"},
        {"tAjgrupos1", "RENAME TABLE personal TO personal_aparte; CREATE TABLE personal LIKE personal_aparte",
         "DROP TABLE personal; RENAME TABLE personal_aparte TO personal", "Tiene que Ingresar Datos en Personal"},
    };
    registerPersonnelForms();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.statement);
        // The statements are run one by one, split at the semicolon and blank, since a case may
        // hold two of them.
        for (const QString &statement : QString::fromLatin1(c.statement).split(QStringLiteral("; ")))
            db->exec(statement);
        boxes.clear();
        {
            test::ShownForms shown(QString::fromLatin1(c.form));
            // open reports success even though the form ended while it was being built; the count
            // of shown forms is what tells the two outcomes apart.
            ASSERT_TRUE(formOpeners().open(QString::fromLatin1(c.form), nullptr, QStringLiteral("Ajuste")));
            EXPECT_EQ(shown.shown(), 0);
            EXPECT_TRUE(boxes.has(QString::fromLatin1(c.text)));
        }
        // Restored within the loop, because the next case works on the same tables.
        for (const QString &statement : QString::fromLatin1(c.undo).split(QStringLiteral("; ")))
            db->exec(statement);
        // The same form opened on sound data is shown once. This proves that the count of 0 above
        // came from the spoiled table and not from an opener that shows nothing.
        test::ShownForms shown(QString::fromLatin1(c.form));
        ASSERT_TRUE(formOpeners().open(QString::fromLatin1(c.form), nullptr, QStringLiteral("Ajuste")));
        EXPECT_EQ(shown.shown(), 1);
    }
    // The openers are shared by the whole program, so those registered here are taken out again
    // for the tests that follow.
    formOpeners().clear();
}

} // namespace
