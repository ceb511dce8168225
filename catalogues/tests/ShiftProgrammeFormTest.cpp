// The shift programme over the test database: the consolidation of the work table into
// tareos with its counts, the withdrawal of a period, the form's grid applied to three
// employees, and the printed programme.

#include "CatalogueFixture.h"
#include "CatalogueForms.h"
#include "OpenRegistered.h"
#include "PdfText.h"
#include "ProgrammeStore.h"
#include "RecordingPresenter.h"
#include "Ttareos.h"

#include <QApplication>
#include <QDateEdit>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableView>

using namespace velmor;
using namespace velmor::programme;
using reports::test::RecordingPresenter;

namespace {

// Runs the shift programme against a real database, with three employees and two schedules
// inserted before each test. Some tests call the store directly, and others drive the Ttareos form
// through its grid, its work table and its consolidation into tareos. Results are read back with
// SQL, so they show what was really stored. Message boxes are collected in boxes, where an answer
// must be queued before the call that asks. The work table outlives the form that made it, so the
// order of steps within a test matters.
class ShiftProgrammeForm : public test::CatalogueFixture {
protected:
    // A skip in the base SetUp only returns from that function, so it has to be checked here
    // before the database is used.
    void SetUp() override
    {
        CatalogueFixture::SetUp();
        if (IsSkipped())
            return;
        db->exec("INSERT INTO personal (codperson, nomperson, dniperson, gpempresa, tipotrab) VALUES"
                 " ('00000001','ANA','11','E1','O'), ('00000002','BETO','22','E1','E'), ('00000003','CARLA','33','E1','')");
        // A schedule keeps its second span in pair 3, while a consolidated tareo has it in pair 2.
        // MT gives 4 + 4 = 8 h, and NO crosses midnight for 4 + 3 = 7 h.
        db->exec("INSERT INTO horario (codhorario, ingreso1, salida1, ingreso3, salida3) VALUES"
                 " ('MT','08:00','12:00','13:00','17:00'), ('NO','22:00','02:00','03:00','06:00')");
    }
    // Five days are worked and two left empty, counted from the start date and not by weekday. Of
    // 31 days, 23 are worked and 8 are empty. The empty ones are applied too, so three employees
    // make 93 rows.
    static WorkProgramme programmeOf31Days(const QDate &start)
    {
        QList<ProgrammeDay> grid = emptyDays(start, start.addDays(30));
        for (int d = 0; d < grid.size(); ++d)
            if (d % 7 < 5)
                assign(grid[d], {"MT", "08:00", "12:00", "13:00", "17:00", {}});
        WorkProgramme p;
        for (const char *c : {"00000001", "00000002", "00000003"})
            p.apply(c, grid);
        return p;
    }
    // Joins the eight columns into one text for a single comparison. CONCAT_WS skips NULL, so the
    // seven bars of an empty day also show that its columns hold empty strings.
    QString row(const char *code, const QDate &d) const
    {
        return db->scalar(QStringLiteral("SELECT CONCAT_WS('|', ing1, sal1, ing2, sal2, ing3, sal3, horas, horario)"
                                         " FROM tareos WHERE codperson = '%1' AND fecha = '%2'")
                              .arg(QLatin1String(code), d.toString("yyyy-MM-dd")))
            .toString();
    }
};

TEST_F(ShiftProgrammeForm, ConsolidationWritesEveryDayOnceAndARerunOnlyUpdates)
{
    const QDate start(2014, 8, 1);
    // Three of these rows fall on an employee and day of the programme and must be overwritten.
    // The fourth belongs to an employee outside it and must stay.
    db->exec("INSERT INTO tareos (codperson, fecha, ing1, horario, codesc1, codcic1, codmat1) VALUES"
             " ('00000001','2014-08-01','07:00','XX','','',''), ('00000001','2014-08-06','07:00','XX','','',''),"
             " ('00000002','2014-08-02','07:00','XX','','',''), ('00000009','2014-08-02','07:00','XX','','','')");
    TModulo modulo;
    ProgrammeStore store(modulo);
    const WorkProgramme p = programmeOf31Days(start);
    const ProgrammeConsolidation first = store.consolidate(p.rows(), nullptr, 40);
    EXPECT_FALSE(first.failed);
    // The programme has 93 rows, 3 of which already exist, so 90 are added. With the row of the
    // other employee the table holds 94.
    EXPECT_EQ(first.added, 90);
    EXPECT_EQ(first.updated, 3);
    EXPECT_EQ(first.refused, 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tareos"), 94);
    EXPECT_EQ(row("00000001", start), "08:00|12:00|13:00|17:00|||08:00|MT");
    EXPECT_EQ(row("00000001", start.addDays(5)), "|||||||"); // a cleared day replaces the old one
    // Day 30 is the third of its group of seven (30 % 7 = 2), so it is worked. Day 6 is empty but
    // still has its row.
    EXPECT_EQ(row("00000003", start.addDays(30)), "08:00|12:00|13:00|17:00|||08:00|MT");
    EXPECT_EQ(row("00000003", start.addDays(6)), "|||||||");
    EXPECT_EQ(row("00000009", start.addDays(1)), "07:00|||||||XX");

    // Nothing changed since the first run, but each of the 93 rows counts as updated, not as
    // skipped.
    const ProgrammeConsolidation again = store.consolidate(p.rows());
    EXPECT_EQ(again.added, 0);
    EXPECT_EQ(again.updated, 93);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tareos"), 94);

    // Rows the server refuses are counted apart; the others are written.
    db->exec("DELETE FROM tareos");
    // The trigger acts on inserts, so the table is emptied first to make every row one.
    db->exec("CREATE TRIGGER tareos_refuses BEFORE INSERT ON tareos FOR EACH ROW"
             " BEGIN IF NEW.codperson = '00000002' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'; END IF; END");
    const ProgrammeConsolidation refused = store.consolidate(p.rows(), nullptr, 40);
    // The 31 rows of one employee are refused, and the 62 of the other two still arrive.
    EXPECT_EQ(refused.added, 62);
    EXPECT_EQ(refused.refused, 31);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tareos"), 62);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tareos WHERE codperson = '00000002'"), 0);
}

