// The user check of a terminal against the staff table, end to end: the users read from
// an emulated ZK terminal through the real velcontroler, the missing ones in red on both
// sides, the comparison listings and the removal of users with a refused one.

#include "FullDisk.h"
#include "CollectionFixture.h"
#include "LoopbackTerminal.h"
#include "TerminalOpsFixture.h"
#include "PdfText.h"
#include "RecordingPresenter.h"
#include "ReportCatalogue.h"
#include "terminalops/TChequeousuarios.h"
#include "terminalops/UserCheck.h"

#include "app/ProgramVariables.h"
#include "QwTestTerminal.h"
#include "qwterm/Emulator.h"
#include "security/SecuritySettings.h"
#include "zkwire/ZkCodes.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>

using namespace velmor;
using namespace velmor::zk;

namespace {

// Runs the comparison functions on plain values, with no terminal, database or form. The result
// text goes through terminalUsers, its list and the staff list through checkUsers, and both
// outcomes through userListingRows. checkUsers reports in two ways: it returns the terminal's
// users, and it changes the staff list it is given.
TEST(UserCheckCore, TheUsersOfAResultAndWhoIsFoundOnEachSide)
{
    // The text opens with an empty line, has no line break at its end and names 00000001 twice.
    // The empty line gives no user, and the repeated one is still counted, so three users are
    // read.
    const QString result = QStringLiteral("\r\n00000001   ANA TORRES             100001\r\n"
                                          "00000002   SIN FICHA              0\r\n00000001   ANA TORRES             100001");
    const QList<TerminalUser> users = terminalUsers(result);
    ASSERT_EQ(users.size(), 3);
    EXPECT_EQ(users.at(1).code, QStringLiteral("00000002"));
    EXPECT_EQ(users.at(1).name, QStringLiteral("SIN FICHA"));
    QList<StaffUser> staff{{"00000001", "11111111", "ANA TORRES", "Habilitado", "EMP01", "GRU01", false, {}, "OPC01"},
                           {"00000005", "55555555", "SIN RELOJ", "Habilitado", "EMP01", "GRU01", false, {}, "OPC01"}};
    // Here the repetition goes: three users become two grid rows. In the staff list the found
    // flags are set and a row is added for 00000002, which has no staff row, so two entries become
    // at least three.
    const QList<TerminalUser> grid = checkUsers(staff, users);
    ASSERT_EQ(grid.size(), 2); // each code once
    EXPECT_TRUE(grid.at(0).found);
    EXPECT_FALSE(grid.at(1).found);
    EXPECT_TRUE(staff.at(0).found);
    EXPECT_FALSE(staff.at(1).found);
    // Fatal, because at(2) below would be out of range without the added row.
    ASSERT_GE(staff.size(), 3);
    // An added row has no real dni; the field carries the terminal's code instead, and the name is
    // a notice to the operator.
    EXPECT_EQ(staff.at(2).dni, QStringLiteral("00000002"));
    EXPECT_EQ(staff.at(2).name, QStringLiteral("No registrado en la Data"));
    // Of the two grid rows only 00000002 is missing from the staff. Column 4 of a listing row
    // holds the name for a found user.
    EXPECT_EQ(userListingRows(grid, staff, UserListing::Missing).size(), 1);
    EXPECT_EQ(userListingRows(grid, staff, UserListing::Found).first().at(4), QVariant(QStringLiteral("ANA TORRES")));
    // A failed read comes back through the same text as a user list, so userListFailure has to
    // tell them apart: the three failure texts return themselves, a real list returns nothing.
    for (const char *failure : {"NO SE PUDO CONECTAR", "NO SE PUDO LEER", "NO COMPATIBLE"})
        EXPECT_EQ(userListFailure(QString::fromLatin1(failure)), QString::fromLatin1(failure));
    EXPECT_FALSE(userListFailure(result));
}

// Prepares two sides that overlap in part: users 1, 2 and 3 on the terminal, people 1, 3 and 5 in
// the staff table. So 1 and 3 are found, 2 is only on the terminal and 5 is only in the staff
// table. The expected lists of the tests below rest on this split.
class UserCheck : public test::CollectionFixture, protected test::ControllerRun {
protected:
    void SetUp() override
    {
        CollectionFixture::SetUp();
        // TearDown makes the same test. Without a database the copy of the globals is not taken,
        // and putting `saved` back would overwrite them with an unfilled one.
        if (!db)
            return;
        // An ASSERT that fails inside a helper leaves only that helper. The wrapper is what stops
        // SetUp here as well.
        ASSERT_NO_FATAL_FAILURE(setUpControllerRun(dir, *db));

        // The server has to be started first, because the address it gets is what addDoorTerminal
        // is given further down.
        address = test::startOnLoopback(server);
        ASSERT_FALSE(address.isEmpty());
        // The ids are stored short, "1" to "3". The grid shows them padded to eight digits, which
        // is also the form of codperson, so "1" meets '00000001'.
        server.withStore([](ZkTerminalStore &s) {
            s.addUser("1", "ANA TORRES", 100001);
            s.addUser("2", "SIN FICHA", 100002);
            s.addUser("3", "PEDRO DIAZ", 100003);
        });
        test::addDoorTerminal(*db, address);
        // PEDRO DIAZ is inactive ('N') but has a staff row, so he counts as found and is not red.
        // Being on the staff list and being active are separate things in this check.
        db->exec("INSERT INTO personal (codperson, nomperson, dniperson, activo, gpempresa, gpgrupo, gpopcional) VALUES"
                 " ('00000001','ANA TORRES','11111111','S','EMP01','GRU01','OPC01'),"
                 " ('00000003','PEDRO DIAZ','33333333','N','EMP01','GRU02','OPC01'),"
                 " ('00000005','SIN RELOJ','55555555','S','EMP01','GRU01','OPC01')");
        // The globals outlive a single test, so the copy is taken before the first change below
        // and put back in TearDown.
        saved = globals();
        globals().NNIVELACCESO = 5;
        globals().CDESTITULO1 = "EMPRESA DE PRUEBA";
        // Loads just the reports whose code starts with MVURL, the ones behind the listing menu.
        ASSERT_NO_FATAL_FAILURE(
            test::loadCollectionReports([](const QString &code) { return code.startsWith(QLatin1String("MVURL")); }));
    }
    void TearDown() override
    {
        if (!db)
            return;
        globals() = saved;
        tearDownControllerRun();
    }
    // Texts of one column from top to bottom. The cells must hold an item, since
    // QStandardItemModel::item gives null for a cell that was never set.
    static QStringList column(const QStandardItemModel *m, int c)
    {
        QStringList out;
        for (int r = 0; r < m->rowCount(); ++r)
            out.append(m->item(r, c)->text());
        return out;
    }
    // The colour is read from column 0, but the text returned is from column 1. That is the name
    // in the terminal grid and the dni in the staff grid, so the expected lists differ in kind
    // between the two.
    static QStringList red(const QStandardItemModel *m)
    {
        QStringList out;
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->item(r, 0)->foreground().color() == Qt::red)
                out.append(m->item(r, 1)->text());
        return out;
    }

