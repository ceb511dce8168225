// Codes the database holds equal are one code for the program too: employees, schedules,
// groups and terminals written through the program's own stores, imports and
// consolidation under spellings that differ in letter case or blanks, then processed,
// listed and moved.

#include "CodeSpellings.h"
#include "DatabaseSuite.h"

#include "BulkAssignStore.h"
#include "CatalogueStore.h"
#include "CodeCatalogue.h"
#include "Consolidation.h"
#include "EnrolmentHandOver.h"
#include "FingerprintStore.h"
#include "GeneratorStore.h"
#include "LeaveRows.h"
#include "LeaveStore.h"
#include "PeriodRun.h"
#include "PersonnelStore.h"
#include "ProcessingForms.h"
#include "ProgrammeStore.h"
#include "PunchImport.h"
#include "PunchStore.h"
#include "ScheduleRules.h"
#include "SchemaUpgrade.h"
#include "SchoolCatalogues.h"
#include "SchoolStore.h"
#include "TIngresysali.h"
#include "TProcPeriodo.h"
#include "StaffListModel.h"
#include "TPERSONAL.h"
#include "TimetableForm.h"
#include "absences/AbsenceStore.h"
#include "kardex/KardexStore.h"
#include "leavelists/LeaveListingStore.h"
#include "listing/ListingCore.h"
#include "punchreview/PunchReview.h"

#include "app/ProgramVariables.h"
#include "db/TModulo.h"
#include "dialogs/FormLife.h"
#include "dialogs/TFrmBusquedas.h"
#include "mainwindow/FormOpeners.h"
#include "operators/OperatorStore.h"
#include "operators/StaffVisibility.h"
#include "security/SecuritySettings.h"
#include "signin/WorkingData.h"
#include "ui/Progress.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QTimer>

using namespace velmor;

namespace {

// A Monday, and the Sunday six days on, 10 March 2024. The weekday counts: both schedules stored
// in SetUp rest on Sunday, so the tests expect "Descanso" on kSunday, while a weekday without
// punches comes out as "Falta".
const QDate kMonday(2024, 3, 4);
const QDate kSunday = kMonday.addDays(6);

// The fixture works on a real database server, since the tests ask how that server compares codes.
// The schema is made once and kept; each test starts from emptied tables, one terminal and two
// schedules, then adds its own employees and punches through the helpers below.
class SameCodeTest : public test::DatabaseSuite<SameCodeTest> {
public:
    static constexpr const char *kPrefix = "samecode";

protected:
    void SetUp() override
    {
        DatabaseSuite::SetUp();
        // A skip in the base class ends only the base's SetUp, so this one has to return by itself
        // before it touches the database.
        if (IsSkipped())
            return;
        // The settings have to be current before the connection file is written, because that file
        // is scrambled with the installation's key.
        const auto security = ensureSecuritySettings(dir.file(QString::fromLatin1(kSettingsFileName)));
        ASSERT_TRUE(security);
        setCurrentSecurity(*security);
        db->writeConnectionFile();
        // Only the first test to arrive here makes the tables. Later tests find them in place and
        // rely on the deletes below for a clean start.
        if (!created) {
            NoProgress tables, columns, data;
            schema::UpgradeReport report;
            schema::SchemaUpgrade(modulo, {tables, columns, data}).createDatabase(report);
            created = true;
        }
        // Only these tables are emptied between tests. Groups, companies and concepts are not
        // among them, so a test that depends on the exact rows of gpgrupo, gpempres or gconceptos
        // deletes them itself first.
        for (const char *t : {"personal", "nivelpersonal", "horario", "fmarcas", "asiste", "bpdata", "zfreloj",
                              "csystem", "tareos", "materia"})
            db->exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        db->exec("INSERT INTO zfreloj (zfnumero, zfnombre, zfip, zfcom) VALUES ('001','PUERTA','10.0.0.1','ZK')");
        // Two schedules alike in everything but the code, so the "ho" column of a processed day
        // tells which one was applied. The hours are 08:00 to 12:00 and 13:00 to 17:00, eight in
        // all; the second pair stays at 00:00, and " DO_" makes Sunday the rest day.
        db->exec("INSERT INTO horario (codhorario, ingreso1, salida1, ingreso2, salida2, ingreso3, salida3, descanso,"
                 " thorario, corteds, cierredia) VALUES"
                 " ('01','08:00','12:00','00:00','00:00','13:00','17:00',' DO_','N','05:00',''),"
                 " ('N2','08:00','12:00','00:00','00:00','13:00','17:00',' DO_','N','05:00','')");
    }