TEST_F(ShiftProgrammeForm, WithdrawalRemovesExactlyThePeriod)
{
    db->exec("INSERT INTO tareos (codperson, fecha, codesc1, codcic1, codmat1) VALUES"
             " ('00000001','2014-07-31','','',''), ('00000001','2014-08-01','','',''), ('00000001','2014-08-31','','',''),"
             " ('00000001','2014-09-01','','',''), ('00000002','2014-08-10','','','')");
    TModulo modulo;
    ProgrammeStore store(modulo);
    // Both ends belong to the period: the first and last of August go, and the days just outside
    // it stay. The other employee has a row inside the period, which must remain.
    EXPECT_EQ(store.withdraw("00000001", QDate(2014, 8, 1), QDate(2014, 8, 31)), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tareos WHERE codperson = '00000001'"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tareos WHERE fecha = '2014-09-01'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tareos WHERE codperson = '00000002'"), 1);
}

// Days are chosen from the keyboard as from the mouse: Shift with the arrow keys or a Shift
// click stretches the range from where it began, also after codes were typed into it.
TEST_F(ShiftProgrammeForm, ARangeOfDaysIsChosenWithShiftAndTheArrowsOrTheMouse)
{
    // Each case is a short script of operator steps, replayed in order on a form of its own.
    enum Step { Down, Up, ShiftDown, ShiftUp, ShiftClick, TypeMT, TypeN };
    const struct {
        const char *name;
        int start; // -1: where the grid puts the operator
        QList<Step> steps;
        QStringList codes; // of days 0 to 7 afterwards
    } cases[] = {
        {"down twice", 2, {ShiftDown, ShiftDown, TypeMT}, {"", "", "MT", "MT", "MT", "", "", ""}},
        {"up twice", 6, {ShiftUp, ShiftUp, TypeMT}, {"", "", "", "", "MT", "MT", "MT", ""}},
        {"an arrow alone moves", 2, {ShiftDown, Down, TypeMT}, {"", "", "", "", "MT", "", "", ""}},
        {"typed then stretched", 2, {ShiftDown, TypeMT, ShiftDown, TypeN}, {"", "", "N", "N", "N", "", "", ""}},
        {"back over the start", 4, {ShiftDown, ShiftUp, ShiftUp, TypeMT}, {"", "", "", "MT", "MT", "", "", ""}},
        {"shift click", 1, {ShiftClick, TypeMT}, {"", "MT", "MT", "MT", "", "", "", ""}},
        {"from the first day the grid offers", -1, {ShiftDown, ShiftDown, TypeMT}, {"MT", "MT", "MT", "", "", "", "", ""}},
    };
    // Key and mouse events as the window system delivers them to the focused grid.
    const auto key = [](QWidget *to, int k, Qt::KeyboardModifiers mods, const QString &text = {}) {
        // The event is delivered at once, so the grid has finished with one key before the next is
        // sent. An event passed to sendEvent stays with the caller and can live on the stack.
        QKeyEvent press(QEvent::KeyPress, k, mods, text);
        QApplication::sendEvent(to, &press);
        QKeyEvent release(QEvent::KeyRelease, k, mods, text);
        QApplication::sendEvent(to, &release);
    };
    const auto shiftClick = [](QWidget *to, const QPoint &at) {
        for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            // Qt leaves the released button out of the button state, so the release carries none
            // while the press carries the left one.
            QMouseEvent e(t, QPointF(at), QPointF(to->mapToGlobal(at)), Qt::LeftButton,
                          t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::ShiftModifier);
            QApplication::sendEvent(to, &e);
        }
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Ttareos form;
        form.show();
        // Days 0 to 7 are read at the end, and the period here is whatever the form starts with.
        ASSERT_GE(form.grid().size(), 8);
        QTableView *days = form.dias;
        QFocusEvent focusIn(QEvent::FocusIn, Qt::TabFocusReason); // tabbed into: the grid offers its first day
        QApplication::sendEvent(days, &focusIn);
        // Sets where the range begins. The case with -1 leaves this out and depends on the day
        // chosen when the grid took the focus.
        if (c.start >= 0)
            days->setCurrentIndex(days->model()->index(c.start, 0));
        // In "back over the start" the range goes from 4-5 to 4 and then to 3-4, so the starting
        // day stays in it. In "typed then stretched" it still begins at day 2 after typing, and N
        // replaces MT on days 2 to 4. A plain arrow leaves from the moving end: with 2-3 chosen it
        // goes to day 4 alone.
        for (Step step : c.steps) {
            switch (step) {
            case Down: key(days, Qt::Key_Down, Qt::NoModifier); break;
            case Up: key(days, Qt::Key_Up, Qt::NoModifier); break;
            case ShiftDown: key(days, Qt::Key_Down, Qt::ShiftModifier); break;
            case ShiftUp: key(days, Qt::Key_Up, Qt::ShiftModifier); break;
            case ShiftClick:
                // The rectangle of a cell is in viewport coordinates, so the click goes to the
                // viewport, whereas keys go to the table itself. Two rows below the start gives
                // three chosen days.
                shiftClick(days->viewport(), days->visualRect(days->model()->index(c.start + 2, 1)).center());
                break;
            case TypeMT: // the capital typed with Shift held
                // Shift held for a capital must not stretch or drop the range. The small t still
                // ends up as MT in the grid.
                key(days, Qt::Key_M, Qt::ShiftModifier, QStringLiteral("M"));
                key(days, Qt::Key_T, Qt::NoModifier, QStringLiteral("t"));
                break;
            case TypeN: key(days, Qt::Key_N, Qt::NoModifier, QStringLiteral("n")); break;
            }
        }
        QStringList codes;
        // Days outside the range are compared too, so a range that is too wide also fails.
        for (int d = 0; d < 8; ++d)
            codes << form.grid().at(d).code;
        EXPECT_EQ(codes, c.codes);
    }
}

