// The attendance listings over days the period processing itself wrote: employees who
// share a name, who share a DNI with a former employee, or who have no DNI at all. Every
// printed total is compared with the totals of the stored days of each employee.

#include "DatabaseSuite.h"
#include "PdfText.h"
#include "PeriodRun.h"
#include "RecordingPresenter.h"
#include "ReportCatalogue.h"
#include "SchemaTables.h"
#include "attendance/AttendanceRows.h"
#include "attendance/TListHorasEx.h"
#include "attendance/TListIngreso.h"
#include "attendance/TListMarcErroneas.h"
#include "attendance/TListTardanza.h"
#include "db/TModulo.h"
#include "ui/Progress.h"

#include <QAction>
#include <QDateEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QSqlQuery>

#include <algorithm>
#include <map>
#include <vector>

using namespace velmor;
using namespace velmor::reports;
using reports::attendance::clockMinutes;
using reports::attendance::clockText;
using reports::test::pdfText;
using reports::test::RecordingPresenter;

namespace {

// The week that every form and the period processing use. The SQL in this suite spells out the
// same two dates, so a change here has to be made there too.
const QDate kMonday(2014, 9, 8), kSunday(2014, 9, 14);

// Uses the real report templates from the catalogue sources, so the footers searched for below
// depend on the wording of those templates.
ReportContext listingContext()
{
    ReportContext c;
    c.CVERSION = QStringLiteral("Velmor 5.0");
    c.COPERADOR = QStringLiteral("ADMIN");
    const auto rows = readTemplateSources(QStringLiteral(VELMOR_CATALOGUE_SOURCES "/normal"));
    // If the sources cannot be read the list stays empty, and the failure shows up later as a
    // missing menu or print run.
    c.ADATAREP = rows ? *rows : QList<ReportRow>{};
    return c;
}

// The stored days' totals of one employee, in minutes.
struct Totals {
    QString code, name;
    // All are sums of minutes except days and incomplete, which count stored rows. The zero
    // defaults matter because storedTotals fills in just the code and name when it starts an
    // employee.
    int days = 0, horas = 0, extra = 0, tardanza = 0, h25 = 0, h35 = 0, h100 = 0, incomplete = 0;
};

class ProcessedListings : public velmor::test::DatabaseSuite<ProcessedListings> {
public:
    static constexpr const char *kPrefix = "proclist";

