// Schedules whose shift or break ends at midnight ("00:00" after a later start), typed into
// the schedule editor through the schedule list: the editor, the list and the stored day
// totals agree; the punches of a Monday, stored as a download stores them and consolidated,
// are processed into the hand-worked day; and the hour-permission form counts the
// schedule's hours also when an earlier editor left the day total without hours.
//
// Every schedule works on Monday 8 September 2014 only (the other days are rest days), with
// the editor's defaults for a new schedule (no break deducted, threshold 01:00), day cut
// 12:00 and night hour 22:00.

#include "DatabaseSuite.h"

#include "Consolidation.h"
#include "Ehorarios.h"
#include "PeriodRun.h"
#include "ProgrammeStore.h"
#include "PunchStore.h"
#include "SchemaRegistry.h"
#include "SchemaSql.h"
#include "StaffList.h"
#include "TFormpermisoshora2.h"
#include "THorario.h"

#include "app/ProgramVariables.h"
#include "db/TModulo.h"
#include "ui/Progress.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QTimeEdit>

#include <vector>

using namespace velmor;

namespace {

const QDate kMonday(2014, 9, 8);

struct Punch {
    int day; // 0 Monday, 1 Tuesday
    const char *time;
};

// What the day row of bpdata holds once processed.
struct Day {
    const char *horas, *horalab, *horasextra, *hed25, *hed35;
    const char *tar1, *sala1, *sala2, *antes, *demora;
};

struct Case {
    const char *code;
    bool varied;
    const char *times[6]; // in, break start, break end, out, extra in, extra out
    const char *hours;    // of the day, in the editor, the list and horlun
    const char *earlier;  // horlun as the editors before this one left it (their sum of the pairs)
    std::vector<Punch> punches;
    Day day;
    const char *before = nullptr; // horlun as this editor left it before it read a break's 00:00 as midnight
};

// Worked out by hand: worked hours from the punches (a punch earlier than the first one is
// on the next day; one in the minute 00:00 after the first is the midnight ending the day),
// overtime = worked - scheduled, the first two hours at 25 %, the rest at 35 %; lateness against the entries,
// early leave and stay against the exits, the closing 00:00 being 24:00 of Monday.
const Case kCases[] = {
    {"M1", false, {"16:00", "00:00", "00:00", "00:00", "00:00", "00:00"}, "08:00", "-16:0",
     {{0, "16:00:00"}, {0, "23:59:00"}},
     {"07:59", "08:00", "00:00", "00:00", "00:00", "00:00", "00:01", "", "00:01", "00:00"}},
    // Late by five minutes, gone ten minutes after midnight.
    {"M2", true, {"16:00", "00:00", "00:00", "00:00", "00:00", "00:00"}, "08:00", "-16:0",
     {{0, "16:05:00"}, {1, "00:10:00"}},
     {"08:05", "08:00", "00:05", "00:05", "00:00", "00:05", "00:00", "", "00:00", "00:10"}},
    // A break 21:00-21:30; gone ten minutes before midnight.
    {"M3", true, {"18:00", "21:00", "21:30", "00:00", "00:00", "00:00"}, "05:30", "-18:3",
     {{0, "17:55:00"}, {0, "21:00:00"}, {0, "21:30:00"}, {0, "23:50:00"}},
     {"05:25", "05:30", "00:00", "00:00", "00:00", "00:00", "00:00", "00:10", "00:10", "00:00"}},
    // The first pair ends at midnight, the second 01:00-06:00.
    {"M4", true, {"22:00", "00:00", "01:00", "06:00", "00:00", "00:00"}, "07:00", "-17:0",
     {{0, "21:58:00"}, {1, "00:02:00"}, {1, "00:58:00"}, {1, "06:00:00"}},
     {"07:06", "07:00", "00:06", "00:06", "00:00", "00:00", "00:00", "00:00", "00:00", "00:00"}},
    // The same day punched at 00:00 itself: that punch closes the first pair at midnight.
    {"M5", true, {"22:00", "00:00", "01:00", "06:00", "00:00", "00:00"}, "07:00", "-17:0",
     {{0, "22:00:00"}, {1, "00:00:00"}, {1, "01:00:00"}, {1, "06:00:00"}},
     {"07:00", "07:00", "00:00", "00:00", "00:00", "00:00", "00:00", "00:00", "00:00", "00:00"}},
    // A start at 00:00 is the beginning of the day, and as a start it is no time: no lateness.
    {"M6", false, {"00:00", "00:00", "00:00", "08:00", "00:00", "00:00"}, "08:00", "08:00",
     {{0, "00:05:00"}, {0, "08:00:00"}},
     {"07:55", "08:00", "00:00", "00:00", "00:00", "", "", "", "00:00", "00:00"}},
    {"M7", false, {"23:00", "00:00", "00:00", "00:00", "00:00", "00:00"}, "01:00", "-23:0",
     {{0, "22:50:00"}, {0, "23:59:00"}},
     {"01:09", "01:00", "00:09", "00:09", "00:00", "00:00", "00:01", "", "00:01", "00:00"}},
    // Back from a break at midnight, five minutes late, gone ten minutes after 02:00.
    {"M8", false, {"18:00", "23:00", "00:00", "02:00", "00:00", "00:00"}, "07:00", "07:00",
     {{0, "18:00:00"}, {0, "23:00:00"}, {1, "00:05:00"}, {1, "02:10:00"}},
     {"07:05", "07:00", "00:05", "00:05", "00:00", "00:00", "00:00", "00:00", "00:00", "00:10"},
     "31:00"},
    {"M9", true, {"18:00", "23:00", "00:00", "02:00", "00:00", "00:00"}, "07:00", "07:00",
     {{0, "18:00:00"}, {0, "23:00:00"}, {1, "00:05:00"}, {1, "02:10:00"}},
     {"07:05", "07:00", "00:05", "00:05", "00:00", "00:00", "00:00", "00:00", "00:00", "00:10"},
     "31:00"},
    // A break 21:00-21:30 and the day's end at midnight; gone twenty minutes after it.
    {"MA", false, {"18:00", "21:00", "21:30", "00:00", "00:00", "00:00"}, "05:30", "-18:3",
     {{0, "18:00:00"}, {0, "21:00:00"}, {0, "21:30:00"}, {1, "00:20:00"}},
     {"05:50", "05:30", "00:20", "00:20", "00:00", "00:00", "00:00", "00:00", "00:00", "00:20"}},
    // Gone in the minute of midnight itself.
    {"MB", true, {"16:00", "00:00", "00:00", "00:00", "00:00", "00:00"}, "08:00", "-16:0",
     {{0, "16:00:00"}, {1, "00:00:30"}},
     {"08:00", "08:00", "00:00", "00:00", "00:00", "00:00", "00:00", "", "00:00", "00:00"}},
};

QString employeeOf(int index)
{
    return QStringLiteral("%1").arg(index + 1, 8, 10, QLatin1Char('0'));
}

class MidnightSchedule : public test::DatabaseSuite<MidnightSchedule> {
public:
    static constexpr const char *kPrefix = "midnight";

protected:
    void SetUp() override
    {
        DatabaseSuite::SetUp();
        if (IsSkipped())
            return;
        for (const char *name : {"gpempres", "gpgrupo", "gpopcion", "personal", "gconceptos", "asiste", "incidencia",
                                 "horario", "tareos", "feriado", "bpdata", "fmarcas", "zfreloj", "csystem"}) {
            const schema::TableSpec *spec = schema::findTable(QString::fromLatin1(name));
            ASSERT_NE(spec, nullptr) << name;
            db->exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(QLatin1String(name)));
            db->exec(schema::createTableStatement(*spec, schema::Shape::Current));
        }
        db->exec("INSERT INTO gconceptos VALUES ('V','Vacaciones','VAC','D','N'),('P','Permiso','PER','H',' ')");
        db->exec("INSERT INTO gpempres (gpempresa, gprazonsoc) VALUES ('EMP01','Empresa Uno SAC')");
        db->exec("INSERT INTO gpgrupo (gpgrupo, gpdesgrup) VALUES ('GRU01','Oficina')");
        db->exec("INSERT INTO gpopcion (gpopcion, gpdesopc1) VALUES ('OPC01','Lima')");
        saved = globals();
        globals().NNIVELACCESO = 5;
        globals().CVERSION = QStringLiteral("Velmor 5.0");
        globals().COPERADOR = QStringLiteral("ADMIN");
        globals().AOPERADOR.clear();
        for (int i = 0; i < 22; ++i)
            globals().AOPERADOR.append(QStringLiteral("S"));
    }
    void TearDown() override
    {
        if (!IsSkipped())
            globals() = saved;
    }