    // Multiple mode with only the terminal grid's row `row` selected.
    static void selectOnlyInMultipleMode(TChequeousuarios &form, int row)
    {
        form.multiple()->setChecked(true);
        // The old selection is cleared first because the Select flag adds to what is already
        // selected. The row is a position in the view's model and must exist there.
        form.terminalView()->clearSelection();
        form.terminalView()->selectionModel()->select(form.terminalView()->model()->index(row, 0),
                                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    // Members of the fixture are built anew for each test and destroyed after the test's local
    // forms, so the terminal outlives the form that talks to it.
    ZkTerminalServer server;
    QString address;
    ProgramVariables saved;
    // Records the report runs, so that the listing test can look at their data sets and PDF.
    reports::test::RecordingPresenter presenter;
};

TEST_F(UserCheck, TheTerminalsUsersAgainstTheStaffListingsAndAPartlyRefusedRemoval)
{
    TChequeousuarios form;
    form.setControllerOptions(options);
    form.show();
    // Tried before any connection on purpose: the check answers with a box and does not start.
    form.mVerificar();
    EXPECT_TRUE(boxes.has(QStringLiteral("Dispositivo Desconectado ")));
    // Entry 1 of the list is the terminal registered in SetUp.
    form.terminals()->setCurrentIndex(1);
    form.mConectar();
    ASSERT_TRUE(form.lConectado);
    EXPECT_EQ(form.connectionLabel()->text(), QStringLiteral("Equipo ZEM560 Conectado"));
    EXPECT_EQ(form.conectarAction()->text(), QStringLiteral("Desconectarse"));
    // The check ends the connection by itself, which the flag and the action's text both show.
    // That is why a removal after a check needs mConectar again.
    form.mVerificar();
    EXPECT_FALSE(form.lConectado);
    EXPECT_EQ(form.conectarAction()->text(), QStringLiteral("Conectarse"));
    EXPECT_EQ(column(form.terminalGrid(), 0), (QStringList{"00000001", "00000002", "00000003"}));
    EXPECT_EQ(column(form.terminalGrid(), 1), (QStringList{"ANA TORRES", "SIN FICHA", "PEDRO DIAZ"}));
    EXPECT_EQ(red(form.terminalGrid()), QStringList{"SIN FICHA"});
    // The three staff rows come first; the terminal user without a staff row is appended as the
    // fourth.
    EXPECT_EQ(column(form.staffGrid(), 2),
              (QStringList{"ANA TORRES", "PEDRO DIAZ", "SIN RELOJ", "No registrado en la Data"}));
    // Only the first two rows are compared: activo 'S' is shown as "Habilitado", 'N' as
    // "Desabilitado".
    EXPECT_EQ(column(form.staffGrid(), 3).mid(0, 2), (QStringList{"Habilitado", "Desabilitado"}));
    // Column 1 is the dni, so SIN RELOJ appears as 55555555, while the appended row shows the
    // terminal's code there.
    EXPECT_EQ(red(form.staffGrid()), (QStringList{"55555555", "00000002"}));
    EXPECT_EQ(form.footer()->text(), QStringLiteral("3 Usrs "));
    test::screenshot(form, "TChequeousuarios");

    // The listings: every user, the missing ones, the found ones.
    ASSERT_EQ(form.listadoMenu()->actions().size(), 3);
    // The actions run in menu order, and the indexes of presenter.runs below depend on it. The
    // counts must add up: 3 users are 1 missing plus 2 found.
    for (QAction *a : form.listadoMenu()->actions())
        a->trigger();
    ASSERT_EQ(presenter.runs.size(), 3);
    EXPECT_EQ(presenter.runs.at(0).dataSet("dsrev")->rows.size(), 3);
    // The missing user closes the full listing although it is the second on the terminal. The
    // notice here has brackets and a small "data", unlike the one in the staff grid.
    EXPECT_EQ(presenter.runs.at(0).dataSet("dsrev")->rows.last().at(4), QVariant(QStringLiteral("[No registrado en la data]")));
    EXPECT_EQ(presenter.runs.at(1).dataSet("dsrev")->rows.size(), 1);
    EXPECT_EQ(presenter.runs.at(2).dataSet("dsrev")->rows.size(), 2);
    // Looks at the printed text and not only at the data set. 33333333 is a dni that exists in the
    // staff table alone, so finding it shows that the listing joins both sides.
    const QString text = reports::test::pdfText(presenter.runs.at(0).pdf);
    for (const char *expected : {"USUARIOS DEL RELOJ Y DEL SISTEMA", "EMPRESA DE PRUEBA", "00000001", "ANA TORRES",
                                 "33333333", "[No registrado en la data]", "Usuarios listados: 3"})
        EXPECT_TRUE(text.contains(QLatin1String(expected))) << expected << "\n" << text.toStdString();
    // Leaves a picture of the first page beside the screenshots. The exit code is not looked at,
    // so a machine without pdftoppm still passes.
    QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("70"),
                                                  QStringLiteral("-singlefile"), presenter.runs.at(0).pdf,
                                                  QDir(QStringLiteral(VELMOR_SCREENSHOT_DIR)).filePath("MVURL001")});

