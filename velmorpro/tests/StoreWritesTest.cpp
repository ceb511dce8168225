// Every write of every store against the tables the schema check creates, as the program
// creates them: each store is given the rows a form hands over when the operator leaves
// the optional fields empty, and no statement may write NULL into a NOT NULL column (the
// server refuses a single-row insert of one, and turns it silently into an empty value
// elsewhere).

#include "DatabaseSuite.h"
#include "ErrorRecords.h"
#include "NullWrites.h"
#include "QtPrinting.h"

#include "BulkAssignStore.h"
#include "CatalogueStore.h"
#include "CodeCatalogue.h"
#include "DataFixups.h"
#include "FingerprintStore.h"
#include "GeneratorStore.h"
#include "HolidayStore.h"
#include "LeaveStore.h"
#include "OlderPeriodStore.h"
#include "PeriodStore.h"
#include "PersonnelStore.h"
#include "ProgrammeStore.h"
#include "PunchStore.h"
#include "RemoteStations.h"
#include "ReviewSession.h"
#include "ReviewStore.h"
#include "SchemaStore.h"
#include "SchemaUpgrade.h"
#include "SchoolCatalogues.h"
#include "SchoolStore.h"
#include "StationStore.h"
#include "header/ReportHeaderStore.h"
#include "kardex/KardexStore.h"
#include "terminalops/PunchPhotos.h"
#include "terminalops/TerminalOpsStore.h"

#include "app/ProgramVariables.h"
#include "db/TModulo.h"
#include "operators/OperatorStore.h"
#include "security/SecuritySettings.h"
#include "signin/OperatorTableSetup.h"
#include "signin/WorkingData.h"
#include "ui/Progress.h"

#include <functional>

using namespace velmor;