    static void setTime(QTimeEdit *e, const char *t) { e->setTime(QTime::fromString(QString::fromLatin1(t), "hh:mm")); }

    // Types the case into the editor as an operator does: a standard schedule by its general
    // times and "Generar", a varied one by Monday's times; every other day a rest day.
    static void type(Ehorarios &e, const Case &c)
    {
        e.codigo->setText(QString::fromLatin1(c.code));
        (c.varied ? e.variado : e.standard)->setChecked(true);
        setTime(e.corte, "12:00");
        setTime(e.nocturna, "22:00");
        for (int d = 1; d < schedule::kDays; ++d)
            e.descanso[d]->setChecked(true);
        for (int n = 0; n < 6; ++n)
            setTime(c.varied ? e.dias[0][n] : e.general[n], c.times[n]);
        if (c.varied)
            e.mCalcular();
        else
            e.mGenerar();
    }

    // The punches as a download stores them in fmarcas, consolidated into asiste.
    void storePunches()
    {
        QList<RawPunch> raw;
        for (int i = 0; i < int(std::size(kCases)); ++i) {
            db->exec(QStringLiteral("INSERT INTO personal (codperson, nomperson, dniperson, activo, gpempresa, gpgrupo,"
                                    " gpopcional, tipotrab, horario, fechaing) VALUES ('%1', 'NOCHE %1', '%1', 'S',"
                                    " 'EMP01', 'GRU01', 'OPC01', 'E', '%2', '2010-01-04')")
                         .arg(employeeOf(i), QLatin1String(kCases[i].code)));
            for (const Punch &p : kCases[i].punches)
                raw.append({employeeOf(i), sqlDateOf(kMonday.addDays(p.day)), QString::fromLatin1(p.time),
                            QStringLiteral("001")});
        }
        TModulo modulo;
        PunchStore store(modulo);
        ASSERT_TRUE(store.insertRaw(raw, 0, raw.size()).allSucceeded());
        NoProgress progress;
        Consolidation consolidation(modulo, progress);
        EXPECT_EQ(consolidation.run(kMonday, kMonday.addDays(1), 0, QStringLiteral("ADMIN")).taken, raw.size());
    }