    // An employee as the edit form hands him to its store.
    void addEmployee(const QString &code, const QString &name, const QString &horario, const QString &grupo = "GRU01")
    {
        EmployeeRecord e;
        e.codperson = code;
        e.nomperson = name;
        // The DNI is made from the length of the name, padded to seven digits behind a 4: "MOVED"
        // has five letters and gives 40000005. Two names of equal length therefore share a DNI, so
        // a test that tells employees apart by DNI must give them names of different lengths.
        e.dniperson = QStringLiteral("4%1").arg(name.size(), 7, 10, QLatin1Char('0'));
        e.activo = QStringLiteral("S");
        e.gpempresa = QStringLiteral("EMP01");
        e.gpgrupo = grupo;
        e.gpopcional = QStringLiteral("OPC01");
        e.horario = horario;
        e.fechaing = QDate(2020, 1, 1);
        // A failed ASSERT leaves only this helper and not the calling test, which runs on; the
        // first failure reported is then the one to look at.
        ASSERT_EQ(PersonnelStore(modulo).save(e, true, {}), PersonnelStore::SaveResult::Saved) << code.toStdString();
    }
    // Raw punches as a download writes them into fmarcas.
    void addRawPunches(const QString &code, const QList<std::pair<QDate, const char *>> &punches)
    {
        QList<RawPunch> raws;
        for (const auto &[day, time] : punches)
            raws.append({code, day.toString(Qt::ISODate), QString::fromLatin1(time), QStringLiteral("001")});
        // The count must match the punches handed in, so a punch that did not get into fmarcas
        // shows here and not later as a puzzling absence.
        ASSERT_EQ(PunchStore(modulo).insertRaw(raws, 0, raws.size()).inserted, raws.size());
    }
    static QList<std::pair<QDate, const char *>> workday(const QDate &day)
    {
        // The four times sit exactly on the schedule's entries and exits, which gives a day of
        // eight hours, 08:00 to 12:00 and 13:00 to 17:00, with no absence.
        return {{day, "08:00:00"}, {day, "12:00:00"}, {day, "13:00:00"}, {day, "17:00:00"}};
    }
    void consolidateAndProcess()
    {
        // The order matters: consolidation carries the raw punches from fmarcas into asiste, and
        // the period run then builds the days in bpdata. Run the other way round, the days would
        // be processed without these punches.
        NoProgress progress;
        Consolidation(modulo, progress).run(kMonday, kSunday, 0, QStringLiteral("ADMIN"));
        const PeriodRun::Result result = PeriodRun(modulo, progress).run({kMonday, kSunday, false}, {});
        ASSERT_EQ(result.outcome, PeriodRun::Outcome::Done);
    }
    QString day(const char *code, const QDate &date, const char *columns) const
    {
        QSqlQuery q(db->connection());
        // The column list goes into the text because names of columns cannot be bound. The code is
        // bound as it stands, blanks included, so the server's own comparison decides which row is
        // meant.
        q.prepare(QStringLiteral("SELECT %1 FROM bpdata WHERE codigo = ? AND fecha = ?").arg(QLatin1String(columns)));
        q.addBindValue(QString::fromUtf8(code));
        q.addBindValue(date);
        EXPECT_TRUE(q.exec());
        // A missing row gets a text of its own. Otherwise it could pass for a day whose columns
        // are all empty, which for two columns reads "|".
        if (!q.next())
            return QStringLiteral("[no day]");
        QStringList values;
        for (int i = 0; i < q.record().count(); ++i)
            values << q.value(i).toString().trimmed();
        return values.join('|');
    }

    // The rows of a statement with one bound code, each row's columns joined by '|'.
    QStringList rowsFor(const char *sql, const QString &code) const
    {
        // Unlike day(), the values are not trimmed here: a leading or trailing blank in a code is
        // often the very thing a test compares.
        QSqlQuery q(db->connection());
        q.prepare(QString::fromLatin1(sql));
        q.addBindValue(code);
        EXPECT_TRUE(q.exec()) << sql;
        QStringList out;
        while (q.next()) {
            QStringList values;
            for (int i = 0; i < q.record().count(); ++i)
                values << q.value(i).toString();
            out << values.join('|');
        }
        return out;
    }
    // Whether the server holds the employee `code` apart from every employee stored so far.
    bool newEmployee(const QString &code) const
    {
        return rowsFor("SELECT codperson FROM personal WHERE codperson = ?", code).isEmpty();
    }
    // Each spelling of the code table as an employee of his own where the server holds the
    // two apart, the other spelling filed under the kept one otherwise; the codes stored.
    QStringList addSpelledEmployees(const QString &grupo = "GRU01")
    {
        QStringList codes;
        int n = 0;
        // Each code is checked against the employees stored so far, the one just added included. A
        // pair the server holds equal thus gives one employee under the kept spelling, a pair it
        // holds apart gives two. The growing row of X in the name also makes the names sort in the
        // order of storing.
        for (const test::CodeSpelling &s : test::codeSpellings(8))
            for (const QString &code : {s.kept, s.read})
                if (newEmployee(code)) {
                    // Names of their own lengths, and so DNIs of their own.
                    addEmployee(code, QStringLiteral("EMPLEADO ") + QString(++n, QLatin1Char('X')), "01", grupo);
                    codes << code;
                }
        return codes;
    }

