// Codes the database holds equal are one code for the program too: employees, schedules,
// groups and terminals written through the program's own stores, imports and
// consolidation under spellings that differ in letter case or blanks, then processed,
// listed and moved.

#include "DatabaseSuite.h"

#include "BulkAssignStore.h"
#include "CatalogueStore.h"
#include "CodeCatalogue.h"
#include "Consolidation.h"
#include "LeaveStore.h"
#include "PeriodRun.h"
#include "PersonnelStore.h"
#include "ProgrammeStore.h"
#include "PunchImport.h"
#include "PunchStore.h"
#include "SchemaUpgrade.h"
#include "SchoolCatalogues.h"
#include "SchoolStore.h"
#include "TimetableForm.h"
#include "kardex/KardexStore.h"
#include "punchreview/PunchReview.h"

#include "db/TModulo.h"
#include "operators/OperatorStore.h"
#include "operators/StaffVisibility.h"
#include "security/SecuritySettings.h"
#include "ui/Progress.h"

#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>

using namespace velmor;

namespace {

const QDate kMonday(2024, 3, 4);
const QDate kSunday = kMonday.addDays(6);

class SameCodeTest : public test::DatabaseSuite<SameCodeTest> {
public:
    static constexpr const char *kPrefix = "samecode";

protected:
    void SetUp() override
    {
        DatabaseSuite::SetUp();
        if (IsSkipped())
            return;
        const auto security = ensureSecuritySettings(dir.file(QString::fromLatin1(kSettingsFileName)));
        ASSERT_TRUE(security);
        setCurrentSecurity(*security);
        db->writeConnectionFile();
        if (!created) {
            NoProgress tables, columns, data;
            schema::UpgradeReport report;
            schema::SchemaUpgrade(modulo, {tables, columns, data}).createDatabase(report);
            created = true;
        }
        for (const char *t : {"personal", "nivelpersonal", "horario", "fmarcas", "asiste", "bpdata", "zfreloj",
                              "csystem", "tareos", "materia"})
            db->exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        db->exec("INSERT INTO zfreloj (zfnumero, zfnombre, zfip, zfcom) VALUES ('001','PUERTA','10.0.0.1','ZK')");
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
        e.dniperson = QStringLiteral("4%1").arg(name.size(), 7, 10, QLatin1Char('0'));
        e.activo = QStringLiteral("S");
        e.gpempresa = QStringLiteral("EMP01");
        e.gpgrupo = grupo;
        e.gpopcional = QStringLiteral("OPC01");
        e.horario = horario;
        e.fechaing = QDate(2020, 1, 1);
        ASSERT_EQ(PersonnelStore(modulo).save(e, true, {}), PersonnelStore::SaveResult::Saved) << code.toStdString();
    }
    // Raw punches as a download writes them into fmarcas.
    void addRawPunches(const QString &code, const QList<std::pair<QDate, const char *>> &punches)
    {
        QList<RawPunch> raws;
        for (const auto &[day, time] : punches)
            raws.append({code, day.toString(Qt::ISODate), QString::fromLatin1(time), QStringLiteral("001")});
        ASSERT_EQ(PunchStore(modulo).insertRaw(raws, 0, raws.size()).inserted, raws.size());
    }
    static QList<std::pair<QDate, const char *>> workday(const QDate &day)
    {
        return {{day, "08:00:00"}, {day, "12:00:00"}, {day, "13:00:00"}, {day, "17:00:00"}};
    }
    void consolidateAndProcess()
    {
        NoProgress progress;
        Consolidation(modulo, progress).run(kMonday, kSunday, 0, QStringLiteral("ADMIN"));
        const PeriodRun::Result result = PeriodRun(modulo, progress).run({kMonday, kSunday, false}, {});
        ASSERT_EQ(result.outcome, PeriodRun::Outcome::Done);
    }
    QString day(const char *code, const QDate &date, const char *columns) const
    {
        QSqlQuery q(db->connection());
        q.prepare(QStringLiteral("SELECT %1 FROM bpdata WHERE codigo = ? AND fecha = ?").arg(QLatin1String(columns)));
        q.addBindValue(QString::fromUtf8(code));
        q.addBindValue(date);
        EXPECT_TRUE(q.exec());
        if (!q.next())
            return QStringLiteral("[no day]");
        QStringList values;
        for (int i = 0; i < q.record().count(); ++i)
            values << q.value(i).toString().trimmed();
        return values.join('|');
    }

