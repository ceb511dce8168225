// The terminal punch review against the test server: the terminal choice, unknown codes,
// the counts, the three prints by title and the summaries with idle terminals.

#include "FormScreenshot.h"
#include "PdfText.h"
#include "RecordingPresenter.h"
#include "DatabaseSuite.h"
#include "ListingPictures.h"
#include "SchemaTables.h"
#include "ExportFiles.h"
#include "app/ProgramVariables.h"
#include "punchreview/PunchReview.h"
#include "punchreview/TMarcas.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSqlQuery>

using namespace velmor::reports;
using velmor::reports::test::pdfText;
using velmor::reports::test::RecordingPresenter;

namespace {

// A file that can't be opened marks the test as failed but doesn't stop it, because gtest's ASSERT
// macros need a void function; the row then carries an empty title and template.
ReportRow catalogueRow(const QString &code, const char *active = "1")
{
    QFile f(QStringLiteral(VELMOR_CATALOGUE_SOURCES "/normal/") + code + QStringLiteral(".xml"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << code.toStdString();
    const QString text = QString::fromUtf8(f.readAll());
    // The title comes from the first title attribute in the XML: the part after title=" is taken,
    // then cut at the next quote. From <report code="X" title="Resumen"> the first step leaves
    // Resumen"> and the second leaves Resumen.
    const QString title = text.section(QStringLiteral("title=\""), 1).section(QLatin1Char('"'), 0, 0);
    return ReportRow{code, title, text, QString::fromLatin1(active), QStringLiteral("0"), {}, {}};
}

// The punches and employees are written only in prepareDatabase and the tests leave them alone,
// while the terminals and the context are set again in SetUp. A test may therefore change
// terminals or catalogue rows freely, but one that changes punches would alter the counts the
// others expect.
class PunchReview : public velmor::test::DatabaseSuite<PunchReview> {
public:
    static constexpr const char *kPrefix = "punchrev";
    static void prepareDatabase(velmor::test::TestDatabase &db)
    {
        for (const char *t : {"fmarcas", "zfreloj", "personal"})
            velmor::test::createTable(db, QString::fromLatin1(t));
        db.exec("INSERT INTO personal (codperson,nomperson,dniperson,activo) VALUES"
                " ('00000001','ANA TORRES','11111111','S'), ('00000002','LUIS PAZ','22222222','S')");
        // Five punches fall in March 2024 and one, on 20 April, lies outside the range that show()
        // sets. Code 00000777 has no row in personal, so it plays the unknown employee, and
        // terminal 003 has no punch at all, so it is the idle one.
        db.exec("INSERT INTO fmarcas (codperson,fecha,hora,device,origen) VALUES"
                " ('00000001','2024-03-03','08:00:00','001','0'), ('00000001','2024-03-03','17:00:00','001','1'),"
                " ('00000002','2024-03-04','08:05:00','001','0'), ('00000777','2024-03-04','08:10:00','001','0'),"
                " ('00000001','2024-03-05','08:00:00','002','0'), ('00000002','2024-04-20','08:00:00','001','0')");
    }

protected:
    void SetUp() override
    {
        DatabaseSuite::SetUp();
        // A skip raised in the base SetUp only returns from that function, so without this check
        // the lines below would go on to use a database the suite may not have.
        if (IsSkipped())
            return;
        // The terminals are refilled for each test because one test blanks their names and another
        // deletes them.
        db->exec("DELETE FROM zfreloj");
        db->exec("INSERT INTO zfreloj (zfnumero,zfnombre) VALUES ('001','PUERTA'), ('002','COMEDOR'), ('003','PATIO')");
        ctx.CVERSION = QStringLiteral("Velmor Duv - 4.0.0.13 ");
        ctx.CDESTITULO1 = QStringLiteral("INDUSTRIAS DEL SUR");
        ctx.LFIR = true;
        // The order matters: tests reach these rows by index, and the screenshot loop pairs run i
        // with row i.
        ctx.ADATAREP = {catalogueRow(QStringLiteral("LMARC001")), catalogueRow(QStringLiteral("LMARC002")),
                        catalogueRow(QStringLiteral("LMARC003"))};
    }
    // The dates are set after the form is shown, so they are the ones mProcesar reads whatever the
    // form put there on opening. The form gets a pointer to the fixture's progress object, which
    // outlives the forms the tests create locally.
    void show(TMarcas &form, const QDate &start = QDate(2024, 3, 1), const QDate &end = QDate(2024, 3, 31))
    {
        form.setProgress(&progress);
        form.show();
        form.fechaIni()->setDate(start);
        form.fechaFin()->setDate(end);
    }
    static QStringList items(const QComboBox *c)
    {
        QStringList out;
        for (int i = 0; i < c->count(); ++i)
            out << c->itemText(i);
        return out;
    }

    ReportContext ctx;
    RecordingPresenter presenter;
    velmor::NoProgress progress;
};

TEST_F(PunchReview, ListsThePunchesMarksUnknownCodesAndPrintsThreeSummaries)
{
    TMarcas form(ctx);
    EXPECT_EQ(items(form.terminalCombo()),
              (QStringList{"[TODOS]", "001    PUERTA", "002    COMEDOR", "003    PATIO"}));
    show(form);
    EXPECT_EQ(form.printTitles(), (QStringList{"Reporte de Marcaciones en Dispositivos",
                                               "Resumen de Marcaciones por Dispositivo",
                                               "Resumen de Marcaciones por Trabajador"}));
    // Printing before mProcesar has no rows to work on, so it must show the box and start no
    // preview; the count of three runs further down would be four otherwise.
    form.mImprimirfr(form.printTitles().first());
    EXPECT_TRUE(boxes.has("[No Hay Datos Para Imprimir]"));

    form.mProcesar();
    const QList<QVariantList> rows = form.core().rows();
    ASSERT_EQ(rows.size(), 5);
    // The ten values are weekday, date, time, employee code, name, terminal name, document number,
    // origen, the terminal name again and the device code. 3 March 2024 was a Sunday, hence "Dom".
    EXPECT_EQ(rows[0], (QVariantList{"Dom", "03/03/2024", "08:00:00", "00000001", "ANA TORRES", "PUERTA", "11111111",
                                     "0", "PUERTA", "001"}));
    // A punch without an employee row stays in the list, with fixed texts in place of the name and
    // document number.
    EXPECT_EQ(rows[3].mid(3, 4), (QVariantList{"00000777", "No identificado", "PUERTA", "xx"}));
    EXPECT_EQ(rows[4].value(9).toString(), "002");
    // The five rows split into four with a known employee and one without; both counts are padded
    // to five characters.
    EXPECT_EQ(form.validated()->text(), "    4");
    EXPECT_EQ(form.unidentified()->text(), "    1");

    // Each row gives the terminal's punches and then its distinct people. Terminal 001 has four
    // punches from three people, because 00000001 punched twice there. PATIO has none but still
    // gets a row, so the summary must start from the register and not from the punches. Empty
    // values fill the rows up to ten.
    EXPECT_EQ(form.printRows("LMARC002"),
              (QList<QVariantList>{{"001", "         4", "         3", "PUERTA", "", "", "", "", "", ""},
                                   {"002", "         1", "         1", "COMEDOR", "", "", "", "", "", ""},
                                   {"003", "         0", "         0", "PATIO", "", "", "", "", "", ""}}));
    const QList<QVariantList> people = form.printRows("LMARC003");
    // One row per employee and terminal: 00000001 has two punches at 001 and one at 002, and the
    // other two codes have one group each, which makes four.
    ASSERT_EQ(people.size(), 4);
    EXPECT_EQ(people[0].mid(0, 5), (QVariantList{"00000001", "11111111", "ANA TORRES", "PUERTA", "2"}));
    EXPECT_EQ(people[1].mid(0, 5), (QVariantList{"00000001", "11111111", "ANA TORRES", "COMEDOR", "1"}));
    EXPECT_EQ(people[3].value(0).toString(), "00000777");

    for (const QString &title : form.printTitles())
        form.mImprimirfr(title);
    ASSERT_EQ(presenter.runs.size(), 3);
    EXPECT_EQ(presenter.runs[0].title, QStringLiteral("REPORTE DE MARCACIONES EN DISPOSITIVOS"));
    const ReportDataSet *header = presenter.runs[0].dataSet(QStringLiteral("oDataSet0"));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->fieldIndex(QStringLiteral("empresa")), -1);
    // The header shows the choice of all terminals without the brackets it has in the combo.
    EXPECT_EQ(header->value(0, header->fieldIndex(QStringLiteral("reloj"))).toString(), QStringLiteral("TODOS"));
    const QString grid = pdfText(presenter.runs[0].pdf).replace(QChar(0xFB01), QStringLiteral("fi")); // the "fi" ligature
    EXPECT_TRUE(grid.contains(QStringLiteral("No identificado"))) << grid.toStdString();
    const QString idle = pdfText(presenter.runs[1].pdf);
    EXPECT_TRUE(idle.contains(QStringLiteral("PATIO"))) << idle.toStdString();
    EXPECT_TRUE(pdfText(presenter.runs[2].pdf).contains(QStringLiteral("COMEDOR")));

    const QString folder = QStringLiteral(VELMOR_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_THAT(velmor::test::saveScreenshot(form, QStringLiteral("TMarcas")), testing::IsEmpty());
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(velmor::reports::test::saveFirstPage(presenter.runs[i], ctx.ADATAREP[i].templateText,
                                                         QDir(folder).filePath(ctx.ADATAREP[i].code + "-page1.png")));

    form.terminalCombo()->setCurrentIndex(2); // COMEDOR
    form.mProcesar();
    ASSERT_EQ(form.core().rows().size(), 1);
    // With a single terminal chosen, the header carries the combo's whole text, number and name.
    form.mImprimirfr(form.printTitles().first());
    const ReportDataSet *one = presenter.runs.last().dataSet(QStringLiteral("oDataSet0"));
    EXPECT_EQ(one->value(0, one->fieldIndex(QStringLiteral("reloj"))).toString(), QStringLiteral("002    COMEDOR"));

    // 1 to 31 March was accepted above; one day more is refused.
    show(form, QDate(2024, 3, 1), QDate(2024, 4, 1)); // 32 days
    form.mProcesar();
    EXPECT_TRUE(boxes.has("Ingrese de Manera Correcta el Rango de fechas"));
}

// The expected lines come from a query of the test's own, grouped by device code. With both names
// blank, a summary grouped by terminal name would merge the two lines of 00000001, with 2 and 1
// punches, into a single one with 3.
TEST_F(PunchReview, TheEmployeeSummaryCountsEachTerminalOnItsOwnWhateverItsName)
{
    // Two unregistered devices: both names empty.
    db->exec("UPDATE zfreloj SET zfnombre = ''");
    QStringList expected;
    QSqlQuery q(db->connection());
    ASSERT_TRUE(q.exec("SELECT f.codperson, COALESCE(p.dniperson, 'xx'), COALESCE(p.nomperson, 'No identificado'),"
                       " COUNT(*) FROM fmarcas f LEFT JOIN personal p ON p.codperson = f.codperson"
                       " WHERE f.fecha BETWEEN '2024-03-01' AND '2024-03-31'"
                       " GROUP BY f.codperson, p.dniperson, p.nomperson, f.device ORDER BY f.codperson, f.device"));
    while (q.next())
        expected << QStringLiteral("%1 %2 %3 %4").arg(q.value(0).toString(), q.value(1).toString(),
                                                       q.value(2).toString(), q.value(3).toString());
    // Guards the comparison at the end, which two empty lists would also pass.
    ASSERT_EQ(expected.size(), 4);

    TMarcas form(ctx);
    show(form);
    form.mProcesar();
    form.mImprimirfr(QStringLiteral("Resumen de Marcaciones por Trabajador"));
    ASSERT_EQ(presenter.runs.size(), 1);
    QStringList printed;
    // Keeps only the lines that start with an eight-digit code and end in a count, which leaves
    // out titles and column headings. Lines are simplified first, so the spacing of the page
    // layout doesn't matter.
    static const QRegularExpression line(QStringLiteral("^\\d{8} .* \\d+$"));
    const QString text = pdfText(presenter.runs[0].pdf, true).replace(QChar(0xFB01), QStringLiteral("fi"));
    for (const QString &l : text.split(QLatin1Char('\n')))
        if (line.match(l.simplified()).hasMatch())
            printed << l.simplified();
    // The lists are joined before comparing, so the order of the lines is checked as well, and a
    // failure shows both texts whole.
    EXPECT_EQ(printed.join(QLatin1Char('\n')).toStdString(), expected.join(QLatin1Char('\n')).toStdString());
}

TEST_F(PunchReview, AnInactiveRowIsNotOfferedAndAnEmptyRegisterFindsNothing)
{
    ctx.ADATAREP[1].active = QStringLiteral("0");
    // The terminals must be gone before the form is built, since its constructor fills the combo.
    // With none registered the combo holds just a prompt, without the entry for all terminals.
    db->exec("DELETE FROM zfreloj");
    TMarcas form(ctx);
    EXPECT_EQ(items(form.terminalCombo()), QStringList{"[INGRESE UN DISPOSITIVO]"});
    show(form);
    EXPECT_FALSE(form.printTitles().contains(QStringLiteral("Resumen de Marcaciones por Dispositivo")));
    form.mProcesar();
    EXPECT_TRUE(form.core().rows().isEmpty()); // the text's first characters match no terminal
    EXPECT_TRUE(form.printRows("LMARC002").isEmpty());
}

TEST_F(PunchReview, ThePunchExportRunsThroughTheForm)
{
    // This setting is shared by the whole process, so it is cleared at the end; otherwise later
    // tests would export into this test's folder.
    velmor::globals().CEXPORT = dir.file("export");
    TMarcas form(ctx);
    show(form);
    form.mProcesar();
    EXPECT_FALSE(velmor::reports::test::offersExport(form.toolBar()));
    const auto t = velmor::reports::test::readExport(form.fexportar());
    // Eight of the ten grid values are exported; the repeated terminal name and the device code
    // stay out.
    EXPECT_EQ(t.row(0), (QMap<QString, QString>{{"Dia", "Dom"}, {"Fecha", "03/03/2024"}, {"Hora", "08:00:00"},
                                                {"Codigo", "00000001"}, {"Nombre", "ANA TORRES"},
                                                {"Dispositivo", "PUERTA"}, {"DNI", "11111111"}, {"Modo", "0"}}));
    EXPECT_EQ(t.rows.size(), form.core().rows().size());
    velmor::globals().CEXPORT.clear();
}

} // namespace
