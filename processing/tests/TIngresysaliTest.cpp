// The punch review: the session's edits and checks on their own, and the form against the
// test server, from loading a processed week to consolidating it in one transaction.

#include "FormScreenshot.h"
#include "OpenRegistered.h"
#include "PeriodFixture.h"
#include "ProcessingForms.h"
#include "ShownForms.h"
#include "PeriodRun.h"
#include "ReviewSession.h"
#include "ReviewStore.h"
#include "TIngresysali.h"
#include "Tprocesoespecial.h"

#include "app/ProgramVariables.h"
#include "db/TModulo.h"
#include "mainwindow/PunchReviewRequest.h"
#include "ui/Progress.h"
#include "dialogs/FormLife.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QGroupBox>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimeEdit>
#include <QToolBar>

using namespace velmor;

namespace {

// Bounds of the tested week, both inclusive. The SQL below repeats these days as literal dates, so
// the constants and the literals have to move together.
const QDate kMonday(2014, 9, 8);
const QDate kSunday(2014, 9, 14);

// The values are positional, in the order of ReviewPreset's members. Tests that need another
// schedule or a longer period change a copy before building the session or form, because the days
// are built at construction.
ReviewPreset ana()
{
    return {"00000001", "11111111", "O'BRIEN PEREZ, ANA", "EMP01", "GRU01", "Empresa Uno SAC", "Oficina", "01",
            kMonday, kSunday};
}

// The review request the staff browse makes for the employee and period of `p`.
PunchReviewRequest reviewRequestOf(const ReviewPreset &p)
{
    return {p.cCodperson, p.cDniperson, p.cNombreper, p.cEmpresa, p.cGrupo, p.cRazonSoc, p.cNomgrupo, p.cHorario,
            p.dfechai, p.dfechaf};
}

// Control is left unset, as on a terminal's punch. For a leave day the time is "xx" and the
// concept code goes into estado.
AsisteRow row(const QDate &day, const QString &time, const QString &conceptCode = {})
{
    AsisteRow r;
    r.codpersona = "00000001";
    r.fecha = day;
    r.hora = time;
    r.tipo = "01";
    r.estado = conceptCode;
    r.aempresa = "EMP01";
    r.agrupo = "GRU01";
    return r;
}

// There are no holidays and no roster here, so a day's kind follows from the schedule alone:
// Monday to Saturday are working days and Sunday is the rest day.
ReviewTables officeTables()
{
    Schedule s;
    s.code = "01";
    s.ingreso1 = "08:00";
    s.salida1 = "12:00";
    s.ingreso2 = s.salida2 = "00:00";
    s.ingreso3 = "13:00";
    s.salida3 = "17:00";
    s.descanso = " DO_";
    s.thorario = "N";
    s.corteds = "05:00";
    ReviewTables t;
    t.schedules = ScheduleSet({s});
    t.concepts = ConceptList({{"V", "Vacaciones", "VAC", "D", "V"}});
    return t;
}

TEST(ReviewSessionEdits, TheMinimumGapAndLeaveDaysDecideANewPunch)
{
    // The leave marker is padded with blanks to eight characters, so it has to be recognised with
    // its trailing blanks.
    ReviewSession s(ana(), officeTables(), {row(kMonday, "08:00:00"), row(kMonday.addDays(2), "xx      ", "V")}, {});
    struct Case {
        QDate day;
        QString time;
        int minutes;
        bool accepted;
        const char *line;
    };
    // The gap is measured in seconds on both sides of the 08:00:00 punch: 50 seconds after or
    // before is inside one minute, 61 is outside, and 08:05 (300 seconds) is inside twelve minutes
    // (720). On the leave day the time does not matter. The minutes are printed three characters
    // wide.
    for (const Case &c : {Case{kMonday, "08:00:50", 1, false, " por estar dentro del periodo de   1 Minutos "},
                          Case{kMonday, "07:59:10", 1, false, " por estar dentro del periodo de   1 Minutos "},
                          Case{kMonday, "08:01:01", 1, true, " registrada con exito  "},
                          Case{kMonday, "08:05:00", 12, false, " por estar dentro del periodo de  12 Minutos "},
                          Case{kMonday.addDays(2), "09:00:00", 1, false, " no se registro por ser Dia con Evento "}}) {
        // The memo accumulates lines, so it is emptied to compare one case's line exactly.
        s.clearMemo();
        // This validates and writes the message but adds no punch, even when it says "registrada":
        // the count of three after the later insertion is the two loaded punches plus that one.
        EXPECT_EQ(s.fvalidamarca(c.day, c.time, c.minutes), c.accepted) << c.time.toStdString();
        EXPECT_EQ(s.memo(), QStringLiteral("Marca de Fecha : %1 Hora : %2%3\n")
                                .arg(c.day.toString("dd/MM/yyyy"), c.time, QString::fromLatin1(c.line)));
    }
    // The list stays ordered by date and time, so 12:00 on Monday lands at index 1, before
    // Wednesday's leave. The days are evaluated again at once: 08:00-12:00 gives 04:00.
    EXPECT_TRUE(s.insertPunch(kMonday, "12:00:00", 1, {}, "OLVIDO", "ADMIN"));
    EXPECT_EQ(s.punches().size(), 3);
    EXPECT_TRUE(s.markedForWriting(1));
    EXPECT_FALSE(s.markedForWriting(0));
    EXPECT_EQ(s.noteOf(1), "OLVIDO");
    EXPECT_EQ(s.days().first()[bp::horas], "04:00");
    // Annulling also turns the type of the punch's note to "A" and takes the punch out of the day;
    // toggling brings it back into the same column.
    s.annul(1);
    EXPECT_EQ(s.notes().first().tipo, "A");
    EXPECT_EQ(s.days().first()[bp::marca2], QString());
    s.toggle(1);
    EXPECT_EQ(s.days().first()[bp::marca2], "12:00");
}

TEST(ReviewSessionEdits, SecondsRollPastMidnightIntoTheNextDate)
{
    // 23:58:00 plus 180 seconds is 00:01:00 on the next date, and 00:01:00 less 120 seconds is
    // 23:59:00 on the date before.
    EXPECT_EQ(addSeconds(kMonday, "23:58:00", 180), std::make_pair(kMonday.addDays(1), QString("00:01:00")));
    EXPECT_EQ(addSeconds(kMonday, "00:01:00", -120), std::make_pair(kMonday.addDays(-1), QString("23:59:00")));
    EXPECT_EQ(addSeconds(kMonday, "08:00:00", 90), std::make_pair(kMonday, QString("08:01:30")));
    // This one works on the time alone: the fraction of a second is dropped and the hour runs on
    // to 24 instead of wrapping, because there is no date to carry into.
    EXPECT_EQ(FAGREGASEGUNDOS("23:58:00", 180.4), "24:01:00");
}

TEST(ReviewSessionEdits, GeneratedPunchesFollowTheScheduleWithinTheAdjustment)
{
    ReviewSession s(ana(), officeTables(), {}, {});
    GenerationRequest q;
    q.first = kMonday;
    q.last = kSunday;
    // Every weekday is selected, so Sunday is left out by its being the schedule's rest day and
    // not by this choice.
    for (bool &d : q.weekdays)
        d = true;
    // The session starts without punches, so every working day is an absence and nothing would be
    // generated with this off.
    q.absences = true;
    q.times[0] = "22:00";
    q.times[1] = "02:00"; // earlier than the entry: the next day
    // "00:00" marks an unused slot, which leaves three punches a day.
    q.times[2] = "00:00";
    q.times[3] = "06:00";
    q.adjustMinutes = 3;
    QList<int> limits;
    int turn = 0;
    // A predictable replacement for the random adjustment: it records the limit it is given, in
    // seconds (3 minutes = 180), and returns the extremes in turn, minus first. Monday's 22:00
    // therefore becomes 21:57 and its 02:00 becomes 02:03.
    const auto result = s.generate(q, [&](int limit) {
        limits << limit;
        return (turn++ % 2 ? 1 : -1) * limit;
    });
    EXPECT_EQ(result, ReviewSession::Generation::Done);
    EXPECT_TRUE(std::all_of(limits.begin(), limits.end(), [](int l) { return l == 180; }));
    // Six working days (Sunday is the rest day), three punches each.
    ASSERT_EQ(s.punches().size(), 18);
    EXPECT_EQ(s.punches()[0].fecha, kMonday);
    EXPECT_EQ(s.punches()[0].hora, "21:57:00");
    // Three calls a day make the sign alternate from day to day, so 02:03 belongs to Monday's turn
    // and not to Tuesday's. Its date must be Tuesday, because 02:00 comes before the 22:00 entry.
    const auto next = std::find_if(s.punches().begin(), s.punches().end(),
                                   [](const AsisteRow &r) { return r.hora == "02:03:00"; });
    ASSERT_NE(next, s.punches().end());
    EXPECT_EQ(next->fecha, kMonday.addDays(1));

    // Only days with punches when "Ausencias " is off; holidays and rest days stay out.
    ReviewTables t = officeTables();
    t.holidays = HolidayCalendar({{kMonday.addDays(1), "FERIADO"}});
    // One punch each on a working day, a holiday and the rest day: with absences off all three
    // have punches, and the last two must still be passed over.
    ReviewSession some(ana(), t, {row(kMonday, "08:00:00"), row(kMonday.addDays(1), "08:00:00"), row(kSunday, "09:00:00")}, {});
    q.absences = false;
    // Two slots remain, 07:00 and 18:00, so three loaded punches plus two generated make the five
    // expected.
    q.times[1] = q.times[2] = "00:00";
    q.times[0] = "07:00";
    q.times[3] = "18:00";
    some.generate(q, {});
    EXPECT_EQ(some.punches().size(), 5); // two on Monday only
}

TEST(ReviewSessionEdits, LessonsActAsTheRosterAndAnAbsenceBecomesAPermutedRest)
{
    // Each lesson row is a day name and up to three entry-exit pairs. The weekly pattern is spread
    // over the period with one roster day per date, blank where no lesson falls; Monday's hours
    // are 1:30 + 2:00 = 3:30.
    const QList<RosterDay> lessons =
        lessonRoster("00000001", {{"LUN", "07:30", "09:00", "10:00", "12:00", "", ""}, {"XYZ", "08:00", "10:00", "", "", "", ""}},
                     kMonday, kSunday);
    ASSERT_EQ(lessons.size(), 7);
    EXPECT_EQ(lessons[0].ing[0], "07:30");
    EXPECT_EQ(lessons[0].sal[1], "12:00");
    EXPECT_EQ(lessons[0].horas, "03:30");
    EXPECT_TRUE(lessons[1].ing[0].isEmpty()); // Tuesday: no lesson
    EXPECT_EQ(lessons[6].ing[0], "08:00");   // any other day name is Sunday

    // A permuted rest is offered on an absence whose day has no schedule code: that of an
    // employee without one.
    for (const char *schedule : {"01", ""}) {
        SCOPED_TRACE(schedule);
        const bool offered = !*schedule;
        ReviewPreset who = ana();
        // The code has to be blanked before the session is built, since a day without punches
        // takes the employee's schedule code while the days are evaluated.
        who.cHorario = QString::fromLatin1(schedule);
        ReviewSession s(who, officeTables(), {row(kMonday, "08:00:00"), row(kMonday, "17:00:00")}, {});
        const QDate tuesday = kMonday.addDays(1);
        ASSERT_EQ(s.days()[1][bp::observaci], " Falta ");
        EXPECT_EQ(s.days()[1][bp::ho], QString::fromLatin1(schedule));
        EXPECT_EQ(ReviewSession::offersPermutedRest(s.days()[1]), offered);
        // Monday has punches and is no absence, so the request is refused whatever the schedule
        // code.
        EXPECT_FALSE(s.permutedRest(kMonday));
        // This call also makes the change when it is accepted: it adds a leave punch with concept
        // "A" to the day and updates the day's text. A refusal leaves both as they were.
        EXPECT_EQ(s.permutedRest(tuesday), offered);
        EXPECT_EQ(s.days()[1][bp::observaci], offered ? " Desc. Perm. " : " Falta ");
        const auto leave = std::find_if(s.punches().begin(), s.punches().end(),
                                        [&](const AsisteRow &r) { return r.fecha == tuesday; });
        ASSERT_EQ(leave != s.punches().end(), offered);
        if (!offered)
            continue;
        EXPECT_TRUE(isLeaveDay(leave->hora));
        EXPECT_EQ(leave->estado, "A");
        // The days are evaluated again from the punches alone, which shows that the rest is held
        // by the added leave punch and not merely by the text set on the row.
        s.rebuild();
        EXPECT_NE(s.days()[1][bp::falta], "S");
    }
}

TEST(ReviewSessionEdits, ARestoredPunchIsActiveAgainAsItWasLoaded)
{
    // A terminal's punch (no control) and one typed in an earlier review ("OK"), both with
    // a note; each is annulled and restored.
    AsisteRow typed = row(kMonday, "12:00:00");
    typed.control = "OK";
    ReviewNote note;
    // A note is tied to its punch by date and time, which is why noteOf(0) finds this one for the
    // 08:00 punch.
    note.fecha = kMonday;
    note.hora = "08:00:00";
    note.tipo = "X";
    note.descripcio = "LLEGO CON PERMISO";
    ReviewSession s(ana(), officeTables(), {row(kMonday, "08:00:00"), typed}, {note});
    for (const char *loaded : {"", "OK"}) {
        SCOPED_TRACE(loaded);
        // The terminal's punch at 08:00 sorts first, the typed one at 12:00 second.
        const int at = *loaded ? 1 : 0;
        s.annul(at);
        EXPECT_EQ(s.punches()[at].control, "XX");
        EXPECT_EQ(s.punches()[at].acceso, "A");
        // Restoring returns the control the punch was loaded with, blank or "OK", instead of one
        // fixed value, and takes back the "A" in acceso.
        s.toggle(at);
        EXPECT_EQ(s.punches()[at].control, QString::fromLatin1(loaded));
        EXPECT_NE(codeKey(s.punches()[at].acceso), "A");
        // The punch remains marked for writing although its control is again as loaded.
        EXPECT_TRUE(s.markedForWriting(at));
    }
    // Annulling had set the note's type to "A"; the restore gives back its own type "X" and keeps
    // the text.
    EXPECT_EQ(s.notes().first().tipo, "X");
    EXPECT_EQ(s.noteOf(0), "LLEGO CON PERMISO");
    EXPECT_EQ(s.days().first()[bp::marca1], "08:00");
    EXPECT_EQ(s.days().first()[bp::marca2], "12:00");
}

// Adds to the period fixture the tables, concepts and punches that the review needs, plus an
// operator whose level allows every command used here. Its helpers look rows up by value and
// perform one common set of edits, so that the consolidation tests start from the same changes.
class ReviewForm : public test::PeriodFixture {
protected:
    void SetUp() override
    {
        PeriodFixture::SetUp();
        // A skip in the base SetUp returns only from that function. Without this check the
        // statements below would run with no database ready.
        if (IsSkipped())
            return;
        for (const char *t : {"incidencia", "hspperson"})
            test::createTable(*db, t);
        // A run that stopped halfway could have left this trigger behind, and it would refuse the
        // days of the tests that follow.
        db->exec("DROP TRIGGER IF EXISTS bpdata_fails");
        // The day's flags are chosen by the concept's motive, so each concept is made its own
        // motive: "V" then sets vacacion and "P" sets permiso. "H" is inserted afterwards with its
        // motive already given.
        db->exec("UPDATE gconceptos SET moticoncepto = codconcepto");
        db->exec("INSERT INTO gconceptos VALUES ('H','Permiso por Horas','PHO','H','H')");
        // A duplicate punch to annul and a forgotten exit on Thursday.
        db->exec("INSERT INTO asiste (codpersona, fecha, hora, aempresa, agrupo, tipo, equipo, control) VALUES"
                 " ('00000001','2014-09-08','08:06:00','OLD01','GRU01','01','1','')");
        db->exec("DELETE FROM asiste WHERE codpersona = '00000001' AND fecha = '2014-09-11' AND hora = '16:30:00'");
        // The globals are shared by the whole process and the next two lines change them. The copy
        // is taken once SetUp is past the skip check, and TearDown puts it back under the same
        // condition.
        saved = globals();
        globals().NNIVELACCESO = 5;
        globals().COPERADOR = "ADMIN";
    }
    void TearDown() override
    {
        if (!IsSkipped())
            globals() = saved;
    }
    void processPeriod()
    {
        TModulo modulo;
        NoProgress progress;
        ASSERT_EQ(PeriodRun(modulo, progress).run({kMonday, kSunday}, {}).outcome, PeriodRun::Outcome::Done);
    }
    int punchRow(const TIngresysali &form, const QDate &day, const QString &time) const
    {
        // Looked up by date and time at each use because inserting or generating punches shifts
        // the indexes. Stored times may carry trailing blanks, hence the trim.
        for (int i = 0; i < form.session()->punches().size(); ++i)
            if (form.session()->punches()[i].fecha == day && form.session()->punches()[i].hora.trimmed() == time)
                return i;
        ADD_FAILURE() << time.toStdString();
        return -1;
    }
    static void chooseConcept(TIngresysali &form, const QString &code)
    {
        // The concept's code is in the first column; selecting its row is what makes it the
        // concept applied by the next command.
        const QAbstractItemModel *concepts = form.conceptList()->model();
        for (int i = 0; i < concepts->rowCount(); ++i)
            if (concepts->index(i, 0).data().toString() == code) {
                form.conceptList()->selectRow(i);
                return;
            }
        ADD_FAILURE() << code.toStdString();
    }
    // Edits of the review: the duplicate annulled, the exit inserted with a note, a vacation
    // day on Saturday, a permission on Thursday's entry and an hour permission on Tuesday's.
    void edit(TIngresysali &form)
    {
        // fanulamarca works on the selected row, so the selection has to come first.
        form.punchView()->selectRow(punchRow(form, kMonday, "08:06:00"));
        form.fanulamarca();
        // Puts the form into insertion before the date, time and note are filled in; fProcesamarca
        // then reads those fields.
        form.finsertar();
        form.fechaMarca()->setDate(kMonday.addDays(3));
        form.horaMarca()->setTime(QTime(16, 30));
        form.incidencia()->setText("OLVIDO DE MARCA");
        form.fProcesamarca();
        // Emptied so that the note does not also go with the leave day below; the test expects
        // exactly one row in incidencia.
        form.incidencia()->clear();
        form.fespeciales();
        chooseConcept(form, "V");
        // The first and last day are the same, so the block holds Saturday alone.
        form.fechaInicial()->setDate(kMonday.addDays(5));
        form.fechaFinal()->setDate(kMonday.addDays(5));
        form.fProcesabloque();
        // With the concepts on, fresalta puts the chosen concept on the punch of the given row.
        // The concept therefore has to be chosen before each call.
        form.conceptos()->setChecked(true);
        chooseConcept(form, "P");
        form.fresalta(punchRow(form, kMonday.addDays(3), "08:00:00"));
        chooseConcept(form, "H");
        form.fresalta(punchRow(form, kMonday.addDays(1), "08:05:00"));
    }
    // The review's own columns of the stored days of Ana's week.
    QStringList reviewedDays(const char *columns) const
    {
        return table(qPrintable(QStringLiteral("SELECT fecha, %1 FROM bpdata WHERE codigo = '00000001'"
                                               " ORDER BY fecha").arg(QLatin1String(columns))));
    }
    // Returns one string per record, its values joined with "|". NULL and an empty text both show
    // as nothing, and a failed query is recorded as a failure and yields an empty list.
    QStringList table(const char *sql) const
    {
        QSqlQuery q(db->connection());
        EXPECT_TRUE(q.exec(QString::fromLatin1(sql)));
        QStringList out;
        while (q.next()) {
            QStringList values;
            for (int i = 0; i < q.record().count(); ++i)
                values << q.value(i).toString();
            out << values.join('|');
        }
        return out;
    }
    ProgramVariables saved;
};

TEST_F(ReviewForm, EditsAreConsolidatedIntoThePunchesNotesAndDays)
{
    processPeriod();
    // Taken before the review and compared only after the second period processing. Right after
    // the consolidation these days hold the review's own evaluation, which may differ.
    const QStringList untouched = storedDays("codigo = '00000001' AND fecha IN ('2014-09-09','2014-09-10','2014-09-12','2014-09-14')");
    TIngresysali form(ana());
    form.show();
    // The session is null when the load failed, and everything that follows reads from it.
    ASSERT_NE(form.session(), nullptr);
    EXPECT_TRUE(boxes.has(" Datos de Registro de Asistencia estan en mas de una Empresa "));
    EXPECT_EQ(form.dayModel()->rowCount(), 7);
    edit(form);
    EXPECT_TRUE(boxes.has("Marca de Fecha : 11/09/2014 Hora : 16:30:00 registrada con exito"));
    EXPECT_THAT(velmor::test::saveScreenshot(form, QStringLiteral("TIngresysali")), testing::IsEmpty());
    // Removes the messages from loading and editing, so the checks below see what the
    // consolidation alone reports.
    boxes.clear();
    // The hours read back below follow from the edits: Monday without the annulled 08:06 is 3:55 +
    // 4:00 = 07:55, and Thursday with the inserted exit is 4:00 + 3:30 = 07:30.
    form.fconsolida();
    EXPECT_TRUE(boxes.has("El proceso ha finalizado "));
    EXPECT_EQ(boxes.count("stop"), 0);

    // Every day of the week as the review evaluated it, read back before any processing:
    // the edited days and the untouched ones, which a period processing would evaluate by
    // rules of its own.
    EXPECT_EQ(reviewedDays("marca1, marca2, marca3, marca4, horas, tardanza, horasextra, permiso, vacacion, feriado,"
                           " descanso, falta, laborado, remunerab")
                  .join('\n')
                  .toStdString(),
              (QStringList{"2014-09-08|08:05|12:00|13:00|17:00|07:55|00:05|00:00||||||S|S",
                           "2014-09-09|08:05|12:00|13:00|17:00|07:55|00:05|00:00|S|||||S|S",
                           "2014-09-10|xx||||00:00|00:00|00:00||S|||||S",
                           "2014-09-11|08:00|12:00|13:00|16:30|07:30|00:00|00:00|S|||||S|S",
                           "2014-09-12||||||00:00||||S|S|||S",
                           "2014-09-13|xx||||00:00||||S|||||S",
                           "2014-09-14||||||00:00|||||S|||S"})
                  .join('\n')
                  .toStdString());
    struct Observation {
        const char *day, *text;
    };
    for (const Observation o : {Observation{"2014-09-09", "PHO"}, Observation{"2014-09-10", "VAC"},
                                Observation{"2014-09-11", "PER"}, Observation{"2014-09-12", "Fer Feriado Regional"},
                                Observation{"2014-09-13", "VAC"}, Observation{"2014-09-14", " Descanso"}})
        EXPECT_TRUE(value("00000001", o.day, "observaci").startsWith(QLatin1String(o.text))) << o.day;
    EXPECT_EQ(value("00000001", "2014-09-08", "observaci"), "");
    EXPECT_EQ(value("00000001", "2014-09-13", "vacacion"), "S");
    // The vacation's abbreviation once, as the period processing writes it.
    EXPECT_EQ(value("00000001", "2014-09-13", "observaci"), "VAC");
    EXPECT_EQ(value("00000001", "2014-09-11", "marca4"), "16:30");
    EXPECT_EQ(value("00000001", "2014-09-11", "permiso"), "S");
    EXPECT_EQ(value("00000001", "2014-09-08", "marca1"), "08:05");
    // Had the 08:06 punch still counted, it would stand here as the second punch and push 12:00
    // into the third column.
    EXPECT_EQ(value("00000001", "2014-09-08", "marca2"), "12:00");
    // An annulled punch is not deleted: its row stays with "XX" and "A" and keeps the terminal it
    // came from.
    EXPECT_EQ(table("SELECT control, acceso, equipo FROM asiste WHERE hora = '08:06:00'"), QStringList{"XX|A|1"});
    EXPECT_EQ(table("SELECT estado, cmodif FROM asiste WHERE codpersona = '00000001' AND fecha = '2014-09-13'"),
              QStringList{"V|S"});
    EXPECT_EQ(table("SELECT estado FROM asiste WHERE codpersona = '00000001' AND fecha = '2014-09-11'"
                    " AND hora = '08:00:00'"),
              QStringList{"P"});
    // A note written for a single punch has the same start and end time.
    EXPECT_EQ(table("SELECT fecha, hora, horaf, descripcio, operador, tipo FROM incidencia"),
              QStringList{"2014-09-11|16:30:00|16:30:00|OLVIDO DE MARCA|ADMIN|X"});

    // A period processing afterwards: the untouched days as before, the review's leave
    // day no absence.
    processPeriod();
    EXPECT_EQ(storedDays("codigo = '00000001' AND fecha IN ('2014-09-09','2014-09-10','2014-09-12','2014-09-14')"),
              untouched);
    EXPECT_EQ(value("00000001", "2014-09-13", "falta"), "");
    EXPECT_EQ(value("00000001", "2014-09-13", "vacacion"), "S");
    EXPECT_EQ(value("00000001", "2014-09-13", "observaci"), "VAC");
}

// A consolidation the server refuses names its step in one box, with the server's reason:
// the days of the report, or the period's punches. Nothing is written either way, and the
// review opened from the staff browse stays open with its edits to try again.
TEST_F(ReviewForm, AFailedConsolidationNamesItsStepAndLeavesTheTablesAsTheyWere)
{
    processPeriod();
    // Whole tables are captured, not just this employee's rows, so a change to anybody's punches
    // or days would show.
    const QStringList punches = table("SELECT * FROM asiste ORDER BY codpersona, fecha, hora");
    const QStringList days = storedDays();
    registerProcessingForms();
    // The opener takes the employee and period from this shared request, so it is saved here and
    // put back at the end for the tests that follow.
    PunchReviewRequest &request = punchReviewRequest();
    const PunchReviewRequest saved = request;
    request = reviewRequestOf(ana());
    struct Case {
        const char *step;
        const char *refusal;
        const char *undo;
        const char *text;
    };
    // The first trigger refuses one date only, so days before the 13th may already have been
    // inserted when it fires and must disappear again. The second refuses any punch at all.
    const Case cases[] = {
        {"the days", "CREATE TRIGGER bpdata_fails BEFORE INSERT ON bpdata FOR EACH ROW BEGIN IF NEW.fecha = '2014-09-13'"
                     " THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'injected failure'; END IF; END",
         "DROP TRIGGER bpdata_fails", "Error al consolidar reporte"},
        {"the punches", "CREATE TRIGGER asiste_fails BEFORE INSERT ON asiste FOR EACH ROW"
                        " SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'injected failure'",
         "DROP TRIGGER asiste_fails", "Error al consolidar periodo"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.step);
        db->exec(c.refusal);
        // An ASSERT inside the lambda leaves only the lambda. This flag and the opener's result
        // show that the form did open and that the consolidation was really called.
        bool consolidated = false;
        const bool opened = test::openRegistered<TIngresysali>(QStringLiteral("TIngresysali"), [&](TIngresysali &form) {
            edit(form);
            boxes.clear();
            form.fconsolida();
            consolidated = true;
            ASSERT_EQ(boxes.count("stop"), 1) << "one box, not the error table's as well";
            const test::RecordedMessage &box = boxes.boxes().last();
            EXPECT_EQ(box.kind, "stop");
            EXPECT_EQ(box.title, "Importante");
            // The box begins with the step that failed and also carries the server's own text,
            // here the trigger's message.
            EXPECT_TRUE(box.text.startsWith(QLatin1String(c.text))) << box.text.toStdString();
            EXPECT_TRUE(box.text.contains(QLatin1String("injected failure"))) << box.text.toStdString();
            EXPECT_TRUE(form.isVisible()); // the edits are still there to retry
        });
        // Dropped before the next case, where a trigger left in place could refuse a step that the
        // case does not mean to test.
        db->exec(c.undo);
        EXPECT_TRUE(opened);
        EXPECT_TRUE(consolidated);
        EXPECT_EQ(table("SELECT * FROM asiste ORDER BY codpersona, fecha, hora"), punches);
        EXPECT_EQ(table("SELECT COUNT(*) FROM incidencia"), QStringList{"0"});
        EXPECT_EQ(storedDays(), days);
    }
    request = saved;
    formOpeners().clear();
}

TEST_F(ReviewForm, TwoReviewsKeepTheirEditsApartAndEditsFollowTheLevel)
{
    // Both reviews load the same employee and week and are open together, so an edit held anywhere
    // but in the form's own session would show in the other.
    TIngresysali first(ana()), second(ana());
    first.show();
    second.show();
    first.punchView()->selectRow(punchRow(first, kMonday, "08:06:00"));
    first.fanulamarca();
    EXPECT_EQ(codeKey(first.session()->punches()[punchRow(first, kMonday, "08:06:00")].control), "XX");
    EXPECT_EQ(codeKey(second.session()->punches()[punchRow(second, kMonday, "08:06:00")].control), "");

    // Lowered before the third form is built, so the form already opens with the restricted level.
    globals().NNIVELACCESO = 3;
    TIngresysali limited(ana());
    limited.show();
    EXPECT_FALSE(limited.toolAction("Anular Marca")->isEnabled());
    EXPECT_TRUE(limited.toolAction("Insertar Marca")->isEnabled());
    limited.punchView()->selectRow(0);
    // Calling the command directly goes past the disabled button, so this shows that the command
    // checks the level itself.
    limited.fanulamarca();
    EXPECT_FALSE(limited.session()->markedForWriting(0));
}

TEST_F(ReviewForm, AReviewThatCannotOpenIsNeverShown)
{
    registerProcessingForms();
    PunchReviewRequest &request = punchReviewRequest();
    const PunchReviewRequest saved = request;
    // An employee without punches, so the load finds an empty period and has to ask whether to
    // fill it.
    request = {"00000009", "99999999", "NADIE", "EMP01", "GRU01", "", "", "01", kMonday, kSunday};
    // An empty period that the operator does not fill.
    boxes.answer(false);
    EXPECT_EQ(test::timesShownByOpener(QStringLiteral("TIngresysali")), 0);
    EXPECT_TRUE(boxes.has("No Hay datos en el Periodo \n¿Desea Generar Fechas En El Periodo Seleccionado?"));
    // Punches that cannot be read.
    boxes.clear();
    // Renaming the table makes the query fail while its rows are kept. It gets its name back
    // before the last case, which reads it again.
    db->exec("RENAME TABLE asiste TO asiste_aparte");
    EXPECT_EQ(test::timesShownByOpener(QStringLiteral("TIngresysali")), 0);
    EXPECT_TRUE(boxes.has("Error al cargar ingresos y salidas"));
    db->exec("RENAME TABLE asiste_aparte TO asiste");
    // Filled when asked, the review opens.
    boxes.answer(true);
    // With the question answered yes the dates are generated and the form is shown, once.
    EXPECT_EQ(test::timesShownByOpener(QStringLiteral("TIngresysali")), 1);
    request = saved;
    formOpeners().clear();
}

// The punch list keeps its place and size whichever command of the toolbar the operator
// clicks, and with the concepts shown: the groups each command shows fit under it.
TEST_F(ReviewForm, ThePunchListKeepsItsShapeInEveryCommand)
{
    registerProcessingForms();
    PunchReviewRequest &request = punchReviewRequest();
    const PunchReviewRequest saved = request;
    request = reviewRequestOf(ana());
    // Sends a real press and release to the widget's centre, so the toolbar button and the check
    // box react through their own mouse handling. The release carries no pressed button, as Qt
    // reports it.
    const auto click = [](QWidget *w) {
        const QPoint at = w->rect().center();
        for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(t, QPointF(at), QPointF(w->mapToGlobal(at)), Qt::LeftButton,
                          t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(w, &e);
        }
    };
    const bool opened = test::openRegistered<TIngresysali>(QStringLiteral("TIngresysali"), [&](TIngresysali &form) {
        // Pending layout work is processed first, because a hidden or shown group moves its
        // neighbours only then. The position is relative to the form, so moving the window does
        // not count.
        const auto place = [&form] {
            QApplication::processEvents();
            const QRect r(form.punchView()->mapTo(&form, QPoint()), form.punchView()->size());
            return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
        };
        const std::string before = place();
        QToolBar *toolBar = form.findChild<QToolBar *>();
        for (const char *tool : {"Insertar Marca", "Licencias y Otros", "Ajustar Horario", "Ingreso Especial"}) {
            click(toolBar->widgetForAction(form.toolAction(QString::fromLatin1(tool))));
            EXPECT_EQ(place(), before) << tool;
        }
        // Returns to the insertion command before the concepts are shown, so that combination is
        // measured against the same starting place.
        click(toolBar->widgetForAction(form.toolAction(QStringLiteral("Insertar Marca"))));
        click(form.conceptos());
        ASSERT_TRUE(form.conceptos()->isChecked());
        EXPECT_EQ(place(), before) << "Conceptos";
    });
    request = saved;
    formOpeners().clear();
    // Checked after the shared request and the openers are restored, so a failure here leaves
    // nothing behind for other tests.
    EXPECT_TRUE(opened);
}

// "Ajustar Horario" shows the schedules with every column whole.
TEST_F(ReviewForm, TheScheduleChoiceShowsItsColumnsWhole)
{
    registerProcessingForms();
    PunchReviewRequest &request = punchReviewRequest();
    const PunchReviewRequest saved = request;
    request = reviewRequestOf(ana());
    const bool opened = test::openRegistered<TIngresysali>(QStringLiteral("TIngresysali"), [&](TIngresysali &form) {
        form.toolAction(QStringLiteral("Ajustar Horario"))->trigger();
        // The grid gets its final width during the pending layout events; measured earlier, the
        // columns could be compared with an outdated viewport.
        QApplication::processEvents();
        const QTableView *schedules = nullptr;
        // The grid is found through the title of its group, since the form offers no accessor for
        // it in this test.
        for (const QGroupBox *box : form.findChildren<QGroupBox *>())
            if (box->title() == QStringLiteral("Seleccione Horario"))
                schedules = box->findChild<QTableView *>();
        ASSERT_NE(schedules, nullptr);
        ASSERT_GT(schedules->model()->rowCount(), 0);
        const QHeaderView *header = schedules->horizontalHeader();
        for (int c = 0; c < header->count(); ++c) {
            const QString caption = schedules->model()->headerData(c, Qt::Horizontal).toString();
            // A column's position plus its width is its right edge, which must stay within the
            // visible header. The check below adds that the width holds the caption in the
            // header's own font.
            EXPECT_LE(header->sectionViewportPosition(c) + header->sectionSize(c), header->viewport()->width())
                << caption.toStdString() << " is cut by the grid's edge";
            EXPECT_GE(header->sectionSize(c), header->fontMetrics().horizontalAdvance(caption)) << caption.toStdString();
        }
        EXPECT_THAT(velmor::test::cutTexts(form), testing::IsEmpty());
        EXPECT_THAT(velmor::test::saveScreenshot(form, QStringLiteral("TIngresysali-horario")), testing::IsEmpty());
    });
    request = saved;
    formOpeners().clear();
    EXPECT_TRUE(opened);
}

TEST_F(ReviewForm, APunchDateOutsideThePeriodIsRefusedWithItsMessage)
{
    TIngresysali form(ana());
    form.show();
    struct Case {
        QDate day;
        bool outside;
    };
    // Both ends of the period belong to it: the 8th and the 14th are accepted, the 7th and the
    // 15th refused.
    for (const Case c : {Case{kMonday.addDays(-1), true}, Case{kMonday, false}, Case{kSunday, false},
                         Case{kSunday.addDays(1), true}}) {
        SCOPED_TRACE(c.day.toString(Qt::ISODate).toStdString());
        boxes.clear();
        // Setting the date is enough to raise the message; no punch has to be processed.
        form.fechaMarca()->setDate(c.day);
        EXPECT_EQ(boxes.has("No se puede trabajar fuera de los parametros de Fecha "), c.outside);
    }
}

TEST_F(ReviewForm, AFailedLessonQueryIsALoadFailure)
{
    db->exec("DROP TABLE hspperson");
    // Starts recording before the form is built, so that a showing during construction would be
    // counted too.
    test::ShownForms shown(QStringLiteral("TIngresysali"));
    TIngresysali form(ana());
    EXPECT_TRUE(boxes.has("Error al cargar ingresos y salidas"));
    // The form was built without its data, so running it returns Rejected at once and it never
    // appears.
    EXPECT_EQ(execForm(form), QDialog::Rejected);
    EXPECT_EQ(shown.shown(), 0);
}

TEST_F(ReviewForm, APermutedRestIsOfferedOnAnAbsenceWithoutScheduleCode)
{
    // Tuesday 16 September, a working day without punches, after the fixture's week.
    for (const char *schedule : {"01", ""}) {
        SCOPED_TRACE(schedule);
        boxes.clear();
        ReviewPreset who = ana();
        who.cHorario = QString::fromLatin1(schedule);
        // Extends the period to the 16th, which makes that Tuesday the last of the session's days.
        who.dfechaf = kSunday.addDays(2);
        TIngresysali form(who);
        form.show();
        ASSERT_NE(form.session(), nullptr);
        const int tuesday = int(form.session()->days().size()) - 1;
        ASSERT_EQ(form.session()->days()[tuesday][bp::observaci], " Falta ");
        form.fopciones(tuesday);
        // The question appears only for the blank schedule code. With "01" the same call on the
        // same kind of absence leaves the day as it was.
        EXPECT_EQ(boxes.has("Desea Convertir el Estado de FALTA a DESCANSO PERMUTADO"), !*schedule);
        EXPECT_EQ(form.session()->days()[tuesday][bp::observaci], *schedule ? " Falta " : " Desc. Perm. ");
    }
}

TEST_F(ReviewForm, AReviewLongerThanOneStatementIsWrittenWhole)
{
    // Two years of days: more values than one statement of the server may carry.
    ReviewPreset who = ana();
    who.dfechai = QDate(2013, 1, 1);
    who.dfechaf = QDate(2014, 12, 31);
    TIngresysali form(who);
    form.show();
    ASSERT_NE(form.session(), nullptr);
    // 2013 and 2014 have 365 days each.
    ASSERT_EQ(form.session()->days().size(), 730);
    boxes.clear();
    form.fconsolida();
    EXPECT_TRUE(boxes.has("El proceso ha finalizado "));
    EXPECT_EQ(boxes.count("stop"), 0);
    // The count together with the first and last date shows that no part was dropped or written
    // twice. No period was processed before, so these rows come from the review alone.
    EXPECT_EQ(table("SELECT COUNT(*), MIN(fecha), MAX(fecha) FROM bpdata WHERE codigo = '00000001'"),
              QStringList{"730|2013-01-01|2014-12-31"});
    // A day from inside the long range, to show that the punches still fall on their own dates and
    // are not just blank rows.
    EXPECT_EQ(value("00000001", "2014-09-09", "marca4"), "17:00");
}

// The generators for trusted staff over the review's own rows: one day of Ana's schedule.
class ReviewAndGenerators : public ReviewForm {
protected:
    // Runs the generator for one employee and one day. keepLate chooses between keeping late
    // entries and replacing the punches; the other settings stay the same, so two calls differ in
    // that and the day alone.
    void generate(const QDate &day, bool keepLate)
    {
        Tprocesoespecial generator;
        ASSERT_FALSE(endedWhileBuilt(generator));
        generator.oFechaInicio->setDate(day);
        generator.oFechaFinal->setDate(day);
        generator.oAsignado->setChecked(true);
        generator.oFeriados->setChecked(true);
        (keepLate ? generator.oSoloTardanzas : generator.oReemplazar)->setChecked(true);
        generator.oMinTardanza->setCurrentText("5");
        generator.oVariacion->setCurrentText("1");
        generator.selectEmployees({"00000001"});
        generator.fseleccionar();
        // The review ends with the same message, so without this the check below could pass on the
        // earlier box.
        boxes.clear();
        generator.fconsolida();
        ASSERT_TRUE(boxes.has("El proceso ha finalizado "));
    }
    int rows(const QString &where) const
    {
        // The condition is appended after an AND, so a caller using OR has to put it in
        // parentheses.
        return db->scalar("SELECT COUNT(*) FROM asiste WHERE codpersona = '00000001' AND " + where).toInt();
    }
};

TEST_F(ReviewAndGenerators, APunchRestoredInTheReviewIsActiveForTheGenerators)
{
    TIngresysali form(ana());
    form.show();
    // Annulling leaves the punch in its place in the list, so the same index serves for the
    // restore.
    const int entry = punchRow(form, kMonday, "08:05:00");
    form.punchView()->selectRow(entry);
    form.fanulamarca();
    form.fcambia(entry);
    form.fconsolida();
    ASSERT_TRUE(boxes.has("El proceso ha finalizado "));
    // Both columns are blank, as on a punch never annulled; a leftover "XX" or "A" would tell the
    // generator that the punch is not active.
    EXPECT_EQ(table("SELECT control, acceso FROM asiste WHERE fecha = '2014-09-08' AND hora = '08:05:00'"),
              QStringList{"|"});

    generate(kMonday, false);
    EXPECT_EQ(rows("fecha = '2014-09-08' AND hora = '08:05:00' AND control <> 'XX'"), 1);
}

TEST_F(ReviewAndGenerators, APunchTypedInTheReviewIsARealPunchForTheGenerators)
{
    // Saturday 13 September, a working day without punches: an entry twenty minutes late
    // and an exit three minutes after the scheduled one, typed in the review.
    const QDate saturday = kMonday.addDays(5);
    // The form is opened without processing the period first, since the generator reads the
    // punches and not the evaluated days.
    TIngresysali form(ana());
    form.show();
    form.finsertar();
    for (const QTime &t : {QTime(8, 20), QTime(12, 3)}) {
        form.fechaMarca()->setDate(saturday);
        form.horaMarca()->setTime(t);
        form.fProcesamarca();
    }
    form.fconsolida();
    // Both typed punches are stored with "OK", the same control that generated ones carry, so the
    // generator must tell them apart in some other way.
    ASSERT_EQ(rows("fecha = '2014-09-13' AND control = 'OK'"), 2);

    generate(saturday, true);
    // The late entry is kept and no entry generated; the exit at 12:00 is generated beside
    // the typed one; every generated punch carries its key and its operator.
    EXPECT_EQ(rows("fecha = '2014-09-13' AND hora = '08:20:00' AND control = ''"), 1);
    EXPECT_EQ(rows("fecha = '2014-09-13' AND hora < '08:20:00'"), 0);
    // The variation is set to one minute, so the generated exit may fall anywhere from 11:59 to
    // 12:01; the typed 12:03 stays outside this range.
    const char *near12 = "fecha = '2014-09-13' AND hora BETWEEN '11:59:00' AND '12:01:00'";
    EXPECT_EQ(rows(near12), 1);
    EXPECT_EQ(rows("fecha = '2014-09-13' AND hora = '12:03:00' AND control = 'OK'"), 1);
    // The two later punches are the afternoon's. With the exit near 12:00 they make three
    // generated ones, beside the two typed.
    EXPECT_EQ(rows("fecha = '2014-09-13' AND hora > '12:03:00'"), 2);
    const QString generated = QStringLiteral("fecha = '2014-09-13' AND hora NOT IN ('08:20:00', '12:03:00')");
    EXPECT_EQ(rows(generated + " AND apellidos = 'ADMIN' AND control = 'OK'"), 3);
    // The key is the date as a number times 86400 plus the second of the day: 12:00:00 on the 13th
    // gives 20140913 * 86400 + 43200 = 1740174926400. Casting makes the comparison numeric.
    EXPECT_EQ(rows(generated + " AND CAST(archivo AS UNSIGNED) = CAST(DATE_FORMAT(fecha, '%Y%m%d') AS UNSIGNED)"
                               " * 86400 + TIME_TO_SEC(hora)"),
              3);

    // A second run over the same day adds nothing.
    generate(saturday, true);
    // Two typed and three generated: the second run recognises its earlier punches instead of
    // adding another set.
    EXPECT_EQ(rows("fecha = '2014-09-13'"), 5);
}

} // namespace
