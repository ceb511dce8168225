// The leave forms offscreen on the test server: vacations, day and hour permissions, the
// holiday calendar and the vacation listing, their writes, refusals and prints, and the
// processed days the period processing makes of what they store.

#include "FormScreenshot.h"
#include "DatabaseSuite.h"
#include "PdfText.h"
#include "RecordingPresenter.h"
#include "SchemaTables.h"
#include "OpenRegistered.h"
#include "ShownForms.h"

#include "PeriodRun.h"
#include "ReportCatalogue.h"
#include "StaffList.h"
#include "LeaveForms.h"
#include "TFeriados.h"
#include "TFormpermisoshora2.h"
#include "TPermisito.h"
#include "Tvacaciones.h"
#include "tlistvacaciones.h"

#include "app/ProgramVariables.h"
#include "app/QtTranslations.h"
#include "db/TModulo.h"
#include "mainwindow/FormOpeners.h"
#include "ui/Progress.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyleOptionComboBox>
#include <QTableView>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>
#include <QTranslator>
#include <gtest/gtest.h>
#include <algorithm>

using namespace velmor;
using reports::test::RecordingPresenter;

namespace {

void screenshot(QWidget &form)
{
    EXPECT_THAT(velmor::test::saveScreenshot(form, form.objectName()), testing::IsEmpty()) << form.objectName().toStdString();
}

// A folder that cannot be read gives an empty list instead of a failure here; the tests that print
// would then fail at their own checks.
QList<reports::ReportRow> templates(const char *folder)
{
    return reports::readTemplateSources(QStringLiteral(LEAVE_CATALOGUE) + QLatin1Char('/') + QLatin1String(folder))
        .value_or(QList<reports::ReportRow>());
}

// Shared fixture: a set of empty tables with one schedule, four concepts and three employees, full
// operator rights, and the helpers that drive the vacation form. The other fixtures below derive
// from it and add their own rows.
class LeaveForms : public test::DatabaseSuite<LeaveForms> {
public:
    static constexpr const char *kPrefix = "leaveforms";

protected:
    void SetUp() override
    {
        DatabaseSuite::SetUp();
        // A skip raised in the base SetUp only leaves that function, so each derived SetUp has to
        // ask before it touches the database.
        if (IsSkipped())
            return;
        for (const char *t : {"asiste", "incidencia", "personal", "gconceptos", "feriado", "horario", "gpgrupo",
                              "gpopcion", "gpempres", "csystem", "bpdata", "tareos"})
            test::createTable(*db, t);
        db->exec("INSERT INTO horario (codhorario, ingreso1, salida1, ingreso2, salida2, ingreso3, salida3, descanso,"
                 " thorario, corteds, cierredia) VALUES ('01','08:00','12:00','00:00','00:00','13:00','17:00',' DO_',"
                 "'N','05:00','')");
        db->exec("INSERT INTO gconceptos VALUES ('V','Vacaciones','VAC','D','N'),('P','Permiso','PER','H',' '),"
                 " ('M','Descanso Medico','DME','D',' '),('C','Comision','COM','D',' ')");
        db->exec("INSERT INTO gpempres (gpempresa, gprazonsoc) VALUES ('EMP01','Empresa Uno SAC')");
        db->exec("INSERT INTO gpgrupo (gpgrupo, gpdesgrup) VALUES ('GRU01','Oficina')");
        db->exec("INSERT INTO gpopcion (gpopcion, gpdesopc1) VALUES ('OPC01','Lima')");
        // `seguro` gives the length of the vacation: 15 days for the first employee, 30 for the
        // second, none for the third, who is therefore refused. Changing these values breaks the
        // day counts of the tests below.
        db->exec("INSERT INTO personal (codperson, nomperson, dniperson, activo, gpempresa, gpgrupo, gpopcional,"
                 " tipotrab, horario, seguro, fechaing) VALUES"
                 " ('00000001','O''BRIEN PEREZ, ANA','11111111','S','EMP01','GRU01','OPC01','E','01','15','2010-01-04'),"
                 " ('00000002','QUISPE MAMANI, LUIS','22222222','S','EMP01','GRU01','OPC01','O','01','30','2011-05-02'),"
                 " ('00000003','SIN PERIODO, JOSE','33333333','S','EMP01','GRU01','OPC01','E','01','','2012-02-01')");
        // The operator's level and rights are program-wide, and several tests change them; this
        // copy is put back in TearDown.
        saved = globals();
        globals().NNIVELACCESO = 5;
        globals().COPERADOR = QStringLiteral("ADMIN");
        globals().AOPERADOR.clear();
        // Grants each of the 22 options; VacationActionsFollowTheRights later takes one away by
        // its index.
        for (int i = 0; i < 22; ++i)
            globals().AOPERADOR.append(QStringLiteral("S"));
    }
    void TearDown() override
    {
        // After a skip `saved` was never filled, and copying it back would wipe the real globals.
        if (!IsSkipped())
            globals() = saved;
    }

    int count(const QString &sql) const { return db->scalar(sql).toInt(); }
    QString text(const QString &sql) const { return db->scalar(sql).toString(); }
    // Counts question boxes whose text contains the given part; information and error boxes are
    // left out, so a test can prove that something was asked exactly once.
    int asks(const QString &textPart) const
    {
        int n = 0;
        for (const auto &b : boxes.boxes())
            n += b.kind == QLatin1String("ask") && b.text.contains(textPart);
        return n;
    }

    // Brings the form to one employee's year. The order matters: the period is set first, and
    // mSelectArray then reads the list for the employee selected in it.
    static void yearOf(Tvacaciones &form, const QString &employee, int year)
    {
        form.periodStart()->setDate(QDate(year, 1, 1));
        // Setting a date in code does not leave the field, so the handler of its exit is called by
        // hand.
        form.fechainiExit();
        // Inside a helper a failed ASSERT returns from the helper only; the calling test goes on.
        ASSERT_TRUE(form.staff()->selectCode(employee));
        form.mSelectArray();
    }

    // Walks through the entry as an operator would. The save question is answered with yes unless
    // a test queued another answer with boxes.answer.
    static void addVacation(Tvacaciones &form, const QDate &start, const QString &authoriser)
    {
        form.mNuevoVaca();
        form.start()->setDate(start);
        form.authoriser()->setText(authoriser);
        form.mGuardar();
    }

