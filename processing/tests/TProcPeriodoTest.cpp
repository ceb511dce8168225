/*
 * Runs the form that turns a period's punches into one bpdata row per person and day, against a
 * live database and with its message boxes recorded. A processing test prepares the tables, builds
 * the form, checks that it loaded, sets dates and selection, calls mProcesar and then reads bpdata
 * and the recorded boxes. The selection lists are filled while the form is built, so the rows they
 * offer must be stored before that. Other tests cover a form that cannot load, dates typed by
 * keyboard and the notices given while a run is going.
 */
#include "FormScreenshot.h"
#include "PeriodFixture.h"
#include "ProcessingForms.h"
#include "PunchWorkFile.h"
#include "ShownForms.h"
#include "TProcPeriodo.h"
#include "TypingOver.h"
#include "dialogs/FormLife.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QRadioButton>

using namespace velmor;

namespace {

class TProcPeriodoTest : public test::PeriodFixture {
protected:
    void SetUp() override
    {
        PeriodFixture::SetUp();
        // A skip in the base SetUp only leaves that function, so this one has to return as well
        // before it touches the database.
        if (IsSkipped())
            return;
        test::createTable(*db, "zfreloj");
        test::createTable(*db, "hspperson");
        db->exec("INSERT INTO zfreloj (zfnumero, zfnombre) VALUES ('1','Puerta'),('2','Almacen')");
    }

    // A generated punch of Ana's in the work file, on the holiday of the week.
    static WorkPunch holidayPunch(const QString &time)
    {
        WorkPunch p;
        p.codpersona = "00000001";
        // Ana has no stored punch on this day: without the work file its marca1 stays empty, so a
        // mark found here can only come from the file.
        p.fecha = QDate(2014, 9, 12);
        p.hora = time;
        p.tipo = "01";
        p.control = "OK";
        return p;
    }

