// The card register end to end: 3,000 users with cards read from an emulated ZK terminal
// through the real velcontroler, their cards stored into personal, two employees
// transferred and read back, and the duplicate-card and read-first rules.

#include "CollectionFixture.h"
#include "LoopbackTerminal.h"
#include "TerminalOpsFixture.h"
#include "PdfText.h"
#include "RecordingPresenter.h"
#include "ReportCatalogue.h"
#include "terminalops/CardRegister.h"
#include "terminalops/tRegistrousuarios.h"

#include "app/ProgramVariables.h"
#include "QwTestTerminal.h"
#include "qwterm/Emulator.h"
#include "security/SecuritySettings.h"
#include "zkwire/ZkCodes.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QToolBar>

#include <algorithm>
#include <functional>
#include <optional>

using namespace velmor;
using namespace velmor::zk;

namespace {

// Checks the helper functions on plain text, with no terminal or database, so a wrong rule shows
// up here before the long tests below.
TEST(CardRegisterRules, CardsOfAResultAndTheCardValuesTheTransferWrites)
{
    // Three shapes of a result line: a long card number, a user whose card is 0, and a card
    // followed by the terminal's id, which must not become part of it.
    const QString result = QStringLiteral("\r\n00000001   ANA TORRES             123456789012345\r\n"
                                          "00000002   SIN TARJETA            0\r\n"
                                          "00000007   SIETECERO              100070          - 007");
    const QList<TerminalCard> cards = terminalCards(result);
    ASSERT_EQ(cards.size(), 3);
    // Fifteen digits do not fit into 32 bits, so this holds only if the card is kept as text.
    EXPECT_EQ(cards.at(0).card, QStringLiteral("123456789012345")); // the whole number
    EXPECT_EQ(cards.at(2).card, QStringLiteral("100070")); // not the terminal's id behind it
    // A card of "0" counts as no card, which is what makes mDescargar pass over such a user.
    EXPECT_FALSE(holdsCard(cards.at(1).card));
    EXPECT_TRUE(holdsCard(cards.at(0).card));
    // The limit itself is excluded: 100000 is not above it and 100001 is.
    EXPECT_FALSE(cardAbove100000(QStringLiteral("100000")));
    EXPECT_TRUE(cardAbove100000(QStringLiteral("100001")));
    EXPECT_EQ(userNumber(QStringLiteral("00004001")), QStringLiteral("4001"));
    QList<CardRow> rows(2);
    rows[0].card = QStringLiteral("100001");
    // The second argument is the row being saved. Row 1 asking for the card of row 0 is a
    // duplicate, while row 0 keeping its own card is not.
    EXPECT_TRUE(duplicateCard(rows, 1, QStringLiteral("100001")));
    EXPECT_FALSE(duplicateCard(rows, 0, QStringLiteral("100001")));
    EXPECT_FALSE(duplicateCard(rows, 1, QStringLiteral("0")));
}

// Gives each test a ZK terminal on the loopback address, a staff table that matches its users, and
// a controller to read it with. Employee n sits in grid row n - 1; rows kUsers and kUsers + 1 are
// 00004001 and 00004002, who are not on the terminal at first.
class CardRegister : public test::CollectionFixture, protected test::ControllerRun {
protected:
    static constexpr int kUsers = 3000;