    // Removing the three users: the second is no longer on the terminal and is refused.
    form.mConectar();
    ASSERT_TRUE(form.lConectado);
    // The user goes behind the form's back: the grid still lists 00000002, and the terminal then
    // refuses to remove it. userById must find the user, as its result is dereferenced to get the
    // sn that removeUser takes.
    server.withStore([](ZkTerminalStore &s) { s.removeUser(s.userById("2")->sn); });
    form.multiple()->setChecked(true);
    form.terminalView()->selectAll();
    // Boxes of the earlier steps are dropped so that first() below is the question of this
    // removal.
    boxes.clear();
    boxes.answer(true);
    form.mAnular();
    ASSERT_FALSE(boxes.boxes().isEmpty());
    EXPECT_EQ(boxes.boxes().first().text, QStringLiteral("¿Desea Eliminar 3 Usuarios seleccionados del Reloj 001?"));
    // Removed users leave the grid and the refused one stays. The terminal itself is empty, since
    // the test took 2 away and the form 1 and 3.
    EXPECT_EQ(column(form.terminalGrid(), 0), QStringList{"00000002"});
    EXPECT_TRUE(server.withStore([](ZkTerminalStore &s) { return s.users.empty(); }));
    // The name has no path, so the log is looked for in the current directory.
    QFile log(QStringLiteral("EliminaUser.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // One line for each selected user, in grid order; the refusal of the second does not stop the
    // third. SkipEmptyParts drops the empty piece after the last line break.
    EXPECT_EQ(QString::fromLatin1(log.readAll()).split('\n', Qt::SkipEmptyParts),
              (QStringList{"Se Elimino al Usuario 00000001 del reloj 001", "No se pudo Eliminar el Usuario 00000002 del reloj 001",
                           "Se Elimino al Usuario 00000003 del reloj 001"}));
    // The question and one summary, not a box per user. The summary opens with the success text
    // even though one user was refused, and names that user at its end.
    ASSERT_EQ(boxes.boxes().size(), 2);
    EXPECT_TRUE(boxes.boxes().last().text.startsWith(QStringLiteral("Se han Eliminado con exito los Usuarios, pero es probable")));
    EXPECT_TRUE(boxes.boxes().last().text.endsWith(QStringLiteral("No se pudo Eliminar: 00000002")));
}

// In multiple mode a single selected row gets the simple question and is otherwise
// removed as in multiple mode: the log file and the message over the totals.
TEST_F(UserCheck, OneRowSelectedInMultipleModeIsRemovedAsInMultipleMode)
{
    // onTerminal decides the outcome: when it is false the user is taken off the terminal after
    // the check, so the removal is refused.
    struct Case {
        const char *name;
        bool onTerminal;
        const char *logLine;
        const char *message;
    };
    for (const Case &c : {Case{"removed", true, "Se Elimino al Usuario 00000003 del reloj 001", "Se a Eliminado con exito al Usuario"},
                          Case{"refused", false, "No se pudo Eliminar el Usuario 00000003 del reloj 001",
                               "No se pudo eliminar al usuario"}}) {
        SCOPED_TRACE(c.name);
        // The log is compared as a whole below, so lines from an earlier case or test must not be
        // in it.
        QFile::remove(QStringLiteral("EliminaUser.log"));
        // The first case really removes user 3, so the second needs it back. Added again it comes
        // last, which keeps the order 1, 2, 3 that row 2 relies on.
        server.withStore([](ZkTerminalStore &s) {
            if (!s.userById("3"))
                s.addUser("3", "PEDRO DIAZ", 100003);
        });
        TChequeousuarios form;
        form.setControllerOptions(options);
        form.terminals()->setCurrentIndex(1);
        form.mConectar();
        ASSERT_TRUE(form.lConectado);
        form.mVerificar();
        ASSERT_EQ(column(form.terminalGrid(), 0), (QStringList{"00000001", "00000002", "00000003"}));
        // The check has closed the connection, and the removal needs an open one.
        form.mConectar();
        ASSERT_TRUE(form.lConectado);
        // Must come after the check; done earlier, the grid would have no row 3 to select.
        if (!c.onTerminal)
            server.withStore([](ZkTerminalStore &s) { s.removeUser(s.userById("3")->sn); });
        selectOnlyInMultipleMode(form, 2);
        boxes.clear();
        boxes.answer(true);
        form.mAnular();
        // The question, then the result. Unlike the removal of several users, the result text is a
        // fixed one that does not name the user.
        ASSERT_EQ(boxes.boxes().size(), 2);
        EXPECT_EQ(boxes.boxes().first().text, QStringLiteral("¿Desea Eliminar al Usuario 00000003 del Reloj 001?"));
        EXPECT_EQ(boxes.boxes().last().text, QString::fromLatin1(c.message));
        EXPECT_EQ(boxes.boxes().last().title, QStringLiteral("Aviso"));
        QFile log(QStringLiteral("EliminaUser.log"));
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        EXPECT_EQ(QString::fromLatin1(log.readAll()).split('\n', Qt::SkipEmptyParts), QStringList{c.logLine});
        // A removal takes the row away, 3 - 1 = 2; a refusal keeps all 3.
        EXPECT_EQ(form.terminalGrid()->rowCount(), c.onTerminal ? 2 : 3);
    }
}

// The removal log on a full disk: the removal goes on, and the operator hears that the
// log could not be written, and why.
TEST_F(UserCheck, ARemovalLogThatCannotBeWrittenIsTold)
{
    // A log left by another test would stand where the link is to be made.
    QFile::remove(QStringLiteral("EliminaUser.log"));
    // The log's name now leads to a full device, so the form's writing to it runs out of space.
    ASSERT_FALSE(reports::test::fullDeviceLink(QDir::currentPath(), QStringLiteral("EliminaUser.log")).isEmpty());
    TChequeousuarios form;
    form.setControllerOptions(options);
    form.terminals()->setCurrentIndex(1);
    form.mConectar();
    ASSERT_TRUE(form.lConectado);
    form.mVerificar();
    form.mConectar();
    ASSERT_TRUE(form.lConectado);
    selectOnlyInMultipleMode(form, 2);
    boxes.clear();
    boxes.answer(true);
    form.mAnular();
    // Question, log failure, result, in this order. The failed log does not turn the result into a
    // failure: the last box still reports the removal.
    ASSERT_EQ(boxes.boxes().size(), 3);
    EXPECT_EQ(boxes.boxes().at(1).text,
              QStringLiteral("No se pudo escribir el archivo EliminaUser.log: no queda espacio en el disco"));
    EXPECT_EQ(boxes.boxes().last().text, QStringLiteral("Se a Eliminado con exito al Usuario"));
    // Left in place, the link would make the log of a later test in this directory fail too.
    QFile::remove(QStringLiteral("EliminaUser.log"));
}

// Covers two moments of failure: a terminal that is lost between connecting and checking, and one
// that cannot be connected to at all.
TEST_F(UserCheck, AFailedReadIsShownAsTheFailureAndKeepsTheGrids)
{
    TChequeousuarios form;
    form.setControllerOptions(options);
    form.terminals()->setCurrentIndex(1);
    form.mConectar();
    ASSERT_TRUE(form.lConectado);
    server.stop(); // the terminal goes away before the check
    form.mVerificar();
    // The box shows the failure text that arrived in place of a user list, and that text is not
    // taken for users: the terminal grid stays empty.
    EXPECT_TRUE(boxes.has(QStringLiteral("NO SE PUDO CONECTAR")));
    EXPECT_EQ(form.terminalGrid()->rowCount(), 0);
    // The staff rows are there without a successful check, but only the table's own three. No row
    // is appended, because no terminal user was read.
    EXPECT_EQ(form.staffGrid()->rowCount(), 3);
    EXPECT_TRUE(red(form.staffGrid()).size() == 3); // nobody found yet

    // From here the registered terminal has an address at which connecting fails, so the second
    // form never gets as far as a check.
    db->exec(QStringLiteral("UPDATE zfreloj SET zfip='%1'").arg(test::silentLoopbackAddress()));
    TChequeousuarios other;
    other.terminals()->setCurrentIndex(1);
    other.mConectar();
    EXPECT_FALSE(other.lConectado);
    EXPECT_TRUE(boxes.has(QStringLiteral("Fallo de Conexion ")));
}

// The check's end is shown however many users the terminal holds; a removal shows the
// count the terminal itself gives afterwards, which takes in users the grid does not list.
TEST_F(UserCheck, TheCheckShowsItsEndAndARemovalRereadsTheTerminalsCount)
{
    // The order matters: the first case empties the terminal that SetUp filled, and the second
    // fills it again. The other way round, the three users would be added while they are already
    // there.
    const struct {
        bool empty;
        const char *end;
        const char *footer;
    } cases[] = {{true, "Proceso Terminado, el Reloj no tiene Usuarios", "0 Usrs "}, {false, "Proceso Terminado", "3 Usrs "}};
    // The ASSERT inside leaves only this lambda, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
    // stop as well.
    const auto connectAndCheck = [this](TChequeousuarios &form) {
        form.setControllerOptions(options);
        form.terminals()->setCurrentIndex(1);
        form.mConectar();
        ASSERT_TRUE(form.lConectado);
        form.mVerificar();
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.end);
        if (c.empty)
            server.withStore([](ZkTerminalStore &s) {
                // Takes the first user afresh in each round instead of walking with an iterator,
                // because a removal changes the container being walked.
                while (!s.users.empty())
                    s.removeUser(s.users.begin()->sn);
            });
        else
            server.withStore([](ZkTerminalStore &s) {
                s.addUser("1", "ANA TORRES", 100001);
                s.addUser("2", "SIN FICHA", 100002);
                s.addUser("3", "PEDRO DIAZ", 100003);
            });
        TChequeousuarios form;
        ASSERT_NO_FATAL_FAILURE(connectAndCheck(form));
        EXPECT_EQ(form.processLabel()->text(), QString::fromLatin1(c.end));
        EXPECT_EQ(form.footer()->text(), QString::fromLatin1(c.footer));
        // The end is told in the label alone. The boxes are not cleared beforehand, so this also
        // shows that connecting and checking raised none.
        EXPECT_TRUE(boxes.boxes().isEmpty());
    }

    // Five users are checked, a sixth joins the terminal afterwards: the removal of one
    // leaves four in the grid and five on the terminal.
    server.withStore([](ZkTerminalStore &s) {
        s.addUser("7", "NUEVO UNO", 100007);
        s.addUser("8", "NUEVO DOS", 100008);
    });
    TChequeousuarios form;
    ASSERT_NO_FATAL_FAILURE(connectAndCheck(form));
    // Added after the check, so the grid does not know this user, but the terminal's own count
    // does.
    server.withStore([](ZkTerminalStore &s) { s.addUser("9", "NUEVO TRES", 100009); });
    form.mConectar();
    ASSERT_TRUE(form.lConectado);
    // Multiple mode is off here; making a cell current is enough to choose the user to remove.
    form.terminalView()->setCurrentIndex(form.terminalView()->model()->index(0, 0));
    boxes.answer(true);
    form.mAnular();
    EXPECT_EQ(form.terminalGrid()->rowCount(), 4);
    EXPECT_EQ(form.footer()->text(), QStringLiteral("5 Usrs "));
    EXPECT_EQ(form.processLabel()->text(), QStringLiteral("Proceso Terminado"));
}

// Users whose numbers do not fit 8 digits ("123456789", "12A") are each listed with their
// whole number, and "Anular" removes exactly the user shown, also beside a user 0.
TEST_F(UserCheck, UsersOfWideNumbersAreShownWholeAndRemovedExactly)
{
    // "0" fits eight digits and is padded to "00000000". "123456789" is too long and "12A" is no
    // number, so both are kept as they are.
    server.withStore([](ZkTerminalStore &s) {
        s.addUser("0", "CERO", 100000);
        s.addUser("123456789", "ANCHO", 100009);
        s.addUser("12A", "LETRA", 100012);
    });
    TChequeousuarios form;
    form.setControllerOptions(options);
    form.terminals()->setCurrentIndex(1);
    form.mConectar();
    ASSERT_TRUE(form.lConectado);
    form.mVerificar();
    ASSERT_EQ(column(form.terminalGrid(), 0),
              (QStringList{"00000001", "00000002", "00000003", "00000000", "123456789", "12A"}));
    EXPECT_EQ(column(form.terminalGrid(), 1).mid(3), (QStringList{"CERO", "ANCHO", "LETRA"}));
    // None of the three new users has a staff row, so they join SIN FICHA in red.
    EXPECT_EQ(red(form.terminalGrid()), (QStringList{"SIN FICHA", "CERO", "ANCHO", "LETRA"}));

    // Reads the raw ids from the emulated terminal, without the grid's padding, so a wrong removal
    // shows even if the grid looks right.
    const auto onTerminal = [this] {
        return server.withStore([](ZkTerminalStore &s) {
            QStringList ids;
            for (const auto &u : s.users)
                ids << QString::fromStdString(u.id);
            return ids;
        });
    };
    // QString::toInt gives 0 for "12A", so a removal by converted number would hit user 0. That
    // user's presence makes such a mistake visible at the end.
    for (const char *user : {"12A", "123456789"}) {
        SCOPED_TRACE(user);
        form.mConectar();
        ASSERT_TRUE(form.lConectado);
        const QAbstractItemModel *view = form.terminalView()->model();
        // The row is searched anew for each user, since an earlier removal shifts the rows below
        // it. If the text is not found, row ends equal to rowCount and the ASSERT stops the test.
        int row = 0;
        while (row < view->rowCount() && view->index(row, 0).data().toString() != QLatin1String(user))
            ++row;
        ASSERT_LT(row, view->rowCount());
        form.terminalView()->setCurrentIndex(view->index(row, 0));
        boxes.clear();
        boxes.answer(true);
        form.mAnular();
        ASSERT_EQ(boxes.boxes().size(), 2);
        EXPECT_EQ(boxes.boxes().first().text, QStringLiteral("¿Desea Eliminar al Usuario %1 del Reloj 001?").arg(user));
        EXPECT_EQ(boxes.boxes().last().text, QStringLiteral("Se Elimino al Usuario %1 del reloj 001").arg(user));
        EXPECT_FALSE(onTerminal().contains(QLatin1String(user)));
        EXPECT_FALSE(column(form.terminalGrid(), 0).contains(QLatin1String(user)));
        // mConectar is a toggle. Without this call, the one at the start of the next round would
        // disconnect and its ASSERT on lConectado would fail.
        form.mConectar(); // disconnect
    }
    EXPECT_EQ(onTerminal(), (QStringList{"1", "2", "3", "0"})) << "user 0 and the others are still there";
    EXPECT_EQ(column(form.terminalGrid(), 0), (QStringList{"00000001", "00000002", "00000003", "00000000"}));
}

// A terminal's users are its own ids: "007" and "7" are two users of one 8-digit code, and
// "000000123" is not "123". Each is listed once, and "Anular" removes exactly that one.
TEST_F(UserCheck, UsersOfOneCodeAreListedEachAndRemovedExactly)
{
    // Both pairs differ only in leading zeros, so the padded code cannot tell their users apart;
    // only the terminal's own id can.
    server.withStore([](ZkTerminalStore &s) {
        s.addUser("007", "SIETECERO", 100070);
        s.addUser("7", "SIETE", 100007);
        s.addUser("000000123", "CIENTO", 100123);
        s.addUser("123", "CIENTO SOLO", 100124);
    });
    const auto onTerminal = [this] {
        return server.withStore([](ZkTerminalStore &s) {
            QStringList ids;
            for (const auto &u : s.users)
                ids << QString::fromStdString(u.id);
            return ids;
        });
    };
    TChequeousuarios form;
    form.setControllerOptions(options);
    form.terminals()->setCurrentIndex(1);
    form.mConectar();
    ASSERT_TRUE(form.lConectado);
    form.mVerificar();
    // Names are compared first because they are the only grid text that is unique here.
    ASSERT_EQ(column(form.terminalGrid(), 1),
              (QStringList{"ANA TORRES", "SIN FICHA", "PEDRO DIAZ", "SIETECERO", "SIETE", "CIENTO", "CIENTO SOLO"}));
    // "007" and "7" both give 00000007. "000000123" has nine characters but loses its extra zeros
    // and gives 00000123, the same as "123".
    EXPECT_EQ(column(form.terminalGrid(), 0).mid(3), (QStringList{"00000007", "00000007", "00000123", "00000123"}));
    EXPECT_EQ(form.footer()->text(), QStringLiteral("7 Usrs "));

    // In each pair the first is removed while its twin is still listed, and the second when it is
    // alone. Both situations must hit the right id.
    const struct {
        const char *name, *id;
    } removals[] = {{"SIETE", "7"}, {"SIETECERO", "007"}, {"CIENTO SOLO", "123"}, {"CIENTO", "000000123"}};
    // The expected rest of the terminal. One id is taken out per round and the whole list
    // compared, so removing the twin, or both, would fail.
    QStringList left = onTerminal();
    for (const auto &r : removals) {
        SCOPED_TRACE(r.name);
        form.mConectar();
        ASSERT_TRUE(form.lConectado);
        const QAbstractItemModel *view = form.terminalView()->model();
        int row = 0;
        // Searched by name in column 1, because a search by code would stop at the first of two
        // equal ones.
        while (row < view->rowCount() && view->index(row, 1).data().toString() != QLatin1String(r.name))
            ++row;
        ASSERT_LT(row, view->rowCount());
        // Read before the removal, as the row is gone when the result box is compared.
        const QString code = view->index(row, 0).data().toString();
        form.terminalView()->setCurrentIndex(view->index(row, 0));
        boxes.clear();
        boxes.answer(true);
        form.mAnular();
        ASSERT_EQ(boxes.boxes().size(), 2);
        // The question names the terminal's own id too: the operator tells "7" from "007"
        // while both are listed, and "007" from the user its code stands for alone.
        EXPECT_EQ(boxes.boxes().first().text,
                  QStringLiteral("¿Desea Eliminar al Usuario %1 (Id %2) del Reloj 001?").arg(code, QLatin1String(r.id)));
        EXPECT_EQ(boxes.boxes().last().text, QStringLiteral("Se Elimino al Usuario %1 del reloj 001").arg(code));
        left.removeOne(QLatin1String(r.id));
        EXPECT_EQ(onTerminal(), left) << "only user " << r.id << " is gone";
        EXPECT_FALSE(column(form.terminalGrid(), 1).contains(QLatin1String(r.name)));
        form.mConectar(); // disconnect
    }
    EXPECT_EQ(onTerminal(), (QStringList{"1", "2", "3"}));
}

} // namespace