    TModulo modulo;
    // Static, because GoogleTest builds a new fixture object for each test; an ordinary member
    // would be false again every time and the tables would be made anew.
    inline static bool created = false;
};

// A code kept as one spelling and read under another: every reader finds the employee, his
// punches, days and roster day, a catalogue row and a leave authoriser exactly when the
// server's `=` holds the two spellings equal.
TEST_F(SameCodeTest, EveryReaderAnswersAsTheServer)
{
    struct Case {
        const char *kept, *read;
    };
    const Case cases[] = {
        {"K0001", "k0001"}, // letter case
        {"JOSÉ2", "JOSE2"}, // accent
        {"LB05", " LB05"},  // leading blank
        {"TB03", "TB03 "},  // trailing blank
        {"TAB04", "TAB04\t"}, // tab
    };
    const school::CatalogueDefinition &subjects = school::catalogueDefinition(school::CatalogueKind::Materia);
    school::SchoolStore schoolStore(modulo);
    QList<programme::WorkRow> roster;
    // All cases are filed first and then consolidated and processed together. The employee and the
    // catalogue row take the kept spelling, the punches and the roster day the other one, so each
    // later lookup has to cross from one spelling to the other.
    for (const Case &c : cases) {
        const QString kept = QString::fromUtf8(c.kept), read = QString::fromUtf8(c.read);
        addEmployee(kept, QStringLiteral("EMPLEADO ") + kept, "01");
        addRawPunches(read, workday(kMonday));
        ASSERT_TRUE(schoolStore.insertCode(subjects, kept, QStringLiteral("MATERIA ") + kept));
        programme::ProgrammeDay rostered;
        // The roster day is Tuesday, so it stays apart from Monday's punches. It names schedule N2
        // while the employee is on 01, which makes it visible whether the roster was found.
        rostered.fecha = kMonday.addDays(1);
        rostered.ing = QStringLiteral("08:00");
        rostered.sal = QStringLiteral("17:00");
        rostered.horas = QStringLiteral("09:00");
        rostered.code = QStringLiteral("N2");
        roster.append({read, rostered});
    }
    ASSERT_FALSE(ProgrammeStore(modulo).consolidate(roster).failed);
    consolidateAndProcess();
    const QList<school::CodeRow> catalogue = schoolStore.catalogueByDescription(school::CatalogueKind::Materia);
    QStringList catalogueCodes;
    for (const school::CodeRow &r : catalogue)
        catalogueCodes << r.code;

    for (const Case &c : cases) {
        const QString kept = QString::fromUtf8(c.kept), read = QString::fromUtf8(c.read);
        SCOPED_TRACE(QStringLiteral("[%1] read as [%2]").arg(kept, read).toStdString());
        // The server is asked first, and its answer sets what every check below expects of the
        // program.
        QSqlQuery q(db->connection());
        q.prepare(QStringLiteral("SELECT COUNT(*) FROM personal WHERE codperson = ?"));
        q.addBindValue(read);
        ASSERT_TRUE(q.exec() && q.next());
        const bool same = q.value(0).toInt() == 1;
        // This pins down the server's own rule: letter case, accents and trailing blanks are
        // ignored, while a leading blank or a tab makes another code. Without it, a change of
        // collation would quietly turn the expectations below around.
        EXPECT_EQ(same, std::string(c.kept) != "LB05" && std::string(c.kept) != "TAB04");

        // Consolidation takes the punches for him only, processing puts them on his day;
        // a spelling of nobody's code stays open.
        for (const QString &code : {kept, read}) {
            // Both spellings are counted. Where they are equal, either one finds all four punches.
            // Where they are not, the kept code has no punches of its own and the other belongs to
            // no employee, so both counts are 0.
            QSqlQuery taken(db->connection());
            taken.prepare(QStringLiteral("SELECT COUNT(*) FROM asiste WHERE codpersona = ?"));
            taken.addBindValue(code);
            ASSERT_TRUE(taken.exec() && taken.next());
            EXPECT_EQ(taken.value(0).toInt(), same ? 4 : 0) << code.toStdString();
        }
        QSqlQuery open(db->connection());
        open.prepare(QStringLiteral("SELECT COUNT(*) FROM fmarcas WHERE codperson = ? AND verificado = 'X'"));
        open.addBindValue(read);
        ASSERT_TRUE(open.exec() && open.next());
        EXPECT_EQ(open.value(0).toInt(), same ? 4 : 0);
        // With his punches found, Monday starts at 08:00 and carries no absence. Without them the
        // day still exists, with an empty first mark and "S" under falta.
        EXPECT_EQ(day(c.kept, kMonday, "marca1, falta"), same ? "08:00|" : "|S");
        // The roster day filed under the other spelling is his.
        EXPECT_EQ(day(c.kept, kMonday.addDays(1), "ho"), same ? "N2" : "01");
        // The kardex reads his days.
        const QList<reports::KardexDay> kardex = reports::KardexStore(modulo).days(read, kMonday, kSunday);
        // Seven is one kardex row for each day from Monday to Sunday, days without punches
        // included.
        EXPECT_EQ(kardex.size(), same ? 7 : 0);
        // The school catalogue and its duplicate check.
        EXPECT_EQ(school::codeListed(read, catalogueCodes), same);
        EXPECT_EQ(school::describe(catalogue, read), same ? QStringLiteral("MATERIA ") + kept : QString());
        // The leave form's authoriser.
        EXPECT_EQ(LeaveStore(modulo).employeeExists(read), std::optional<bool>(same));
    }
}

// A group listed with a leading blank is checked, edited and deleted as listed: the group
// of the same code without the blank keeps its row and its employee.
TEST_F(SameCodeTest, AGroupWithALeadingBlankIsEditedAndDeletedAlone)
{
    db->exec("DELETE FROM gpgrupo");
    db->exec("INSERT INTO gpgrupo (gpgrupo, gpdesgrup) VALUES ('G1', 'CON EMPLEADOS'), (' G1', 'SIN EMPLEADOS')");
    addEmployee("00000051", "IN G1", "01", "G1");
    CatalogueStore store(modulo);
    const auto rows = store.rows(groupCatalogue());
    ASSERT_TRUE(rows);
    // The code is taken from the listing and not typed in, because the test is about the listed
    // value being used again unchanged. If the listing trimmed it, nothing would start with a
    // blank and the next ASSERT would stop the test.
    QString listed;
    for (const QStringList &r : *rows)
        if (r.value(0).startsWith(' '))
            listed = r.value(0);
    ASSERT_EQ(listed, " G1");
    // The only employee is in "G1". A count of 1 here would mean that the blank was lost on the
    // way, and that the empty group was taken for the one in use.
    EXPECT_EQ(store.staffUsing(groupCatalogue(), listed), std::optional<int>(0));
    ASSERT_TRUE(store.updateRow(groupCatalogue(),
                                {listed, QStringLiteral("EDITADO"), QStringLiteral(""), QStringLiteral("")}));
    // The brackets make the blank visible, and the order by description is fixed: "CON EMPLEADOS"
    // comes before "EDITADO".
    EXPECT_EQ(db->scalar("SELECT GROUP_CONCAT(CONCAT('[', gpgrupo, ']', gpdesgrup) ORDER BY gpdesgrup) FROM gpgrupo")
                  .toString(),
              "[G1]CON EMPLEADOS,[ G1]EDITADO");
    ASSERT_TRUE(store.deleteRow(groupCatalogue(), listed));
    EXPECT_EQ(db->scalar("SELECT GROUP_CONCAT(CONCAT('[', gpgrupo, ']')) FROM gpgrupo").toString(), "[G1]");
}

// A schedule listed with a leading blank is saved over its own row: the schedule of the
// same code without the blank keeps its times.
TEST_F(SameCodeTest, AScheduleWithALeadingBlankIsSavedOverItsOwnRow)
{
    db->exec("INSERT INTO horario (codhorario, ingreso1, salida1, thorario, descanso) VALUES"
             " (' N', '09:00', '18:00', 'N', ' DO_'), ('N', '07:00', '16:00', 'N', ' DO_')");
    CatalogueStore store(modulo);
    const auto rows = store.schedules();
    ASSERT_TRUE(rows);
    int saved = 0;
    // Each row is a copy, changed only where the code is " N" and saved at once. The counter shows
    // that exactly one such row was listed; without it, a listing that dropped the blank would
    // skip the update.
    for (QStringList row : *rows)
        if (row.value(schedule::Code) == " N") {
            row[schedule::Ingreso1] = QStringLiteral("10:00");
            EXPECT_TRUE(store.updateSchedule(row, {}));
            ++saved;
        }
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(db->scalar("SELECT GROUP_CONCAT(CONCAT('[', codhorario, ']', ingreso1) ORDER BY ingreso1) FROM horario"
                         " WHERE codhorario IN (' N', 'N')")
                  .toString(),
              "[N]07:00,[ N]10:00");
}

// Two employees whose codes differ only in a leading blank, punching one minute apart. The test
// follows both through consolidation, processing and kardex and expects neither to lose punches to
// the other or to take on his times.
TEST_F(SameCodeTest, EmployeesApartByALeadingBlankKeepTheirOwnPunches)
{
    addEmployee(" 0000009", "LEADING BLANK", "01");
    addEmployee("0000009", "NO BLANK", "01");
    addRawPunches(" 0000009", workday(kMonday));
    addRawPunches("0000009",
                  {{kMonday, "08:01:00"}, {kMonday, "12:01:00"}, {kMonday, "13:01:00"}, {kMonday, "17:01:00"}});
    NoProgress progress;
    // A window of two minutes: each one's punches are a minute from the other's only.
    const ConsolidationOutcome outcome = Consolidation(modulo, progress).run(kMonday, kSunday, 120, "ADMIN");
    // Taken as one code, 08:01 would lie 60 seconds after 08:00 and so inside the window of 120,
    // and some of the eight punches would be dropped. All eight taken shows that the window is
    // applied to each employee by himself.
    EXPECT_EQ(outcome.read, 8);
    EXPECT_EQ(outcome.taken, 8);
    ASSERT_EQ(PeriodRun(modulo, progress).run({kMonday, kSunday, false}, {}).outcome, PeriodRun::Outcome::Done);
    // Both days come to eight hours: 08:00 to 12:00 and 13:00 to 17:00 for one, the same spans
    // moved by a minute for the other. Only the marks tell whose punches were used.
    EXPECT_EQ(day(" 0000009", kMonday, "marca1, marca4, horas"), "08:00|17:00|08:00");
    EXPECT_EQ(day("0000009", kMonday, "marca1, marca4, horas"), "08:01|17:01|08:00");
    EXPECT_EQ(reports::KardexStore(modulo).days(" 0000009", kMonday, kSunday).value(0).nombre.trimmed(),
              "LEADING BLANK");
}

// The employee is stored as M0007 and his punches as m0007. The spelling may stay as it was filed
// in the punch tables, but the processed days must still be found under his own code.
TEST_F(SameCodeTest, PunchesFiledInSmallLettersAreTheEmployeesPunches)
{
    addEmployee("M0007", "PUNCHES IN SMALL LETTERS", "01");
    addRawPunches("m0007", workday(kMonday) + workday(kMonday.addDays(1)));
    consolidateAndProcess();
    // BINARY compares byte by byte, so this counts only rows spelt in small letters: two days of
    // four punches, kept by consolidation as they were filed.
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM asiste WHERE BINARY codpersona = 'm0007'").toInt(), 8);
    EXPECT_EQ(day("M0007", kMonday, "marca1, marca4, horas, falta"), "08:00|17:00|08:00|");
    EXPECT_EQ(day("M0007", kMonday.addDays(1), "marca1, horas, falta"), "08:00|08:00|");
    // Wednesday is the counter-check. It has no punches and must come out as an absence, so a run
    // that never marks one would not pass.
    EXPECT_EQ(day("M0007", kMonday.addDays(2), "marca1, falta"), "|S");
}

// The roster day is filed under m0502 for employee M0502. He punches the same hours on both days,
// so the difference between Monday and Tuesday can come only from the roster.
TEST_F(SameCodeTest, ARosterDayFiledInSmallLettersIsTheEmployeesDay)
{
    addEmployee("M0502", "ROSTER IN SMALL LETTERS", "01");
    addRawPunches("M0502", workday(kMonday) + workday(kMonday.addDays(1)));
    programme::ProgrammeDay rostered;
    rostered.fecha = kMonday;
    rostered.ing = QStringLiteral("08:00");
    rostered.sal = QStringLiteral("17:00");
    rostered.horas = QStringLiteral("09:00");
    rostered.code = QStringLiteral("N2");
    ASSERT_FALSE(ProgrammeStore(modulo).consolidate({{QStringLiteral("m0502"), rostered}}).failed);
    consolidateAndProcess();
    // Monday takes N2 from the roster; Tuesday has no roster day and falls back to 01, the
    // schedule in the employee's own record.
    EXPECT_EQ(day("M0502", kMonday, "ho, marca1, falta"), "N2|08:00|");
    EXPECT_EQ(day("M0502", kMonday.addDays(1), "ho, marca1, falta"), "01|08:00|");
}

// The employee's record says n2 and the catalogue N2. The schedule has to be found all the same,
// since the absences, the rest day and the hours checked below depend on it. The punches come in
// through the file import this time and not through the raw punch helper.
TEST_F(SameCodeTest, AScheduleCodeInSmallLettersFindsTheCatalogueSchedule)
{
    addEmployee("00000021", "SCHEDULE IN SMALL LETTERS", "n2");
    // A USB-stick file of terminal 001 with the Monday of employee 21.
    QFile f(dir.file("1_attlog.dat"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file carries the bare number 21 behind blanks, separated from the time by a tab. The
    // days read further down under 00000021 show that the import brings it to the stored
    // eight-digit code.
    for (const char *t : {"08:00:00", "12:00:00", "13:00:00", "17:00:00"})
        f.write(QStringLiteral("        21\t%1 %2\t1\t0\t1\t0\r\n").arg(kMonday.toString(Qt::ISODate), t).toLatin1());
    // The file is closed before the import opens it by name, so that no line is left in the write
    // buffer.
    f.close();
    NoProgress progress;
    ASSERT_TRUE(PunchImport(modulo, progress).importFile(f.fileName(), ImportSource::UsbStick).imported);
    consolidateAndProcess();
    // The schedule's rest day and absences are known, and the hours of the worked day.
    EXPECT_EQ(day("00000021", kMonday, "marca1, horas, falta, observaci"), "08:00|08:00||");
    EXPECT_EQ(day("00000021", kMonday.addDays(1), "falta, observaci"), "S|Falta");
    EXPECT_EQ(day("00000021", kSunday, "descanso, observaci"), "S|Descanso");
}

// Three employees in groups g1, G1 and " G1", and one operator for each way of writing the grant.
// Whichever spelling was granted, the operator must see the first two employees and not the third.
TEST_F(SameCodeTest, AnOperatorSeesTheEmployeesOfHisGroupsWhateverTheLetterCase)
{
    addEmployee("00000031", "GROUP IN SMALL LETTERS", "01", "g1");
    addEmployee("00000032", "GROUP IN CAPITALS", "01", "G1");
    addEmployee("00000033", "GROUP WITH A LEADING BLANK", "01", " G1");
    struct Case {
        const char *operatorCode;
        const char *granted;
    } cases[] = {{"OPG1", "G1"}, {"OPG2", "g1"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.granted);
        OperatorRecord op;
        op.code = QString::fromLatin1(c.operatorCode);
        op.name = QStringLiteral("OPERADOR");
        op.nivel = QStringLiteral("S");
        ASSERT_TRUE(OperatorStore(modulo).save(op, QStringLiteral("clave"), true,
                                               {{QStringLiteral("EMP01"), QString::fromLatin1(c.granted),
                                                 QStringLiteral("OPC01")}}));
        // The visibility is read back from the stored operator and not built by hand, so the
        // spelling under which the grant was saved takes part in the check.
        const StaffVisibility visibility = StaffVisibility::forOperator(modulo, op.code);
        const auto staff = BulkAssignStore(modulo).staff(visibility);
        ASSERT_TRUE(staff);
        QStringList seen;
        for (const AssignStaffRow &r : *staff)
            seen << r.codperson.trimmed();
        EXPECT_EQ(seen, QStringList({"00000031", "00000032"})); // " G1" is another group for the server too
    }
}

// Membership is held in two places, the employee's own row and nivelpersonal. A move has to
// replace the old membership although its group code starts with a blank; were the blank lost, the
// old row would not be found and would stay beside the new one.
TEST_F(SameCodeTest, AMoveFromAGroupWithALeadingBlankLeavesOneMembership)
{
    addEmployee("00000041", "MOVED", "01", " g1");
    BulkAssignStore store(modulo);
    const auto staff = store.staff(StaffVisibility(true, {}));
    ASSERT_TRUE(staff);
    ASSERT_EQ(staff->size(), 1);
    ASSERT_TRUE(store.move(*staff, QString(), QStringLiteral("GRU02")));
    QSqlQuery q(db->connection());
    // All membership rows are read, not just the new one, so that a leftover of " g1" would appear
    // as a second entry.
    ASSERT_TRUE(q.exec("SELECT CONCAT('[', gpgrupo, ']') FROM nivelpersonal WHERE codperson = '00000041'"));
    QStringList groups;
    while (q.next())
        groups << q.value(0).toString();
    EXPECT_EQ(groups, QStringList({"[GRU02]"}));
    EXPECT_EQ(db->scalar("SELECT gpgrupo FROM personal WHERE codperson = '00000041'").toString(), "GRU02");
    // A move to the group he is in, spelt otherwise, keeps one membership.
    const auto again = store.staff(StaffVisibility(true, {}));
    // The staff list is read again because the first one still carries the group from before the
    // move. The new target equals the present group for the server, so the move must not add a
    // second row.
    ASSERT_TRUE(again && store.move(*again, QString(), QStringLiteral("gru02")));
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM nivelpersonal WHERE codperson = '00000041'").toInt(), 1);
}

// The summary by employee has to add up the punches of codes the server holds equal and keep apart
// those it does not: " 0000009" and "0000009" are two employees, a0000010 and A0000010 are one.
TEST_F(SameCodeTest, TheTerminalReviewCountsOneRowPerEmployeeAndTerminal)
{
    addEmployee(" 0000009", "LEADING BLANK", "01");
    addEmployee("0000009", "NO BLANK", "01");
    addEmployee("A0000010", "LETTER CODE", "01");
    addRawPunches(" 0000009", {{kMonday, "08:00:00"}, {kMonday, "12:00:00"}, {kMonday, "17:00:00"}});
    addRawPunches("0000009", {{kMonday, "08:01:00"}, {kMonday, "17:01:00"}});
    addRawPunches("a0000010", {{kMonday, "08:02:00"}, {kMonday.addDays(1), "08:02:00"}});
    addRawPunches("A0000010", {{kMonday, "17:02:00"}});
    const QList<QVariantList> rows = reports::PunchReviewStore(modulo).punches(kMonday, kSunday, QString());
    // Three, two, two and one punches make eight, on which both summaries below are built.
    ASSERT_EQ(rows.size(), 8);

    QStringList employees;
    for (const QVariantList &r : reports::employeeSummary(rows))
        employees << QStringLiteral("[%1] %2 %3").arg(r.value(0).toString(), r.value(2).toString(), r.value(4).toString());
    // The last employee's three punches are two in small letters and one in capitals, joined in
    // one row. The name comes from the employee stored as A0000010.
    EXPECT_EQ(employees, QStringList({"[ 0000009] LEADING BLANK 3", "[0000009] NO BLANK 2", "[a0000010] LETTER CODE 3"}));

    const QList<QVariantList> terminals = reports::terminalSummary(rows, {reports::terminalItem("001", "PUERTA")});
    ASSERT_EQ(terminals.size(), 1);
    // The one terminal shows eight punches by three employees; counting each spelling by itself
    // would give four.
    EXPECT_EQ(terminals[0].value(1).toString().trimmed(), "8");
    EXPECT_EQ(terminals[0].value(2).toString().trimmed(), "3");
}

// The punch review opened from the staff browse is the chosen employee's: it shows the
// punches the server files under his code and consolidates his days alone, with his DNI and
// name, whatever spelling of a code his neighbour has.
TEST_F(SameCodeTest, TheReviewOpenedFromTheStaffBrowseIsTheChosenEmployeesAlone)
{
    addSpelledEmployees();
    for (const test::CodeSpelling &s : test::codeSpellings(8)) {
        // Both spellings get punches, four on the kept one and two on the other. Where the server
        // holds them equal, one employee owns all six; where it does not, each has his own set.
        addRawPunches(s.kept, workday(kMonday));
        addRawPunches(s.read, {{kMonday, "10:00:00"}, {kMonday, "15:00:00"}});
    }
    consolidateAndProcess();
    const ProgramVariables saved = globals();
    globals().NNIVELACCESO = 5;
    globals().COPERADOR = QStringLiteral("ADMIN");
    registerProcessingForms();
    TPERSONAL browse;
    browse.fechaInicio()->setDate(kMonday);
    browse.fechaFinal()->setDate(kSunday);
    const QList<QVariantList> staff = browse.staffModel()->rows();
    // The number of employees the server makes of the spelling table. A spelling added to that
    // table changes it.
    ASSERT_EQ(staff.size(), 7);
    for (int i = 0; i < staff.size(); ++i) {
        const QString code = staff[i].value(staff::Codigo).toString();
        SCOPED_TRACE(("[" + code + "]").toStdString());
        // The inequality is the server's as well, so days filed under an equal spelling count as
        // the employee's own and not as a neighbour's. Ordering by BINARY keeps the rows of
        // similar codes in one fixed order for the comparison before and after.
        const char *others = "SELECT codigo, fecha, dni, nombre, marca1, marca2, horas FROM bpdata WHERE codigo <> ?"
                             " ORDER BY BINARY codigo, fecha";
        const QStringList othersBefore = rowsFor(others, code);
        QStringList shown;
        QTimer poll;
        poll.setInterval(10);
        // mAjustar() returns only when the review is closed, so the work on the form is done from
        // a timer that fires while the modal form runs. The timer must be started before that
        // call, and reject() at the end lets it return.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto *form = dynamic_cast<TIngresysali *>(QApplication::activeModalWidget());
            if (!form)
                return;
            poll.stop();
            if (form->session())
                for (const AsisteRow &p : form->session()->punches())
                    shown << p.fecha.toString(Qt::ISODate) + "|" + p.hora;
            form->fconsolida();
            form->reject();
        });
        poll.start();
        browse.selectRow(i);
        browse.mAjustar();
        // Had the review not opened, "shown" would be empty and differ from the server's rows, as
        // every employee here has punches.
        EXPECT_EQ(shown, rowsFor("SELECT CAST(fecha AS CHAR), hora FROM asiste WHERE codpersona = ? ORDER BY fecha, hora",
                                 code));
        EXPECT_EQ(rowsFor(others, code), othersBefore);
        // DISTINCT folds the employee's days into one line when code, DNI and name agree on all of
        // them. A day that had picked up a neighbour's data would add a second line.
        EXPECT_EQ(rowsFor("SELECT DISTINCT CONCAT('[', codigo, ']/', dni, '/', nombre) FROM bpdata WHERE codigo = ?", code),
                  rowsFor("SELECT CONCAT('[', codperson, ']/', dniperson, '/', nomperson) FROM personal WHERE codperson = ?",
                          code));
    }
    EXPECT_TRUE(boxes.has("El proceso ha finalizado "));
    formOpeners().clear();
    globals() = saved;
}

// The group filter offers each group the server holds apart (" GRU1" beside "GRU1"), and
// the absence and concept listings of a group, as the filter gives its code or as another
// row spells it, list the employees the server's `=` finds in it.
TEST_F(SameCodeTest, TheListingsOfAGroupListTheEmployeesTheServerFindsInIt)
{
    db->exec("DELETE FROM gpgrupo");
    db->exec("DELETE FROM gconceptos WHERE codconcepto = 'V'");
    db->exec("INSERT INTO gconceptos (codconcepto, desconcepto, abrconcepto, tconcepto, moticoncepto)"
             " VALUES ('V', 'Vacaciones', 'Vac.', 'D', 'V')");
    QStringList groups;
    for (const test::CodeSpelling &s : test::codeSpellings(5))
        groups << s.kept << s.read;
    groups << QStringLiteral("G1"); // a short code, padded in its list entries
    int n = 0;
    for (const QString &grupo : std::as_const(groups)) {
        if (!rowsFor("SELECT gpgrupo FROM gpgrupo WHERE gpgrupo = ?", grupo).isEmpty())
            continue;
        QSqlQuery q(db->connection());
        q.prepare(QStringLiteral("INSERT INTO gpgrupo (gpgrupo, gpdesgrup) VALUES (?, ?)"));
        q.addBindValue(grupo);
        q.addBindValue(QStringLiteral("GRUPO %1").arg(++n));
        ASSERT_TRUE(q.exec());
    }
    // Each spelling gets an employee of its own, from 00000071 upwards, even where the catalogue
    // holds the group only under the other spelling. One vacation day on Monday gives each of them
    // a row for the concept listing.
    for (int i = 0; i < groups.size(); ++i) {
        const QString code = QStringLiteral("000000%1").arg(71 + i);
        addEmployee(code, QStringLiteral("EN ") + groups[i], "01", groups[i]);
        const QStringList e = rowsFor("SELECT codperson, nomperson, dniperson, gpempresa, gpgrupo, horario FROM personal"
                                      " WHERE codperson = ?", code).value(0).split('|');
        ASSERT_TRUE(LeaveStore(modulo).insertRows(
            vacationRows({e.value(0), e.value(1), e.value(2), e.value(3), e.value(4), e.value(5)}, kMonday, kMonday)));
    }

    const QStringList entries = loadGrantLists(modulo, QStringLiteral("ADMIN")).groups;
    EXPECT_EQ(entries.size(), n);
    QStringList codes = groups;
    for (const QString &entry : entries) {
        const QString code = reports::ListingCore::filterCode(entry, QStringLiteral("Seleccione Grupo"));
        SCOPED_TRACE(("entry " + entry + " gives [" + code + "]").toStdString());
        // The entry is the description, three blanks and the code in five characters.
        EXPECT_EQ(rowsFor("SELECT gpdesgrup FROM gpgrupo WHERE gpgrupo = ?", code), QStringList{entry.chopped(8)});
        codes << code;
    }
    for (const QString &code : codes) {
        SCOPED_TRACE(("group [" + code + "]").toStdString());
        const QStringList server =
            rowsFor("SELECT codperson FROM personal WHERE activo = 'S' AND gpgrupo = ? ORDER BY codperson", code);
        // An empty list would match another empty one and prove nothing, so each group must have
        // at least one employee.
        ASSERT_FALSE(server.isEmpty());
        const reports::ListingQuery query{kMonday, kSunday, QString(), code, QString()};
        QStringList absences, concepts;
        for (const reports::AbsenceEmployee &e : reports::AbsenceStore(modulo).employees(query))
            absences << e.code;
        for (const QVariantList &r : reports::LeaveListingStore(modulo).conceptRows(query, QStringLiteral("V")))
            concepts << r.value(0).toString();
        EXPECT_EQ(absences, server);
        EXPECT_EQ(concepts, server);
    }

    // The period processing of a group chosen in its own list processes that group alone.
    TProcPeriodo period(QStringLiteral("Velmor"));
    ASSERT_FALSE(endedWhileBuilt(period));
    period.oFechai->setDate(kMonday);
    period.oFechaf->setDate(kMonday);
    // One entry more than there are groups: the first is not a group, and the loop therefore
    // starts at 1.
    ASSERT_EQ(period.oGrupo->count(), n + 1);
    for (int i = 1; i < period.oGrupo->count(); ++i) {
        const QString item = period.oGrupo->itemText(i);
        SCOPED_TRACE(("item " + item).toStdString());
        // The days are cleared before each group, so the rows found afterwards come from this run
        // alone.
        db->exec("DELETE FROM bpdata");
        period.oGrupo->setCurrentIndex(i);
        period.mProcesar();
        EXPECT_EQ(rowsFor("SELECT codigo FROM bpdata WHERE fecha = ? ORDER BY codigo", kMonday.toString(Qt::ISODate)),
                  rowsFor("SELECT p.codperson FROM personal p JOIN gpgrupo g ON g.gpgrupo = p.gpgrupo"
                          " WHERE g.gpdesgrup = ? ORDER BY p.codperson",
                          item.chopped(8))); // the description, three blanks, the code in five characters
    }
}

// The report headers name the company and group the server finds under the code, and the
// enrolment forms are handed the employee's code as stored.
TEST_F(SameCodeTest, HeadersAndTheEnrolmentHandOverTakeTheCodeAsStored)
{
    db->exec("DELETE FROM gpempres");
    db->exec("DELETE FROM gpgrupo");
    int n = 0;
    for (const test::CodeSpelling &s : test::codeSpellings(5))
        for (const QString &code : {s.kept, s.read}) {
            // Only the companies are asked, because each code goes into both tables under the same
            // number. A code found there already has its group as well.
            if (!rowsFor("SELECT gpempresa FROM gpempres WHERE gpempresa = ?", code).isEmpty())
                continue;
            ++n;
            for (const char *insert : {"INSERT INTO gpempres (gpempresa, gprazonsoc) VALUES (?, ?)",
                                       "INSERT INTO gpgrupo (gpgrupo, gpdesgrup) VALUES (?, ?)"}) {
                QSqlQuery q(db->connection());
                q.prepare(QString::fromLatin1(insert));
                q.addBindValue(code);
                q.addBindValue(QStringLiteral("NOMBRE %1").arg(n));
                ASSERT_TRUE(q.exec());
            }
        }
    PersonnelStore store(modulo);
    for (const test::CodeSpelling &s : test::codeSpellings(5))
        for (const QString &code : {s.kept, s.read}) {
            SCOPED_TRACE(("[" + code + "]").toStdString());
            const QStringList server = rowsFor("SELECT gprazonsoc FROM gpempres WHERE gpempresa = ?", code);
            ASSERT_EQ(server.size(), 1);
            EXPECT_EQ(store.company(code).gprazonsoc, server.first());
            EXPECT_EQ(store.companyName(code), server.first());
            EXPECT_EQ(store.groupName(code), rowsFor("SELECT gpdesgrup FROM gpgrupo WHERE gpgrupo = ?", code).value(0));
        }

    const QStringList codes = addSpelledEmployees();
    const ProgramVariables saved = globals();
    for (const QString &code : codes) {
        SCOPED_TRACE(("[" + code + "]").toStdString());
        // The staff row as the server gives it back.
        const QStringList row = rowsFor("SELECT codperson, nomperson, dniperson FROM personal WHERE codperson = ?", code);
        ASSERT_EQ(row.size(), 1);
        const QStringList e = row.first().split('|');
        // The hand-over takes no arguments and reads the chosen employee from these globals: code,
        // name and DNI, in that order.
        globals().ADATA = {e.value(0), e.value(1), e.value(2)};
        const EnrolmentHandOver h = enrolmentHandOver();
        EXPECT_EQ(h.code, e.value(0));
        EXPECT_EQ(h.target.cusuario, e.value(0));
        // The code handed over is looked up again and must lead to the same name and DNI. A code
        // trimmed on the way could find nobody, or the employee without the blank.
        EXPECT_EQ(rowsFor("SELECT CONCAT(nomperson, '|', dniperson) FROM personal WHERE codperson = ?", h.code),
                  QStringList{e.value(1) + "|" + h.dni});
    }
    globals() = saved;
}

// The generators' store, the fingerprint lists and the lookup dialog hand each employee's
// codes on as stored: punches written back land on the rows they were read from, and the
// row chosen in the lookup is the employee chosen.
TEST_F(SameCodeTest, TheGeneratorsTheFingerprintListsAndTheLookupKeepTheCodesAsStored)
{
    const QStringList codes = addSpelledEmployees(QStringLiteral(" G1"));
    for (const QString &code : codes)
        addRawPunches(code, workday(kMonday));
    consolidateAndProcess();
    const char *everyone = "SELECT CONCAT('[', codperson, ']', gpgrupo, '|', horario) FROM personal WHERE activo = ?"
                           " ORDER BY nomperson, codperson";
    const QStringList stored = rowsFor(everyone, "S");

    GeneratorStore generators(modulo);
    const auto employees = generators.employees();
    ASSERT_TRUE(employees);
    QStringList listed;
    for (const GeneratorListRow &r : *employees)
        listed << "[" + r.employee.code + "]" + r.employee.group + "|" + r.employee.schedule;
    // Both lists are sorted because only the content of the generators' list is checked. The two
    // fingerprint lists further down are compared as they come, so their order by name counts too.
    listed.sort();
    QStringList sorted = stored;
    sorted.sort();
    EXPECT_EQ(listed, sorted);
    const char *punches = "SELECT CONCAT('[', codpersona, ']', fecha, hora, nombre, codsoc, agrupo) FROM asiste"
                          " WHERE fecha >= ? ORDER BY BINARY codpersona, fecha, hora";
    const QStringList before = rowsFor(punches, kMonday.toString(Qt::ISODate));
    auto read = generators.storedPunches(codes, kMonday, kSunday);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->size(), 4 * codes.size());
    // Each punch is marked as modified but otherwise left as read. Written back, it must give the
    // same rows as before; a changed code would show as an extra, missing or moved punch.
    for (WorkPunch &p : *read)
        p.cmodif = QStringLiteral("S");
    ASSERT_TRUE(generators.consolidate(*read, false));
    EXPECT_EQ(rowsFor(punches, kMonday.toString(Qt::ISODate)), before);