namespace {

// The one day shared by the writes below, so that rows put in by one call can be met by a later
// one. The KardexStore entry spells the same day as '2014-09-08' in its SQL, so the two must
// change together.
const QDate kDay(2014, 9, 8);

// One entry of the list: the label shown when its checks fail, and the calls to run on the open
// connection.
struct StoreWrite {
    const char *store;
    std::function<void(TModulo &)> write;
};

// The rows as forms and runs hand them over with nothing typed but what each write
// needs to reach the server (a date, a mark for "to be written"): every other text is
// the null text an untouched field or member gives.
AsisteRow leaveRow()
{
    // Only the date is set, so hora and cmodif stay null. The review entry adds cmodif and the
    // leave entry adds hora to its own copy.
    AsisteRow r;
    r.fecha = kDay;
    return r;
}

DayRow dayRow()
{
    DayRow d;
    d.day = kDay;
    return d;
}

// The entries run in list order on one database that is not emptied in between, so the rows of one
// entry are still there for the next. Moving an entry, or giving two entries the same key, can
// change whether a statement inserts, updates or fails.
QList<StoreWrite> storeWrites()
{
    return {
        // collection/
        {"PunchStore terminals", [](TModulo &m) {
             PunchStore s(m);
             // Empty braces hand over a default-built argument. For a QString that is the null
             // text, which Qt keeps apart from the empty text "", and it is the null one this test
             // is after.
             s.insertTerminal({});
             s.updateTerminal({});
             s.updateTestResult({}, {}, {}, {});
         }},
        {"PunchStore raw punches", [](TModulo &m) {
             PunchStore s(m);
             // The inner braces are one default punch. With {} alone the list would be empty and
             // there would be no row to write.
             const QList<RawPunch> punches{{}};
             s.insertRaw(punches, 0, 1);
             s.begin();
             s.insertRawTogether(punches, 0, 1);
             s.commit();
         }},
        {"PunchStore consolidation", [](TModulo &m) {
             PunchStore s(m);
             // The punches below hold the address of this employee, so it must be a named object
             // that outlives both lists.
             const ActiveEmployee employee;
             const QList<TakenPunch> taken{{{}, {}, &employee}};
             s.insertTaken(taken, {});
             s.markTaken(taken);
             RawPunch later;
             later.time = QStringLiteral("08:00:00"); // another key
             const QList<TakenPunch> together{{later, {}, &employee}};
             s.begin();
             s.insertTakenTogether(together, {});
             s.markTakenTogether(together);
             s.commit();
         }},
        {"RemoteStationStore", [](TModulo &m) {
             // An UPDATE that matches no row writes nothing and could show no NULL, so gfuncion is
             // given a row before the setters run.
             m.QueryDATA(QStringLiteral("INSERT INTO gfuncion (desmachine) VALUES ('')"));
             RemoteStationStore s(m);
             s.setOrder({}, {});
             s.setTerminals({}, {});
             s.resetLiveness({});
         }},
        {"PhotoStore", [](TModulo &m) {
             PhotoStore s(m);
             PhotoName name;
             name.date = kDay;
             s.insert(name, {}, {});
             PhotoRow row;
             row.date = kDay;
             s.mark(row);
         }},
        {"TerminalOpsStore", [](TModulo &m) {
             TerminalOpsStore s(m);
             s.setCard({}, {});
             s.saveCardRow({}, true);
         }},
        {"FingerprintStore", [](TModulo &m) {
             FingerprintStore s(m);
             s.storeTemplate({});
             s.storeTemplate({}); // the second one updates
             s.setCard({}, {});
         }},
        // personnel/
        {"PersonnelStore", [](TModulo &m) {
             PersonnelStore s(m);
             // The first call carries no photo. The next two save the same blank record with photo
             // bytes, so that both the first write of a photo and the write over an existing one
             // are run.
             s.save({}, true, {});
             s.save({}, false, QByteArray("0x00"));
             s.save({}, false, QByteArray("0x00")); // the photo row exists now
         }},
        {"BulkAssignStore", [](TModulo &m) {
             BulkAssignStore s(m);
             // QString() in braces spells out one null text, where {} would hand over a default
             // value without any code in it.
             s.assignSchedule({QString()}, {});
             s.move({{}}, {}, {});
             s.removeMembership({}, {});
         }},
        // catalogues/
        {"CatalogueStore codes", [](TModulo &m) {
             CatalogueStore s(m);
             for (const CodeCatalogue *c : {&companyCatalogue(), &groupCatalogue(), &optionCatalogue()}) {
                 // The row takes its width from the catalogue's own field list, one null text for
                 // each field, so it follows when a catalogue gains or loses a field. The update
                 // then gets the same values as the insert.
                 const QStringList row(c->fields.size());
                 s.insertRow(*c, row);
                 s.updateRow(*c, row);
             }
         }},
        {"CatalogueStore concepts", [](TModulo &m) {
             CatalogueStore s(m);
             const QStringList row(5);
             s.insertConcept(row);
             s.updateConcept(row);
         }},
        {"CatalogueStore schedules", [](TModulo &m) {
             CatalogueStore s(m);
             // Parentheses with a number make a list of that many null texts, here 61. The count
             // is written out, so unlike the code catalogues above it does not follow a change in
             // the columns.
             const QStringList row(61);
             s.insertSchedule(row, {});
             s.updateSchedule(row, {});
         }},
        {"ProgrammeStore", [](TModulo &m) {
             ProgrammeStore s(m);
             programme::WorkRow row;
             row.day.fecha = kDay;
             s.consolidate({row});
             s.consolidate({row}); // the second one updates
         }},
        // processing/
        {"PeriodStore", [](TModulo &m) {
             PeriodStore s(m);
             // First and last day are both kDay, the day of the row handed over, so the row lies
             // inside the range being replaced.
             s.replaceDays({}, kDay, kDay, {dayRow()});
             s.replaceDaysOf({QString()}, kDay, kDay, {dayRow()});
         }},
        {"OlderPeriodStore", [](TModulo &m) {
             OlderPeriodStore s(m);
             // The same row goes in twice, so the second call meets the key the first one left.
             s.upsertDays({dayRow()});
             s.upsertDays({dayRow()});
         }},
        {"GeneratorStore", [](TModulo &m) {
             GeneratorStore s(m);
             WorkPunch p;
             p.fecha = kDay;
             // The mark that the punch is to be written; the date alone would not bring it to the
             // server.
             p.cmodif = QStringLiteral("S");
             s.consolidate({p}, false);
         }},
        {"ReviewStore", [](TModulo &m) {
             ReviewPreset preset;
             // A range of one day, which holds both the punch and the note built below.
             preset.dfechai = preset.dfechaf = kDay;
             AsisteRow punch = leaveRow();
             punch.cmodif = QStringLiteral("S");
             ReviewNote note;
             note.fecha = kDay;
             note.changed = true;
             const ReviewSession session(preset, {}, {punch}, {note});
             ReviewStore s(m);
             s.consolidate(session, {});
             s.consolidate(session, {}); // the second one updates
         }},
        {"DataFixups", [](TModulo &m) {
             // No rows are handed over here. These calls work on what the earlier entries left in
             // the tables, so this entry belongs after them.
             DataFixups s(m);
             s.setGroupEverywhere({});
             s.setCompanyEverywhere({});
             s.pruneOptions();
             s.resetRawPunches();
         }},
        // leave/
        {"LeaveStore", [](TModulo &m) {
             LeaveStore s(m);
             AsisteRow leave = leaveRow();
             leave.hora = QStringLiteral("xx"); // a leave day beside the review's punch
             s.insertRows({leave});
             IncidenciaRow note;
             note.fecha = kDay;
             // The note takes the day and hour of the leave row just inserted, so the two belong
             // together.
             note.hora = leave.hora;
             s.insertNote(note);
             s.replaceNoteText({}, kDay, {});
             s.updateHourPermission({}, kDay, {}, leaveRow(), {});
         }},
        {"HolidayStore", [](TModulo &m) {
             HolidayStore s(m);
             s.insert({kDay, {}});
             s.update(kDay, {kDay, {}});
         }},
        // reports/
        {"ReportHeaderStore", [](TModulo &m) {
             reports::ReportHeaderStore s(m);
             s.saveHeader({}, {}, {}, {});
             s.saveHeader({}, {}, {}, {}); // the second one updates
             s.saveLogo({});
         }},
        {"KardexStore", [](TModulo &m) {
             // The row gives saveSchedule something to update. IGNORE lets the statement pass when
             // the row is already there, where a plain INSERT would fail on the duplicate key and
             // be counted as an error of this entry.
             m.QueryDATA(QStringLiteral("INSERT IGNORE INTO bpdata (codigo, fecha) VALUES ('', '2014-09-08')"));
             reports::KardexStore(m).saveSchedule({}, kDay, {});
         }},
        // school/
        {"SchoolStore", [](TModulo &m) {
             school::SchoolStore s(m);
             // Each kind has its own definition, so the three code statements are run once for
             // each of the four.
             for (const school::CatalogueKind k : {school::CatalogueKind::Materia, school::CatalogueKind::Escuela,
                                                   school::CatalogueKind::Ciclo, school::CatalogueKind::Seccion}) {
                 const school::CatalogueDefinition &def = school::catalogueDefinition(k);
                 s.insertCode(def, {}, {});
                 s.updateDescription(def, {}, {});
                 s.updateCodeAndDescription(def, {}, {}, {});
             }
             school::PeriodRow period;
             period.finicio = period.ffinal = kDay;
             s.insertDay({}, {}, period, {}, {});
             s.updateDay({}, {}, period, {}, {});
         }},
        // agent/
        {"StationStore", [](TModulo &m) {
             StationStore s(m);
             s.registerStation({}, {});
             s.registerStation({}, {}); // the second one updates
             s.heartbeat({});
             s.setState({}, {});
             s.finishOrder({}, {}, {}, {});
             s.insertPunches({{}});
         }},
        // schema/
        {"SchemaStore", [](TModulo &m) {
             schema::SchemaStore s(m);
             s.insertAdministrator({});
         }},
        // shell/
        {"OperatorStore", [](TModulo &m) {
             OperatorStore s(m);
             s.save({}, {}, true, {{}});
             s.save({}, {}, false, {{}});
             s.storePassword({}, {});
         }},
        {"sign-in log", [](TModulo &m) {
             // Null operator code for the sign-in. This changes the program-wide variables, which
             // the test puts back at its end.
             globals().COPERADOR = QString();
             // The hook drops the report it is given while mCargare runs. It is emptied again
             // afterwards so that it does not stay in force for later entries or tests.
             setIntroReportHook([](QWidget *, const IntroReport &) {});
             WorkingDataLoader(m, nullptr).mCargare();
             setIntroReportHook({});
         }},
        {"operator table set-up", [](TModulo &m) {
             // There is no IF NOT EXISTS here, so the statement fails, and with it the entry, if
             // an operator table is already there.
             m.QueryDATA(QStringLiteral("CREATE TABLE operator (codigo CHAR(1))")); // an older table without rows
             mActualizaoperador(m);
         }},
    };
}

// The class hands itself to the suite as template argument, which lets the base read kPrefix from
// it at compile time.
class StoreWritesTest : public test::DatabaseSuite<StoreWritesTest> {
public:
    static constexpr const char *kPrefix = "writes";
};

TEST_F(StoreWritesTest, NoStoreWritesNullIntoANotNullColumn)
{
    // The security settings come before the connection file, which needs their key, and both come
    // before the TModulo that works on the database.
    const auto security = ensureSecuritySettings(dir.file(QString::fromLatin1(kSettingsFileName)));
    // The pointer is dereferenced on the next line, so the test has to stop here when no settings
    // came back.
    ASSERT_TRUE(security);
    setCurrentSecurity(*security);
    db->writeConnectionFile(); // scrambled with this installation's key
    const ProgramVariables saved = globals();
    TModulo modulo;
    NoProgress tables, columns, data;
    schema::UpgradeReport report;
    schema::SchemaUpgrade(modulo, {tables, columns, data}).createDatabase(report);
    // Stops the test when the schema is not whole, since writes to absent tables would only bury
    // the cause under failed statements. A table added to the schema has to raise this number.
    ASSERT_EQ(report.createdTables.size(), 39);
    // Built once the tables exist and shared by all entries, which is why it is cleared before
    // each write.
    const test::NullWrites nulls(*db);

    // A NULL the server refuses is a failed statement in the error table.
    for (const StoreWrite &w : storeWrites()) {
        SCOPED_TRACE(w.store);
        nulls.clear();
        // The error records pile up over the whole run, so only those past this count belong to
        // the entry. With 2 records before and 3 after, mid(2) gives the one new record; with none
        // added it gives an empty list.
        const qsizetype failures = reports::test::errorRecords().size();
        w.write(modulo);
        // EXPECT rather than ASSERT, so one faulty store does not keep the remaining ones from
        // being checked. Comparing with an empty list makes a failure print the columns or
        // statements themselves.
        EXPECT_EQ(nulls.noted(), QStringList());
        EXPECT_EQ(reports::test::errorRecords().mid(failures), QStringList());
    }
    globals() = saved;
}

} // namespace