    // The terminal must be running before it is registered, because its address goes into the
    // table the form loads.
    void SetUp() override
    {
        CollectionFixture::SetUp();
        // Without a database nothing further is set up; TearDown makes the same test, so it does
        // not restore globals that were never saved.
        if (!db)
            return;
        test::createSchemaTable(*db, "csystem");
        ASSERT_NO_FATAL_FAILURE(setUpControllerRun(dir, *db));

        address = test::startOnLoopback(server);
        ASSERT_FALSE(address.isEmpty());
        // Demo user n holds card 100000 + n, from 100001 for user 1 to 103000 for user 3000. User
        // 5 is the exception, with card 0.
        server.withStore([](ZkTerminalStore &s) {
            addDemoData(s, kUsers, 0);
            s.userById("5")->card = 0; // a user without a card
        });
        test::addDoorTerminal(*db, address);
        QStringList people;
        // Codes are padded to eight digits, so employee 1 is "00000001" with DNI 10000001, while
        // the terminal knows the same person as "1". The card column starts empty, so a card found
        // there later came from the download.
        for (int i = 1; i <= kUsers; ++i)
            people << QStringLiteral("('%1','EMPLEADO %2','%3','S','EMP01','GRU01','OPC01','')")
                          .arg(QString::number(i).rightJustified(8, '0'))
                          .arg(i)
                          .arg(10000000 + i);
        // Two employees for the transfer, one active and one not, each with a card above 100000
        // that no terminal user holds.
        people << "('00004001','ANA NUEVA','40014001','S','EMP01','GRU01','OPC01','500001')"
               << "('00004002','LUIS NUEVO','40024002','N','EMP01','GRU01','OPC01','500002')";
        db->exec(QStringLiteral("INSERT INTO personal (codperson, nomperson, dniperson, activo, gpempresa, gpgrupo,"
                                " gpopcional, rfnumero) VALUES %1")
                     .arg(people.join(',')));
        // Employee 5 has a card in the table but none on the terminal, which lets a test see that
        // the download leaves it alone.
        db->exec("UPDATE personal SET rfnumero='777777' WHERE codperson='00000005'");
        // Copied before the lines below change the globals, so that TearDown can put them back for
        // other tests.
        saved = globals();
        // Above the limit of 2, so the actions that write are allowed.
        globals().NNIVELACCESO = 5;
        globals().COPERADOR = "";
        globals().CDESTITULO1 = "EMPRESA DE PRUEBA";
        // Only the report that mListar prints is loaded.
        ASSERT_NO_FATAL_FAILURE(test::loadCollectionReports([](const QString &code) { return code == QLatin1String("MRTAR001"); }));
    }
    void TearDown() override
    {
        if (!db)
            return;
        globals() = saved;
        tearDownControllerRun();
    }
    // Columns go by number in the order of the grid: 7 is the state, 8 the code on the terminal
    // and 9 the card on the terminal.
    QString cell(const tRegistrousuarios &form, int row, int column) const
    {
        return form.grid()->item(row, column)->text();
    }
    // Selects rows as a user would in multiple mode. The numbers are rows of the view, equal to
    // those of the list as long as no filter is on.
    void selectRows(tRegistrousuarios &form, const QList<int> &rows)
    {
        // Switched first, because chosenRows() looks at the view's selection only when simple
        // selection is off.
        form.multiple()->setChecked(true);
        form.view()->clearSelection();
        // The Rows flag is needed: selectedRows() reports a row only when all its columns are
        // selected.
        for (int r : rows)
            form.view()->selectionModel()->select(form.view()->model()->index(r, 0),
                                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    ZkTerminalServer server;
    QString address;
    ProgramVariables saved;
    reports::test::RecordingPresenter presenter;
};

// Follows the cards the whole way: from the terminal into the grid, into the table, then two
// employees to the terminal and back, and last the printed listing.
TEST_F(CardRegister, ReadsThreeThousandCardsStoresThemAndTransfersTwoEmployees)
{
    tRegistrousuarios form;
    form.setControllerOptions(options);
    form.show();
    // The two employees who are not on the terminal are listed too, the inactive one among them,
    // which makes 3002 rows.
    ASSERT_EQ(form.grid()->rowCount(), kUsers + 2);
    // Called before connecting, to see the refusal.
    form.mDescargar();
    EXPECT_TRUE(boxes.has(QStringLiteral("Dispositivo Desconectado ")));
    // Entry 0 is the prompt, so 1 is the first real terminal.
    form.terminals()->setCurrentIndex(1);
    form.mConectar(); // reads the terminal at once
    ASSERT_TRUE(form.lconectado);
    EXPECT_EQ(form.connectionLabel()->text(), QStringLiteral("Equipo ZEM560 Conectado"));
    EXPECT_EQ(form.nLeerReloj, 1);
    EXPECT_EQ(cell(form, 0, 8), QStringLiteral("1"));
    EXPECT_EQ(cell(form, 0, 9), QStringLiteral("100001"));
    // Row 2999 is employee 3000, whose card is 100000 + 3000.
    EXPECT_EQ(cell(form, kUsers - 1, 9), QStringLiteral("103000"));
    // Row 4 is user 5, whose card was set to 0: the read shows the zero, and the download later
    // has to skip it.
    EXPECT_EQ(cell(form, 4, 9), QStringLiteral("0"));
    EXPECT_TRUE(cell(form, kUsers, 8).isEmpty()); // not on the terminal
    test::screenshot(form, "tRegistrousuarios");

    // A read is needed before the cards are stored.
    form.nLeerReloj = 0;
    form.mDescargar();
    EXPECT_TRUE(boxes.has(QStringLiteral("Primero debe realizar el proceso de lectura del reloj")));
    // Put back by hand, since the cards read earlier are still in the rows and a second read of
    // 3000 users is not needed.
    form.nLeerReloj = 1;
    form.multiple()->setChecked(true);
    form.view()->selectAll();
    form.mDescargar();
    EXPECT_TRUE(boxes.has(QStringLiteral("Proceso de Descarga de Tarjetas Terminado ")));
    // Counts the employees whose card equals 100000 plus their code. Employee 5 keeps 777777, and
    // the two extra ones hold 500001 and 500002 where 104001 and 104002 would be needed, so 2999
    // remain.
    EXPECT_EQ(count("SELECT COUNT(*) FROM personal WHERE rfnumero = CAST(100000 + CAST(codperson AS UNSIGNED) AS CHAR)"),
              kUsers - 1);
    // The user without a card keeps the stored one; the two not on the terminal keep theirs.
    EXPECT_EQ(db->scalar("SELECT rfnumero FROM personal WHERE codperson='00000005'").toString(), QStringLiteral("777777"));
    EXPECT_EQ(db->scalar("SELECT rfnumero FROM personal WHERE codperson='00004001'").toString(), QStringLiteral("500001"));

    // Two employees to the terminal, by DNI (the terminal's name mode "T"), and read back.
    selectRows(form, {kUsers, kUsers + 1});
    // Given beforehand, because the question is asked and answered inside mTransferir.
    boxes.answer(true);
    form.mTransferir();
    EXPECT_TRUE(boxes.has(QStringLiteral("¿Desea Transferir 2 Usuario(s) al Reloj 001?")));
    EXPECT_TRUE(boxes.has(QStringLiteral("Proceso de transferencia Terminado ")));
    // Returns a copy made while the store is held, as a pointer into it could not be used after
    // withStore ends. A missing user gives nothing instead of a crash.
    const auto user = [this](const char *id) {
        return server.withStore([id](ZkTerminalStore &s) {
            const UserEntry *u = s.userById(id);
            return u ? std::optional<UserEntry>(*u) : std::nullopt;
        });
    };
    ASSERT_TRUE(user("4001"));
    EXPECT_EQ(user("4001")->card, 500001u);
    // The terminal is of type "T", so the DNI stands where the name would be.
    EXPECT_EQ(user("4001")->name, "40014001");
    EXPECT_FALSE(user("4001")->disabled);
    ASSERT_TRUE(user("4002"));
    EXPECT_TRUE(user("4002")->disabled); // "xx": not active
    // Reads through the controller again, which checks the written users by the same way the form
    // gets them in daily use.
    form.mLeerReloj();
    EXPECT_EQ(cell(form, kUsers, 8), QStringLiteral("4001"));
    EXPECT_EQ(cell(form, kUsers, 9), QStringLiteral("500001"));
    EXPECT_EQ(cell(form, kUsers + 1, 9), QStringLiteral("500002"));

    form.mListar();
    ASSERT_EQ(presenter.runs.size(), 1);
    ASSERT_NE(presenter.runs.first().dataSet("adi"), nullptr);
    // The listing holds all rows, though only two are selected at this point.
    EXPECT_EQ(presenter.runs.first().dataSet("DSRELOJES")->rows.size(), kUsers + 2);
    const QString text = reports::test::pdfText(presenter.runs.first().pdf);
    for (const char *expected : {"LISTADO DE USUARIOS Y TARJETAS DEL RELOJ", "Reloj 001", "EMPLEADO 1", "100001"})
        EXPECT_TRUE(text.contains(QLatin1String(expected))) << expected;
    // Draws the first page as a picture for a person to look at. Its result is not checked, so the
    // test does not depend on the tool being installed.
    QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("70"),
                                                  QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                  QStringLiteral("1"), QStringLiteral("-singlefile"), presenter.runs.first().pdf,
                                                  QDir(QStringLiteral(VELMOR_SCREENSHOT_DIR)).filePath("MRTAR001")});
}

// Covers the refusals first and then one save that goes through, to the terminal as well as to the
// table.
TEST_F(CardRegister, GrabarSavesOneEmployeeAndRefusesADuplicateCard)
{
    tRegistrousuarios form;
    form.setControllerOptions(options);
    form.show();
    form.terminals()->setCurrentIndex(1);
    form.mConectar();
    ASSERT_TRUE(form.lconectado);
    form.selectRow(1); // 00000002
    form.rfidEdit()->setText(QStringLiteral("100001")); // the card of the first employee's terminal user
    // Multiple selection is refused before any question is asked, so no answer has to be prepared
    // here.
    form.multiple()->setChecked(true);
    form.mGrabar();
    EXPECT_TRUE(boxes.has(QStringLiteral("No se puede Guardar Mas de un Personal")));
    form.simple()->setChecked(true);
    // The first employee holds 100001 in the grid once the cards are stored.
    form.selectRow(0);
    // The duplicate check compares the staff cards in the rows, not the terminal column. Until
    // this download employee 1 has no staff card, and 100001 would not be seen as taken.
    form.multiple()->setChecked(true);
    form.view()->selectAll();
    form.mDescargar();
    form.simple()->setChecked(true);
    form.selectRow(1);
    form.rfidEdit()->setText(QStringLiteral("100001"));
    // The confirmation comes before the duplicate check, so it has to be answered with yes for the
    // check to be reached.
    boxes.answer(true);
    form.mGrabar();
    EXPECT_TRUE(boxes.has(QStringLiteral("Tarjeta Duplicada, No se puede Guardar ")));
    // The download gave employee 2 card 100002, and the refused save must leave it there.
    EXPECT_EQ(db->scalar("SELECT rfnumero FROM personal WHERE codperson='00000002'").toString(), QStringLiteral("100002"));

    // This employee is not on the terminal yet, so the save has to create the user there.
    form.selectRow(kUsers); // 00004001
    form.rfidEdit()->setText(QStringLiteral("600001"));
    form.activeCheck()->setChecked(false);
    boxes.answer(true);
    form.mGrabar();
    EXPECT_TRUE(boxes.has(QStringLiteral("Proceso Terminado")));
    // Card and active flag joined into one value: "600001" followed by "N".
    EXPECT_EQ(db->scalar("SELECT CONCAT(rfnumero, activo) FROM personal WHERE codperson='00004001'").toString(),
              QStringLiteral("600001N"));
    const auto u = server.withStore([](ZkTerminalStore &s) { return *s.userById("4001"); });
    EXPECT_EQ(u.card, 600001u);
    EXPECT_TRUE(u.disabled);
    // An inactive employee shows an empty state, not another word.
    EXPECT_EQ(cell(form, kUsers, 7), QString()); // not active any more
}

// What the grid shows of a terminal is what that terminal holds: connecting to another
// terminal clears the users and cards read from the one before.
TEST_F(CardRegister, ConnectingToAnotherTerminalShowsOnlyWhatThatOneHolds)
{
    // A second terminal with one user, who has the same number as employee 1 but another card, so
    // the two reads cannot be mistaken for each other.
    ZkTerminalServer canteen;
    const QString canteenAddress = test::startOnLoopback(canteen);
    ASSERT_FALSE(canteenAddress.isEmpty());
    canteen.withStore([](ZkTerminalStore &s) { s.addUser("1", "USUARIO 1", 900001u); });
    db->exec(QStringLiteral("INSERT INTO zfreloj (zfnumero,zfnombre,zftipo,zfip,zfcom,zfmodelo) VALUES"
                            " ('002','COMEDOR','F','%1','ZK','ZEM560')")
                 .arg(canteenAddress));
    tRegistrousuarios form;
    form.setControllerOptions(options);
    form.show();
    QToolBar *tools = form.findChild<QToolBar *>();
    ASSERT_NE(tools, nullptr);
    // Clicks the real toolbar button instead of calling the slot. The button is found by its text,
    // so it also proves that the text changes between connecting and disconnecting.
    const auto press = [tools](const char *text) {
        for (QAction *a : tools->actions())
            if (a->text() == QLatin1String(text))
                return QTest::mouseClick(tools->widgetForAction(a), Qt::LeftButton);
        // Reached when no button has that text; the lambda then fails the test without clicking
        // anything.
        ADD_FAILURE() << text;
    };
    struct Case {
        int entry;
        const char *first[2], *second[2]; // "Cod/Eq." and "Rfi/Eq." of employees 1 and 2
    };
    // Goes from terminal 1 to 2 and back. In the second step employee 2 must be blank, because the
    // canteen does not have that user and 100002 would be left from the door; the third step shows
    // that the cards come back with a new read.
    const Case cases[] = {{1, {"1", "100001"}, {"2", "100002"}}, {2, {"1", "900001"}, {"", ""}},
                          {1, {"1", "100001"}, {"2", "100002"}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.entry);
        form.terminals()->setCurrentIndex(c.entry);
        press("Conectarse"); // reads the terminal at once
        ASSERT_TRUE(form.lconectado);
        EXPECT_EQ(cell(form, 0, 8), QLatin1String(c.first[0]));
        EXPECT_EQ(cell(form, 0, 9), QLatin1String(c.first[1]));
        EXPECT_EQ(cell(form, 1, 8), QLatin1String(c.second[0]));
        EXPECT_EQ(cell(form, 1, 9), QLatin1String(c.second[1]));
        // The same button connects and disconnects, so the form must be disconnected before the
        // next round can connect.
        press("Desconectarse");
        ASSERT_FALSE(form.lconectado);
    }
}

// A failed store of the cards read, a failed transfer to the terminal and a failed save
// of one employee each say so and close the form, which lets its terminal go.
TEST_F(CardRegister, FailuresOfTheCardActionsCloseTheForm)
{
    // Each action gets a form of its own, since the failure under test closes it.
    enum class Action { Descargar, Transferir, Grabar };
    struct Case {
        const char *name;
        Action action;
        bool databaseGone; // else the terminal refuses the user's write
        const char *message;
    };
    for (const Case &c : {Case{"cards not stored", Action::Descargar, true, "Error al Descargar de Reloj 001"},
                          Case{"users not written", Action::Transferir, false, "Error al Transferir Usuario[s]"},
                          Case{"employee not saved", Action::Grabar, true, "Error al Grabar Datos"}}) {
        SCOPED_TRACE(c.name);
        // Messages add up over the rounds; without this a message of an earlier round could
        // satisfy a later check.
        boxes.clear();
        tRegistrousuarios form;
        form.setControllerOptions(options);
        form.show();
        form.terminals()->setCurrentIndex(1);
        form.mConectar();
        ASSERT_TRUE(form.lconectado);
        // The table is taken away only now, after the form has loaded the staff and read the
        // terminal, so the failure falls on the store alone.
        if (c.databaseGone)
            db->exec("RENAME TABLE personal TO personal_away");
        else
            server.addFault({FaultKind::Error, cmd::USER_WRQ, 0, 2001, -1});
        // Transfer and save ask for confirmation; the download does not, and leaves the answer
        // unused.
        boxes.answer(true);
        form.selectRow(kUsers); // 00004001
        switch (c.action) {
        case Action::Descargar:
            // Employee 00004001 has no card from the terminal and would be skipped, so all rows
            // are chosen to make sure that a store is tried.
            form.multiple()->setChecked(true);
            form.view()->selectAll();
            form.mDescargar();
            break;
        case Action::Transferir:
            form.mTransferir();
            break;
        case Action::Grabar:
            form.mGrabar();
            break;
        }
        // The table comes back and the faults go before the checks, so the next round starts from
        // a working database and terminal.
        if (c.databaseGone)
            db->exec("RENAME TABLE personal_away TO personal");
        server.clearFaults();
        // Looks for the beginning of the text, because the transfer adds the codes that failed:
        // "Error al Transferir Usuario[s]: 00004001". Any recorded box will do, as the
        // confirmation may stand before it.
        EXPECT_TRUE(std::any_of(boxes.boxes().begin(), boxes.boxes().end(), [&c](const auto &b) {
            return b.text.startsWith(QString::fromLatin1(c.message)) && b.title == QLatin1String("Aviso");
        }));
        EXPECT_FALSE(form.isVisible());
        EXPECT_FALSE(form.lconectado);
    }
}

} // namespace