TEST_F(ShiftProgrammeForm, TheGridIsTypedAppliedToThreeEmployeesAndConsolidated)
{
    Ttareos form;
    form.show();
    ASSERT_EQ(form.staff().size(), 3);
    // The type stored as O is shown as a word.
    EXPECT_EQ(form.staff().first().tipo, "Obrero");
    EXPECT_EQ(form.grid().size(), 31);
    // Opening the form offers no earlier programme but already creates the work table.
    EXPECT_FALSE(boxes.has("Existe un Archivo")); // no work table yet
    EXPECT_TRUE(workTableExists());

    form.fechaIni->setDate(QDate(2014, 8, 1));
    // The first of September makes 32 days, one more than a period may hold.
    form.fechaFin->setDate(QDate(2014, 9, 1));
    form.ajustafechas();
    EXPECT_TRUE(boxes.has("Ingrese correctamente las fechas"));
    form.fechaFin->setDate(QDate(2014, 8, 31));
    // The work table already exists, so the change of dates asks a question, and its answer has to
    // be waiting.
    boxes.answer(false); // rebuild the work table for the new period
    form.ajustafechas();
    ASSERT_EQ(form.grid().size(), 31);

    // Keys act on all the chosen days together, so day 2 gets the 8 h as well.
    form.selectDays({0, 1, 2});
    form.aTareosKeyDown(Qt::Key_M);
    form.aTareosKeyDown(Qt::Key_T);
    EXPECT_EQ(form.grid().at(0).code, "MT");
    EXPECT_EQ(form.grid().at(2).horas, "08:00");
    form.selectDays({3});
    form.aTareosKeyDown(Qt::Key_X);
    // No schedule has this code, so the day keeps the letter and has no times.
    EXPECT_EQ(form.grid().at(3).code, "X");
    EXPECT_EQ(form.grid().at(3).ing, "");
    // Row 1 is the second schedule, NO, and fasignar puts it on the chosen day without any typing.
    form.horarios->selectRow(1);
    form.selectDays({4});
    form.fasignar();
    EXPECT_EQ(form.grid().at(4).code, "NO");
    EXPECT_EQ(form.grid().at(4).horas, "07:00");

    form.multiple->setChecked(true);
    form.selectStaff({0, 1, 2});
    // Earlier boxes must be gone, because the question is looked for as the first one.
    boxes.clear();
    form.faplicar();
    EXPECT_EQ(boxes.boxes().first().text, "¿Desea establecer los 31 dias de trabajo, a los 3 usuarios ?");
    EXPECT_TRUE(boxes.has("Proceso finalizado"));
    // 31 days for 3 employees make 93 rows, the days left empty included.
    EXPECT_EQ(form.work().size(), 93);
    EXPECT_EQ(form.grid().at(0).code, ""); // the grid is empty again
    EXPECT_THAT(screenshot(form, "Ttareos"), testing::IsEmpty());

    boxes.clear();
    form.fterminapersl();
    // Counts are padded to five places. The tareos table was empty, so all rows are new.
    EXPECT_EQ(boxes.boxes().last().text, "Se agregaron    93 Se actualizaron     0 Registros ");
    // The fifth of August is day 4, the one given NO by picking it.
    EXPECT_EQ(row("00000002", QDate(2014, 8, 5)), "22:00|02:00|03:00|06:00|||07:00|NO");

    // Review and withdrawal of one employee.
    form.multiple->setChecked(false);
    // Review has to be on before the employee is chosen, since the choice then loads the stored
    // programme.
    form.setReview(true);
    form.selectStaff({1});
    EXPECT_EQ(form.reviewed().size(), 31);

    // A reviewed programme kept in memory replaces the grid on request.
    form.fcopiar();
    EXPECT_TRUE(boxes.has("Se ha almacenado en Memoria este Tareo  "));
    // Applying emptied the grid, so the codes seen now can only come from the copied programme.
    form.ffajustar();
    EXPECT_EQ(form.grid().at(4).code, "NO");
    EXPECT_EQ(form.grid().at(0).code, "MT");
    boxes.clear();
    form.fretirar();
    EXPECT_TRUE(boxes.has("Se Han eliminado    31 Registros del Codigo 00000002"));
    // The withdrawal reaches both places: the work table goes from 93 to 62 rows, and tareos loses
    // every row of that employee.
    EXPECT_EQ(form.work().size(), 62);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tareos WHERE codperson = '00000002'"), 0);
    form.setReview(false);
    // With review off the withdrawal is refused with a message.
    boxes.clear();
    form.fretirar();
    EXPECT_TRUE(boxes.has("Solo se puede retirar cuando la opcion de revision esta activada."));

    // The work table is offered again next time.
    boxes.clear();
    Ttareos again;
    again.show();
    EXPECT_TRUE(boxes.has("Existe un Archivo de Programacion de Horarios "));
    // The second form finds the 62 rows left by the first and takes its start date from them, not
    // from its default period.
    EXPECT_EQ(again.work().size(), 62);
    EXPECT_EQ(again.fechaIni->date(), QDate(2014, 8, 1));
}