    ProgramVariables saved;
};

// ---- Vacations

TEST_F(LeaveForms, AFifteenDayVacationWritesItsDaysAndOneNote)
{
    Tvacaciones form;
    yearOf(form, "00000001", 2014);
    // The authoriser ends in a blank on purpose: the note is expected without it.
    addVacation(form, QDate(2014, 3, 3), "00000002 QUISPE MAMANI, LUIS - ");
    // Vacation days are stored with control "OK", unlike day permissions, whose control stays
    // empty. From 3 March, 15 days counted inclusively end on the 17th.
    EXPECT_EQ(count("SELECT COUNT(*) FROM asiste WHERE estado = 'V' AND hora = 'xx' AND control = 'OK'"), 15);
    EXPECT_EQ(text("SELECT MIN(fecha) FROM asiste"), "2014-03-03");
    EXPECT_EQ(text("SELECT MAX(fecha) FROM asiste"), "2014-03-17");
    EXPECT_EQ(count("SELECT COUNT(*) FROM incidencia"), 1);
    // A vacation has a single note, placed on its first day and marked with tipo X.
    EXPECT_EQ(text("SELECT CONCAT(fecha,'|',hora,'|',horaf,'|',tipo,'|',descripcio) FROM incidencia"),
              "2014-03-03|xx|xx|X|00000002 QUISPE MAMANI, LUIS -");
    // The total is padded to three digits.
    EXPECT_EQ(form.total()->text(), "015");
    EXPECT_EQ(form.vacationDays()->rowCount(), 15);
    // 3 March 2014 was a Monday.
    EXPECT_EQ(form.vacationDays()->text(0, 0), "Lun");
    EXPECT_EQ(asks("Esta seguro de Agregar Vacaciones"), 1);

    boxes.clear();
    form.mNuevoVaca(); // a second vacation in the year
    EXPECT_TRUE(boxes.has("Ya existe Vacaciones para este periodo"));
    // This employee has an empty `seguro`, so there is no length to assign.
    yearOf(form, "00000003", 2014);
    form.mNuevoVaca();
    EXPECT_TRUE(boxes.has("No tiene asignado Periodo Vacacional"));
    yearOf(form, "00000001", 2014);
    screenshot(form);
}

// Agregar looks at the period as stored: a vacation another station added after the list
// was read is found, and a period that cannot be read opens no entry.
TEST_F(LeaveForms, AgregarChecksTheStoredPeriodAndTheStartIsTypedKeyByKey)
{
    Tvacaciones form;
    // The form must be shown, because isVisible at the end of the test is false for a child of a
    // hidden window.
    form.show();
    yearOf(form, "00000001", 2014);
    {
        // A second form on the same database plays the other station; it adds its vacation after
        // the first form has read its list.
        Tvacaciones other;
        yearOf(other, "00000001", 2014);
        other.mNuevoVaca();
        other.start()->setFocus(Qt::OtherFocusReason);
        // Day, month and year are typed without separators; the field has to move from one section
        // to the next by itself.
        QTest::keyClicks(other.start(), QStringLiteral("03032014"));
        EXPECT_EQ(other.start()->date(), QDate(2014, 3, 3));
        // No authoriser was entered, and the vacation is stored all the same.
        other.mGuardar();
    }
    ASSERT_EQ(count("SELECT COUNT(*) FROM asiste WHERE estado = 'V'"), 15);
    boxes.clear();
    // The list of this form is still empty, so the refusal can come only from reading the table
    // again.
    form.mNuevoVaca();
    EXPECT_TRUE(boxes.has("Ya existe Vacaciones para este periodo"));
    EXPECT_FALSE(form.guardar()->isEnabled());

    // This employee has no vacation, so the refusal that follows is caused by the failed read
    // alone.
    yearOf(form, "00000002", 2014);
    // Renaming takes the table away without losing its rows. It is put back before the checks, so
    // that a failing one does not leave the schema broken.
    db->exec("RENAME TABLE asiste TO asiste_aparte");
    boxes.clear();
    form.mNuevoVaca();
    db->exec("RENAME TABLE asiste_aparte TO asiste");
    // The text for an unreadable period differs from the one for a vacation that was found.
    EXPECT_TRUE(boxes.has("Existe Vacaciones para este Periodo Vacacional"));
    EXPECT_FALSE(form.guardar()->isEnabled()) << "no entry on a period that could not be read";
    EXPECT_TRUE(form.detailPanel()->isVisible());
}

TEST_F(LeaveForms, ARealPunchInTheRangeRefusesTheWholeVacation)
{
    // One punch for each half of the test: 10 March lies in the range of 3 to 17 March, and 2
    // January in that of 20 December to 3 January.
    db->exec("INSERT INTO asiste (codpersona, fecha, hora) VALUES ('00000001','2014-03-10','08:00:00'),"
             " ('00000001','2015-01-02','08:03:00')");
    Tvacaciones form;
    yearOf(form, "00000001", 2014);
    addVacation(form, QDate(2014, 3, 3), "JEFE");
    EXPECT_TRUE(boxes.has("Existe marcaciones para este dia"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM asiste WHERE estado = 'V'"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM incidencia"), 0);
    // The form is never shown, so isVisibleTo asks whether the panel would be visible inside it.
    EXPECT_TRUE(form.punchPanel()->isVisibleTo(&form));
    EXPECT_FALSE(form.detailPanel()->isVisibleTo(&form));
    // Only the punch within the range is listed; the one of January is not.
    EXPECT_EQ(form.punches()->rowCount(), 1);

    // Days after 31 December are checked as well.
    boxes.clear();
    yearOf(form, "00000001", 2014);
    addVacation(form, QDate(2014, 12, 20), "JEFE");
    EXPECT_TRUE(boxes.has("Existe marcaciones para este dia"));
    // The listed period is 2014, yet the conflict lies in 2015: the check follows the days of the
    // vacation, not the period.
    EXPECT_EQ(form.punches()->text(0, 1), "02/01/2015");
    EXPECT_EQ(count("SELECT COUNT(*) FROM asiste WHERE estado = 'V'"), 0);
}

TEST_F(LeaveForms, PermissionsInsideAVacationAreReplacedAfterOneQuestion)
{
    // Three permissions lie within 3 to 17 March, two by day and one by hour. The one of the 20th
    // lies outside and must survive.
    db->exec("INSERT INTO asiste (codpersona, fecha, hora, atiempo, estado, control) VALUES"
             " ('00000001','2014-03-03','xx','','P',''), ('00000001','2014-03-04','xx','','P',''),"
             " ('00000001','2014-03-08','09:00','10:00','P','OK'), ('00000001','2014-03-20','xx','','M','')");
    db->exec("INSERT INTO incidencia (codpersona, fecha, hora, horaf, tipo, descripcio) VALUES"
             " ('00000001','2014-03-03','xx','','','00000002'), ('00000001','2014-03-08','xx','xx','P','JEFE')");
    Tvacaciones form;
    yearOf(form, "00000001", 2014);
    // Queued answers are used in the order the questions come up: yes to adding, no to replacing.
    boxes.answer(true);  // Agregar Vacaciones
    boxes.answer(false); // the permissions stay
    addVacation(form, QDate(2014, 3, 3), "GERENTE");
    // One question covers all three permissions, and its wording follows the first of them, the
    // day permission of the 3rd. The hour permission of the 8th gets no question of its own.
    EXPECT_EQ(asks("Existe Permiso por Dia. Desea actualizarlo"), 1);
    EXPECT_EQ(asks("Existe Permiso por Hora"), 0);
    // A no leaves the rows and the notes as they were, with no vacation day written.
    EXPECT_EQ(count("SELECT COUNT(*) FROM asiste"), 4);
    EXPECT_EQ(count("SELECT COUNT(*) FROM incidencia"), 2);

    boxes.clear();
    // Nothing is queued now, so both questions get a yes and the permissions are replaced.
    addVacation(form, QDate(2014, 3, 3), "GERENTE");
    EXPECT_EQ(asks("Desea actualizarlo"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM asiste WHERE estado = 'V'"), 15);
    EXPECT_EQ(count("SELECT COUNT(*) FROM asiste WHERE estado <> 'V'"), 1); // the permission after the vacation
    // The notes of the permissions it replaced go; its own lies on its first day.
    EXPECT_EQ(text("SELECT GROUP_CONCAT(CONCAT(fecha,' ',tipo,' ',descripcio)) FROM incidencia"),
              "2014-03-03 X GERENTE");
    EXPECT_EQ(boxes.count("stop"), 0);
}

TEST_F(LeaveForms, EditarMovesTheWholeVacationAndARefusedMoveKeepsIt)
{
    Tvacaciones form;
    yearOf(form, "00000002", 2014);
    addVacation(form, QDate(2014, 6, 2), "JEFE");
    // Thirty days from 2 June end on 1 July.
    ASSERT_EQ(count("SELECT COUNT(*) FROM asiste WHERE estado = 'V'"), 30);
    // One day past the vacation's end, so that moving it forward by a single day runs into the
    // punch.
    db->exec("INSERT INTO asiste (codpersona, fecha, hora) VALUES ('00000002','2014-07-02','08:00:00')");

    form.mEditarVaca();
    EXPECT_EQ(form.start()->date(), QDate(2014, 6, 2));
    EXPECT_EQ(form.authoriser()->text(), "JEFE");
    form.start()->setDate(QDate(2014, 6, 3));
    form.authoriser()->setText("GERENTE");
    form.mGuardar();
    EXPECT_TRUE(boxes.has("Existe marcaciones para este dia"));
    // The old days must still be there in full: a refused move may not delete them first.
    EXPECT_EQ(text("SELECT CONCAT(MIN(fecha),' ',MAX(fecha),' ',COUNT(*)) FROM asiste WHERE estado = 'V'"),
              "2014-06-02 2014-07-01 30");

    db->exec("DELETE FROM asiste WHERE hora = '08:00:00'");
    // Reads the list again, since the refused move left the form with the punches on show.
    yearOf(form, "00000002", 2014);
    form.mEditarVaca();
    form.start()->setDate(QDate(2014, 6, 3));
    form.authoriser()->setText("GERENTE");
    form.mGuardar();
    EXPECT_EQ(asks("Esta seguro de Modificar Vacaciones"), 1);
    EXPECT_EQ(text("SELECT CONCAT(MIN(fecha),' ',MAX(fecha),' ',COUNT(*)) FROM asiste WHERE estado = 'V'"),
              "2014-06-03 2014-07-02 30");
    // The note moves to the new first day with the new authoriser, and none stays behind on the
    // 2nd.
    EXPECT_EQ(text("SELECT CONCAT(fecha,' ',descripcio) FROM incidencia"), "2014-06-03 GERENTE");
}

TEST_F(LeaveForms, AVacationPastTheYearEndIsAnnulledAndEditedWholeFromEitherYear)
{
    // 15 days from 20 December 2014: 12 in the 2014 period, 3 in the 2015 period.
    for (const int year : {2014, 2015}) {
        // The vacation is the same in both rounds; what changes is the period from which it is
        // edited and annulled.
        SCOPED_TRACE(year);
        db->exec("DELETE FROM asiste");
        db->exec("DELETE FROM incidencia");
        Tvacaciones form;
        yearOf(form, "00000001", 2014);
        addVacation(form, QDate(2014, 12, 20), "JEFE");
        ASSERT_EQ(count("SELECT COUNT(*) FROM asiste WHERE estado = 'V'"), 15);

        yearOf(form, "00000001", year);
        // The list holds the days of the chosen period only: 20 to 31 December are twelve, 1 to 3
        // January three.
        EXPECT_EQ(form.vacationDays()->rowCount(), year == 2014 ? 12 : 3);
        form.mEditarVaca();
        // Even from 2015, where the list begins on 1 January, editing goes back to the true first
        // day and finds the note that lies there.
        EXPECT_EQ(form.start()->date(), QDate(2014, 12, 20));
        EXPECT_EQ(form.authoriser()->text(), "JEFE");
        form.start()->setDate(QDate(2014, 12, 22));
        form.authoriser()->setText("GERENTE");
        form.mGuardar();
        // Fifteen days from 22 December end on 5 January. Had only the listed part been replaced,
        // leftovers would change the count or the first date.
        EXPECT_EQ(text("SELECT CONCAT(MIN(fecha),' ',MAX(fecha),' ',COUNT(*)) FROM asiste WHERE estado = 'V'"),
                  "2014-12-22 2015-01-05 15");
        EXPECT_EQ(text("SELECT GROUP_CONCAT(CONCAT(fecha,' ',descripcio)) FROM incidencia"), "2014-12-22 GERENTE");

        boxes.clear();
        yearOf(form, "00000001", year);
        form.mAnularVaca();
        EXPECT_EQ(asks("Esta seguro de Eliminar las Vacaciones de este periodo"), 1);
        // No day may remain in the year that was not on the screen.
        EXPECT_EQ(count("SELECT COUNT(*) FROM asiste"), 0);
        EXPECT_EQ(count("SELECT COUNT(*) FROM incidencia"), 0);
    }

    // Two vacations back to back across the year end stay apart: each begins at its note.
    db->exec("INSERT INTO personal (codperson, nomperson, dniperson, activo, gpempresa, gpgrupo, gpopcional,"
             " horario, seguro) VALUES ('00000004','SEGUIDO, PEDRO','44444444','S','EMP01','GRU01','OPC01','01','30')");
    Tvacaciones form;
    yearOf(form, "00000004", 2014);
    // Thirty days from 2 December end on the 31st, so the next vacation follows without a gap.
    addVacation(form, QDate(2014, 12, 2), "JEFE"); // to 31 December
    yearOf(form, "00000004", 2015);
    addVacation(form, QDate(2015, 1, 1), "GERENTE");
    ASSERT_EQ(count("SELECT COUNT(*) FROM asiste WHERE estado = 'V'"), 60);
    // The 60 days are consecutive, so dates alone cannot separate the two. The note on 1 January
    // marks where the second one starts, and the one of December stays.
    form.mAnularVaca();
    EXPECT_EQ(text("SELECT CONCAT(MIN(fecha),' ',MAX(fecha),' ',COUNT(*)) FROM asiste WHERE estado = 'V'"),
              "2014-12-02 2014-12-31 30");
    EXPECT_EQ(text("SELECT GROUP_CONCAT(CONCAT(fecha,' ',descripcio)) FROM incidencia"), "2014-12-02 JEFE");
}

// Two vacations in the 2015 period: one from 1 June 2015, added first, and one from
// 20 December 2014 whose last 18 days fall in 2015. "Anular" removes the vacation the form
// shows, whole, with its note, and leaves the other as it was.
TEST_F(LeaveForms, AnularRemovesTheChosenOfTwoVacationsInAPeriod)
{
    struct Case {
        const char *chosen; // the day clicked in the list, or none
        const char *left, *leftNote;
        int listedAfter;
    };
    // With no click, the vacation from 1 June goes and the one of December stays, with 18 days
    // listed. After a click on 5 January the December one goes, its days in 2014 included, and the
    // 30 of June remain.
    const Case cases[] = {{nullptr, "2014-12-20 2015-01-18 30", "2014-12-20 GERENTE", 18},
                          {"05/01/2015", "2015-06-01 2015-06-30 30", "2015-06-01 JEFE", 30}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.chosen ? c.chosen : "none");
        db->exec("DELETE FROM asiste");
        db->exec("DELETE FROM incidencia");
        Tvacaciones form;
        // The list has to be laid out on a shown form, or the click below would have no cell to
        // hit.
        form.show();
        yearOf(form, "00000002", 2015);
        addVacation(form, QDate(2015, 6, 1), "JEFE");
        yearOf(form, "00000002", 2014);
        addVacation(form, QDate(2014, 12, 20), "GERENTE");
        ASSERT_EQ(count("SELECT COUNT(*) FROM asiste WHERE estado = 'V'"), 60);

        yearOf(form, "00000002", 2015);
        // 18 days to 18 January and 30 in June.
        ASSERT_EQ(form.vacationDays()->rowCount(), 48);
        if (c.chosen) {
            QTableView *list = form.vacationDays()->view();
            // Column 1 holds the date as text; asking for an exact match finds the row wherever
            // the order of the list puts it.
            const QModelIndexList found = list->model()->match(list->model()->index(0, 1), Qt::DisplayRole,
                                                               QString::fromLatin1(c.chosen), 1, Qt::MatchExactly);
            ASSERT_EQ(found.size(), 1);
            // A real click goes through the form's own handling of the list, which must also move
            // the start field to the clicked day.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(found.first()).center());
            ASSERT_EQ(form.start()->date(), QDate::fromString(QString::fromLatin1(c.chosen), "dd/MM/yyyy"));
        }
        boxes.clear();
        // Triggered through the tool bar, so the connection of the action is tested along with the
        // method.
        form.toolAction("Anular")->trigger();
        EXPECT_EQ(asks("Esta seguro de Eliminar las Vacaciones de este periodo"), 1);
        EXPECT_EQ(text("SELECT CONCAT(MIN(fecha),' ',MAX(fecha),' ',COUNT(*)) FROM asiste WHERE estado = 'V'"), c.left);
        EXPECT_EQ(text("SELECT GROUP_CONCAT(CONCAT(fecha,' ',descripcio)) FROM incidencia"), c.leftNote);
        EXPECT_EQ(form.vacationDays()->rowCount(), c.listedAfter);
    }
}

// What a vacation form opened through its opener shows: the period's start as typed, the two
// numbers of the entry, and the month and the day names of the start's calendar, opened with
// a click on its arrow.
struct VacationTexts {
    QString date, days, total, month;
    QStringList dayNames;
};

// Opens the form, reads its texts and closes it again. It is called before and after the
// translation is set up, and both results are compared.
VacationTexts vacationTexts()
{
    VacationTexts shown;
    // An ASSERT in this lambda leaves the lambda alone; the texts not yet read would then stay
    // empty and fail in the caller.
    const bool opened = test::openRegistered<Tvacaciones>("Tvacaciones", [&](Tvacaciones &form) {
        ASSERT_TRUE(form.staff()->selectCode("00000002"));
        form.mSelectArray();
        QDateEdit *start = form.periodStart();
        start->setDate(QDate(2015, 11, 16));
        shown.date = start->text();
        shown.days = form.days()->text();
        shown.total = form.total()->text();
        // A date field with a calendar popup is drawn like a combo box. The option describes it to
        // the style, which then tells where the arrow is.
        QStyleOptionComboBox arrow;
        arrow.initFrom(start);
        arrow.editable = true;
        arrow.subControls = QStyle::SC_All;
        const QRect at = start->style()->subControlRect(QStyle::CC_ComboBox, &arrow, QStyle::SC_ComboBoxArrow, start);
        // The popup is opened by a click, as its month and day names are to be read as the user
        // sees them.
        QTest::mouseClick(start, Qt::LeftButton, {}, at.center());
        QCalendarWidget *calendar = start->calendarWidget();
        ASSERT_TRUE(calendar && calendar->isVisible());
        const auto *month = calendar->findChild<QToolButton *>("qt_calendar_monthbutton");
        const auto *days = calendar->findChild<QTableView *>("qt_calendar_calendarview");
        ASSERT_TRUE(month && days);
        shown.month = month->text();
        // Row 0 of the calendar's table is its heading with the day names.
        for (int c = 0; c < days->model()->columnCount(); ++c)
            shown.dayNames << days->model()->index(0, c).data().toString();
        // Closes the popup before the form goes away.
        QTest::keyClick(calendar, Qt::Key_Escape);
    });
    EXPECT_TRUE(opened);
    return shown;
}

// A fresh Linux machine has the locale C.UTF-8. The programs' start makes the calendars speak
// Spanish there, while the dates and numbers read as they did.
TEST_F(LeaveForms, TheCalendarsSpeakSpanishAndDatesAndNumbersReadAsBefore)
{
    registerLeaveForms();
    // The default locale belongs to the whole process and is put back further down, before any
    // check runs.
    const QLocale machine = QLocale();
    QLocale cUtf8 = QLocale::c(); // what LANG=C.UTF-8 gives: the C locale, digits grouped
    cUtf8.setNumberOptions(QLocale::DefaultNumberOptions);
    QLocale::setDefault(cUtf8);
    const VacationTexts before = vacationTexts();
    startInSpanish(*QCoreApplication::instance());
    const VacationTexts after = vacationTexts();
    QLocale::setDefault(machine);
    // The translators hang on the application object. Left installed, they would change the texts
    // of the tests that run after this one.
    for (QTranslator *t : QCoreApplication::instance()->findChildren<QTranslator *>()) {
        QCoreApplication::removeTranslator(t);
        delete t;
    }
    // The openers are program-wide as well and are emptied for the next test.
    formOpeners().clear();

    EXPECT_EQ(before.month, "November");
    EXPECT_EQ(before.dayNames.join(' '), "Mon Tue Wed Thu Fri Sat Sun");
    // Compared in lower case, so the capital letter of the month does not matter.
    EXPECT_EQ(after.month.toLower(), "noviembre");
    QStringList spanishDays = after.dayNames;
    // Sorted, because the test asks for the Spanish names and not for the day on which the week
    // starts.
    spanishDays.sort();
    EXPECT_EQ(spanishDays.join(' '), QString::fromUtf8("dom jue lun mar mié sáb vie")) << after.dayNames.join(' ').toStdString();
    for (const VacationTexts &t : {before, after}) {
        EXPECT_EQ(t.date, "16-11-2015");
        // The 30 comes from the second employee's `seguro`; with no vacation listed the total
        // reads 000.
        EXPECT_EQ(t.days, "30");
        EXPECT_EQ(t.total, "000");
    }
}

TEST_F(LeaveForms, VacationActionsFollowTheRights)
{
    struct Case {
        int level;
        bool op3, add, edit, cancel;
    };
    // Adding and annulling need both the option and a level, 3 and 4 respectively. Editing follows
    // the level alone: at level 5 without the option it is still enabled.
    for (const Case c : {Case{2, true, false, false, false}, Case{3, true, true, true, false},
                         Case{4, true, true, true, true}, Case{5, false, false, true, false}}) {
        globals().NNIVELACCESO = c.level;
        // Index 2 holds the option that the `op3` column of the cases stands for.
        globals().AOPERADOR[2] = c.op3 ? QStringLiteral("S") : QStringLiteral("N");
        Tvacaciones form;
        EXPECT_EQ(form.toolAction("Agregar")->isEnabled(), c.add) << c.level;
        EXPECT_EQ(form.toolAction("Editar")->isEnabled(), c.edit) << c.level;
        EXPECT_EQ(form.toolAction("Anular")->isEnabled(), c.cancel) << c.level;
        yearOf(form, "00000001", 2014);
        // Called directly, past the disabled action: the methods have to refuse by themselves, so
        // rows appear only where Agregar is allowed.
        form.mNuevoVaca();
        form.mGuardar();
        EXPECT_EQ(count("SELECT COUNT(*) FROM asiste") > 0, c.add) << c.level;
        db->exec("DELETE FROM asiste");
        db->exec("DELETE FROM incidencia");
    }
}

// ---- Day permissions

class DayPermissions : public LeaveForms {
protected:
    // Lists the calendar month that begins at `first`: a month on and a day back turns 1 March
    // into 31 March.
    static void monthOf(TPermisito &form, const QString &employee, const QDate &first)
    {
        form.rangeStart()->setDate(first);
        form.rangeEnd()->setDate(first.addMonths(1).addDays(-1));
        ASSERT_TRUE(form.staff()->selectCode(employee));
        form.mMostrar();
    }
    // Fills the entry in and saves it. A refused save raises a box and not a failure, so each
    // caller checks the outcome.
    static void add(TPermisito &form, const QString &conceptName, const QDate &start, const QDate &end,
                    const QString &authoriser)
    {
        form.mNuevoPermiso();
        form.conceptBox()->setCurrentText(conceptName);
        form.start()->setDate(start);
        form.end()->setDate(end);
        form.authoriser()->setText(authoriser);
        form.mGuardar();
    }
};

TEST_F(DayPermissions, AMonthIsOneBlockOfThirtyOneDaysWithItsNote)
{
    TPermisito form;
    monthOf(form, "00000001", QDate(2014, 3, 1));
    // The blanks around the code are expected to be gone in the stored note.
    add(form, "Permiso", QDate(2014, 3, 1), QDate(2014, 3, 31), " 00000002 ");
    EXPECT_TRUE(boxes.has("Los permisos se agregaron exitosamente"));
    // Control is empty here, while vacation days carry "OK".
    EXPECT_EQ(count("SELECT COUNT(*) FROM asiste WHERE estado = 'P' AND hora = 'xx' AND control = ''"), 31);
    EXPECT_EQ(text("SELECT CONCAT(fecha,'|',descripcio,'|',operador,'|',tipo) FROM incidencia"),
              "2014-03-01|00000002|ADMIN|");

    boxes.clear();
    monthOf(form, "00000002", QDate(2014, 3, 1));
    // 1 April lies 31 days after 1 March, one more than allowed.
    add(form, "Permiso", QDate(2014, 3, 1), QDate(2014, 4, 1), "00000001");
    EXPECT_TRUE(boxes.has("El permiso maximo de dias permitido es de 30 dias"));
    add(form, "[seleccione concepto]", QDate(2014, 3, 1), QDate(2014, 3, 2), "00000001");
    EXPECT_TRUE(boxes.has("Debe seleccionar un concepto"));
    add(form, "Permiso", QDate(2014, 3, 1), QDate(2014, 3, 2), "");
    EXPECT_TRUE(boxes.has("el campo autorizado es obligatorio"));
    // The three refusals, for length, concept and authoriser, must leave no row for this employee.
    EXPECT_EQ(count("SELECT COUNT(*) FROM asiste WHERE codpersona = '00000002'"), 0);

    // The list shows the block with its authoriser on every day.
    monthOf(form, "00000001", QDate(2014, 3, 1));
    EXPECT_EQ(form.permissions()->rowCount(), 31);
    EXPECT_EQ(form.total()->text(), "31");
    // Picking any day of a block fills the entry with the whole block: row 10 is 11 March, and the
    // fields show 1 to 31 March.
    form.permissions()->selectRow(10);
    EXPECT_EQ(form.start()->date(), QDate(2014, 3, 1));
    EXPECT_EQ(form.end()->date(), QDate(2014, 3, 31));
    EXPECT_EQ(form.authoriser()->text(), "00000002");
    screenshot(form);
}

TEST_F(DayPermissions, StoredLeaveOutsideTheListRefusesTheWholeRange)
{
    db->exec("INSERT INTO asiste (codpersona, fecha, hora, estado, control) VALUES"
             " ('00000001','2014-04-10','xx','V','OK')");
    TPermisito form;
    monthOf(form, "00000001", QDate(2014, 3, 1)); // April is not listed
    // The vacation of the 10th is not in the listed month, so the check has to read the table.
    // Four of the five days are free, but none is stored.
    add(form, "Permiso", QDate(2014, 4, 8), QDate(2014, 4, 12), "00000002");
    EXPECT_TRUE(boxes.has("Existen fechas repetidas"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM asiste"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM incidencia"), 0);
}

TEST_F(DayPermissions, ABlockFollowingTheLastDayCanBeExtended)
{
    TPermisito form;
    monthOf(form, "00000001", QDate(2014, 3, 1));
    add(form, "Permiso", QDate(2014, 3, 29), QDate(2014, 3, 31), "00000002");
    monthOf(form, "00000001", QDate(2014, 3, 1));
    QStringList asked;
    // Replaces the three-button question, so the test can record its text and choose the answer
    // without a dialog.
    form.mMessageBox = [&](const QString &t) {
        asked << t;
        return Continuation::Ampliar;
    };
    // 1 April follows directly on the 31st with the same concept, which is what raises the
    // question.
    add(form, "Permiso", QDate(2014, 4, 1), QDate(2014, 4, 2), "00000002");
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.first(), "Existe un permiso que terminara el dia 31/03/2014 , Desea UD. ampliar ese permiso o "
                             "generar uno nuevo");
    // Three days and two more, now one block under the first note.
    EXPECT_EQ(count("SELECT COUNT(*) FROM asiste"), 5);
    EXPECT_EQ(count("SELECT COUNT(*) FROM incidencia"), 1); // an extension writes no note

    // Two days later is no continuation; "Cancelar" stores nothing.
    form.mMessageBox = [&](const QString &t) {
        asked << t;
        return Continuation::Cancelar;
    };
    // The stub would cancel if it were asked. Two more days and a second note show that this
    // permission, with another concept and earlier dates, was stored without a question.
    add(form, "Comision", QDate(2014, 3, 1), QDate(2014, 3, 2), "00000002");
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM asiste"), 7);
    EXPECT_EQ(count("SELECT COUNT(*) FROM incidencia"), 2);
}

TEST_F(DayPermissions, EditarReplacesTheBlockAndARefusedChangeKeepsIt)
{
    TPermisito form;
    monthOf(form, "00000001", QDate(2014, 3, 1));
    add(form, "Permiso", QDate(2014, 3, 10), QDate(2014, 3, 12), "00000002");
    // Written past the form, as a stored day that the change will meet.
    db->exec("INSERT INTO asiste (codpersona, fecha, hora, estado) VALUES ('00000001','2014-03-20','xx','M')");
    monthOf(form, "00000001", QDate(2014, 3, 1));
    // A row in the middle of the block; editing must still take all three days.
    form.permissions()->selectRow(1);
    form.mEditarPermiso();
    form.conceptBox()->setCurrentText("Descanso Medico");
    form.end()->setDate(QDate(2014, 3, 25)); // over the stored day of the 20th
    form.mGuardar();
    EXPECT_TRUE(boxes.has("Existen fechas repetidas"));
    // The refused change leaves the old block and its note in place.
    EXPECT_EQ(count("SELECT COUNT(*) FROM asiste WHERE estado = 'P'"), 3);
    EXPECT_EQ(count("SELECT COUNT(*) FROM incidencia"), 1);

    boxes.clear();
    // The entry is still open after the refusal, so the dates are corrected and saved without
    // pressing Editar again.
    form.start()->setDate(QDate(2014, 3, 11));
    form.end()->setDate(QDate(2014, 3, 19));
    form.authoriser()->setText("00000003");
    form.mGuardar();
    EXPECT_TRUE(boxes.has("registro[s] fue[ron] editado[s] correctamente"));
    // The nine days from the 11th to the 19th, and the stored day of the 20th with the same
    // concept, make ten.
    EXPECT_EQ(text("SELECT CONCAT(MIN(fecha),' ',MAX(fecha),' ',COUNT(*)) FROM asiste WHERE estado = 'M'"),
              "2014-03-11 2014-03-20 10");
    // The 10th lies outside the new range, so its old row must have been removed and not just
    // overwritten.
    EXPECT_EQ(count("SELECT COUNT(*) FROM asiste WHERE estado = 'P'"), 0);
    EXPECT_EQ(text("SELECT CONCAT(fecha,' ',descripcio) FROM incidencia"), "2014-03-11 00000003");

    // Anular removes the block and its note after the three questions.
    monthOf(form, "00000001", QDate(2014, 3, 1));
    form.permissions()->selectRow(0);
    boxes.clear();
    form.mEliminarPermiso();
    EXPECT_EQ(boxes.count("ask"), 3);
    EXPECT_TRUE(boxes.has("permisos fueron eliminados satisfactoriamente"));
    // Adjacent days of one concept form one block, so the day of the 20th, inserted by hand, goes
    // with the nine of the form.
    EXPECT_EQ(count("SELECT COUNT(*) FROM asiste"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM incidencia"), 0);
    EXPECT_EQ(form.permissions()->rowCount(), 0);
}

// The server refuses the permission's days as a read-only server does, or as it refuses the
// later of two stations' transactions (a deadlock) once or at every try: a conflict is
// tried again whole; one box says what was not stored, why and whose; the tables hold
// what the box says.
TEST_F(DayPermissions, AReadOnlyServerOrADeadlockGiveOneBoxAndTheTablesAsItSays)
{
    struct Fault {
        const char *name;
        const char *when;   // the rows refused
        const char *signal; // what the server answers
        const char *reason; // nothing when the permission goes through
        int tries;          // rows the server was sent
    };
    const char *const readOnly = "SQLSTATE 'HY000' SET MYSQL_ERRNO = 1290, MESSAGE_TEXT = 'The MariaDB server is running"
                                 " with the --read-only option so it cannot execute this statement'";
    const char *const deadlock = "SQLSTATE '40001' SET MYSQL_ERRNO = 1213, MESSAGE_TEXT = 'Deadlock found when trying"
                                 " to get lock; try restarting transaction'";
    // The last column counts inserts that reached the server. A read-only server is not tried
    // again, so 1. One deadlock costs 1 row and then the three days go through, so 4. A lasting
    // deadlock stops at the first row of each attempt.
    const Fault faults[] = {
        {"read-only", "TRUE", readOnly, "El servidor solo acepta lecturas (solo lectura): The MariaDB server", 1},
        {"deadlock once", "(SELECT n FROM tries) <= 1", deadlock, nullptr, 1 + 3},
        {"deadlock at every try", "TRUE", deadlock, "Conflicto con otra estacion que grababa los mismos datos",
         TModulo::kTransactionAttempts},
    };
    // MyISAM takes no part in transactions, so rolling back the permission does not undo the
    // count.
    db->exec("CREATE TABLE IF NOT EXISTS tries (n INT) ENGINE=MyISAM"); // counts through the failed statements
    TPermisito form;
    for (const Fault &f : faults) {
        SCOPED_TRACE(f.name);
        db->exec("DELETE FROM asiste");
        db->exec("DELETE FROM incidencia");
        db->exec("DELETE FROM tries");
        db->exec("INSERT INTO tries VALUES (0)");
        // Runs before each insert: it counts the row and then, if the case says so, answers with
        // the chosen error in place of storing it.
        db->exec(QStringLiteral("CREATE TRIGGER asiste_refused BEFORE INSERT ON asiste FOR EACH ROW BEGIN"
                                " UPDATE tries SET n = n + 1; IF %1 THEN SIGNAL %2; END IF; END")
                     .arg(QLatin1String(f.when), QLatin1String(f.signal)));
        monthOf(form, "00000001", QDate(2014, 3, 1));
        boxes.clear();
        add(form, "Permiso", QDate(2014, 3, 10), QDate(2014, 3, 12), "00000002");
        // Dropped before the checks, so that a failed ASSERT does not leave it in the way of later
        // inserts.
        db->exec("DROP TRIGGER asiste_refused");
        EXPECT_EQ(count("SELECT n FROM tries"), f.tries);
        if (!f.reason) {
            EXPECT_EQ(boxes.count("stop"), 0);
            EXPECT_TRUE(boxes.has("Los permisos se agregaron exitosamente"));
            EXPECT_EQ(count("SELECT COUNT(*) FROM asiste"), 3);
            EXPECT_EQ(count("SELECT COUNT(*) FROM incidencia"), 1);
            continue;
        }
        ASSERT_EQ(boxes.count("stop"), 1);
        // The box has three parts in a fixed order: what failed, the server's reason, and whose
        // permission was not stored.
        const QString box = boxes.boxes().last().text;
        EXPECT_TRUE(box.startsWith("Error al agregar permiso[s]\n")) << box.toStdString();
        EXPECT_TRUE(box.contains(QString::fromLatin1(f.reason))) << box.toStdString();
        EXPECT_TRUE(box.endsWith("No se grabo el permiso de 00000001 O'BRIEN PEREZ, ANA")) << box.toStdString();
        // No day of a partly written block may remain, whatever the attempt at which it stopped.
        EXPECT_EQ(count("SELECT COUNT(*) FROM asiste"), 0);
        EXPECT_EQ(count("SELECT COUNT(*) FROM incidencia"), 0);
    }
}

TEST_F(DayPermissions, AnUnknownAuthoriserOpensTheLookup)
{
    TPermisito form;
    int lookups = 0;
    // Stands in for the lookup dialog: it counts the calls and picks the second employee.
    form.lookup = [&] {
        ++lookups;
        return QStringLiteral("00000002");
    };
    form.authoriser()->setText("00000002");
    EXPECT_TRUE(form.moeAutorizado());
    EXPECT_EQ(lookups, 0);
    // An unknown and an empty code are both refused. The method returns false even though the
    // lookup has already put a valid code in the field, so the caller does not go on with the old
    // one.
    for (const char *typed : {"99999999", ""}) {
        form.authoriser()->setText(QString::fromLatin1(typed));
        EXPECT_FALSE(form.moeAutorizado()) << typed;
        EXPECT_EQ(form.authoriser()->text(), "00000002");
    }
    EXPECT_EQ(lookups, 2);
    EXPECT_EQ(boxes.count("info"), 2);
    EXPECT_EQ(boxes.boxes().first().title, "Advertencia");
    EXPECT_EQ(boxes.boxes().first().text, "Codigo de autorizado no valido");
}

TEST_F(DayPermissions, TheAuthoriserIsCheckedWheneverTheFieldIsLeft)
{
    struct Case {
        const char *typed; // nullptr: the field is left untouched
        bool refused;
    };
    // Leaving the field empty is refused like an unknown code, even when nothing was typed.
    for (const Case c : {Case{nullptr, true}, Case{"00000002", false}, Case{"99999999", true}}) {
        SCOPED_TRACE(c.typed ? c.typed : "untouched");
        boxes.clear();
        TPermisito form;
        int lookups = 0;
        form.lookup = [&] {
            ++lookups;
            // An empty result is a lookup closed without a choice.
            return QString();
        };
        // Focus events reach a widget only in a shown and active window, and the check hangs on
        // the loss of focus.
        form.show();
        QApplication::setActiveWindow(&form);
        QCoreApplication::processEvents();
        monthOf(form, "00000001", QDate(2014, 3, 1));
        form.mNuevoPermiso();
        form.authoriser()->setFocus(Qt::MouseFocusReason);
        // Sent one by one as key events, as text set in code would not count as typing. With a
        // null pointer the loop does nothing.
        for (const char *k = c.typed; k && *k; ++k) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(QLatin1Char(*k)));
            QCoreApplication::sendEvent(form.authoriser(), &press);
        }
        // A null pointer becomes an empty string here, which matches the untouched field.
        ASSERT_EQ(form.authoriser()->text(), QString::fromLatin1(c.typed));
        // Taking the focus away is what starts the check; no method is called by hand.
        form.start()->setFocus(Qt::MouseFocusReason); // a click on another field
        QCoreApplication::processEvents();
        EXPECT_EQ(boxes.has("Codigo de autorizado no valido"), c.refused);
        EXPECT_EQ(lookups, c.refused ? 1 : 0);
    }
}

TEST_F(DayPermissions, WritesFollowTheRights)
{
    // Level 3 may add but not annul, so the row it stores must survive the direct call to
    // mEliminarPermiso. At level 2 nothing is stored at all.
    for (int level : {2, 3}) {
        globals().NNIVELACCESO = level;
        TPermisito form;
        EXPECT_EQ(form.toolAction("Agregar")->isEnabled(), level > 2);
        EXPECT_FALSE(form.toolAction(" Anular ")->isEnabled());
        monthOf(form, "00000001", QDate(2014, 3, 1));
        add(form, "Permiso", QDate(2014, 3, 1), QDate(2014, 3, 1), "00000002");
        EXPECT_EQ(count("SELECT COUNT(*) FROM asiste"), level > 2 ? 1 : 0) << level;
        form.permissions()->selectRow(0);
        form.mEliminarPermiso();
        EXPECT_EQ(count("SELECT COUNT(*) FROM asiste"), level > 2 ? 1 : 0) << level;
    }
}

// ---- Hour permissions

class HourPermissions : public LeaveForms {
protected:
    void SetUp() override
    {
        LeaveForms::SetUp();
        if (IsSkipped())
            return;
        // Two pairs of punches with a free gap from 12:00 to 14:00, in which the tests place their
        // permissions, and a vacation day on the 11th.
        db->exec("INSERT INTO asiste (codpersona, fecha, hora, tipo) VALUES ('00000001','2014-03-10','08:00:00','01'),"
                 " ('00000001','2014-03-10','12:00:00','01'), ('00000001','2014-03-10','14:00:00','01'),"
                 " ('00000001','2014-03-10','18:00:00','01')");
        db->exec("INSERT INTO asiste (codpersona, fecha, hora, estado, control) VALUES"
                 " ('00000001','2014-03-11','xx','V','OK')");
    }
    static void open(TFormpermisoshora2 &form)
    {
        form.rangeStart()->setDate(QDate(2014, 3, 1));
        form.rangeEnd()->setDate(QDate(2014, 3, 31));
        ASSERT_TRUE(form.staff()->selectCode("00000001"));
        form.mSelectArray();
    }
    // Fills the fields and saves; whether this adds or changes depends on the call made before it.
    static void enter(TFormpermisoshora2 &form, const QDate &day, QTime start, QTime end, const QString &who)
    {
        form.fecha()->setDate(day);
        form.horaInicial()->setTime(start);
        form.horaFinal()->setTime(end);
        form.concepto()->setText("P");
        form.autorizado()->setText(who);
        form.mGuardar();
    }
};

TEST_F(HourPermissions, TwoPermissionsOfADayShareOneNote)
{
    TFormpermisoshora2 form;
    open(form);
    form.mAgregar();
    enter(form, QDate(2014, 3, 10), QTime(12, 30), QTime(13, 30), "JEFE");
    // The start lies in `hora` and the end in `atiempo`, both without seconds. Punches have an
    // empty `atiempo`, which the queries here use to leave them out.
    EXPECT_EQ(text("SELECT CONCAT(hora,'|',atiempo,'|',estado,'|',control,'|',tipo) FROM asiste WHERE atiempo <> ''"),
              "12:30|13:30|P|OK|01");
    EXPECT_EQ(text("SELECT CONCAT(hora,'|',horaf,'|',tipo,'|',descripcio,'|',operador,'|',estado,'|') FROM incidencia"),
              "xx|xx|P|JEFE|ADMIN||"); // a char column keeps no trailing blank
    form.mAgregar();
    // Begins at the minute the first one ends, which is no overlap.
    enter(form, QDate(2014, 3, 10), QTime(13, 30), QTime(13, 45), "GERENTE");
    EXPECT_EQ(count("SELECT COUNT(*) FROM asiste WHERE atiempo <> ''"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM incidencia"), 1);
    // The one note of the day takes the authoriser of the latest permission.
    EXPECT_EQ(text("SELECT descripcio FROM incidencia"), "GERENTE");
    EXPECT_EQ(form.hourList()->rowCount(), 2);
    // An hour and a quarter of an hour. The worked hours come from the punches alone, 08:00 to
    // 12:00 and 14:00 to 18:00, and the permissions add nothing to them.
    EXPECT_EQ(form.horasPermisos()->text(), "01:15:00");
    EXPECT_EQ(form.trabajadas()->text(), "08:00");
    EXPECT_EQ(boxes.count("stop"), 0);
    screenshot(form);
}

TEST_F(HourPermissions, RefusalsStoreNothing)
{
    TFormpermisoshora2 form;
    open(form);
    struct Case {
        QDate day;
        QTime start, end;
        const char *message;
    };
    // The 12th has no punches, so nothing stops that case before its length of twelve hours and
    // one minute does.
    for (const Case &c : {Case{QDate(2014, 3, 10), QTime(10, 0), QTime(11, 0), "Ya hubo marcaciones para la hora inicial"},
                          Case{QDate(2014, 3, 10), QTime(12, 30), QTime(14, 30), "Ya hubo marcaciones para la hora final"},
                          Case{QDate(2014, 3, 11), QTime(9, 0), QTime(10, 0), "Ese dia es una vacacion"},
                          Case{QDate(2014, 3, 12), QTime(8, 0), QTime(20, 1), "El lapso debe ser menor a 12 horas"}}) {
        boxes.clear();
        form.mAgregar();
        enter(form, c.day, c.start, c.end, "JEFE");
        EXPECT_TRUE(boxes.has(QString::fromLatin1(c.message))) << c.message;
        EXPECT_EQ(count("SELECT COUNT(*) FROM asiste WHERE atiempo <> ''"), 0) << c.message;
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM incidencia"), 0);
}

TEST_F(HourPermissions, EditarIsCheckedAgainstTheOtherPermissionsOnly)
{
    TFormpermisoshora2 form;
    open(form);
    form.mAgregar();
    enter(form, QDate(2014, 3, 10), QTime(12, 30), QTime(13, 0), "JEFE");
    form.mAgregar();
    enter(form, QDate(2014, 3, 10), QTime(13, 30), QTime(13, 45), "JEFE");
    form.hourList()->selectRow(0);
    form.mModificar();
    EXPECT_EQ(form.horaInicial()->time(), QTime(12, 30));
    // 13:40 falls into the permission from 13:30 to 13:45.
    form.horaFinal()->setTime(QTime(13, 40)); // over the second one
    form.mGuardar();
    EXPECT_TRUE(boxes.has("Se cruza la hora final con un permiso dado con anterioridad"));
    // The refused change must leave the stored end as it was.
    EXPECT_EQ(text("SELECT atiempo FROM asiste WHERE hora = '12:30'"), "13:00");

    boxes.clear();
    form.hourList()->selectRow(0);
    form.mModificar();
    // 12:40 to 13:20 overlaps the stored 12:30 to 13:00, which is the row being changed and must
    // not count against itself.
    form.horaInicial()->setTime(QTime(12, 40)); // over its own old times only
    form.horaFinal()->setTime(QTime(13, 20));
    form.mGuardar();
    EXPECT_EQ(asks("Actualizar los datos"), 1);
    // A changed row carries the operator's name in `apellidos`.
    EXPECT_EQ(text("SELECT CONCAT(atiempo,'|',apellidos) FROM asiste WHERE hora = '12:40'"), "13:20|ADMIN");
    // Still two: the change moved the row to its new start and did not add a third.
    EXPECT_EQ(count("SELECT COUNT(*) FROM asiste WHERE atiempo <> ''"), 2);

    form.hourList()->selectRow(0);
    form.mEliminar();
    EXPECT_EQ(count("SELECT COUNT(*) FROM asiste WHERE atiempo <> ''"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM incidencia"), 1); // the day's note stays
}

// ---- The processing reads what the forms wrote

TEST_F(LeaveForms, ThePeriodProcessingTurnsTheFormsRowsIntoConceptFlags)
{
    {
        Tvacaciones form;
        yearOf(form, "00000001", 2014);
        addVacation(form, QDate(2014, 3, 3), "JEFE");
    }
    {
        TPermisito form;
        form.rangeStart()->setDate(QDate(2014, 3, 1));
        ASSERT_TRUE(form.staff()->selectCode("00000002"));
        form.mMostrar();
        form.mNuevoPermiso();
        form.conceptBox()->setCurrentText("Descanso Medico");
        form.start()->setDate(QDate(2014, 3, 5));
        form.end()->setDate(QDate(2014, 3, 6));
        form.authoriser()->setText("00000001");
        form.mGuardar();
    }
    TModulo modulo;
    NoProgress progress;
    // An empty second argument puts no restriction on the run, so both employees are processed in
    // one go.
    const PeriodRun::Result result = PeriodRun(modulo, progress).run({QDate(2014, 3, 1), QDate(2014, 3, 31)}, {});
    ASSERT_EQ(result.outcome, PeriodRun::Outcome::Done);
    // One processed day for each stored vacation day: the "V" rows of `asiste` arrive as
    // `vacacion` 'S'.
    EXPECT_EQ(count("SELECT COUNT(*) FROM bpdata WHERE codigo = '00000001' AND vacacion = 'S'"), 15);
    EXPECT_EQ(text("SELECT MIN(fecha) FROM bpdata WHERE codigo = '00000001' AND vacacion = 'S'"), "2014-03-03");
    EXPECT_EQ(count("SELECT COUNT(*) FROM bpdata WHERE codigo = '00000002' AND descmedi = 'S'"), 2);
    // A medical rest sets its own flag and must not show up as vacation.
    EXPECT_EQ(count("SELECT COUNT(*) FROM bpdata WHERE codigo = '00000002' AND vacacion = 'S'"), 0);
}

// ---- Forms that cannot open

TEST_F(LeaveForms, AFormWhoseLoadingFailsSaysSoAndIsNeverShown)
{
    struct Case {
        const char *form;
        const char *statement; // what makes its loading fail
        const char *kind;
        const char *text;
    };
    const Case cases[] = {
        {"TPermisito", "DROP TABLE personal", "stop", "Error al cargar personal "},
        {"TPermisito", "DROP TABLE gconceptos", "stop", "Error al cargar conceptos"},
        {"TPermisito", "DELETE FROM gconceptos", "info", "No existen conceptos , agrege los conceptos"},
        {"TFormpermisoshora2", "DELETE FROM gconceptos", "info", "No hay conceptos"},
        {"TFeriados", "DROP TABLE feriado", "stop", "Error al cargar los Feriados"},
    };
    registerLeaveForms();
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.form) + " / " + c.statement);
        // Makes the tables again, since the case before may have dropped or emptied one of them.
        for (const char *t : {"personal", "gconceptos", "feriado"})
            test::createTable(*db, t);
        db->exec("INSERT INTO gconceptos VALUES ('V','Vacaciones','VAC','D','N'),('P','Permiso','PER','H',' ')");
        db->exec("INSERT INTO personal (codperson, nomperson, activo, gpempresa, gpgrupo, gpopcional, horario)"
                 " VALUES ('00000001','O''BRIEN PEREZ, ANA','S','EMP01','GRU01','OPC01','01')");
        // Broken only now, after the rows are in, so that each case lacks exactly one thing.
        db->exec(c.statement);
        boxes.clear();
        test::ShownForms shown(QString::fromLatin1(c.form));
        // The opener returns true although the form does not appear: the name was known, and the
        // failure is told by the form's own box.
        ASSERT_TRUE(formOpeners().open(QString::fromLatin1(c.form), nullptr, QStringLiteral("Velmor")));
        EXPECT_EQ(shown.shown(), 0);
        // One box, the step's own; a failed read carries the server's reason after it.
        ASSERT_EQ(boxes.boxes().size(), 1);
        const test::RecordedMessage &box = boxes.boxes().front();
        EXPECT_EQ(box.kind, QLatin1String(c.kind));
        if (box.kind == QLatin1String("stop"))
            EXPECT_TRUE(box.text.startsWith(QLatin1String(c.text) + QStringLiteral("\nFalta una tabla en la base de datos: ")))
                << box.text.toStdString();
        else
            EXPECT_EQ(box.text, QLatin1String(c.text));
    }
    // With what they need, the same openers show their forms.
    for (const char *t : {"personal", "gconceptos", "feriado"})
        test::createTable(*db, t);
    // `feriado` stays empty: a calendar without holidays is no failure and must open.
    db->exec("INSERT INTO gconceptos VALUES ('V','Vacaciones','VAC','D','N'),('P','Permiso','PER','H',' ')");
    for (const char *form : {"TPermisito", "TFormpermisoshora2", "TFeriados"}) {
        SCOPED_TRACE(form);
        test::ShownForms shown(QString::fromLatin1(form));
        ASSERT_TRUE(formOpeners().open(QString::fromLatin1(form), nullptr, QStringLiteral("Velmor")));
        EXPECT_EQ(shown.shown(), 1);
    }
    formOpeners().clear();
}

// ---- Holidays

class Holidays : public LeaveForms {
protected:
    void SetUp() override
    {
        LeaveForms::SetUp();
        if (IsSkipped())
            return;
        // The holiday form is built without a report context, so its templates and titles are laid
        // in the globals; the base fixture puts the old ones back.
        globals().ADATAREP.clear();
        for (const reports::ReportRow &r : templates("normal"))
            globals().ADATAREP.append({r.code, r.title, r.templateText, r.active, r.level, r.variants, r.form});
        globals().CDESTITULO1 = QStringLiteral("EMPRESA DE PRUEBA");
        globals().CVERSION = QStringLiteral("Velmor 5.0");
    }
    // Takes the place of the print preview and keeps each run with its title and PDF for the
    // checks.
    RecordingPresenter presenter;
};

TEST_F(Holidays, AddEditDeleteAndList)
{
    // Inserted out of order, so the check of row 0 shows that the list is sorted by date.
    db->exec("INSERT INTO feriado (fecha, tipo) VALUES ('2014-07-28','FIESTAS PATRIAS'),('2014-01-01','AÑO NUEVO')");
    TFeriados form;
    ASSERT_EQ(form.rows().size(), 2);
    EXPECT_EQ(form.grid()->text(0, 0), "01/01/2014");
    EXPECT_EQ(form.fechaText()->text(), "01/01/2014");

    form.mAgregar();
    form.fecha()->setDate(QDate(2014, 7, 28));
    form.mGuardar();
    EXPECT_TRUE(boxes.has("Feriado ya existe"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM feriado"), 2);

    // The refused entry stays open; the date is corrected and saved without a second mAgregar.
    form.fecha()->setDate(QDate(2014, 5, 1));
    form.motivo()->setText("dia del trabajo");
    form.mGuardar();
    // The reason is typed in small letters and stored in capitals.
    EXPECT_EQ(text("SELECT CONCAT(tipo,'|',oficial,'|') FROM feriado WHERE fecha = '2014-05-01'"), "DIA DEL TRABAJO||");
    EXPECT_EQ(form.grid()->text(2, 1), "DIA DEL TRABAJO"); // at the end until the list is read again

    // A new name for the same date is no repeated date.
    boxes.clear();
    // The row of 28 July, whose date is kept while its name changes: the check for a repeated date
    // must skip the row being edited.
    form.grid()->selectRow(1);
    form.mEditar();
    form.motivo()->setText("FIESTAS PATRIAS 28");
    form.mGuardar();
    EXPECT_FALSE(boxes.has("Feriado ya existe"));
    EXPECT_EQ(text("SELECT tipo FROM feriado WHERE fecha = '2014-07-28'"), "FIESTAS PATRIAS 28");

    // Row 0 is 1 January; 28 July and 1 May remain, the two holidays that the report counts.
    form.grid()->selectRow(0);
    form.mEliminar();
    EXPECT_EQ(count("SELECT COUNT(*) FROM feriado WHERE fecha = '2014-01-01'"), 0);
    EXPECT_EQ(form.rows().size(), 2);

    form.mListar();
    ASSERT_EQ(presenter.runs.size(), 1);
    EXPECT_EQ(presenter.runs.first().title, "Reporte de Feriados");
    const QString pdf = reports::test::pdfText(presenter.runs.first().pdf);
    for (const char *expected : {"REPORTE DE FERIADOS", "EMPRESA DE PRUEBA", "28/07/2014", "FIESTAS PATRIAS 28",
                                 "DIA DEL TRABAJO", "Total de Feriados: 2"})
        EXPECT_TRUE(pdf.contains(QString::fromLatin1(expected))) << expected << "\n" << pdf.toStdString();
    screenshot(form);
}

TEST_F(Holidays, AnEditRefusedByTheKeyLeavesTheRowAsItWas)
{
    db->exec("INSERT INTO feriado (fecha, tipo) VALUES ('2014-07-28','FIESTAS PATRIAS')");
    TFeriados form;
    // Added after the form has read its list, so the form's own check for a repeated date cannot
    // see it and the key of the table has to refuse the update.
    db->exec("INSERT INTO feriado (fecha, tipo) VALUES ('2014-07-29','OTRO')"); // not in the list
    form.grid()->selectRow(0);
    form.mEditar();
    form.fecha()->setDate(QDate(2014, 7, 29));
    form.mGuardar();
    EXPECT_TRUE(boxes.has("Error al grabar feriado"));
    // The form's copy of the row must not take the new date before the server has accepted it.
    EXPECT_EQ(form.rows().first().fecha, QDate(2014, 7, 28));
    EXPECT_EQ(form.grid()->text(0, 0), "28/07/2014");
    EXPECT_EQ(text("SELECT tipo FROM feriado WHERE fecha = '2014-07-28'"), "FIESTAS PATRIAS");
}

TEST_F(Holidays, AnEmptyCalendarOpensAddingAndTheLevelChoosesTheActions)
{
    struct Case {
        int level;
        bool add, remove, list;
    };
    // No rows are inserted, so each form opens on an empty calendar, and where the level allows
    // it, directly in an entry.
    for (const Case c : {Case{2, false, false, true}, Case{3, true, false, true}, Case{4, true, true, true}}) {
        globals().NNIVELACCESO = c.level;
        TFeriados form;
        // Actions that the level does not allow are missing here and not just disabled, as they
        // are in the vacation form. The blanks are part of the captions.
        EXPECT_EQ(form.toolAction(" Agregar ") != nullptr, c.add) << c.level;
        EXPECT_EQ(form.toolAction(" Editar ") != nullptr, c.add) << c.level;
        EXPECT_EQ(form.toolAction(" Eliminar ") != nullptr, c.remove) << c.level;
        EXPECT_EQ(form.toolAction(" Listar ") != nullptr, c.list) << c.level;
        EXPECT_NE(form.toolAction(" Salir "), nullptr);
        EXPECT_EQ(form.adding(), c.add) << c.level;
    }
}

// ---- Vacation listing

class VacationListingForm : public LeaveForms {
protected:
    void SetUp() override
    {
        LeaveForms::SetUp();
        if (IsSkipped())
            return;
        context.CVERSION = QStringLiteral("Velmor 5.0");
        context.CDESTITULO1 = QStringLiteral("EMPRESA DE PRUEBA");
        context.COPERADOR = QStringLiteral("ADMIN");
        context.LFIR = true;
        context.AEMPRESAG = {QStringLiteral("Empresa Uno SAC              EMP01")};
        context.ADATAREP = templates("normal");
        context.ADATAREPS = templates("extras");
        // Six days with a gap in the middle, to be folded into one line from the 3rd to the 22nd.
        QStringList rows;
        for (int d : {3, 4, 5, 20, 21, 22})
            rows << QStringLiteral("('00000001','2014-03-%1','S','EMP01')").arg(d, 2, 10, QLatin1Char('0'));
        rows << "('00000002','2014-03-10','S','')"; // no company: not counted
        // Processed but not marked as vacation, so the second employee must not appear at all.
        rows << "('00000002','2014-03-11','N','EMP01')";
        db->exec(QStringLiteral("INSERT INTO bpdata (codigo, fecha, vacacion, empresa) VALUES %1").arg(rows.join(",")));
    }
    // The form shown and run over March 2014.
    void processMarch(tlistvacaciones &form)
    {
        // Set before the run, so that no wait window opens.
        form.setProgress(&progress);
        form.show();
        form.fechaIni()->setDate(QDate(2014, 3, 1));
        form.fechaFin()->setDate(QDate(2014, 3, 31));
        form.mProcesar();
    }
    reports::ReportContext context;
    RecordingPresenter presenter;
    NoProgress progress;
};

TEST_F(VacationListingForm, OneLinePerEmployeePrintedThroughItsTemplate)
{
    tlistvacaciones form(context);
    processMarch(form);
    ASSERT_EQ(form.core().rows().size(), 1);
    // The last element is the hidden one; the form keeps it in its rows.
    EXPECT_EQ(form.core().rows().first(), (QVariantList{"00000001", "O'BRIEN PEREZ, ANA", "11111111",
                                                        "Desde el 03/03/2014 Hasta el 22/03/2014", "   6", QString()}));
    // Six day rows here, one employee in the other counter; both are padded on the left to a fixed
    // width.
    EXPECT_EQ(form.personalCounter()->text(), "     6");
    EXPECT_EQ(form.linesLabel()->text(), "Personal ");
    EXPECT_EQ(form.linesCounter()->text(), "    1");
    EXPECT_EQ(form.cTipo, " VACACIONES REGISTRADAS ");

    form.mImprimir();
    ASSERT_EQ(presenter.runs.size(), 1);
    const auto &run = presenter.runs.first();
    EXPECT_EQ(run.title, "Reporte de Vacaciones");
    ASSERT_NE(run.dataSet("oDataSet"), nullptr);
    // Six fields for the six elements of a line, the hidden one included, as the template
    // addresses them by letter.
    EXPECT_EQ(run.dataSet("oDataSet")->fields, (QStringList{"A", "B", "C", "D", "E", "F"}));
    const QString pdf = reports::test::pdfText(run.pdf);
    for (const char *expected : {"REPORTE DE VACACIONES", "Desde el 03/03/2014 Hasta el 22/03/2014", "BRIEN PEREZ, ANA",
                                 "Del 01/03/2014 al 31/03/2014", "Empresa: TODOS", "Personal con vacaciones: 1"})
        EXPECT_TRUE(pdf.contains(QString::fromLatin1(expected))) << expected << "\n" << pdf.toStdString();
    screenshot(form);
}

TEST_F(VacationListingForm, TheRangeMayHaveAYearAndNoMore)
{
    tlistvacaciones form(context);
    form.setProgress(&progress);
    form.show();
    form.fechaIni()->setDate(QDate(2014, 1, 1));
    form.fechaFin()->setDate(QDate(2015, 1, 2)); // 366 days on
    form.mProcesar();
    EXPECT_TRUE(boxes.has("Ingrese de Manera Correcta el Rango de fechas"));
    EXPECT_TRUE(form.core().rows().isEmpty());
    boxes.clear();
    // One day less is 365 days on, the longest range accepted.
    form.fechaFin()->setDate(QDate(2015, 1, 1));
    form.mProcesar();
    EXPECT_TRUE(boxes.boxes().isEmpty());
    EXPECT_EQ(form.core().rows().size(), 1);

    form.fechaIni()->setDate(QDate(2014, 4, 1)); // no vacation days
    form.fechaFin()->setDate(QDate(2014, 4, 30));
    form.mProcesar();
    // The line of the run before must be gone, not left standing beside a count of zero.
    EXPECT_TRUE(form.core().rows().isEmpty());
    EXPECT_EQ(form.linesCounter()->text(), "    0");
}

TEST_F(VacationListingForm, EachSpecialItemPrintsItsOwnTemplate)
{
    // A second special template is made from the first, so that it is a valid one and differs in
    // its code and heading alone.
    const auto first = std::find_if(context.ADATAREPS.cbegin(), context.ADATAREPS.cend(),
                                    [](const reports::ReportRow &r) { return r.code == QLatin1String("RELVACA001"); });
    ASSERT_NE(first, context.ADATAREPS.cend());
    reports::ReportRow third = *first;
    third.code = QStringLiteral("RELVACA003");
    // The heading is changed to tell in the PDF which of the two was printed.
    third.templateText.replace(QLatin1String("VACACIONES REGISTRADAS POR EMPLEADO"), QLatin1String("TERCER ESPECIAL"));
    third.templateText.replace(QLatin1String("RELVACA001"), QLatin1String("RELVACA003"));
    context.ADATAREPS.append(third);
    tlistvacaciones form(context);
    form.setProgress(&progress);
    form.show();
    ASSERT_NE(form.specialAction(), nullptr);
    // The captions count places and not codes: RELVACA003 comes second and is called 2.
    EXPECT_EQ(form.specialCaptions(), (QStringList{"Reporte Especializado 1", "Reporte Especializado 2"}));
    form.fechaIni()->setDate(QDate(2014, 3, 1));
    form.fechaFin()->setDate(QDate(2014, 3, 31));
    form.mProcesar();
    // Item 2 has to print RELVACA003. A number taken as part of the code would look for a
    // RELVACA002, which was not added.
    form.mReporteEspecializado(2);
    ASSERT_EQ(presenter.runs.size(), 1);
    EXPECT_TRUE(reports::test::pdfText(presenter.runs.first().pdf).contains("TERCER ESPECIAL"));
    form.mReporteEspecializado(1);
    ASSERT_EQ(presenter.runs.size(), 2);
    EXPECT_TRUE(reports::test::pdfText(presenter.runs.last().pdf).contains("VACACIONES REGISTRADAS POR EMPLEADO"));
}

TEST_F(VacationListingForm, AFailedPrintSaysSoAndClosesTheFormAlsoForASpecialReport)
{
    for (const bool special : {false, true}) {
        SCOPED_TRACE(special);
        boxes.clear();
        // A copy, so that the broken template of one round does not reach the next. It is declared
        // before the form because the context must outlive it.
        reports::ReportContext faulty = context;
        for (reports::ReportRow &r : special ? faulty.ADATAREPS : faulty.ADATAREP)
            if (r.code == QLatin1String(special ? "RELVACA001" : "LVACA001"))
                r.templateText = QStringLiteral("<report><nada/></report>");
        tlistvacaciones form(faulty);
        processMarch(form);
        // The listing itself still works; only the print is made to fail.
        ASSERT_EQ(form.core().rows().size(), 1);
        if (special)
            form.mReporteEspecializado(1);
        else
            form.mImprimir();
        ASSERT_EQ(boxes.boxes().size(), 1);
        EXPECT_EQ(boxes.boxes().first().kind, "stop");
        EXPECT_EQ(boxes.boxes().first().title, "Importante");
        EXPECT_EQ(boxes.boxes().first().text, "Error al Listar las Vacaciones");
        // After the message the form closes itself, for the special report as for the normal one.
        EXPECT_FALSE(form.isVisible());
    }
}

} // namespace