    // Monday to Sunday: seven days per person, with the holiday on Friday the 12th and the rest
    // day on Saturday the 13th.
    void week(TProcPeriodo &form)
    {
        form.oFechai->setDate(QDate(2014, 9, 8));
        form.oFechaf->setDate(QDate(2014, 9, 14));
    }
};

TEST_F(TProcPeriodoTest, ProcessesTheSelectionByTheReviewRulesAndUpserts)
{
    // A stored day whose pay columns the run leaves alone.
    db->exec("INSERT INTO bpdata (codigo, fecha, sueldot, observaci) VALUES ('00000002','2014-09-08',99,'OLD')");
    TProcPeriodo form("Velmor 1.0");
    // A constructor cannot return a failure, so the form has to be asked whether it gave up while
    // loading; the lists used below would not be there.
    ASSERT_FALSE(endedWhileBuilt(form));
    // The two terminals plus one entry before them, so index 1 is Puerta and index 2 is Almacen.
    ASSERT_EQ(form.oReloj->count(), 3);
    EXPECT_EQ(form.oReloj->itemText(1), "Puerta                      1");
    week(form);
    form.oGrupo->setCurrentIndex(2); // Planta: Luis
    // The second run meets the rows of the first. The count stays at 7 because a day already
    // stored is updated; the row inserted above is one of the seven, not an eighth.
    for (int run = 0; run < 2; ++run) {
        form.mProcesar();
        EXPECT_EQ(boxes.boxes().last().text, "Proceso Finalizado");
        EXPECT_EQ(boxes.boxes().last().title, "Aviso ");
        EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM bpdata").toInt(), 7);
    }
    // A night shift: the exit at 06:00 is kept with the day on which the shift began at 22:00.
    EXPECT_EQ(value("00000002", "2014-09-08", "marca1"), "22:00");
    EXPECT_EQ(value("00000002", "2014-09-08", "marca2"), "06:00");
    // The old remark is replaced even by an empty one, while sueldot keeps its 99: the update
    // writes only the columns that the run works out.
    EXPECT_EQ(value("00000002", "2014-09-08", "observaci"), "");
    EXPECT_EQ(value("00000002", "2014-09-08", "sueldot").toDouble(), 99);
    EXPECT_EQ(value("00000002", "2014-09-12", "feriado"), "S");
    EXPECT_EQ(value("00000002", "2014-09-13", "descanso"), "S");
    EXPECT_EQ(value("00000002", "2014-09-13", "observaci"), " Descanso");

    // Only the punches of another terminal: every working day is an absence.
    form.oReloj->setCurrentIndex(2);
    form.mProcesar();
    // The same row had 22:00 here a moment ago, so a run also has to clear marks it no longer
    // finds.
    EXPECT_EQ(value("00000002", "2014-09-08", "marca1"), "");
    EXPECT_EQ(value("00000002", "2014-09-08", "falta"), "S");
}

TEST_F(TProcPeriodoTest, TheGeneratorsWorkFileJoinsWhenAsked)
{
    ASSERT_TRUE(PunchWorkFile::save({holidayPunch("08:01:00"), holidayPunch("17:02:00")}));
    TProcPeriodo form("Velmor 1.0");
    ASSERT_FALSE(endedWhileBuilt(form));
    week(form);
    form.oGrupo->setCurrentIndex(1); // Oficina: Ana
    form.mProcesar();
    // The question about the work file comes before any other box; unless told otherwise the
    // recorder answers yes, so this run takes both punches.
    ASSERT_EQ(boxes.boxes().first().title, "El Archivo de Registros especiales existe ");
    EXPECT_EQ(boxes.boxes().first().text, "Desea Revisarlo?");
    EXPECT_EQ(value("00000001", "2014-09-12", "marca1"), "08:01");
    EXPECT_EQ(value("00000001", "2014-09-12", "marca2"), "17:02");

    boxes.clear();
    boxes.answer(false);
    form.mProcesar();
    // Declining the file also removes the 08:01 that the run before stored, since the day is
    // worked out again from the stored punches alone.
    EXPECT_EQ(value("00000001", "2014-09-12", "marca1"), "");

    // The consolidated extraction does not offer the file.
    boxes.clear();
    form.oConsolidado->setChecked(true);
    form.mProcesar();
    EXPECT_EQ(boxes.count("ask"), 0);
}

TEST_F(TProcPeriodoTest, TheConsolidatedExtractionProcessesTheStoredPunchesOnly)
{
    ASSERT_TRUE(PunchWorkFile::save({holidayPunch("08:01:00")}));
    TProcPeriodo form("Velmor 1.0");
    ASSERT_FALSE(endedWhileBuilt(form));
    week(form);
    form.oGrupo->setCurrentIndex(1); // Oficina: Ana
    form.oConsolidado->setChecked(true);
    form.mProcesar();
    EXPECT_EQ(boxes.count("ask"), 0);
    EXPECT_EQ(boxes.boxes().last().text, "Proceso Finalizado");
    // Days without a punch get a row too, so one person over the week gives seven.
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM bpdata WHERE codigo = '00000001'").toInt(), 7);
    EXPECT_EQ(value("00000001", "2014-09-09", "marca1"), "08:05");
    // The saved punch of 08:01 falls on this day and would show here if the file had been read.
    EXPECT_EQ(value("00000001", "2014-09-12", "marca1"), "");
}

TEST_F(TProcPeriodoTest, AFailedWriteStoresNoDay)
{
    // Only the last day of the week is refused, so days written before it are what the zero count
    // below puts to the test.
    db->exec("CREATE TRIGGER bpdata_fails BEFORE INSERT ON bpdata FOR EACH ROW"
             " BEGIN IF NEW.fecha='2014-09-14' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT='refused'; END IF; END");
    TProcPeriodo form("Velmor 1.0");
    ASSERT_FALSE(endedWhileBuilt(form));
    week(form);
    form.mProcesar();
    db->exec("DROP TRIGGER bpdata_fails");
    EXPECT_FALSE(boxes.has("Proceso Finalizado"));
    EXPECT_TRUE(boxes.has("Error al grabar el periodo"));
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM bpdata").toInt(), 0);
}

TEST_F(TProcPeriodoTest, LessonsScheduleTheTeachersDays)
{
    // The lesson is on Wednesdays (MIE) and its dates span the week, so of the seven days only
    // 2014-09-10 falls under it.
    db->exec("INSERT INTO hspperson (codperson, cdia, cdperio, ing1, sal1, finicio, ffinal) VALUES"
             " ('00000001','MIE','2014','14:00','18:00','2014-03-01','2014-12-31')");
    TProcPeriodo form("Velmor 1.0");
    ASSERT_FALSE(endedWhileBuilt(form));
    week(form);
    form.oGrupo->setCurrentIndex(1);
    form.mProcesar();
    EXPECT_EQ(value("00000001", "2014-09-10", "ing1"), "14:00");
    EXPECT_EQ(value("00000001", "2014-09-10", "sal1"), "18:00");
}

TEST_F(TProcPeriodoTest, AFormThatCannotLoadSaysSoAndIsNeverShown)
{
    registerProcessingForms();
    db->writeConnectionFileToNoDatabase();
    EXPECT_EQ(test::timesShownByOpener(QStringLiteral("TProcPeriodo")), 0);
    EXPECT_TRUE(boxes.has("Error al Conectar con la Base de Datos"));
    db->writeConnectionFile();
    boxes.clear();
    // The connection works again but one list's table is missing, which has to give the message
    // about the lists and not the one about the connection.
    db->exec("RENAME TABLE gpgrupo TO gpgrupo_aparte");
    EXPECT_EQ(test::timesShownByOpener(QStringLiteral("TProcPeriodo")), 0);
    EXPECT_TRUE(boxes.has("Error al cargar las listas de seleccion "));
    db->exec("RENAME TABLE gpgrupo_aparte TO gpgrupo");
    // With the table back the same opener shows the form once, which proves that the zeros above
    // came from the failures and not from an opener that never works.
    EXPECT_EQ(test::timesShownByOpener(QStringLiteral("TProcPeriodo")), 1);
    // The registered openers are shared by the whole program and would otherwise outlast this
    // test.
    formOpeners().clear();
}

// The period's first date takes a date typed over it wherever a click left the caret, also
// in the field that already has the focus; a date that does not exist is refused, and the
// field keeps its date.
TEST_F(TProcPeriodoTest, TheFirstDateTakesWhatIsTypedOverItAndRefusesADateThatDoesNotExist)
{
    TProcPeriodo form("Velmor 1.0");
    form.show();
    // Clicks, keys and focus changes need a window that is really on the screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // The digits are day, month, year: the second entry, 07032024, has to replace the first one
    // completely and read 07-03-2024.
    EXPECT_EQ(test::typeOverFocused(*form.oFechai, "09032024", "07032024"), "07-03-2024");
    EXPECT_EQ(form.oFechai->date(), QDate(2024, 3, 7));
    // 31 February, 29 February of a year that is not a leap year, day and month zero, and day 32
    // of month 13.
    for (const char *impossible : {"31022024", "29022023", "00002024", "32132024"}) {
        SCOPED_TRACE(impossible);
        boxes.clear();
        test::clickNearEnd(*form.oFechai);
        QTest::keyClicks(form.oFechai, QString::fromLatin1(impossible));
        EXPECT_EQ(form.oFechai->date(), QDate(2024, 3, 7));
        EXPECT_EQ(form.oFechai->text(), "07-03-2024");
        // Exactly one notice per entry: a second one, for instance on a later digit, would fail
        // here.
        ASSERT_EQ(boxes.boxes().size(), 1);
        EXPECT_TRUE(boxes.boxes().first().text.endsWith("no es una fecha valida; se mantiene 07-03-2024"))
            << boxes.boxes().first().text.toStdString();
    }
    // A date that does not exist, left for another field, is refused as well.
    boxes.clear();
    test::clickNearEnd(*form.oFechai);
    // Four digits change day and month only; the year 2024 stays, which makes 31-02-2024 once the
    // field is left.
    QTest::keyClicks(form.oFechai, QStringLiteral("3102"));
    form.oFechaf->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(form.oFechai->date(), QDate(2024, 3, 7));
    EXPECT_TRUE(boxes.has("31-02-2024 no es una fecha valida; se mantiene 07-03-2024"));
    // Three digits and Tab leave the day of a month that has it as typed.
    test::clickNearEnd(*form.oFechai);
    // 31 is the day and the single 0 is an unfinished month, so March stays and the result is
    // 31-03-2024.
    QTest::keyClicks(form.oFechai, QStringLiteral("310"));
    QTest::keyClick(form.oFechai, Qt::Key_Tab);
    EXPECT_EQ(form.oFechai->date(), QDate(2024, 3, 31));
}

TEST_F(TProcPeriodoTest, ScreenshotAndBusyNotices)
{
    TProcPeriodo form("Velmor 1.0");
    EXPECT_THAT(velmor::test::saveScreenshot(form, QStringLiteral("TProcPeriodo")), testing::IsEmpty());
    EXPECT_EQ(form.windowTitle(), "Procesar Periodo");
    // Set by hand to stand for a run in progress: both calls must then only give their notice and
    // return, which the two boxes below show in call order.
    form.lprocesando = true;
    form.mProcesar();
    form.mSalir();
    form.lprocesando = false;
    ASSERT_EQ(boxes.boxes().size(), 2);
    EXPECT_EQ(boxes.boxes()[0].title, "Velmor 1.0");
    EXPECT_EQ(boxes.boxes()[0].text, "Data en Proceso ");
    EXPECT_EQ(boxes.boxes()[1].text, "Data en Proceso Por favor espere un momento");
}

} // namespace