// Opened from the menu on the smallest screen the forms are drawn for, the day grid shows
// every day of a 31-day period whole, without scrolling.
TEST_F(ShiftProgrammeForm, AMonthOfDaysIsReadWithoutScrolling)
{
    registerCatalogueForms();
    // A failed assertion inside the callback leaves only the callback, so -1 would remain and make
    // the last check fail.
    int shown = -1;
    const bool opened = test::openRegistered<Ttareos>(QStringLiteral("Ttareos"), [&](Ttareos &form) {
        // Row positions are read only after pending layout and resize events have been handled.
        QApplication::processEvents();
        ASSERT_EQ(form.grid().size(), 31);
        QTableView *days = form.dias;
        shown = 0;
        // A row counts only if its top and bottom both lie within the viewport, so one cut at the
        // edge does not.
        for (int r = 0; r < days->model()->rowCount(); ++r)
            if (days->rowViewportPosition(r) >= 0
                && days->rowViewportPosition(r) + days->rowHeight(r) <= days->viewport()->height())
                ++shown;
        EXPECT_EQ(days->verticalScrollBar()->maximum(), 0);
    });
    // Removes the registered openers before any assertion can end the test, so they do not stay
    // for later ones.
    formOpeners().clear();
    ASSERT_TRUE(opened);
    EXPECT_EQ(shown, 31);
}

