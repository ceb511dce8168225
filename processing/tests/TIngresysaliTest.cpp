// The punch review: the session's edits and checks on their own, and the form against the
// test server, from loading a processed week to consolidating it in one transaction.

#include "PeriodFixture.h"
#include "PeriodRun.h"
#include "ReviewSession.h"
#include "ReviewStore.h"
#include "TIngresysali.h"

#include "app/ProgramVariables.h"
#include "db/TModulo.h"
#include "ui/Progress.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimeEdit>

using namespace velmor;

namespace {

const QDate kMonday(2014, 9, 8);
const QDate kSunday(2014, 9, 14);

ReviewPreset ana()
{
    return {"00000001", "11111111", "O'BRIEN PEREZ, ANA", "EMP01", "GRU01", "Empresa Uno SAC", "Oficina", "01",
            kMonday, kSunday};
}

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
    ReviewSession s(ana(), officeTables(), {row(kMonday, "08:00:00"), row(kMonday.addDays(2), "xx      ", "V")}, {});
    struct Case {
        QDate day;
        QString time;
        int minutes;
        bool accepted;
        const char *line;
    };
    for (const Case &c : {Case{kMonday, "08:00:50", 1, false, " por estar dentro del periodo de   1 Minutos "},
                          Case{kMonday, "07:59:10", 1, false, " por estar dentro del periodo de   1 Minutos "},
                          Case{kMonday, "08:01:01", 1, true, " registrada con exito  "},
                          Case{kMonday, "08:05:00", 12, false, " por estar dentro del periodo de  12 Minutos "},
                          Case{kMonday.addDays(2), "09:00:00", 1, false, " no se registro por ser Dia con Evento "}}) {
        s.clearMemo();
        EXPECT_EQ(s.fvalidamarca(c.day, c.time, c.minutes), c.accepted) << c.time.toStdString();
        EXPECT_EQ(s.memo(), QStringLiteral("Marca de Fecha : %1 Hora : %2%3\n")
                                .arg(c.day.toString("dd/MM/yyyy"), c.time, QString::fromLatin1(c.line)));
    }
    EXPECT_TRUE(s.insertPunch(kMonday, "12:00:00", 1, {}, "OLVIDO", "ADMIN"));
    EXPECT_EQ(s.punches().size(), 3);
    EXPECT_TRUE(s.markedForWriting(1));
    EXPECT_FALSE(s.markedForWriting(0));
    EXPECT_EQ(s.noteOf(1), "OLVIDO");
    EXPECT_EQ(s.days().first()[bp::horas], "04:00");
    s.annul(1);
    EXPECT_EQ(s.notes().first().tipo, "A");
    EXPECT_EQ(s.days().first()[bp::marca2], QString());
    s.toggle(1);
    EXPECT_EQ(s.days().first()[bp::marca2], "12:00");
}

TEST(ReviewSessionEdits, SecondsRollPastMidnightIntoTheNextDate)
{
    EXPECT_EQ(addSeconds(kMonday, "23:58:00", 180), std::make_pair(kMonday.addDays(1), QString("00:01:00")));
    EXPECT_EQ(addSeconds(kMonday, "00:01:00", -120), std::make_pair(kMonday.addDays(-1), QString("23:59:00")));
    EXPECT_EQ(addSeconds(kMonday, "08:00:00", 90), std::make_pair(kMonday, QString("08:01:30")));
    EXPECT_EQ(FAGREGASEGUNDOS("23:58:00", 180.4), "24:01:00");
}

TEST(ReviewSessionEdits, GeneratedPunchesFollowTheScheduleWithinTheAdjustment)
{
    ReviewSession s(ana(), officeTables(), {}, {});
    GenerationRequest q;
    q.first = kMonday;
    q.last = kSunday;
    for (bool &d : q.weekdays)
        d = true;
    q.absences = true;
    q.times[0] = "22:00";
    q.times[1] = "02:00"; // earlier than the entry: the next day
    q.times[2] = "00:00";
    q.times[3] = "06:00";
    q.adjustMinutes = 3;
    QList<int> limits;
    int turn = 0;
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
    const auto next = std::find_if(s.punches().begin(), s.punches().end(),
                                   [](const AsisteRow &r) { return r.hora == "02:03:00"; });
    ASSERT_NE(next, s.punches().end());
    EXPECT_EQ(next->fecha, kMonday.addDays(1));

    // Only days with punches when "Ausencias " is off; holidays and rest days stay out.
    ReviewTables t = officeTables();
    t.holidays = HolidayCalendar({{kMonday.addDays(1), "FERIADO"}});
    ReviewSession some(ana(), t, {row(kMonday, "08:00:00"), row(kMonday.addDays(1), "08:00:00"), row(kSunday, "09:00:00")}, {});
    q.absences = false;
    q.times[1] = q.times[2] = "00:00";
    q.times[0] = "07:00";
    q.times[3] = "18:00";
    some.generate(q, {});
    EXPECT_EQ(some.punches().size(), 5); // two on Monday only
}

