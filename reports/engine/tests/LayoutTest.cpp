/*
 * Checks how a template and its data become pages. Each test writes a small template inline,
 * passes it with data sets held in memory to layOut, and examines the pages, texts and items that
 * come back; nothing is drawn or exported. allTexts joins the pages in order, so one comparison
 * pins both the values and the sequence of the bands, while the paging tests read page by page.
 * Faults are expected as ReportError.
 */
#include "ReportError.h"
#include "ReportRenderer.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

using namespace velmor::reports;

namespace {

// Parsing and rendering happen in one expression, so a fault from either reaches the caller. The
// renderer is a temporary, and the tests work on the returned report alone.
RenderedReport layOut(const QString &text, const QList<ReportDataSet> &sets, const QList<ReportFunction> &functions = {})
{
    return ReportRenderer(ReportTemplate::parse(text), sets, functions).run();
}

// Page borders are lost here, so a test that cares where a page ends must use pageTexts itself.
QStringList allTexts(const RenderedReport &r)
{
    QStringList out;
    for (int p = 0; p < int(r.pages.size()); ++p)
        out += r.pageTexts(p);
    return out;
}

// The expected totals of several tests come from these rows: G1 has 10 + 20 = 30 in two rows, G2
// has 5 in one, and the report has 35 in three. Changing a row means changing those texts. The
// rows stand in group order.
ReportDataSet staff()
{
    // Group field C, minutes in B.
    return ReportDataSet{QStringLiteral("oDataSet"),
                         {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")},
                         {{QStringLiteral("Ana"), 10, QStringLiteral("G1")},
                          {QStringLiteral("Beto"), 20, QStringLiteral("G1")},
                          {QStringLiteral("Carla"), 5, QStringLiteral("G2")}}};
}

TEST(Layout, PrintsGroupHeadersAndFootersWithGroupAndReportTotals)
{
    // The same SUM has a different reach in each band. In the detail it runs within the group (10,
    // 30, then 5 after the change to G2), in the group footer it is the group's total, and in the
    // summary the report's. RUNSUM is not reset by a group (10, 30, 35), and neither is [Line].
    const auto r = layOut(QStringLiteral(R"(<report>
  <data dataset="oDataSet">
    <group expression="[oDataSet.C]">
      <header height="5"><text x="0" y="0" w="50" h="5">Grupo [oDataSet.C]</text></header>
      <footer height="5"><text x="0" y="0" w="90" h="5">Total [oDataSet.C]: [SUM(oDataSet.B)] en [COUNT()]</text></footer>
    </group>
    <detail height="5"><text x="0" y="0" w="90" h="5">[Line] [oDataSet.A] [oDataSet.B] acum [SUM(oDataSet.B)] corr [RUNSUM(oDataSet.B)]</text></detail>
  </data>
  <reportSummary height="5"><text x="0" y="0" w="90" h="5">General: [SUM(oDataSet.B)] / [COUNT(oDataSet)]</text></reportSummary>
</report>)"),
                          {staff()});
    // The footer of G1 is printed when its rows are over, and must still show G1 and its 30 rather
    // than values of the G2 row that follows.
    EXPECT_EQ(allTexts(r), (QStringList{
                               QStringLiteral("Grupo G1"),
                               QStringLiteral("1 Ana 10 acum 10 corr 10"),
                               QStringLiteral("2 Beto 20 acum 30 corr 30"),
                               QStringLiteral("Total G1: 30 en 2"),
                               QStringLiteral("Grupo G2"),
                               QStringLiteral("3 Carla 5 acum 5 corr 35"),
                               QStringLiteral("Total G2: 5 en 1"),
                               QStringLiteral("General: 35 / 3"),
                           }));
}

TEST(Layout, BreaksPagesWithHeadersFootersPageNumbersAndPageTotals)
{
    // Each row holds its own number, so the total of a page can be worked out from its first and
    // last row.
    ReportDataSet rows{QStringLiteral("oDataSet"), {QStringLiteral("A")}, {}};
    for (int i = 1; i <= 100; ++i)
        rows.rows.append(QVariantList{i});
    // A5 portrait: 210 mm high, 20 mm of margins; 10 mm header, 10 mm footer -> 170 mm for
    // rows of 10 mm: 17 rows a page.
    const auto r = layOut(QStringLiteral(R"(<report>
  <page size="A5" margins="10"/>
  <pageHeader height="10"><text x="0" y="0" w="100" h="10">Viene [RUNSUM(oDataSet.A)]</text></pageHeader>
  <data dataset="oDataSet"><detail height="10"><text x="0" y="0" w="50" h="10">[oDataSet.A]</text></detail></data>
  <pageFooter height="10"><text x="0" y="0" w="100" h="10">Pagina [Page] de [TotalPages] suma [SUM(oDataSet.A)]</text></pageFooter>
</report>)"),
                          {rows});
    ASSERT_EQ(r.pages.size(), 6u); // 5 x 17 + 15
    const QStringList first = r.pageTexts(0);
    // RUNSUM in a page header covers the rows of the pages before it: 0 on the first page, and 1 +
    // ... + 17 = 153 on the second.
    EXPECT_EQ(first.first(), QStringLiteral("Viene 0"));
    // Index 0 is the page header, so on the first page the index of a row's text equals its
    // number.
    EXPECT_EQ(first.at(1), QStringLiteral("1"));
    EXPECT_EQ(first.at(17), QStringLiteral("17"));
    // The first footer already shows 6, a count known only when all rows have been placed. SUM in
    // a page footer covers that page alone, here 17 x 18 / 2 = 153.
    EXPECT_EQ(first.last(), QStringLiteral("Pagina 1 de 6 suma 153"));
    const QStringList second = r.pageTexts(1);
    EXPECT_EQ(second.first(), QStringLiteral("Viene 153"));
    EXPECT_EQ(second.at(1), QStringLiteral("18"));
    const QStringList last = r.pageTexts(5);
    // The last page holds rows 86 to 100, fifteen in all: 186 x 15 / 2 = 1395. The product is
    // even, so the integer division loses nothing.
    EXPECT_EQ(last.last(), QStringLiteral("Pagina 6 de 6 suma ") + QString::number((86 + 100) * 15 / 2));
    // Every item lies inside the printable area.
    for (const auto &page : r.pages)
        for (const auto &item : page.items)
            EXPECT_LE(item.rect.bottom(), 190.01);
}

TEST(Layout, StartsAGroupOnANewPageWhenAsked)
{
    const auto r = layOut(QStringLiteral(R"(<report>
  <data dataset="oDataSet">
    <group expression="[oDataSet.C]" new-page="true"><header height="5"><text x="0" y="0" w="50" h="5">[oDataSet.C]</text></header></group>
    <detail height="5"><text x="0" y="0" w="50" h="5">[oDataSet.A]</text></detail>
  </data>
</report>)"),
                          {staff()});
    // Two groups give exactly two pages: the first group must not push out an empty page before
    // itself.
    ASSERT_EQ(r.pages.size(), 2u);
    EXPECT_EQ(r.pageTexts(0), (QStringList{QStringLiteral("G1"), QStringLiteral("Ana"), QStringLiteral("Beto")}));
    EXPECT_EQ(r.pageTexts(1), (QStringList{QStringLiteral("G2"), QStringLiteral("Carla")}));
}

TEST(Layout, HeaderFieldsReadTheOneRowOfTheirDataSetAndFunctionsAreCalledBack)
{
    // No data band walks through this set; the title reads its single row directly.
    ReportDataSet header{QStringLiteral("oDataSet0"), {QStringLiteral("titulo1"), QStringLiteral("operador")},
                         {{QStringLiteral("EMPRESA SA"), QStringLiteral("ADMIN")}}};
    // The function is registered by a whole declaration but called by name, and in capitals: the
    // name has to be taken out of the declaration and matched without regard to case.
    QList<ReportFunction> functions{{QStringLiteral("function fcTminuto2(cMinutos:String):String"),
                                     QStringLiteral("Formato"), QStringLiteral("Convierte de minutos a hora"),
                                     [](const QVariantList &a) { return QStringLiteral("h") + a.value(0).toString(); }}};
    // visible is evaluated for each row: 10 and 20 exceed 8 and are printed, while Carla's 5
    // leaves no text at all, not even an empty one.
    const auto r = layOut(QStringLiteral(R"(<report>
  <reportTitle height="5"><text x="0" y="0" w="90" h="5">[oDataSet0.titulo1] - [oDataSet0.operador]</text></reportTitle>
  <data dataset="oDataSet"><detail height="5"><text x="0" y="0" w="50" h="5" visible="[oDataSet.B > 8]">[FCTMINUTO2(oDataSet.B)]</text></detail></data>
</report>)"),
                          {header, staff()}, functions);
    EXPECT_EQ(allTexts(r), (QStringList{QStringLiteral("EMPRESA SA - ADMIN"), QStringLiteral("h10"), QStringLiteral("h20")}));
}

TEST(Layout, TotalsInTheReportTitleAreThoseOfTheWholeReport)
{
    ReportDataSet other{QStringLiteral("oConceptos"), {QStringLiteral("K")}, {{1}, {2}}};
    // The title is printed before any row, so its SUM and COUNT need totals worked out ahead: 10 +
    // 20 + 5 = 35 in 3 rows, and 1 + 2 = 3 in 2 rows for the other set. RUNSUM keeps its running
    // meaning and shows 0 at that point.
    const auto r = layOut(QStringLiteral(R"(<report>
  <reportTitle height="5"><text x="0" y="0" w="190" h="5">Total [SUM(oDataSet.B)] en [COUNT(oDataSet)] filas, conceptos [COUNT(oConceptos)] suma [SUM(oConceptos.K)], corrido [RUNSUM(oDataSet.B)]</text></reportTitle>
  <data dataset="oDataSet">
    <group expression="[oDataSet.C]">
      <footer height="5"><text x="0" y="0" w="90" h="5">Grupo [SUM(oDataSet.B)]</text></footer>
    </group>
    <detail height="5"><text x="0" y="0" w="90" h="5">[oDataSet.A] [oDataSet.B]</text></detail>
  </data>
  <data dataset="oConceptos"><detail height="5"><text x="0" y="0" w="90" h="5">K [oConceptos.K]</text></detail></data>
  <reportSummary height="5"><text x="0" y="0" w="90" h="5">General: [SUM(oDataSet.B)] / [COUNT(oDataSet)]</text></reportSummary>
</report>)"),
                          {staff(), other});
    // The later bands prove that totals worked out for the title are not added a second time: the
    // groups still show 30 and 5, and the summary 35 / 3.
    EXPECT_EQ(allTexts(r), (QStringList{
                               QStringLiteral("Total 35 en 3 filas, conceptos 2 suma 3, corrido 0"),
                               QStringLiteral("Ana 10"),
                               QStringLiteral("Beto 20"),
                               QStringLiteral("Grupo 30"),
                               QStringLiteral("Carla 5"),
                               QStringLiteral("Grupo 5"),
                               QStringLiteral("K 1"),
                               QStringLiteral("K 2"),
                               QStringLiteral("General: 35 / 3"),
                           }));
}

TEST(Layout, AnEmptyDataSetPrintsTitleAndSummaryOnOnePage)
{
    ReportDataSet empty{QStringLiteral("oDataSet"), {QStringLiteral("A")}, {}};
    const auto r = layOut(QStringLiteral(R"(<report>
  <data dataset="oDataSet"><detail height="5"><text x="0" y="0" w="50" h="5">[oDataSet.A]</text></detail></data>
  <reportSummary height="5"><text x="0" y="0" w="50" h="5">Filas: [COUNT()]</text></reportSummary>
</report>)"),
                          {empty});
    // Without rows there is no detail to open a page, yet the summary still needs one to stand on.
    ASSERT_EQ(r.pages.size(), 1u);
    EXPECT_EQ(r.pageTexts(0), QStringList{QStringLiteral("Filas: 0")});
}

TEST(Layout, ABandTallerThanThePageIsPrintedOnceNotMovedOnForever)
{
    // An A5 page with these margins leaves 190 mm, so a band of 400 mm does not fit even on an
    // empty page. It must be printed there anyway: two rows give two pages, with no blank page in
    // front.
    ReportDataSet one{QStringLiteral("oDataSet"), {QStringLiteral("A")}, {{1}, {2}}};
    const auto r = layOut(QStringLiteral(R"(<report><page size="A5" margins="10"/>
  <data dataset="oDataSet"><detail height="400"><text x="0" y="0" w="50" h="5">[oDataSet.A]</text></detail></data>
</report>)"),
                          {one});
    EXPECT_EQ(r.pages.size(), 2u);
}

TEST(Layout, ReportsUnknownDataSetsFieldsAndFunctions)
{
    // %1 takes the data set and %2 the text. The call of arg with both values replaces them in one
    // pass, so a percent sign inside the first could not be taken for a placeholder.
    const QString detail = QStringLiteral(
        "<report><data dataset=\"%1\"><detail height=\"5\"><text x=\"0\" y=\"0\" w=\"5\" h=\"5\">%2</text></detail></data></report>");
    struct Case {
        QString set, text, fault;
    };
    // Only oDataSet is registered, so an unknown set is tried both as the source of a band and
    // inside an expression. A bare name such as [Pagina] has its own fault, distinct from that of
    // a missing field.
    for (const Case &c : {Case{QStringLiteral("nadie"), QStringLiteral("x"), QStringLiteral("\"nadie\" is not registered")},
                          Case{QStringLiteral("oDataSet"), QStringLiteral("[oDataSet.Z]"), QStringLiteral("no field \"Z\"")},
                          Case{QStringLiteral("oDataSet"), QStringLiteral("[otro.A]"), QStringLiteral("\"otro\" is not registered")},
                          Case{QStringLiteral("oDataSet"), QStringLiteral("[borrar(1)]"), QStringLiteral("unknown function")},
                          Case{QStringLiteral("oDataSet"), QStringLiteral("[Pagina]"), QStringLiteral("unknown name")}}) {
        try {
            layOut(detail.arg(c.set, c.text), {staff()});
            // ADD_FAILURE does not leave the test, so the remaining cases still run.
            ADD_FAILURE() << "laid out: " << c.text.toStdString();
        } catch (const ReportError &e) {
            EXPECT_TRUE(e.message().contains(c.fault)) << e.message().toStdString();
        }
    }
}

TEST(Layout, PicturesComeFromHexFieldsOrFilesAndMissingOnesAreLeftOut)
{
    // The picture is made and encoded in memory, so the test needs no image file beside it.
    QImage img(4, 4, QImage::Format_RGB32);
    img.fill(Qt::red);
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        img.save(&buffer, "PNG");
    }
    // The three rows are a picture as hexadecimal text with a 0x prefix and capital digits, the
    // path of a file that does not exist, and a null text.
    ReportDataSet photos{QStringLiteral("oDataSet"), {QStringLiteral("foto")},
                         {{QStringLiteral("0x") + QString::fromLatin1(png.toHex().toUpper())},
                          {QStringLiteral("/no/such/file.jpg")},
                          {QString()}}};
    const auto r = layOut(QStringLiteral(R"(<report>
  <data dataset="oDataSet"><detail height="10"><image x="0" y="0" w="10" h="10" src="[oDataSet.foto]"/></detail></data>
</report>)"),
                          {photos});
    ASSERT_EQ(r.pages.size(), 1u);
    // One item for three rows: a picture that cannot be had leaves neither an empty item nor a
    // fault.
    ASSERT_EQ(r.pages[0].items.size(), 1u);
    // For a picture, the item's text is the key under which the report keeps the image.
    EXPECT_FALSE(r.images.at(r.pages[0].items[0].text).isNull());
}

} // namespace