    TModulo modulo;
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
    for (const Case &c : cases) {
        const QString kept = QString::fromUtf8(c.kept), read = QString::fromUtf8(c.read);
        addEmployee(kept, QStringLiteral("EMPLEADO ") + kept, "01");
        addRawPunches(read, workday(kMonday));
        ASSERT_TRUE(schoolStore.insertCode(subjects, kept, QStringLiteral("MATERIA ") + kept));
        programme::ProgrammeDay rostered;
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
        QSqlQuery q(db->connection());
        q.prepare(QStringLiteral("SELECT COUNT(*) FROM personal WHERE codperson = ?"));
        q.addBindValue(read);
        ASSERT_TRUE(q.exec() && q.next());
        const bool same = q.value(0).toInt() == 1;
        EXPECT_EQ(same, std::string(c.kept) != "LB05" && std::string(c.kept) != "TAB04");

        // Consolidation takes the punches for him only, processing puts them on his day;
        // a spelling of nobody's code stays open.
        for (const QString &code : {kept, read}) {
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
        EXPECT_EQ(day(c.kept, kMonday, "marca1, falta"), same ? "08:00|" : "|S");
        // The roster day filed under the other spelling is his.
        EXPECT_EQ(day(c.kept, kMonday.addDays(1), "ho"), same ? "N2" : "01");
        // The kardex reads his days.
        const QList<reports::KardexDay> kardex = reports::KardexStore(modulo).days(read, kMonday, kSunday);
        EXPECT_EQ(kardex.size(), same ? 7 : 0);
        // The school catalogue and its duplicate check.
        EXPECT_EQ(school::codeListed(read, catalogueCodes), same);
        EXPECT_EQ(school::describe(catalogue, read), same ? QStringLiteral("MATERIA ") + kept : QString());
        // The leave form's authoriser.
        EXPECT_EQ(LeaveStore(modulo).employeeExists(read), std::optional<bool>(same));
    }
}

// A group listed with a leading blank is checked and deleted as listed: the group of the
// same code without the blank keeps its row and its employee.
TEST_F(SameCodeTest, AGroupWithALeadingBlankIsDeletedAlone)
{
    db->exec("DELETE FROM gpgrupo");
    db->exec("INSERT INTO gpgrupo (gpgrupo, gpdesgrup) VALUES ('G1', 'CON EMPLEADOS'), (' G1', 'SIN EMPLEADOS')");
    addEmployee("00000051", "IN G1", "01", "G1");
    CatalogueStore store(modulo);
    const auto rows = store.rows(groupCatalogue());
    ASSERT_TRUE(rows);
    QString listed;
    for (const QStringList &r : *rows)
        if (r.value(0).startsWith(' '))
            listed = r.value(0);
    ASSERT_EQ(listed, " G1");
    EXPECT_EQ(store.staffUsing(groupCatalogue(), listed), std::optional<int>(0));
    ASSERT_TRUE(store.deleteRow(groupCatalogue(), listed));
    EXPECT_EQ(db->scalar("SELECT GROUP_CONCAT(CONCAT('[', gpgrupo, ']')) FROM gpgrupo").toString(), "[G1]");
}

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
    EXPECT_EQ(outcome.read, 8);
    EXPECT_EQ(outcome.taken, 8);
    ASSERT_EQ(PeriodRun(modulo, progress).run({kMonday, kSunday, false}, {}).outcome, PeriodRun::Outcome::Done);
    EXPECT_EQ(day(" 0000009", kMonday, "marca1, marca4, horas"), "08:00|17:00|08:00");
    EXPECT_EQ(day("0000009", kMonday, "marca1, marca4, horas"), "08:01|17:01|08:00");
    EXPECT_EQ(reports::KardexStore(modulo).days(" 0000009", kMonday, kSunday).value(0).nombre.trimmed(),
              "LEADING BLANK");
}

TEST_F(SameCodeTest, PunchesFiledInSmallLettersAreTheEmployeesPunches)
{
    addEmployee("M0007", "PUNCHES IN SMALL LETTERS", "01");
    addRawPunches("m0007", workday(kMonday) + workday(kMonday.addDays(1)));
    consolidateAndProcess();
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM asiste WHERE BINARY codpersona = 'm0007'").toInt(), 8);
    EXPECT_EQ(day("M0007", kMonday, "marca1, marca4, horas, falta"), "08:00|17:00|08:00|");
    EXPECT_EQ(day("M0007", kMonday.addDays(1), "marca1, horas, falta"), "08:00|08:00|");
    EXPECT_EQ(day("M0007", kMonday.addDays(2), "marca1, falta"), "|S");
}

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
    EXPECT_EQ(day("M0502", kMonday, "ho, marca1, falta"), "N2|08:00|");
    EXPECT_EQ(day("M0502", kMonday.addDays(1), "ho, marca1, falta"), "01|08:00|");
}