    // Monday's total as this editor saves it, as the editors before it left it, as this
    // one left a day that ends at midnight before it counted that day to midnight, and a
    // break back at midnight before it read that 00:00 as midnight.
    static constexpr int kLeftValues = 4;
    static const char *leftValue(const Case &c, int variant)
    {
        const char *values[kLeftValues] = {c.hours, c.earlier, "**:**", c.before ? c.before : c.hours};
        return values[variant];
    }
    void leaveDayTotal(const Case &c, int variant) const
    {
        db->exec(QStringLiteral("UPDATE horario SET horlun = '%1' WHERE codhorario = '%2'")
                     .arg(QLatin1String(leftValue(c, variant)), QLatin1String(c.code)));
    }

    static QString sqlDateOf(const QDate &d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

    std::string stored(int employee, const char *column) const
    {
        return db
            ->scalar(QStringLiteral("SELECT %1 FROM bpdata WHERE codigo = '%2' AND fecha = '2014-09-08'")
                         .arg(QLatin1String(column), employeeOf(employee)))
            .toString()
            .toStdString();
    }

    ProgramVariables saved;
};

TEST_F(MidnightSchedule, EditorListStoredHoursAndProcessedDaysAgree)
{
    THorario form;
    const Case *typing = nullptr;
    QString editorDay, editorWeek;
    form.setEditorRunner([&](Ehorarios &e) {
        e.show();
        type(e, *typing);
        editorDay = e.horasDia[0]->text();
        editorWeek = e.totalSemana->text();
        e.mGuardar();
    });
    form.show();
    for (int i = 0; i < int(std::size(kCases)); ++i) {
        const Case &c = kCases[i];
        SCOPED_TRACE(c.code);
        typing = &c;
        form.mAgregar();
        const std::string hours = c.hours;
        EXPECT_EQ(editorDay.toStdString(), hours);
        EXPECT_EQ(editorWeek.toStdString(), hours[0] == '0' ? ' ' + hours.substr(1) : hours);
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT horlun FROM horario WHERE codhorario = '%1'")
                                 .arg(QLatin1String(c.code)))
                      .toString()
                      .toStdString(),
                  hours);
        form.lista->selectRow(i);
        EXPECT_EQ(form.jornada->text().toStdString(), hours);
    }

    storePunches();
    TModulo modulo;
    NoProgress progress;
    PeriodRun run(modulo, progress);
    for (int variant = 0; variant < kLeftValues; ++variant) {
        SCOPED_TRACE(variant);
        for (const Case &c : kCases)
            leaveDayTotal(c, variant);
        ASSERT_EQ(run.run({kMonday, kMonday, false}, {}).outcome, PeriodRun::Outcome::Done);
        for (int i = 0; i < int(std::size(kCases)); ++i) {
            const Case &c = kCases[i];
            SCOPED_TRACE(c.code);
            const Day &d = c.day;
            EXPECT_EQ(stored(i, "horas"), d.horas);
            EXPECT_EQ(stored(i, "horalab"), d.horalab);
            EXPECT_EQ(stored(i, "horasextra"), d.horasextra);
            EXPECT_EQ(stored(i, "hed25"), d.hed25);
            EXPECT_EQ(stored(i, "hed35"), d.hed35);
            EXPECT_EQ(stored(i, "tar1"), d.tar1);
            EXPECT_EQ(stored(i, "tardanza"), d.tar1);
            EXPECT_EQ(stored(i, "sala1"), d.sala1);
            EXPECT_EQ(stored(i, "sala2"), d.sala2);
            EXPECT_EQ(stored(i, "antes"), d.antes);
            EXPECT_EQ(stored(i, "demora"), d.demora);
            EXPECT_EQ(stored(i, "horanoct"), "22:00");
            EXPECT_EQ(stored(i, "observaci"), "");
            EXPECT_EQ(stored(i, "descanso"), "");
        }
    }
}