namespace {

// The same register on a QW-family terminal (qwterm on port 5005 of its own address).
class QnCardRegister : public CardRegister {
protected:
    // Runs the ZK set-up first, because it creates the terminal's row, and then points that row to
    // the QW emulator. User 1 is put there with card 100001 under enrolment 11, the number the
    // form uses for cards.
    void SetUp() override
    {
        CardRegister::SetUp();
        if (!db)
            return;
        const QString qnAddress =
            test::startQnEmulator(emulator, 1, [](qwterm::TerminalModel &m) { m.addValueEnrolment(1, 11, 0, 100001); });
        ASSERT_FALSE(qnAddress.isEmpty());
        db->exec(QStringLiteral("UPDATE zfreloj SET zfcom='QN', zfip='%1'").arg(qnAddress));
    }
    // The emulator is stopped before the base class takes down the rest.
    void TearDown() override
    {
        test::stopQnEmulator(emulator);
        CardRegister::TearDown();
    }
    // Looks into the emulator's own store, past the form and the controller. It gives the card
    // number and whether the enrolment is enabled, or nothing when the user has no card there.
    std::optional<std::pair<std::uint32_t, bool>> card(std::uint32_t user)
    {
        return emulator.withModel([user](qwterm::TerminalModel &m) -> std::optional<std::pair<std::uint32_t, bool>> {
            const auto it = m.enrolments.find({user, 11});
            // The card is read as four bytes from offset 8, so bytes 8 to 11 must exist and a
            // record shorter than 12 is refused.
            if (it == m.enrolments.end() || it->second.record.size() < 12)
                return std::nullopt;
            return std::make_pair(vemlink::getU32(it->second.record.data() + 8), it->second.enabled);
        });
    }
    qwterm::Emulator emulator;
};

// The same round trip over the other link. It also shows that the dialog's link works after the
// read, for which it was closed and opened again.
TEST_F(QnCardRegister, TransfersCardsToAQwTerminalAndReadsThemBack)
{
    tRegistrousuarios form;
    form.setControllerOptions(options);
    form.show();
    form.terminals()->setCurrentIndex(1);
    form.mConectar();
    // On failure the first message the form showed is printed, which tells why it did not connect.
    ASSERT_TRUE(form.lconectado) << (boxes.boxes().isEmpty() ? "" : boxes.boxes().first().text.toStdString());
    EXPECT_EQ(cell(form, 0, 8), QStringLiteral("1"));
    EXPECT_EQ(cell(form, 0, 9), QStringLiteral("100001"));
    // Only user 1 is on this terminal, so employee 2 has no code there.
    EXPECT_TRUE(cell(form, 1, 8).isEmpty());

    selectRows(form, {kUsers, kUsers + 1});
    boxes.answer(true);
    form.mTransferir();
    EXPECT_TRUE(boxes.has(QStringLiteral("Proceso de transferencia Terminado ")));
    EXPECT_EQ(card(4001), std::make_optional(std::make_pair(500001u, true)));
    EXPECT_EQ(card(4002), std::make_optional(std::make_pair(500002u, false))); // not active
    // This second read shows that the controller can take the terminal over again after a
    // transfer.
    form.mLeerReloj();
    EXPECT_EQ(cell(form, kUsers, 8), QStringLiteral("4001"));
    EXPECT_EQ(cell(form, kUsers, 9), QStringLiteral("500001"));
}

} // namespace