// A typed code of a schedule without hours leaves the day as it was: code, times and hours.
// Multiple selection with no employee marked still asks, with 0 users.
TEST_F(ShiftProgrammeForm, AZeroHourCodeKeepsTheDayAndNoMarkedEmployeeIsAskedAbout)
{
    db->exec("INSERT INTO horario (codhorario, ingreso1, salida1, ingreso3, salida3) VALUES ('Z','','','','')");
    Ttareos form;
    form.show();
    form.selectDays({0});
    form.aTareosKeyDown(Qt::Key_M);
    form.aTareosKeyDown(Qt::Key_T);
    ASSERT_EQ(form.grid().at(0).code, "MT");
    const ProgrammeDay before = form.grid().at(0);
    // After the two letters of MT a third key starts a new code. Z exists but has no hours, so the
    // key is dropped, unlike an unknown code, which is kept and clears the times.
    form.aTareosKeyDown(Qt::Key_Z);
    const ProgrammeDay after = form.grid().at(0);
    EXPECT_EQ(after.code, before.code);
    EXPECT_EQ(QStringList({after.ing, after.ref1, after.ref2, after.sal, after.horas}),
              QStringList({before.ing, before.ref1, before.ref2, before.sal, before.horas}));
    EXPECT_EQ(after.horas, "08:00");

    form.multiple->setChecked(true);
    form.selectStaff({});
    boxes.clear();
    // The refusal is queued before the call, and with it nothing reaches the work table.
    boxes.answer(false);
    form.faplicar();
    // The question must exist before its text is read.
    ASSERT_EQ(boxes.count("ask"), 1);
    // The number of days comes from the grid because this test sets no period.
    EXPECT_EQ(boxes.boxes().first().text,
              QString("¿Desea establecer los %1 dias de trabajo, a los 0 usuarios ?").arg(form.grid().size()));
    EXPECT_EQ(boxes.boxes().first().title, " Confirme para Establecerlos");
    EXPECT_EQ(form.work().size(), 0);
}

