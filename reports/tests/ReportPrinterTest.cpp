/*
 * Runs the listing printer with one small template and two grid rows, and checks its four
 * outcomes: shown, nothing to do, failed with a box, and handed to the program-wide handler. A
 * print looks up the catalogue row, writes its template to a work file, builds the data sets and
 * passes the report to the presenter, which here records it. The small builders below supply the
 * same context, rows, header and options to each test, which then changes the one thing it is
 * about.
 */
#include "ErrorRecords.h"
#include "FullDisk.h"
#include "PdfText.h"
#include "RecordingMessages.h"
#include "RecordingPresenter.h"
#include "ReportCatalogue.h"
#include "ReportPrinter.h"
#include "TestWorkDir.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace velmor::reports;
using velmor::reports::test::pdfText;
using velmor::reports::test::RecordingPresenter;

namespace {

// The page header takes its values from oDataSet0 and the detail band from oDataSet. The band
// shows just three of the nine grid columns, B, D and G, so the first row prints as 04/03/2024,
// QUISPE MAMANI JUAN and 00:12.
const QString kListing = QStringLiteral(R"(<report code="LTARD001" title="Tardanzas">
  <pageHeader height="18">
    <text x="0" y="0" w="190" h="6" bold="true" align="center">[oDataSet0.titulo1]</text>
    <text x="0" y="6" w="190" h="6">Periodo [oDataSet0.fechainicio] - [oDataSet0.fechafin] Empresa [oDataSet0.empresa] Grupo [oDataSet0.grupo] Opcion [oDataSet0.opcion]</text>
    <text x="0" y="12" w="190" h="6">Operador [oDataSet0.operador]</text>
  </pageHeader>
  <data dataset="oDataSet"><detail height="5">
    <text x="0" y="0" w="25" h="5">[oDataSet.B]</text>
    <text x="25" y="0" w="80" h="5">[oDataSet.D]</text>
    <text x="105" y="0" w="20" h="5">[oDataSet.G]</text>
  </detail></data>
</report>)");

ReportContext context()
{
    ReportContext c;
    c.CDESTITULO1 = QStringLiteral("CONSTRUCTORA ANDINA SAC");
    c.COPERADOR = QStringLiteral("SUPERV");
    c.CVERSION = QStringLiteral("Velmor Duv - 4.0.0.13 ");
    c.ADATAREP = {ReportRow{QStringLiteral("LTARD001"), QStringLiteral("Tardanzas"), kListing, QStringLiteral("1"),
                            QStringLiteral("0"), {}, {}}};
    // The concept has six values here, but the data set built from it keeps five, which the first
    // test checks.
    c.ACONCEPTOS = {{QStringLiteral("V"), QStringLiteral("Vacaciones"), QStringLiteral("VAC"), QStringLiteral("D"),
                     QStringLiteral("1"), QStringLiteral("extra")}};
    return c;
}

// Nine values per row, matched by position to the fields A to I: B is the date, D the name and G
// the late time.
QList<QVariantList> gridRows()
{
    return {{QStringLiteral("Lun"), QStringLiteral("04/03/2024"), QStringLiteral("40112233"), QStringLiteral("QUISPE MAMANI JUAN"),
             QStringLiteral("08:00"), QStringLiteral("08:12"), QStringLiteral("00:12"), QStringLiteral("00:00"), QStringLiteral("00:05")},
            {QStringLiteral("Mar"), QStringLiteral("05/03/2024"), QStringLiteral("40112233"), QStringLiteral("QUISPE MAMANI JUAN"),
             QStringLiteral("08:00"), QStringLiteral("08:31"), QStringLiteral("00:31"), QStringLiteral("00:00"), QStringLiteral("00:05")}};
}

// The error text decides where a fault goes: with a text the printer shows it in a stop box, and
// with an empty one it calls the context's unhandledError. The extras add the concepts data set
// and the report functions.
ListingPrint how(const QString &title, const QString &error, bool extras = false)
{
    ListingPrint p;
    p.previewTitle = title;
    p.errorText = error;
    p.concepts = extras;
    p.functions = extras;
    return p;
}

HeaderDataSet header(const ReportContext &c)
{
    return HeaderDataSet::listing(c, QDate(2024, 3, 1), QDate(2024, 3, 31), QString(), QStringLiteral("G0002"), QString());
}

TEST(ReportPrinter, PrintsASmallListingWhosePdfHoldsTheHeaderFieldsAndTheRows)
{
    // Comes first because the presenter takes the current folder for its PDFs at the moment it is
    // built.
    velmor::test::TestWorkDir dir;
    velmor::test::RecordingMessages messages;
    RecordingPresenter presenter;
    const ReportContext c = context();
    ReportPrinter printer(c);
    // The code is given in lower case although the catalogue has it in capitals, so the lookup
    // must ignore case.
    const auto outcome = printer.print(findReportByCode(c.ADATAREP, QStringLiteral("ltard001")), gridRows(), header(c),
                                       how(QStringLiteral("Reporte de Tardanzas"),
                                           QStringLiteral("Error al Listar las Tardanzas"), true));
    ASSERT_EQ(outcome, PrintOutcome::Shown);
    ASSERT_EQ(presenter.runs.size(), 1);
    const auto &run = presenter.runs.first();
    EXPECT_EQ(run.title, QStringLiteral("Reporte de Tardanzas"));
    EXPECT_EQ(run.buttons, 121);
    EXPECT_EQ(run.functions, (QStringList{"fcTminuto2", "fcTminuto", "freshorac"}));
    ASSERT_NE(run.dataSet(QStringLiteral("oDataSet")), nullptr);
    EXPECT_EQ(run.dataSet(QStringLiteral("oDataSet"))->fields, (QStringList{"A", "B", "C", "D", "E", "F", "G", "H", "I"}));
    // The rows reach the report unchanged, including the columns the template doesn't print.
    EXPECT_EQ(run.dataSet(QStringLiteral("oDataSet"))->rows, gridRows());
    ASSERT_NE(run.dataSet(QStringLiteral("oDataSet0")), nullptr);
    EXPECT_EQ(run.dataSet(QStringLiteral("oDataSet0"))->rows.size(), 1);
    ASSERT_NE(run.dataSet(QStringLiteral("oConceptos")), nullptr);
    EXPECT_EQ(run.dataSet(QStringLiteral("oConceptos"))->rows.first().size(), 5);

    const QString text = pdfText(run.pdf);
    for (const char *expected : {"CONSTRUCTORA ANDINA SAC", "Periodo 01/03/2024 - 31/03/2024", "Empresa TODOS", "Grupo G0002",
                                 "Opcion TODOS", "Operador SUPERV", "04/03/2024", "QUISPE MAMANI JUAN", "00:31"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(expected))) << expected << "\n" << text.toStdString();

    // The work file must hold the catalogue's template word for word, with no value filled in.
    QFile templateFile(QString::fromLatin1(kTemplateFile));
    ASSERT_TRUE(templateFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(templateFile.readAll()), kListing);
    EXPECT_TRUE(messages.boxes().isEmpty());
}

// Both reasons to stop are met before anything is written: rows missing for a known report, and a
// report code absent from the catalogue although rows exist. Neither is treated as an error, so no
// box appears.
TEST(ReportPrinter, AnEmptyGridOrAMissingCodeWritesNoTemplateAndStartsNothing)
{
    velmor::test::TestWorkDir dir;
    velmor::test::RecordingMessages messages;
    RecordingPresenter presenter;
    const ReportContext c = context();
    ReportPrinter printer(c);
    const ListingPrint p = how(QStringLiteral("Reporte de Tardanzas"), QStringLiteral("Error al Listar las Tardanzas"));
    EXPECT_EQ(printer.print(findReportByCode(c.ADATAREP, QStringLiteral("LTARD001")), {}, header(c), p),
              PrintOutcome::Nothing);
    EXPECT_EQ(printer.print(findReportByCode(c.ADATAREP, QStringLiteral("LTARD002")), gridRows(), header(c), p),
              PrintOutcome::Nothing);
    EXPECT_FALSE(QFile::exists(QString::fromLatin1(kTemplateFile)));
    EXPECT_TRUE(presenter.runs.isEmpty());
    EXPECT_TRUE(messages.boxes().isEmpty());
}

TEST(ReportPrinter, AFaultyTemplateShowsTheFormsStopBoxOrGoesToTheProgramWideHandler)
{
    velmor::test::TestWorkDir dir;
    velmor::test::RecordingMessages messages;
    RecordingPresenter presenter;
    ReportContext c = context();
    // The grid has fields A to I, so ZZ names none of them and the fault arises only when the
    // report runs.
    c.ADATAREP.first().templateText = QStringLiteral("<report><data dataset=\"oDataSet\"><detail height=\"5\">"
                                                     "<text x=\"0\" y=\"0\" w=\"5\" h=\"5\">[oDataSet.ZZ]</text></detail></data></report>");
    ReportPrinter printer(c);
    const ListingPrint trapped = how(QStringLiteral("Reporte de Tardanzas"), QStringLiteral("Error al Listar las Tardanzas"));
    EXPECT_EQ(printer.print(&c.ADATAREP.first(), gridRows(), header(c), trapped), PrintOutcome::Failed);
    ASSERT_EQ(messages.boxes().size(), 1);
    EXPECT_EQ(messages.boxes().first().kind, QStringLiteral("stop"));
    EXPECT_EQ(messages.boxes().first().title, QStringLiteral("Importante"));
    EXPECT_EQ(messages.boxes().first().text, QStringLiteral("Error al Listar las Tardanzas"));

    QString handled;
    // The handler is set after the printer was built and is still called, so the printer works
    // from this context itself, not from a copy; the context must outlive it.
    c.unhandledError = [&handled](const QString &e) { handled = e; };
    const ListingPrint special = how(QStringLiteral("Reporte de Tardanzas"), QString());
    EXPECT_EQ(printer.print(&c.ADATAREP.first(), gridRows(), header(c), special), PrintOutcome::Unhandled);
    EXPECT_TRUE(handled.contains(QStringLiteral("ZZ")));
    // Still the one box from the first print: a fault given to the handler shows none.
    EXPECT_EQ(messages.boxes().size(), 1);
    EXPECT_TRUE(presenter.runs.isEmpty());
    // Both faults are kept in the error log, without a box of their own.
    const QStringList records = velmor::reports::test::errorRecords();
    ASSERT_EQ(records.size(), 2);
    for (const QString &r : records)
        EXPECT_TRUE(r.startsWith(QStringLiteral("Error en el Procedimiento runReport LTARD001: ")) && r.contains("ZZ"))
            << r.toStdString();
}

// The template work file on a full device or past the file-size limit: the box says which
// file and why, the earlier template stays whole, and nothing is shown.
TEST(ReportPrinter, ATemplateFileThatCannotBeWrittenIsNamedWithTheReason)
{
    using velmor::reports::test::FileSizeLimit;
    velmor::test::TestWorkDir dir;
    velmor::test::RecordingMessages messages;
    RecordingPresenter presenter;
    const ReportContext c = context();
    ReportPrinter printer(c);
    const ListingPrint trapped = how(QStringLiteral("Reporte de Tardanzas"), QStringLiteral("Error al Listar las Tardanzas"));
    // The box joins the form's own error text, a line break, the file's path and then the reason,
    // which each case below appends.
    const QString expected = QStringLiteral("Error al Listar las Tardanzas\nNo se pudo escribir el archivo reportes/Reporte.fr3: ");

    // This print has to succeed first, to leave a complete template for the failing one to
    // endanger.
    ASSERT_EQ(printer.print(&c.ADATAREP.first(), gridRows(), header(c), trapped), PrintOutcome::Shown);
    QFile earlier(QStringLiteral("reportes/Reporte.fr3"));
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    const QByteArray whole = earlier.readAll();
    earlier.close();
    {
        // 64 bytes is far less than the template needs, so the write breaks off partway. The block
        // lifts the limit again before the rest of the test.
        FileSizeLimit limit(64);
        EXPECT_EQ(printer.print(&c.ADATAREP.first(), gridRows(), header(c), trapped), PrintOutcome::Failed);
    }
    ASSERT_EQ(messages.boxes().size(), 1);
    EXPECT_EQ(messages.boxes().first().text, expected + QString::fromUtf8("el archivo supera el tamaño máximo permitido"));
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    // The earlier bytes are all there, so a failed write must not have cut or replaced the file.
    // It is closed and opened again around the print to read it afresh from the start.
    EXPECT_EQ(earlier.readAll(), whole);
    earlier.close();

    // The link to the full device takes the same name, so the real file has to go first. Writing
    // through it then fails for lack of space instead of size.
    ASSERT_TRUE(QFile::remove(QStringLiteral("reportes/Reporte.fr3")));
    ASSERT_FALSE(velmor::reports::test::fullDeviceLink(QStringLiteral("reportes"), QStringLiteral("Reporte.fr3")).isEmpty());
    // Without this the box of the size-limit case would still be counted.
    messages.clear();
    EXPECT_EQ(printer.print(&c.ADATAREP.first(), gridRows(), header(c), trapped), PrintOutcome::Failed);
    ASSERT_EQ(messages.boxes().size(), 1);
    EXPECT_EQ(messages.boxes().first().text, expected + QStringLiteral("no queda espacio en el disco"));
    EXPECT_EQ(presenter.runs.size(), 1); // only the first print was shown
}

} // namespace