namespace {

// A QW-family terminal: the qwterm emulator on the family's fixed port 5005 of its own
// address; users hold only some of their twelve slots.
class QnUserCheck : public UserCheck {
protected:
    void SetUp() override
    {
        // The base prepares the database, the staff and a ZK terminal first. The terminal's record
        // is then turned into a QN one below, so the ZK server keeps running but is no longer
        // addressed.
        UserCheck::SetUp();
        if (!db)
            return;
        const QString qnAddress = test::startQnEmulator(emulator, 12, [](qwterm::TerminalModel &m) {
            m.addValueEnrolment(1, 11, 0, 123456); // a card only
            m.addValueEnrolment(9, 10, 0, 4321);   // a password only
        });
        ASSERT_FALSE(qnAddress.isEmpty());
        // The number 012 replaces 001 and is the one expected in the boxes of the test.
        db->exec(QStringLiteral("UPDATE zfreloj SET zfnumero='012', zfcom='QN', zfip='%1'").arg(qnAddress));
    }
    void TearDown() override
    {
        // Runs even when SetUp returned early, so stopping has to cope with an emulator that was
        // never started.
        test::stopQnEmulator(emulator);
        UserCheck::TearDown();
    }
    qwterm::Emulator emulator;
};

TEST_F(QnUserCheck, AUserWhoseSlotsAreMostlyEmptyIsRemovedAndReportedRemoved)
{
    TChequeousuarios form;
    form.setControllerOptions(options);
    form.terminals()->setCurrentIndex(1);
    form.mConectar();
    ASSERT_TRUE(form.lConectado);
    form.mVerificar();
    // The user list is made from the enrolments: user 1 has just slot 11 and user 9 just slot 10,
    // yet both are listed.
    ASSERT_EQ(column(form.terminalGrid(), 0), (QStringList{"00000001", "00000009"}));
    // User 1 matches staff row 00000001; user 9 has none and is the single red one.
    EXPECT_EQ(red(form.terminalGrid()).size(), 1);
    form.mConectar();
    ASSERT_TRUE(form.lConectado);
    form.terminalView()->setCurrentIndex(form.terminalView()->model()->index(0, 0));
    boxes.clear();
    boxes.answer(true);
    form.mAnular();
    // The question and a success. The empty slots of user 1 must not turn the result into a
    // refusal.
    ASSERT_EQ(boxes.boxes().size(), 2);
    EXPECT_EQ(boxes.boxes().first().text, QStringLiteral("¿Desea Eliminar al Usuario 00000001 del Reloj 012?"));
    EXPECT_EQ(boxes.boxes().last().text, QStringLiteral("Se Elimino al Usuario 00000001 del reloj 012"));
    EXPECT_EQ(column(form.terminalGrid(), 0), QStringList{"00000009"});
    // Enrolments are keyed by user and slot, so {1, 11} is the card entered in SetUp.
    EXPECT_TRUE(emulator.withModel([](qwterm::TerminalModel &m) { return m.enrolments.count({1, 11}) == 0; }));
    EXPECT_TRUE(emulator.withModel([](qwterm::TerminalModel &m) { return m.enabled; })); // unlocked again
}

} // namespace