TEST(ReviewSessionEdits, LessonsActAsTheRosterAndAnAbsenceBecomesAPermutedRest)
{
    const QList<RosterDay> lessons =
        lessonRoster("00000001", {{"LUN", "07:30", "09:00", "10:00", "12:00", "", ""}, {"XYZ", "08:00", "10:00", "", "", "", ""}},
                     kMonday, kSunday);
    ASSERT_EQ(lessons.size(), 7);
    EXPECT_EQ(lessons[0].ing[0], "07:30");
    EXPECT_EQ(lessons[0].sal[1], "12:00");
    EXPECT_EQ(lessons[0].horas, "03:30");
    EXPECT_TRUE(lessons[1].ing[0].isEmpty()); // Tuesday: no lesson
    EXPECT_EQ(lessons[6].ing[0], "08:00");   // any other day name is Sunday

    ReviewSession s(ana(), officeTables(), {row(kMonday, "08:00:00"), row(kMonday, "17:00:00")}, {});
    const QDate tuesday = kMonday.addDays(1);
    ASSERT_EQ(s.days()[1][bp::observaci], " Falta ");
    EXPECT_FALSE(s.permutedRest(kMonday));
    EXPECT_TRUE(s.permutedRest(tuesday));
    EXPECT_EQ(s.days()[1][bp::observaci], " Desc. Perm. ");
    const auto leave = std::find_if(s.punches().begin(), s.punches().end(),
                                    [&](const AsisteRow &r) { return r.fecha == tuesday; });
    ASSERT_NE(leave, s.punches().end());
    EXPECT_TRUE(isLeaveDay(leave->hora));
    EXPECT_EQ(leave->estado, "A");
    s.rebuild();
    EXPECT_NE(s.days()[1][bp::falta], "S");
}

class ReviewForm : public test::PeriodFixture {
protected:
    void SetUp() override
    {
        PeriodFixture::SetUp();
        if (IsSkipped())
            return;
        for (const char *t : {"incidencia", "hspperson"})
            test::createTable(*db, t);
        db->exec("DROP TRIGGER IF EXISTS bpdata_fails");
        db->exec("UPDATE gconceptos SET moticoncepto = codconcepto");
        // A duplicate punch to annul and a forgotten exit on Thursday.
        db->exec("INSERT INTO asiste (codpersona, fecha, hora, aempresa, agrupo, tipo, equipo, control) VALUES"
                 " ('00000001','2014-09-08','08:06:00','OLD01','GRU01','01','1','')");
        db->exec("DELETE FROM asiste WHERE codpersona = '00000001' AND fecha = '2014-09-11' AND hora = '16:30:00'");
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
        for (int i = 0; i < form.session()->punches().size(); ++i)
            if (form.session()->punches()[i].fecha == day && form.session()->punches()[i].hora.trimmed() == time)
                return i;
        ADD_FAILURE() << time.toStdString();
        return -1;
    }
    // Edits of the review: the duplicate annulled, the exit inserted with a note, a vacation
    // day on Saturday, a permission conceptCode on Thursday's entry.
    void edit(TIngresysali &form)
    {
        form.punchView()->selectRow(punchRow(form, kMonday, "08:06:00"));
        form.fanulamarca();
        form.finsertar();
        form.fechaMarca()->setDate(kMonday.addDays(3));
        form.horaMarca()->setTime(QTime(16, 30));
        form.incidencia()->setText("OLVIDO DE MARCA");
        form.fProcesamarca();
        form.incidencia()->clear();
        form.fespeciales();
        form.conceptList()->selectRow(1); // "V"
        form.fechaInicial()->setDate(kMonday.addDays(5));
        form.fechaFinal()->setDate(kMonday.addDays(5));
        form.fProcesabloque();
        form.conceptos()->setChecked(true);
        form.conceptList()->selectRow(0); // "P"
        form.fresalta(punchRow(form, kMonday.addDays(3), "08:00:00"));
    }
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
    const QStringList untouched = storedDays("codigo = '00000001' AND fecha IN ('2014-09-09','2014-09-10','2014-09-12','2014-09-14')");
    TIngresysali form(ana());
    form.show();
    ASSERT_NE(form.session(), nullptr);
    EXPECT_TRUE(boxes.has(" Datos de Registro de Asistencia estan en mas de una Empresa "));
    EXPECT_EQ(form.dayModel()->rowCount(), 7);
    edit(form);
    EXPECT_TRUE(boxes.has("Marca de Fecha : 11/09/2014 Hora : 16:30:00 registrada con exito"));
    const QString screens = QStringLiteral(VELMOR_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(screens));
    QCoreApplication::processEvents();
    EXPECT_TRUE(form.grab().save(QDir(screens).filePath("TIngresysali.png")));
    boxes.clear();
    form.fconsolida();
    EXPECT_TRUE(boxes.has("El proceso ha finalizado "));
    EXPECT_EQ(boxes.count("stop"), 0);