// Roster days on the night schedule M1: one as older data holds it (the break fields left
// blank, the day closed at 00:00), one back from a break at midnight as the shift programme
// writes it. Punched through a download and consolidated, they give the hand-worked day.
TEST_F(MidnightSchedule, RosterDaysEndingAtMidnight)
{
    THorario form;
    form.setEditorRunner([&](Ehorarios &e) {
        e.show();
        type(e, kCases[0]);
        e.mGuardar();
    });
    form.show();
    form.mAgregar();

    struct RosterCase {
        const char *code;
        const char *times[4]; // in, break start, break end, out
        std::vector<Punch> punches;
        const char *horas, *horalab, *horasextra, *hed25, *hed35, *salida, *demora, *antes;
    };
    const RosterCase cases[] = {
        {"00000091", {"16:00", "", "", "00:00"}, {{0, "16:00:00"}, {1, "00:10:00"}},
         "08:10", "08:00", "00:10", "00:10", "00:00", "24:00", "00:10", "00:00"},
        {"00000092", {"18:00", "23:00", "00:00", "02:00"},
         {{0, "18:00:00"}, {0, "23:00:00"}, {1, "00:00:20"}, {1, "01:50:00"}},
         "06:50", "07:00", "00:00", "00:00", "00:00", "02:00", "00:00", "00:10"},
    };
    QList<RawPunch> raw;
    QList<programme::WorkRow> typed;
    for (const RosterCase &c : cases) {
        db->exec(QStringLiteral("INSERT INTO personal (codperson, nomperson, dniperson, activo, gpempresa, gpgrupo,"
                                " gpopcional, tipotrab, horario, fechaing) VALUES ('%1', 'TURNO %1', '%1', 'S',"
                                " 'EMP01', 'GRU01', 'OPC01', 'E', 'M1', '2010-01-04')")
                     .arg(QLatin1String(c.code)));
        for (const Punch &p : c.punches)
            raw.append({QLatin1String(c.code), sqlDateOf(kMonday.addDays(p.day)), QString::fromLatin1(p.time),
                        QStringLiteral("001")});
        typed.append({QLatin1String(c.code),
                      {kMonday, QLatin1String(c.times[0]), QLatin1String(c.times[1]), QLatin1String(c.times[2]),
                       QLatin1String(c.times[3]),
                       programme::hoursOf(QLatin1String(c.times[0]), QLatin1String(c.times[1]),
                                          QLatin1String(c.times[2]), QLatin1String(c.times[3])),
                       QStringLiteral("M1")}});
    }
    EXPECT_EQ(typed[1].day.horas, "07:00");
    TModulo modulo;
    ProgrammeStore programme(modulo);
    const ProgrammeConsolidation written = programme.consolidate({typed[1]});
    ASSERT_FALSE(written.failed);
    EXPECT_EQ(written.added, 1);
    // The older row: blank break fields, which the programme never writes.
    db->exec("INSERT INTO tareos (codperson, fecha, ing1, sal1, ing2, sal2, horas, horario, codesc1)"
             " VALUES ('00000091', '2014-09-08', '16:00', '', '', '00:00', '08:00', 'M1', '')");
    PunchStore store(modulo);
    ASSERT_TRUE(store.insertRaw(raw, 0, raw.size()).allSucceeded());
    NoProgress progress;
    Consolidation consolidation(modulo, progress);
    EXPECT_EQ(consolidation.run(kMonday, kMonday.addDays(1), 0, QStringLiteral("ADMIN")).taken, raw.size());

    PeriodRun run(modulo, progress);
    ASSERT_EQ(run.run({kMonday, kMonday, false}, {}).outcome, PeriodRun::Outcome::Done);
    for (const RosterCase &c : cases) {
        SCOPED_TRACE(c.code);
        auto value = [&](const char *column) {
            return db
                ->scalar(QStringLiteral("SELECT %1 FROM bpdata WHERE codigo = '%2' AND fecha = '2014-09-08'")
                             .arg(QLatin1String(column), QLatin1String(c.code)))
                .toString()
                .toStdString();
        };
        EXPECT_EQ(value("horas"), c.horas);
        EXPECT_EQ(value("horalab"), c.horalab);
        EXPECT_EQ(value("horasextra"), c.horasextra);
        EXPECT_EQ(value("hed25"), c.hed25);
        EXPECT_EQ(value("hed35"), c.hed35);
        EXPECT_EQ(value("salida"), c.salida);
        EXPECT_EQ(value("demora"), c.demora);
        EXPECT_EQ(value("antes"), c.antes);
        EXPECT_EQ(value("observaci"), "");
    }
}