    // Fills the tables with staff, one shift and raw punches. The bpdata table is created empty
    // here, as its rows must come from the period processing in SetUp.
    static void prepareDatabase(velmor::test::TestDatabase &db)
    {
        for (const char *t : {"asiste", "tareos", "horario", "feriado", "gconceptos", "personal", "gpempres",
                              "gpgrupo", "gpopcion", "bpdata"})
            velmor::test::createTable(db, t);
        // The one shift runs from 08:00 to 12:00 and from 13:00 to 17:00. Arrivals well after
        // 08:00, such as 08:20 or 08:47, are what produce the lateness totals.
        db.exec("INSERT INTO horario (codhorario, ingreso1, salida1, ingreso2, salida2, ingreso3, salida3, descanso,"
                " thorario, corteds, cierredia, toleranci1) VALUES"
                " ('01','08:00','12:00','00:00','00:00','13:00','17:00',' DO_','N','05:00','','00:05')");
        db.exec("INSERT INTO gpempres (gpempresa, gprazonsoc) VALUES ('EMP01','Empresa Uno SAC')");
        db.exec("INSERT INTO gpgrupo (gpgrupo, gpdesgrup) VALUES ('GRU01','Oficina')");
        // Two employees named JUAN PEREZ; Maria shares her DNI with a former employee; three
        // employees have no DNI.
        db.exec("INSERT INTO personal (codperson, nomperson, dniperson, activo, gpempresa, gpgrupo, gpopcional,"
                " sueldo, horario) VALUES"
                " ('00000001','JUAN PEREZ','10000001','S','EMP01','GRU01','',1000,'01'),"
                " ('00000003','JUAN PEREZ','10000003','S','EMP01','GRU01','',1000,'01'),"
                " ('00000004','MARIA SOTO','44444444','S','EMP01','GRU01','',1000,'01'),"
                " ('00000005','MARIA SOTO LOPEZ','44444444','N','EMP01','GRU01','',1000,'01'),"
                " ('00000006','ALBA SIN DNI','','S','EMP01','GRU01','',1000,'01'),"
                " ('00000007','BETO SIN DNI','','S','EMP01','GRU01','',1000,'01'),"
                " ('00000008','CARO SIN DNI','','S','EMP01','GRU01','',1000,'01')");
        QStringList punches;
        // Appends one value tuple per punch. The day is padded to two digits, so 8 becomes
        // 2014-09-08. The number and order of the values must match the column list of the INSERT
        // below.
        const auto day = [&](const char *who, int dayOfMonth, std::initializer_list<const char *> times) {
            for (const char *t : times)
                punches << QStringLiteral("('%1','2014-09-%2','%3','EMP01','GRU01','01','','1','')")
                               .arg(QLatin1String(who))
                               .arg(dayOfMonth, 2, 10, QLatin1Char('0'))
                               .arg(QLatin1String(t));
        };
        // Five full days, late on the 9th alone, by 20 minutes against the shift's 08:00.
        for (int d = 8; d <= 12; ++d)
            day("00000001", d, {d == 9 ? "08:20:00" : "08:00:00", "12:00:00", "13:00:00", "17:00:00"});
        // The second JUAN PEREZ has different figures: in at 08:47 on the 8th, out at 18:00 on the
        // 8th and 9th, and out at 15:00 on the 10th. If the two namesakes were merged, the totals
        // would not match.
        for (int d = 8; d <= 10; ++d)
            day("00000003", d, {d == 8 ? "08:47:00" : "08:00:00", "12:00:00", "13:00:00", d == 10 ? "15:00:00" : "18:00:00"});
        day("00000004", 8, {"08:00:00", "12:00:00", "13:00:00", "17:00:00"});
        day("00000004", 9, {"08:00:00", "12:00:00", "13:00:00"}); // incomplete
        // Two of the employees without a DNI are late: each keeps his own lateness total.
        day("00000006", 8, {"08:00:00", "12:00:00", "13:00:00", "17:00:00"});
        day("00000007", 8, {"08:30:00", "12:00:00", "13:00:00", "17:00:00"});
        day("00000008", 8, {"08:40:00", "12:00:00", "13:00:00", "17:00:00"});
        db.exec(QStringLiteral("INSERT INTO asiste (codpersona, fecha, hora, aempresa, agrupo, tipo, estado, equipo,"
                               " control) VALUES %1")
                    .arg(punches.join(QStringLiteral(", "))));
    }

protected:
    // Processes the week before each test, so bpdata holds computed days by the time a listing
    // reads them.
    void SetUp() override
    {
        DatabaseSuite::SetUp();
        // A skip in the base SetUp returns only from that function, so it has to be checked here
        // before the database is used.
        if (IsSkipped())
            return;
        TModulo modulo;
        NoProgress progress;
        const PeriodRun::Result result = PeriodRun(modulo, progress).run({kMonday, kSunday}, {});
        ASSERT_EQ(result.outcome, PeriodRun::Outcome::Done);
        // Seven people are in personal, but the former employee, with activo 'N', is not
        // processed. That leaves six.
        ASSERT_EQ(result.employees, 6);
    }