namespace {

// "Activo" reaches the card the save writes, also for an employee who holds nothing but
// that card on the terminal.
TEST_F(QnCardRegister, GrabarEnablesAndDisablesTheCardItWrites)
{
    tRegistrousuarios form;
    form.setControllerOptions(options);
    form.show();
    form.terminals()->setCurrentIndex(1);
    form.mConectar();
    ASSERT_TRUE(form.lconectado);
    // Inactive first, then active: the first round creates the card as disabled and the second has
    // to enable one that is already there.
    for (const bool active : {false, true}) {
        SCOPED_TRACE(active);
        boxes.clear();
        // Selected in each round because a successful save moves on to the next employee.
        form.selectRow(kUsers); // 00004001, not on the terminal yet
        // The second round writes the card the employee already has, which is not a duplicate
        // since the own row is left out.
        form.rfidEdit()->setText(QStringLiteral("600001"));
        form.activeCheck()->setChecked(active);
        boxes.answer(true);
        form.mGrabar();
        EXPECT_TRUE(boxes.has(QStringLiteral("Proceso Terminado")));
        EXPECT_EQ(card(4001), std::make_optional(std::make_pair(600001u, active)));
        EXPECT_EQ(db->scalar("SELECT activo FROM personal WHERE codperson='00004001'").toString(),
                  QLatin1String(active ? "S" : "N"));
    }
}

} // namespace