    FingerprintStore fingerprints(modulo);
    const auto staff = fingerprints.staffRows(StaffVisibility(true, {}));
    ASSERT_TRUE(staff);
    QStringList fingerStaff;
    for (const QVariantList &r : *staff)
        fingerStaff << "[" + r.value(fingerstaff::Codigo).toString() + "]" + r.value(fingerstaff::Grupo).toString() + "|"
                           + r.value(fingerstaff::Horario).toString();
    EXPECT_EQ(fingerStaff, stored);
    const auto active = fingerprints.activeEmployees();
    ASSERT_TRUE(active);
    QStringList pushed;
    // The schedule is not taken from the entry; it is written out as 01, which
    // addSpelledEmployees() gives to everyone, so that the lines can be compared with the stored
    // ones.
    for (const PushEmployee &e : *active)
        pushed << "[" + e.code + "]" + e.grupo + "|01";
    EXPECT_EQ(pushed, stored);

    const ProgramVariables saved = globals();
    for (int row = 0; row < codes.size(); ++row) {
        // These are set afresh in each round, before the dialog is built, so that the choice of
        // the round before cannot pass for this one.
        globals().CTTABLA = QStringLiteral("PERSONAL");
        globals().CFILTRO.clear();
        globals().CBUSQUEDAS.clear();
        QString name;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto *lookup = dynamic_cast<TFrmBusquedas *>(QApplication::activeModalWidget());
            if (!lookup)
                return;
            poll.stop();
            const QModelIndex at = lookup->grid()->model()->index(row, 1);
            name = at.data().toString();
            lookup->grid()->setCurrentIndex(at);
            lookup->mAgregar();
            if (lookup->isVisible())
                lookup->reject();
        });
        poll.start();
        TFrmBusquedas lookup;
        lookup.exec();
        SCOPED_TRACE(("row of " + name + ": [" + globals().CBUSQUEDAS + "]").toStdString());
        // The name was read from the grid before the choice and the code comes back through the
        // globals. Looking the name up again by that code shows that both belong to the same
        // employee.
        EXPECT_EQ(rowsFor("SELECT nomperson FROM personal WHERE codperson = ?", globals().CBUSQUEDAS), QStringList{name});
    }
    globals() = saved;
}

} // namespace