    // Each employee's totals over the stored days (with a company when asked), ordered by
    // name and code, as period processing wrote them.
    std::vector<Totals> storedTotals(bool withCompanyOnly = true) const
    {
        QSqlQuery q(db->connection());
        // EXPECT is used because the ASSERT macros return without a value and cannot stand in a
        // function that returns a vector.
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT codigo, nombre, horas, horasextra, tar1, hed25, hed35, hed100"
                                          " FROM bpdata WHERE fecha BETWEEN '2014-09-08' AND '2014-09-14'%1"
                                          " ORDER BY nombre, codigo, fecha")
                               .arg(withCompanyOnly ? QStringLiteral(" AND empresa <> ''") : QString())));
        std::vector<Totals> out;
        while (q.next()) {
            // A new code starts a new employee. Sorting by name and then code keeps the days of
            // one person together even when two share a name, so comparing with the last entry is
            // enough.
            if (out.empty() || out.back().code != q.value(0).toString())
                out.push_back({q.value(0).toString(), q.value(1).toString()});
            // Taken again for each row, because push_back may move the elements and leave an older
            // reference dangling.
            Totals &t = out.back();
            ++t.days;
            t.horas += clockMinutes(q.value(2).toString());
            t.extra += clockMinutes(q.value(3).toString());
            t.tardanza += clockMinutes(q.value(4).toString());
            t.h25 += clockMinutes(q.value(5).toString());
            t.h35 += clockMinutes(q.value(6).toString());
            t.h100 += clockMinutes(q.value(7).toString());
            // The text **:** in the hours column marks a day whose punches are incomplete.
            t.incomplete += q.value(2).toString() == QLatin1String("**:**") ? 1 : 0;
        }
        return out;
    }

    // Works on its own copy, so the caller's list keeps its order by name.
    static std::vector<Totals> byCode(std::vector<Totals> totals)
    {
        std::sort(totals.begin(), totals.end(), [](const Totals &a, const Totals &b) { return a.code < b.code; });
        return totals;
    }

    // Returns the matches in the order they occur in the text. simplified() turns each run of
    // blanks or line breaks into one space, so they can be compared with footers written with
    // single spaces.
    static QStringList matches(const QString &text, const char *pattern)
    {
        QStringList out;
        auto it = QRegularExpression(QLatin1String(pattern)).globalMatch(text);
        while (it.hasNext())
            out << it.next().captured(0).simplified();
        return out;
    }

    // The footers of the condensed summaries' templates, one per employee.
    static QStringList condensedFooters(const std::vector<Totals> &totals)
    {
        QStringList out;
        for (const Totals &t : totals)
            out << QStringLiteral("Horas: %1 25%: %2 35%: %3 100%: %4 Tardanza: %5")
                       .arg(clockText(t.horas), clockText(t.h25), clockText(t.h35), clockText(t.h100),
                            clockText(t.tardanza));
        return out;
    }
    // Must keep the labels and order of condensedFooters. The \s+ between the parts allows for the
    // varying gaps in text taken from a PDF.
    static constexpr const char *kCondensedFooter =
        R"(Horas: \d+:\d+\s+25%: \d+:\d+\s+35%: \d+:\d+\s+100%: \d+:\d+\s+Tardanza: \d+:\d+)";

    template <typename Form>
    void process(Form &form)
    {
        // Set before mProcesar runs. The object belongs to the fixture and so outlives the forms,
        // which are locals of the tests.
        form.setProgress(&quiet);
        form.show();
        // The start goes first because changing it also moves the end date. The end is then set to
        // Sunday.
        form.fechaIni()->setDate(kMonday);
        form.fechaFin()->setDate(kSunday);
        form.mProcesar();
    }

    ReportContext ctx = listingContext();
    RecordingPresenter presenter;
    NoProgress quiet;
};

TEST_F(ProcessedListings, TheAttendanceListingPrintsEachEmployeesDaysOnceUnderHisOwnTotals)
{
    const std::vector<Totals> stored = storedTotals();
    ASSERT_EQ(stored.size(), 6u);
    int storedDays = 0;
    QStringList footers, codes;
    for (const Totals &t : stored) {
        storedDays += t.days;
        footers << QStringLiteral("Horas trabajadas: %1 Extras: %2 Tardanza: %3")
                       .arg(clockText(t.horas), clockText(t.extra), clockText(t.tardanza));
        codes << t.code;
    }
    // Makes sure the comparison means something: if nobody were late, every lateness footer would
    // be the same zero.
    ASSERT_TRUE(std::any_of(stored.cbegin(), stored.cend(), [](const Totals &t) { return t.tardanza > 0; }));

    TListIngreso form(ctx);
    process(form);
    const QStringList fields = attendance::attendanceFields();
    QStringList listedCodes;
    // Notes a code whenever it differs from the one before. An employee whose days were split into
    // two groups would appear twice, and the comparison with the stored codes would fail.
    for (const QVariantList &r : form.core().rows())
        if (listedCodes.isEmpty() || listedCodes.last() != r.value(fields.indexOf(QStringLiteral("cCodperson"))).toString())
            listedCodes << r.value(fields.indexOf(QStringLiteral("cCodperson"))).toString();
    EXPECT_EQ(listedCodes, codes); // by name, then employee: each employee's days together
    EXPECT_EQ(form.core().rows().size(), storedDays);

    form.mImprimir1(QStringLiteral("Listado de Marcas de Asistencia"), false);
    ASSERT_EQ(presenter.runs.size(), 1);
    const QString text = pdfText(presenter.runs.first().pdf, true);
    // Comparing whole lists checks the order and the number of footers as well as the figures, so
    // a footer printed twice for one employee fails too.
    EXPECT_EQ(matches(text, R"(Horas trabajadas: \d+:\d+\s+Extras: \d+:\d+\s+Tardanza: \d+:\d+)"), footers) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Dias listados: %1").arg(storedDays))) << text.toStdString();
}

