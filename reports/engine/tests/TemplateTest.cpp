/*
 * Runs ReportTemplate::parse on XML held in the source, without report files or a database. One
 * test parses a sound template and follows its attributes into the resulting page, bands, items
 * and styles. The other runs once per entry of a table of broken templates and expects a
 * ReportError with a given message fragment and, where stated, a given line.
 */
#include "ReportError.h"
#include "ReportTemplate.h"

#include <gtest/gtest.h>

using namespace velmor::reports;

namespace {

TEST(Template, ReadsPageBandsItemsAndCatalogueAttributes)
{
    // The raw string keeps quotes and line breaks as typed, but XML escaping still applies: the
    // detail's condition writes the operator <> as &lt;&gt;.
    const auto t = ReportTemplate::parse(QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<report code="LTARD001" title="Tardanzas" active="1" level="0">
  <page size="A4" orientation="landscape" margins="15,10,15,10"/>
  <font family="DejaVu Sans" size="8"/>
  <pageHeader height="20">
    <text x="0" y="0" w="100" h="6" font-size="12" bold="true" align="center">[oDataSet0.titulo1]</text>
    <image x="150" y="0" w="30" h="15" src="[oDataSet0.figura]"/>
    <line x1="0" y1="19" x2="267" y2="19" line-width="0.4"/>
  </pageHeader>
  <data dataset="oDataSet">
    <group expression="[oDataSet.C]" new-page="true">
      <header height="6"><text x="0" y="0" w="50" h="6">[oDataSet.C]</text></header>
      <footer height="6"><box x="0" y="0" w="267" h="6" background="#eeeeee"/></footer>
    </group>
    <detail height="5"><text x="0" y="0" w="40" h="5" align="right" visible="[oDataSet.A &lt;&gt; '']">[oDataSet.A]</text></detail>
  </data>
  <pageFooter height="6"><text x="0" y="0" w="267" h="6" align="center">Pagina [Page] de [TotalPages]</text></pageFooter>
</report>)"));
    EXPECT_EQ(t->code, QStringLiteral("LTARD001"));
    EXPECT_EQ(t->title, QStringLiteral("Tardanzas"));
    EXPECT_EQ(t->orientation, QPageLayout::Landscape);
    EXPECT_DOUBLE_EQ(t->margins.left(), 15);
    // A4 landscape is 297 mm wide; the first and third margins, 15 each, leave 267, which is also
    // the width of the line, the box and the page footer text.
    EXPECT_NEAR(t->printableSize().width(), 297 - 30, 0.5);
    // ASSERT ends the test on a wrong count, so the indexing below cannot run past the items.
    ASSERT_EQ(t->pageHeader.items.size(), 3u);
    EXPECT_EQ(t->pageHeader.items[0].kind, ReportItem::Kind::Text);
    // An item holds no font itself: its style is an index into the template's styles, cast because
    // that vector is indexed by size_t.
    EXPECT_TRUE(t->styles[size_t(t->pageHeader.items[0].style)].font.bold());
    EXPECT_EQ(t->pageHeader.items[1].kind, ReportItem::Kind::Image);
    ASSERT_EQ(t->blocks.size(), 1u);
    ASSERT_EQ(t->blocks[0].groups.size(), 1u);
    EXPECT_TRUE(t->blocks[0].groups[0].newPage);
    EXPECT_TRUE(t->blocks[0].detail.items[0].hasVisible);
    // The mask drops the vertical part of the alignment, so that only the horizontal flag is
    // compared.
    EXPECT_EQ(t->styles[size_t(t->blocks[0].detail.items[0].style)].alignment & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_TRUE(t->pageFooter.present);
}

// One broken template and what its error must say.
struct Fault {
    const char *text;
    // A fragment, matched with contains, so the rest of the wording may change freely.
    const char *message;
    // Counted from 1; 0 leaves the line unchecked.
    int line;
};

class TemplateFaults : public testing::TestWithParam<Fault> {};

TEST_P(TemplateFaults, NameTheFaultAndItsLine)
{
    const Fault f = GetParam();
    try {
        // The result is dropped because only the exception matters; returning normally leads to
        // FAIL.
        ReportTemplate::parse(QString::fromUtf8(f.text));
        FAIL() << "accepted: " << f.text;
    } catch (const ReportError &e) {
        EXPECT_TRUE(e.message().contains(QString::fromUtf8(f.message))) << e.describe().toStdString();
        if (f.line > 0) {
            EXPECT_EQ(e.line(), f.line) << e.describe().toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Template, TemplateFaults,
    testing::Values(
        Fault{"", "", 0},
        Fault{"<informe/>", "must begin with a <report>", 0},
        Fault{"<report>\n<script>run()</script>\n</report>", "unknown element <script>", 2},
        Fault{"<report>\n<pageHeader height=\"10\">\n<text x=\"0\" y=\"0\" w=\"10\">a</text>\n</pageHeader></report>",
              "needs the attribute \"h\"", 3},
        Fault{"<report><pageHeader height=\"10\"><text x=\"0\" y=\"8\" w=\"10\" h=\"5\">a</text></pageHeader></report>",
              "lies outside its band", 0},
        Fault{"<report><pageHeader height=\"abc\"/></report>", "must be a number", 0},
        Fault{"<report><pageHeader height=\"5\"/><pageHeader height=\"5\"/></report>", "given twice", 0},
        Fault{"<report>\n<data dataset=\"oDataSet\">\n<detail height=\"5\">\n<text x=\"0\" y=\"0\" w=\"9\" h=\"5\">[oDataSet.A +]</text>\n</detail></data></report>",
              "unexpected", 4},
        Fault{"<report><data dataset=\"oDataSet\"/></report>", "needs a <detail>", 0},
        Fault{"<report><data><detail height=\"5\"/></data></report>", "needs the attribute \"dataset\"", 0},
        Fault{"<report><data dataset=\"d\"><group expression=\"[SUM(d.A)]\"/><detail height=\"5\"/></data></report>",
              "cannot use aggregates", 0},
        Fault{"<report><page size=\"B9\"/></report>", "unknown page size", 0},
        Fault{"<report><pageHeader height=\"5\"><text x=\"0\" y=\"0\" w=\"1\" h=\"1\" onclick=\"x\">a</text></pageHeader></report>",
              "unknown attribute \"onclick\"", 0},
        Fault{"<report><reportSummary height=\"5\"><text x=\"0\" y=\"0\" w=\"1\" h=\"1\">[COUNT(otro)]</text></reportSummary></report>",
              "no <data> block", 0},
        Fault{"<report><pageHeader height=\"5\">loose text</pageHeader></report>", "text outside", 0},
        Fault{"<report><pageHeader height=\"5\"></report>", "", 0}));

} // namespace