TEST_F(ShiftProgrammeForm, ThePrintedProgrammeHoldsEveryEmployee)
{
    loadListingTemplates();
    // A second ANA shows that employees are told apart by code and not by name.
    db->exec("INSERT INTO personal (codperson, nomperson) VALUES ('00000004','ANA')");
    db->exec("INSERT INTO tareos (codperson, fecha, ing1, sal1, ing2, sal2, horas, horario, codesc1, codcic1, codmat1)"
             " VALUES ('00000001','2014-08-01','08:00','12:00','13:00','17:00','08:00','MT','','',''),"
             " ('00000001','2014-08-02','08:00','12:00','13:00','17:00','08:00','MT','','',''),"
             " ('00000004','2014-08-31','22:00','02:00','03:00','06:00','07:00','NO','','','')");
    // The presenter has to exist before printing, since it records the run that is checked below.
    RecordingPresenter presenter;
    Ttareos form;
    form.show();
    form.fechaIni->setDate(QDate(2014, 8, 1));
    form.fechaFin->setDate(QDate(2014, 8, 31));
    form.fimprimir();
    ASSERT_EQ(presenter.runs.size(), 1);
    const auto &run = presenter.runs.first();
    EXPECT_EQ(run.title, "Listado de Personal con Tareos Programados");
    ASSERT_NE(run.dataSet("oDataSet"), nullptr);
    // Name, code, 31 days and the total make 34 columns. Employees without tareos in the period
    // get no row.
    EXPECT_EQ(run.dataSet("oDataSet")->fields.size(), 34);
    EXPECT_EQ(run.dataSet("oDataSet")->rows.size(), 2); // two employees named ANA
    ASSERT_NE(run.dataSet("oDataSet1"), nullptr);
    // Headings count from 0, so position 30 is the last day of the period.
    EXPECT_EQ(run.dataSet("oDataSet1")->rows.first().at(30), "31/08");
    const QString text = reports::test::pdfText(run.pdf);
    // 16:00 is the sum of two days of 8 h, and 7:00 is the single night of the other ANA.
    for (const char *t : {"LISTADO DE PERSONAL CON TAREOS PROGRAMADOS", "00000001", "00000004", "ANA", "01/08", "31/08",
                          "16:00", "7:00", "Del 01/08/2014 al 31/08/2014"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(t))) << t << "\n" << text.toStdString();
    EXPECT_EQ(globals().CFECHA, QDate::currentDate().toString("dd/MM/yyyy"));

    // A period without tareos ends in a message, and nothing is handed to the presenter.
    presenter.runs.clear();
    form.fechaIni->setDate(QDate(2015, 1, 1));
    form.fechaFin->setDate(QDate(2015, 1, 31));
    form.fimprimir();
    EXPECT_TRUE(boxes.has("No hay tareos registrados en ese periodo"));
    EXPECT_TRUE(presenter.runs.isEmpty());
}

} // namespace