TEST_F(ProcessedListings, TheCondensedAndWeeklySummariesTotalEachEmployeeOnce)
{
    // Includes days without a company, which storedTotals leaves out by default, because these
    // summaries are compared with all the stored days.
    const std::vector<Totals> stored = storedTotals(false);
    {
        TListHorasEx form(ctx);
        process(form);
        ASSERT_NE(form.printMenu(), nullptr);
        form.printMenu()->actions().first()->trigger();
        ASSERT_EQ(presenter.runs.size(), 1);
        const QString text = pdfText(presenter.runs.last().pdf, true);
        // This report prints by employee code, while the stored totals come sorted by name, so
        // they are put in code order first.
        EXPECT_EQ(matches(text, kCondensedFooter), condensedFooters(byCode(stored))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Empleados: 6"))) << text.toStdString();
    }
    {
        TListHorasExSem form(ctx);
        process(form);
        // Sorts the grid by name before printing, so the footers come in the order of storedTotals
        // and need no byCode.
        form.AmensualColumn4HeaderClick(); // by name
        form.mImprimir();
        // The presenter is shared by both blocks, so this is the second run and last() picks it.
        ASSERT_EQ(presenter.runs.size(), 2);
        const QString text = pdfText(presenter.runs.last().pdf, true);
        EXPECT_EQ(matches(text, kCondensedFooter), condensedFooters(stored)) << text.toStdString();
    }
}

TEST_F(ProcessedListings, TheIncompletePunchListingCountsEachIncompleteDayOnce)
{
    int incomplete = 0;
    for (const Totals &t : storedTotals(false))
        incomplete += t.incomplete;
    // The one incomplete day is the 9th of employee 00000004, who has three punches instead of
    // four. Fixing the number at 1 keeps the test from passing with nothing to count.
    ASSERT_EQ(incomplete, 1);
    TListMarcErroneas form(ctx);
    process(form);
    EXPECT_EQ(form.core().rows().size(), incomplete);
    form.mImprimir();
    ASSERT_EQ(presenter.runs.size(), 1);
    const QString text = pdfText(presenter.runs.first().pdf, true);
    EXPECT_TRUE(text.contains(QStringLiteral("Dias con marcas incompletas: %1").arg(incomplete))) << text.toStdString();
}

TEST_F(ProcessedListings, TheLatenessTotalsBelongToEachEmployeeWithOrWithoutADni)
{
    // The late days as the listing keeps them, totalled per employee from the stored rows.
    QSqlQuery q(db->connection());
    // Keeps days that have an entry time and a lateness other than blank or 00:00. Sorting by code
    // lets the loop below collect each code once.
    ASSERT_TRUE(q.exec("SELECT codigo, entrada, marca1 FROM bpdata WHERE fecha BETWEEN '2014-09-08' AND '2014-09-14'"
                       " AND empresa <> '' AND TRIM(tar1) <> '' AND tar1 NOT LIKE '00:00%' AND entrada <> ''"
                       " ORDER BY codigo, fecha"));
    QStringList codes, totals;
    std::map<QString, int> minutes;
    while (q.next()) {
        const QString code = q.value(0).toString();
        if (codes.isEmpty() || codes.last() != code)
            codes << code;
        // Lateness is worked out from the first punch and the due entry time, not read from tar1.
        // left(5) drops the seconds: 08:30 against 08:00 adds 30 minutes. A new map entry starts
        // at zero.
        minutes[code] += clockMinutes(q.value(2).toString().left(5)) - clockMinutes(q.value(1).toString().left(5));
    }
    // Follows the order of codes and keeps equal totals, so there is one expected line per late
    // employee.
    for (const QString &code : codes)
        totals << QStringLiteral("Total de tardanza: ") + clockText(minutes[code]);
    // Both late employees without a DNI must be present, or the comparison would not show that
    // their totals stay apart.
    ASSERT_TRUE(codes.contains(QStringLiteral("00000007")) && codes.contains(QStringLiteral("00000008")));

    TListTardanza form(ctx);
    process(form);
    ASSERT_NE(form.printMenu(), nullptr);
    ASSERT_EQ(form.printMenu()->actions().size(), 2);
    form.printMenu()->actions().at(1)->trigger(); // LTARD002
    ASSERT_EQ(presenter.runs.size(), 1);
    const QString text = pdfText(presenter.runs.first().pdf, true);
    EXPECT_EQ(matches(text, R"(Total de tardanza: \d+:\d+)"), totals) << text.toStdString();
}

} // namespace