    EXPECT_EQ(value("00000001", "2014-09-13", "vacacion"), "S");
    // The vacation's abbreviation once, as the period processing writes it.
    EXPECT_EQ(value("00000001", "2014-09-13", "observaci"), "VAC");
    EXPECT_EQ(value("00000001", "2014-09-11", "marca4"), "16:30");
    EXPECT_EQ(value("00000001", "2014-09-11", "permiso"), "S");
    EXPECT_EQ(value("00000001", "2014-09-08", "marca1"), "08:05");
    EXPECT_EQ(value("00000001", "2014-09-08", "marca2"), "12:00");
    EXPECT_EQ(table("SELECT control, acceso, equipo FROM asiste WHERE hora = '08:06:00'"), QStringList{"XX|A|1"});
    EXPECT_EQ(table("SELECT estado, cmodif FROM asiste WHERE codpersona = '00000001' AND fecha = '2014-09-13'"),
              QStringList{"V|S"});
    EXPECT_EQ(table("SELECT estado FROM asiste WHERE codpersona = '00000001' AND fecha = '2014-09-11'"
                    " AND hora = '08:00:00'"),
              QStringList{"P"});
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

TEST_F(ReviewForm, AFailedConsolidationLeavesTheTablesAsTheyWere)
{
    processPeriod();
    const QStringList punches = table("SELECT * FROM asiste ORDER BY codpersona, fecha, hora");
    const QStringList days = storedDays();
    db->exec("CREATE TRIGGER bpdata_fails BEFORE INSERT ON bpdata FOR EACH ROW BEGIN IF NEW.fecha = '2014-09-13'"
             " THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'injected failure'; END IF; END");
    TIngresysali form(ana());
    form.show();
    edit(form);
    boxes.clear();
    form.fconsolida();
    EXPECT_TRUE(boxes.has("Error al consolidar periodo"));
    EXPECT_TRUE(form.isVisible()); // the edits are still there to retry
    EXPECT_EQ(table("SELECT * FROM asiste ORDER BY codpersona, fecha, hora"), punches);
    EXPECT_EQ(table("SELECT COUNT(*) FROM incidencia"), QStringList{"0"});
    EXPECT_EQ(storedDays(), days);
}

TEST_F(ReviewForm, TwoReviewsKeepTheirEditsApartAndEditsFollowTheLevel)
{
    TIngresysali first(ana()), second(ana());
    first.show();
    second.show();
    first.punchView()->selectRow(punchRow(first, kMonday, "08:06:00"));
    first.fanulamarca();
    EXPECT_EQ(codeKey(first.session()->punches()[punchRow(first, kMonday, "08:06:00")].control), "XX");
    EXPECT_EQ(codeKey(second.session()->punches()[punchRow(second, kMonday, "08:06:00")].control), "");

    globals().NNIVELACCESO = 3;
    TIngresysali limited(ana());
    limited.show();
    EXPECT_FALSE(limited.toolAction("Anular Marca")->isEnabled());
    EXPECT_TRUE(limited.toolAction("Insertar Marca")->isEnabled());
    limited.punchView()->selectRow(0);
    limited.fanulamarca();
    EXPECT_FALSE(limited.session()->markedForWriting(0));
}

TEST_F(ReviewForm, AnEmptyPeriodAsksBeforeItOpens)
{
    const ReviewPreset nobody{"00000009", "99999999", "NADIE", "EMP01", "GRU01", "", "", "01", kMonday, kSunday};
    boxes.answer(false);
    TIngresysali form(nobody);
    form.show();
    EXPECT_TRUE(boxes.has("No Hay datos en el Periodo \n¿Desea Generar Fechas En El Periodo Seleccionado?"));
    EXPECT_FALSE(form.isVisible());
}

} // namespace