namespace {

// A step of the user check that the terminal fails names the step in one box and the form
// closes: the terminal that drops the link while it is connected, or while a removal begins
// (nothing is removed then).
TEST_F(UserCheck, ATerminalThatFailsAStepIsToldInThatStepsWords)
{
    // `text` is only the beginning of the expected box; what follows it is not compared.
    struct Case {
        const char *step;
        bool removal;
        const char *text;
    };
    const Case cases[] = {
        {"Conectar", false, "Error al Conectarse con Reloj"},
        {"Anular", true, "Error al eliminar usuario de reloj"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.step);
        TChequeousuarios form;
        form.setControllerOptions(options);
        // The form is shown so that isVisible being false at the end means it was closed and not
        // merely never opened.
        form.show();
        form.terminals()->setCurrentIndex(1);
        if (c.removal) {
            form.mConectar();
            form.mVerificar(); // which closes the connection
            ASSERT_EQ(form.terminalGrid()->rowCount(), 3);
            form.mConectar();
            ASSERT_TRUE(form.lConectado);
            form.terminalView()->setCurrentIndex(form.terminalView()->model()->index(0, 0));
        }
        boxes.clear();
        // The link drops when the terminal is asked for its model, or at the removal's
        // first request.
        server.addFault(c.removal ? Fault{.kind = FaultKind::Drop, .times = -1}
                                  : Fault{.kind = FaultKind::Drop, .command = cmd::OPTIONS_RRQ, .times = -1});
        if (c.removal)
            form.mAnular();
        else
            form.mConectar();
        // The fault must end with the step, or the next round could not connect and fill its grid.
        server.clearFaults();
        // Only boxes of kind "stop" or "info" are counted. The removal's question may come up too
        // and must not be taken for a second message.
        QStringList stops;
        for (const auto &b : boxes.boxes())
            if (b.kind == QLatin1String("stop") || b.kind == QLatin1String("info"))
                stops << b.text;
        ASSERT_EQ(stops.size(), 1) << stops.join('|').toStdString();
        EXPECT_TRUE(stops[0].startsWith(QLatin1String(c.text))) << stops[0].toStdString();
        EXPECT_FALSE(form.isVisible());
        EXPECT_FALSE(form.lConectado);
        if (c.removal) {
            // The link broke before anything was removed, so the grid and the terminal must both
            // still hold all three users.
            EXPECT_EQ(form.terminalGrid()->rowCount(), 3);
            EXPECT_EQ(server.withStore([](ZkTerminalStore &s) { return s.users.size(); }), 3u);
        }
    }
}

} // namespace