// The hour-permission form compares worked with scheduled hours ("Laborales"): a varied
// schedule's Monday counts its hours whatever the editor that saved it left in horlun.
TEST_F(MidnightSchedule, TheHourPermissionFormCountsTheScheduledHours)
{
    THorario form;
    const Case *typing = nullptr;
    form.setEditorRunner([&](Ehorarios &e) {
        e.show();
        type(e, *typing);
        e.mGuardar();
    });
    form.show();
    for (const Case &c : kCases) {
        typing = &c;
        form.mAgregar();
    }
    storePunches();

    for (int i = 0; i < int(std::size(kCases)); ++i) {
        const Case &c = kCases[i];
        if (!c.varied)
            continue; // the form counts varied schedules only
        for (int variant = 0; variant < kLeftValues; ++variant) {
            SCOPED_TRACE(std::string(c.code) + " " + leftValue(c, variant));
            leaveDayTotal(c, variant);
            TFormpermisoshora2 permissions;
            permissions.rangeStart()->setDate(QDate(2014, 9, 1));
            permissions.rangeEnd()->setDate(QDate(2014, 9, 30));
            ASSERT_TRUE(permissions.staff()->selectCode(employeeOf(i)));
            permissions.mSelectArray();
            EXPECT_EQ(permissions.laborales()->text().toStdString(), c.hours);
        }
    }
}

} // namespace
