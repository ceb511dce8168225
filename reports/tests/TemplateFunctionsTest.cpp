/*
 * Checks the time functions offered to report templates, both by calling them directly and by
 * rendering a small template that names them in brackets. The rendered tests need a fixed order:
 * the functions and the data set are registered with the engine first, then the template text is
 * rendered and the page texts are compared. Input that cannot be read as a time is expected to
 * give zero rather than an error.
 */
#include "ReportEngine.h"
#include "TemplateFunctions.h"

#include <gtest/gtest.h>

using namespace velmor::reports;

namespace {

// The minutes are kept as text because FCTMINUTO2 takes a string, which lets the cases include
// empty and unreadable input.
struct MinuteCase {
    const char *minutes;
    const char *expected;
};

class Fctminuto2 : public testing::TestWithParam<MinuteCase> {};

TEST_P(Fctminuto2, WritesHoursAndMinutes)
{
    EXPECT_EQ(FCTMINUTO2(QString::fromLatin1(GetParam().minutes)), QString::fromLatin1(GetParam().expected))
        << GetParam().minutes;
}

// Hours are whole sixties and may outgrow two digits: 7380 / 60 gives "123:00". A negative value
// keeps its sign in front of the padded time, so -30 becomes "-00:30". Text that is no finite
// number counts as zero.
INSTANTIATE_TEST_SUITE_P(Functions, Fctminuto2,
    testing::Values(MinuteCase{"0", "00:00"}, MinuteCase{"65", "01:05"}, MinuteCase{"605", "10:05"},
                    MinuteCase{"7380", "123:00"}, MinuteCase{"59999", "999:59"}, MinuteCase{"90.4", "01:30"},
                    MinuteCase{"90.6", "01:31"},
                    MinuteCase{"119.6", "02:00"}, // rounded as a whole, never "01:60"
                    MinuteCase{"", "00:00"}, MinuteCase{"abc", "00:00"}, MinuteCase{"-30", "-00:30"},
                    MinuteCase{"inf", "00:00"}, MinuteCase{"nan", "00:00"})); // numbers, but no minutes

TEST(Functions, FctminutoOfANumberWritesWhatFctminuto2WritesOfItsText)
{
    ReportEngine engine;
    registerTemplateFunctions(engine);
    // Each row holds the same amount as a number and as text, so both functions must write the
    // same time. The last number is an integer, which has to work like the doubles.
    const QList<QVariantList> rows{{605.0, QStringLiteral("605")}, {119.6, QStringLiteral("119.6")},
                                   {-30.0, QStringLiteral("-30")}, {7380, QStringLiteral("7380")}};
    engine.registerDataSet(QStringLiteral("oDataSet"), rows, {QStringLiteral("N"), QStringLiteral("T")});
    const auto report = engine.renderText(QStringLiteral(
        "<report><data dataset=\"oDataSet\"><detail height=\"5\"><text x=\"0\" y=\"0\" w=\"90\" h=\"5\">"
        "[fcTminuto(oDataSet.N)] [fcTminuto2(oDataSet.T)]</text></detail></data></report>"));
    // The detail band is printed once per row, so the page holds four texts in row order.
    EXPECT_EQ(report.pageTexts(0), (QStringList{QStringLiteral("10:05 10:05"), QStringLiteral("02:00 02:00"),
                                                QStringLiteral("-00:30 -00:30"), QStringLiteral("123:00 123:00")}));
}

TEST(Functions, FreshoracGivesPositiveDifferencesOnly)
{
    struct Case {
        QVariant a, b;
        const char *expected;
    };
    // The second time is taken from the first: 18:00 less 08:30 is 570 minutes, or "09:30". A
    // first time that is earlier or unreadable gives "00:00", while an empty second time counts as
    // zero and leaves 10:00 unchanged.
    for (const Case &c : {Case{QStringLiteral("08:17"), QStringLiteral("08:00"), "00:17"},
                          Case{QStringLiteral("18:00"), QStringLiteral("08:30"), "09:30"},
                          Case{QStringLiteral("08:00"), QStringLiteral("08:00"), "00:00"},
                          Case{QStringLiteral("07:55"), QStringLiteral("08:00"), "00:00"},
                          Case{QStringLiteral("**:**"), QStringLiteral("08:00"), "00:00"},
                          Case{QStringLiteral("10:00"), QString(), "10:00"}})
        EXPECT_EQ(FRESHORAC(c.a, c.b), QString::fromLatin1(c.expected)) << c.a.toString().toStdString();
}

TEST(Functions, FconveminReadsHoursAndMinutes)
{
    // 1 x 60 + 30 = 90; blank, null and asterisk texts all count as no minutes.
    EXPECT_EQ(FCONVEMIN(QStringLiteral("01:30")), 90);
    EXPECT_EQ(FCONVEMIN(QStringLiteral("   ")), 0);
    EXPECT_EQ(FCONVEMIN(QString()), 0);
    EXPECT_EQ(FCONVEMIN(QStringLiteral("**:**")), 0);
}

TEST(Functions, AreRegisteredWithTheirPrototypesAndCalledBackByName)
{
    ReportEngine engine;
    registerTemplateFunctions(engine);
    // The checks below go by position, so the order of registration matters here. The stop keeps a
    // shorter list from being indexed past its end.
    ASSERT_EQ(engine.functions().size(), 3);
    EXPECT_EQ(engine.functions()[0].prototype, QStringLiteral("function fcTminuto2(cMinutos:String):String"));
    EXPECT_EQ(engine.functions()[0].description, QStringLiteral("Convierte de minutos a hora"));
    EXPECT_EQ(engine.functions()[1].description, QStringLiteral("Convierte de minutos a hora 22"));
    EXPECT_EQ(engine.functions()[2].prototype, QStringLiteral("function freshorac(chora1:Variant;chora2:Variant):String"));
    EXPECT_EQ(engine.functions()[2].parameterCount(), 2);
    for (const auto &f : engine.functions())
        EXPECT_EQ(f.category, QStringLiteral("Formato"));
    // The values follow the order of the column names: A is minutes as text, B minutes as a number
    // and C a time of day. The template writes FCTMINUTO in capitals, so names are found whatever
    // their case; 09:10 less 08:00 gives the last "01:10".
    engine.registerDataSet(QStringLiteral("oDataSet"), {{QStringLiteral("125"), 605.0, QStringLiteral("09:10")}},
                           {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    const auto report = engine.renderText(QStringLiteral(
        "<report><data dataset=\"oDataSet\"><detail height=\"5\"><text x=\"0\" y=\"0\" w=\"90\" h=\"5\">"
        "[fcTminuto2(oDataSet.A)] [FCTMINUTO(oDataSet.B)] [freshorac(oDataSet.C, '08:00')]</text></detail></data></report>"));
    EXPECT_EQ(report.pageTexts(0), QStringList{QStringLiteral("02:05 10:05 01:10")});
}

} // namespace