namespace {

// The first matching stop box of `boxes` whose text begins with `text`, or nothing.
std::optional<QString> stopStartingWith(const test::RecordingMessages &boxes, const QString &text)
{
    // Returns the first match only; whether more boxes were shown is for the caller to count.
    for (const test::RecordedMessage &b : boxes.boxes())
        if (b.kind == QLatin1String("stop") && b.text.startsWith(text))
            return b.text;
    return std::nullopt;
}

// A step of the card register that the terminal fails names the step and the terminal, in
// one box, and the form closes: the terminal that drops the link while it is connected, or
// that is gone when its users and cards are read.
TEST_F(CardRegister, ATerminalThatFailsAStepIsToldInThatStepsWords)
{
    // Each case holds the step that is made to fail, the beginning of the message expected and,
    // where there is one, the reason it must contain.
    struct Case {
        const char *step;
        std::function<void(tRegistrousuarios &)> fail;
        const char *text;
        const char *reason;
    };
    const Case cases[] = {
        {"Conectarse",
         [this](tRegistrousuarios &form) {
             // The link drops when the terminal is asked for its model.
             server.addFault(Fault{.kind = FaultKind::Drop, .command = cmd::OPTIONS_RRQ, .times = -1});
             // The form closes itself inside this call, so the fault can be cleared right after
             // it.
             form.mConectar();
             server.clearFaults();
         },
         "Error al conectar al reloj 001", ""},
        {"Leer Reloj",
         [this](tRegistrousuarios &form) {
             form.mConectar();
             // Inside a lambda this leaves only the lambda; the checks in the loop below then fail
             // for the same case.
             ASSERT_TRUE(form.lconectado);
             // Stopped after a good connection, so it is the read that fails. The server stays
             // down from here on, which is why this case has to be the last.
             server.stop();
             // Drops what connecting may have shown, so the count below is that of the read alone.
             boxes.clear();
             form.mLeerReloj();
         },
         "Error al Leer de Reloj 001", "NO SE PUDO CONECTAR"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.step);
        boxes.clear();
        tRegistrousuarios form;
        form.setControllerOptions(options);
        form.show();
        form.terminals()->setCurrentIndex(1);
        c.fail(form);
        const auto shown = stopStartingWith(boxes, QString::fromLatin1(c.text));
        ASSERT_TRUE(shown) << (boxes.boxes().isEmpty() ? "no box" : boxes.boxes().last().text.toStdString());
        EXPECT_TRUE(shown->contains(QLatin1String(c.reason))) << shown->toStdString();
        // One box in all: a step that fails must not report it twice, for instance once for the
        // link and once for the step.
        EXPECT_EQ(boxes.count("stop") + boxes.count("info"), 1);
        EXPECT_FALSE(form.isVisible());
        EXPECT_FALSE(form.lconectado);
    }
}

} // namespace
