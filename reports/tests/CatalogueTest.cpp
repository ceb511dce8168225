/*
 * Exercises the report catalogue at three points: lookups over rows held in memory, the scrambled
 * catalogue file written and loaded again, and the folders of XML templates and HTML help pages
 * that rows and topics are read from. Each test that touches files creates a TestWorkDir first and
 * writes below it. The loading test then passes bare file names, so it relies on that folder being
 * the current one. Readers and writers take a text for the reason of a failure, which several
 * tests search for the words that identify the fault.
 */
#include "ReportCatalogue.h"
#include "ReportContext.h"
#include "TestWorkDir.h"
#include "security/Scramble.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace velmor::reports;

namespace {

// Columns the lookups do not need get fixed values. Both arguments are read as Latin-1, one
// character per byte, so accented UTF-8 text must not come through here; the round-trip test
// builds its accented row directly.
ReportRow row(const char *code, const char *title = "")
{
    return ReportRow{QString::fromLatin1(code), QString::fromLatin1(title), QStringLiteral("<report/>"),
                     QStringLiteral("1"), QStringLiteral("4"), QString(), QString()};
}

TEST(CatalogueLookup, FindsCodesTrimmedAndWithoutRegardToCase)
{
    // The second code ends in a blank and is searched for with a leading one in lower case, so the
    // match works only if both sides are trimmed: " ltard002" and "LTARD002 " both come down to
    // the same code.
    const QList<ReportRow> rows{row("LTARD001", "Tardanzas"), row("LTARD002 ", "Tardanzas totales"), row("LINCI001")};
    // Must stop the test on null, because the next line dereferences the same lookup.
    ASSERT_NE(findReportByCode(rows, QStringLiteral(" ltard002")), nullptr);
    EXPECT_EQ(findReportByCode(rows, QStringLiteral("ltard002"))->title, QStringLiteral("Tardanzas totales"));
    EXPECT_EQ(findReportByCode(rows, QStringLiteral("LTARD003")), nullptr);
    EXPECT_EQ(findReportByCode(rows, QStringLiteral("  ")), nullptr); // an empty code matches nothing
    ASSERT_NE(findReportByTitle(rows, QStringLiteral(" TARDANZAS ")), nullptr);
    EXPECT_EQ(findReportByTitle(rows, QStringLiteral("tardanzas"))->code, QStringLiteral("LTARD001"));
    // The third row has an empty title, so a plain comparison would return it here; an empty
    // search text has to give null instead.
    EXPECT_EQ(findReportByTitle(rows, QString()), nullptr);
    EXPECT_EQ(reportsWithPrefix(rows, QStringLiteral("ltard")).size(), 2);
}

TEST(CatalogueLookup, SpecialItemsAreNumberedSoAGapPrintsNothing)
{
    // Two special rows give two items; item 2 asks for RELTARD002, which is missing.
    const QList<ReportRow> specials{row("RELTARD001"), row("RELTARD003"), row("RELINCI001")};
    // The rows are only counted here. Items are numbered 1 to 2 and each code is built from its
    // number, so RELTARD003 counts as an item yet no item asks for it.
    const QList<ReportRow> items = reportsWithPrefix(specials, QStringLiteral("RELTARD"));
    ASSERT_EQ(items.size(), 2);
    // The number follows the prefix padded to three digits.
    EXPECT_EQ(specialReportCode(QStringLiteral("RELTARD"), 1), QStringLiteral("RELTARD001"));
    EXPECT_EQ(specialReportCode(QStringLiteral("RELTARD"), 2), QStringLiteral("RELTARD002"));
    EXPECT_NE(findReportByCode(specials, specialReportCode(QStringLiteral("RELTARD"), 1)), nullptr);
    EXPECT_EQ(findReportByCode(specials, specialReportCode(QStringLiteral("RELTARD"), 2)), nullptr);
}

TEST(CatalogueFile, ScrambledWithTheInstallationKeyReadsBackAndIsErasedFromTheWorkingFolder)
{
    velmor::test::TestWorkDir dir;
    // The accented title and template would show a wrong text encoding on the way to the file and
    // back.
    const QList<ReportRow> rows{
        ReportRow{QStringLiteral("INTRO"), QStringLiteral("Bienvenida año"), QStringLiteral("<report>ñ</report>"),
                  QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("v1"), QStringLiteral("TForm")},
        row("LTITU001", "Titulos")};
    const auto settings = velmor::currentSecurity();
    QString why;
    ASSERT_TRUE(writeScrambledCatalogue(rows, dir.file(QStringLiteral("velmor.re4")), settings, &why)) << why.toStdString();

    // Reads the stored bytes directly, without the loader, to see what anyone opening the file
    // would find.
    QFile f(dir.file(QStringLiteral("velmor.re4")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray content = f.readAll();
    EXPECT_FALSE(content.contains("SQLite format")); // not readable as it lies
    EXPECT_FALSE(content.contains("Bienvenida"));

    // The second name is the working file of the load. It must be gone afterwards, whether the
    // load succeeds or fails.
    const auto loaded = loadReportCatalogue(QStringLiteral("velmor.re4"), QStringLiteral("velmorep.sas"), settings, &why);
    ASSERT_TRUE(loaded) << why.toStdString();
    EXPECT_EQ(*loaded, rows);
    EXPECT_FALSE(QFile::exists(QStringLiteral("velmorep.sas")));

    // Another installation's key does not open it.
    auto other = settings;
    // Only the key differs from the settings used for writing, so the refusal that follows can
    // come from nothing else.
    other.programKey = QStringLiteral("Zz9-Otra*Clave+1");
    EXPECT_FALSE(loadReportCatalogue(QStringLiteral("velmor.re4"), QStringLiteral("velmorep.sas"), other, &why));
    EXPECT_FALSE(QFile::exists(QStringLiteral("velmorep.sas")));
    EXPECT_FALSE(loadReportCatalogue(QStringLiteral("missing.re4"), QStringLiteral("velmorep.sas"), settings, &why));
}

// Returns nothing because ASSERT_TRUE needs a void function. A failed open leaves only this
// helper, and the calling test goes on. The file is closed on return, so its bytes are there for
// the next reader.
void writeFile(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

TEST(CatalogueSources, TakeTheColumnsFromTheReportElementAndCheckEveryTemplate)
{
    velmor::test::TestWorkDir dir;
    // Written first but expected second: the rows come back with INTRO before LTARD001. This
    // template leaves out "active", which then reads as "1", while INTRO sets it to "0".
    writeFile(dir.file(QStringLiteral("t/LTARD001.xml")),
              "<report code=\"LTARD001\" title=\"Tardanzas\" level=\"3\" form=\"TListTardanza\"/>");
    writeFile(dir.file(QStringLiteral("t/INTRO.xml")), "<report code=\"INTRO\" title=\"Intro\" active=\"0\"/>");
    QString why;
    const auto rows = readTemplateSources(dir.file(QStringLiteral("t")), &why);
    ASSERT_TRUE(rows) << why.toStdString();
    ASSERT_EQ(rows->size(), 2);
    EXPECT_EQ(rows->at(0).code, QStringLiteral("INTRO"));
    EXPECT_EQ(rows->at(0).active, QStringLiteral("0"));
    EXPECT_EQ(rows->at(1).active, QStringLiteral("1"));
    EXPECT_EQ(rows->at(1).level, QStringLiteral("3"));
    EXPECT_EQ(rows->at(1).form, QStringLiteral("TListTardanza"));
    EXPECT_TRUE(rows->at(1).templateText.startsWith(QStringLiteral("<report code=\"LTARD001\"")));

    // Each bad template sits in a folder of its own, so the reader meets one fault at a time;
    // "fault" is a piece of the expected reason.
    struct Bad {
        const char *file;
        QByteArray text;
        const char *fault;
    };
    // The second case has equal code and file name and is still refused, for being in lower case.
    // The third has an unknown element on its second line, hence the ":2". The last title holds a
    // euro sign and a Chinese character, which no Western code page can store.
    for (const Bad &b : {Bad{"b1/LTARD001.xml", "<report code=\"LTARD002\"/>", "must be the file name"},
                         Bad{"b2/ltard001.xml", "<report code=\"ltard001\"/>", "must be the file name"},
                         Bad{"b3/LTARD001.xml", "<report code=\"LTARD001\">\n<nada/>\n</report>", "LTARD001.xml:2"},
                         Bad{"b4/LTARD001.xml", "<report code=\"LTARD001\" title=\"\xe2\x82\xac \xe4\xb8\xad\"/>", "code page"}}) {
        writeFile(dir.file(QString::fromLatin1(b.file)), b.text);
        EXPECT_FALSE(readTemplateSources(QFileInfo(dir.file(QString::fromLatin1(b.file))).path(), &why)) << b.file;
        EXPECT_TRUE(why.contains(QString::fromLatin1(b.fault))) << why.toStdString();
    }
}

TEST(HelpSources, GiveOneTopicPerFileKeyedByItsTitle)
{
    velmor::test::TestWorkDir dir;
    writeFile(dir.file(QStringLiteral("h/a.html")),
              "<html><head><title>General</title><meta name=\"descripcion\" content=\"Todo\"></head><body>x</body></html>");
    // The blanks around the title must not become part of the key, and a page without a
    // description is still accepted.
    writeFile(dir.file(QStringLiteral("h/b.html")), "<html><head><title> Kardex </title></head></html>");
    QString why;
    const auto topics = readHelpSources(dir.file(QStringLiteral("h")), &why);
    ASSERT_TRUE(topics) << why.toStdString();
    ASSERT_EQ(topics->size(), 2);
    EXPECT_EQ(topics->at(0).key, QStringLiteral("General"));
    EXPECT_EQ(topics->at(0).description, QStringLiteral("Todo"));
    EXPECT_EQ(topics->at(1).key, QStringLiteral("Kardex"));
    ASSERT_TRUE(writeHelpDatabase(*topics, dir.file(QStringLiteral("velmohlp.sas")), &why)) << why.toStdString();

    // Differs from the title of a.html only in case, which is enough to count as the same key and
    // to refuse the whole folder.
    writeFile(dir.file(QStringLiteral("h/c.html")), "<html><head><title>general</title></head></html>");
    EXPECT_FALSE(readHelpSources(dir.file(QStringLiteral("h")), &why));
    EXPECT_TRUE(why.contains(QStringLiteral("given twice")));
    // Needs a new folder, since the first one already fails for its repeated title.
    writeFile(dir.file(QStringLiteral("h2/d.html")), "<html><body>no title</body></html>");
    EXPECT_FALSE(readHelpSources(dir.file(QStringLiteral("h2")), &why));
}

} // namespace