TEST_F(SameCodeTest, AScheduleCodeInSmallLettersFindsTheCatalogueSchedule)
{
    addEmployee("00000021", "SCHEDULE IN SMALL LETTERS", "n2");
    // A USB-stick file of terminal 001 with the Monday of employee 21.
    QFile f(dir.file("1_attlog.dat"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    for (const char *t : {"08:00:00", "12:00:00", "13:00:00", "17:00:00"})
        f.write(QStringLiteral("        21\t%1 %2\t1\t0\t1\t0\r\n").arg(kMonday.toString(Qt::ISODate), t).toLatin1());
    f.close();
    NoProgress progress;
    ASSERT_TRUE(PunchImport(modulo, progress).importFile(f.fileName(), ImportSource::UsbStick).imported);
    consolidateAndProcess();
    // The schedule's rest day and absences are known, and the hours of the worked day.
    EXPECT_EQ(day("00000021", kMonday, "marca1, horas, falta, observaci"), "08:00|08:00||");
    EXPECT_EQ(day("00000021", kMonday.addDays(1), "falta, observaci"), "S|Falta");
    EXPECT_EQ(day("00000021", kSunday, "descanso, observaci"), "S|Descanso");
}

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
        const StaffVisibility visibility = StaffVisibility::forOperator(modulo, op.code);
        const auto staff = BulkAssignStore(modulo).staff(visibility);
        ASSERT_TRUE(staff);
        QStringList seen;
        for (const AssignStaffRow &r : *staff)
            seen << r.codperson.trimmed();
        EXPECT_EQ(seen, QStringList({"00000031", "00000032"})); // " G1" is another group for the server too
    }
}

TEST_F(SameCodeTest, AMoveFromAGroupWithALeadingBlankLeavesOneMembership)
{
    addEmployee("00000041", "MOVED", "01", " g1");
    BulkAssignStore store(modulo);
    const auto staff = store.staff(StaffVisibility(true, {}));
    ASSERT_TRUE(staff);
    ASSERT_EQ(staff->size(), 1);
    ASSERT_TRUE(store.move(*staff, QString(), QStringLiteral("GRU02")));
    QSqlQuery q(db->connection());
    ASSERT_TRUE(q.exec("SELECT CONCAT('[', gpgrupo, ']') FROM nivelpersonal WHERE codperson = '00000041'"));
    QStringList groups;
    while (q.next())
        groups << q.value(0).toString();
    EXPECT_EQ(groups, QStringList({"[GRU02]"}));
    EXPECT_EQ(db->scalar("SELECT gpgrupo FROM personal WHERE codperson = '00000041'").toString(), "GRU02");
    // A move to the group he is in, spelt otherwise, keeps one membership.
    const auto again = store.staff(StaffVisibility(true, {}));
    ASSERT_TRUE(again && store.move(*again, QString(), QStringLiteral("gru02")));
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM nivelpersonal WHERE codperson = '00000041'").toInt(), 1);
}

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
    ASSERT_EQ(rows.size(), 8);

    QStringList employees;
    for (const QVariantList &r : reports::employeeSummary(rows))
        employees << QStringLiteral("[%1] %2 %3").arg(r.value(0).toString(), r.value(2).toString(), r.value(4).toString());
    EXPECT_EQ(employees, QStringList({"[ 0000009] LEADING BLANK 3", "[0000009] NO BLANK 2", "[a0000010] LETTER CODE 3"}));

    const QList<QVariantList> terminals = reports::terminalSummary(rows, {reports::terminalItem("001", "PUERTA")});
    ASSERT_EQ(terminals.size(), 1);
    EXPECT_EQ(terminals[0].value(1).toString().trimmed(), "8");
    EXPECT_EQ(terminals[0].value(2).toString().trimmed(), "3");
}

} // namespace
