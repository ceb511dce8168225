/*
 * Pins down how text becomes a punch and back. Raw text is split by fileLines, and fileLine reads
 * one line by the layout that fileKind chooses from the path and the import source, while
 * downloadLine reads the dash-separated lines of a terminal download. A refused line gives no
 * value instead of a half-filled punch, and downloadLineFault names the field at fault. The
 * remaining tests cover the shared date and time checks, punch keys, import progress, and the
 * rules for registering and testing a terminal. The tests keep no state between them, so their
 * order does not matter.
 */
#include "Consolidation.h"
#include "PunchDownload.h"
#include "PunchImport.h"
#include "PunchLines.h"
#include "TerminalRegister.h"

#include <gtest/gtest.h>

using namespace velmor;

namespace {

// The last three members default to empty so that a row expecting no punch can stop at false; they
// are compared only when a punch is returned.
struct LineCase {
    const char *name;
    FileLayout layout;
    const char *line;
    bool punch;
    const char *code = "";
    const char *date = "";
    const char *time = "";
};

// Codes come out eight digits wide: "15" is filled to "00000015", while "1234567890" keeps its
// last eight, "34567890". Headers, impossible dates or hours, and letters in the code must give no
// punch at all.
const LineCase kLines[] = {
    {"usb dat", FileLayout::UsbDat, "        15\t2014-08-12 14:05:00\t1\t0\t1\t0", true, "00000015", "2014-08-12",
     "14:05:00"},
    {"usb dat long code", FileLayout::UsbDat, "1234567890\t2014-08-12 07:00:09\t1", true, "34567890", "2014-08-12",
     "07:00:09"},
    {"usb dat header", FileLayout::UsbDat, "No.\tFecha Hora", false},
    {"usb dat blank", FileLayout::UsbDat, "", false},
    {"usb dat february 30", FileLayout::UsbDat, "        15\t2014-02-30 14:05:00\t1", false},
    {"usb dat hour 25", FileLayout::UsbDat, "        15\t2014-02-03 25:05:00\t1", false},
    {"usb dat letters in code", FileLayout::UsbDat, "      A15B\t2014-02-03 08:05:00\t1", false},
    {"txt", FileLayout::Txt, "0001   0001 00000042 ANA                    2014-08-12  08:01:02 0", true,
     "00000042", "2014-08-12", "08:01:02"},
    {"txt header", FileLayout::Txt, "No     Mchn EnNo     Name                    DateTime", false},
    {"web dat", FileLayout::WebDat, "        77  2014-08-12 18:30:00  1  0", true, "00000077", "2014-08-12",
     "18:30:00"},
    // A code holding a "2" no longer sends the date search into the code.
    {"web dat code with a 2", FileLayout::WebDat, "       123  2014-08-12 18:30:00  1", true, "00000123",
     "2014-08-12", "18:30:00"},
    {"web dat junk", FileLayout::WebDat, "<html><body>login</body></html>", false},
};

TEST(PunchLinesTest, FileLayouts)
{
    for (const LineCase &c : kLines) {
        SCOPED_TRACE(c.name);
        // The line passes through fileLines first because that step replaces tabs with spaces, so
        // fileLine is tested on the text it gets after splitting.
        const QStringList lines = fileLines(QString::fromLatin1(c.line));
        // The blank case splits into an empty list. value(0) then yields an empty string, where
        // indexing would be out of range.
        const auto p = fileLine(c.layout, lines.value(0), QStringLiteral("001"));
        // A mismatch ends the whole test here, so the rows after it are not run.
        ASSERT_EQ(p.has_value(), c.punch);
        if (p) {
            EXPECT_EQ(p->code, c.code);
            EXPECT_EQ(p->date, c.date);
            EXPECT_EQ(p->time, c.time);
            EXPECT_EQ(p->device, "001");
        }
    }
}

TEST(PunchLinesTest, DownloadLines)
{
    // The fields are code, date, time and device, separated by " - ". A message, an empty line or
    // month 13 gives no punch.
    EXPECT_EQ(downloadLine("00000015 - 2024-12-31 - 23:59:58 - 007", "007"),
              (RawPunch{"00000015", "2024-12-31", "23:59:58", "007"}));
    EXPECT_FALSE(downloadLine("NO SE PUDO CONECTAR", "007"));
    EXPECT_FALSE(downloadLine("", "007"));
    EXPECT_FALSE(downloadLine("00000015 - 2024-13-31 - 23:59:58 - 007", "007"));
    // The code is taken trimmed and filled to 8 digits; the line is read in place too.
    EXPECT_EQ(downloadLine(QStringView(u"   15    - 2024-12-31 - 23:59:58"), "007"),
              (RawPunch{"00000015", "2024-12-31", "23:59:58", "007"}));
    // A one-digit second is refused, not filled up to "05".
    EXPECT_FALSE(downloadLine("00000015 - 2024-12-31 - 23:59:5", "007"));
    EXPECT_FALSE(downloadLine("00000015 - 2024-12-31", "007"));
    EXPECT_FALSE(downloadLine("******** - 2024-12-31 - 23:59:58 - 007 - 123456789", "007"));
    // Spaces around the code are trimmed, but a space between its digits makes the code invalid.
    EXPECT_FALSE(downloadLine("0000 015 - 2024-12-31 - 23:59:58 - 007", "007"));
}

// Fields are judged from left to right and the first bad one is reported: the row with both a
// masked code and February 30 gives UserNumber, not Date. Text without separators fails as a user
// number, and a line that stops after the date fails as Time.
TEST(PunchLinesTest, ALineThatGivesNoPunchSaysWhichFieldFails)
{
    struct Case {
        const char *line;
        DownloadLineFault fault;
    };
    const Case cases[] = {
        {"00000015 - 2024-12-31 - 23:59:58 - 007", DownloadLineFault::None},
        {"******** - 2024-12-31 - 23:59:58 - 007 - 123456789", DownloadLineFault::UserNumber},
        {"******** - 2024-02-30 - 23:59:58 - 007 - 12A", DownloadLineFault::UserNumber},
        {"NO SE PUDO CONECTAR", DownloadLineFault::UserNumber},
        {"00000015 - 2024-02-30 - 23:59:58 - 007", DownloadLineFault::Date},
        {"00000015 - 2024-12-31", DownloadLineFault::Time},
        {"00000015 - 2024-12-31 - 24:00:00 - 007", DownloadLineFault::Time},
    };
    for (const Case &c : cases)
        EXPECT_EQ(downloadLineFault(QString::fromLatin1(c.line)), c.fault) << c.line;
}

TEST(PunchLinesTest, LinesAreSplitAsTheMemoShowsThem)
{
    // The closing line break does not add an empty last line, but a blank line in the middle is
    // kept, as the next check shows.
    EXPECT_EQ(fileLines("a\r\nb\r\n"), (QStringList{"a", "b"}));
    EXPECT_EQ(fileLines("a\n\nb"), (QStringList{"a", "", "b"}));
    // An 80-character line without a break is wrapped into two.
    EXPECT_EQ(fileLines(QString(80, 'x')).size(), 2);
    EXPECT_EQ(fileLines("ab\tc"), (QStringList{"ab  c"}));
    EXPECT_TRUE(fileLines("").isEmpty());
}

// The same attlog name means UsbDat from a stick and WebDat from the web page, while a .txt file
// is Txt from either source. Upper or lower case makes no difference. The number in the name
// becomes a three-digit device, so "12" gives "012", and a name without one gives an empty device.
// In the csv row the layout and device are fillers that are not compared.
TEST(PunchLinesTest, FileKinds)
{
    struct Case {
        const char *path;
        ImportSource source;
        bool known;
        FileLayout layout;
        const char *device;
    } cases[] = {
        {"/media/stick/1_attlog.dat", ImportSource::UsbStick, true, FileLayout::UsbDat, "001"},
        {"/media/stick/12_ATTLOG.DAT", ImportSource::UsbStick, true, FileLayout::UsbDat, "012"},
        {"/media/stick/attlog.dat", ImportSource::UsbStick, true, FileLayout::UsbDat, ""},
        {"/media/stick/GLG_001.txt", ImportSource::UsbStick, true, FileLayout::Txt, "001"},
        {"/media/stick/GLG_001.TXT", ImportSource::WebPage, true, FileLayout::Txt, "001"},
        {"/home/x/attlog.Dat", ImportSource::WebPage, true, FileLayout::WebDat, ""},
        {"/home/x/attlog.csv", ImportSource::UsbStick, false, FileLayout::UsbDat, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        const auto k = fileKind(c.path, c.source);
        ASSERT_EQ(k.has_value(), c.known);
        if (k) {
            EXPECT_EQ(k->layout, c.layout);
            EXPECT_EQ(k->device, c.device);
        }
    }
}

TEST(PunchLinesTest, ProgressOfAShortFileStaysAtZero)
{
    // Very short files must not divide by zero or jump about; they report 0 throughout.
    for (int line = 1; line <= 3; ++line)
        EXPECT_EQ(importPercent(line, 3), 0);
    EXPECT_EQ(importPercent(50, 103), 50);
}

TEST(PunchLinesTest, PunchKeysAndInstants)
{
    // The key is the date's digits read as one number, times 86400, plus the second of the day,
    // here 50700. The LL suffix is needed because the product does not fit in 32 bits.
    EXPECT_EQ(punchKey("2014-08-12", "14:05:00"), QString::number(20140812LL * 86400 + 14 * 3600 + 5 * 60));
    EXPECT_EQ(punchKey("2014-08-12", "bad"), "");
    // Distances between punches come from punchInstant, since keys jump at a month's end: 20140831
    // and 20140901 are 70 apart as numbers but one day apart. The 2016 row crosses February 29, so
    // it spans two days.
    struct Case {
        const char *d1, *t1, *d2, *t2;
        qint64 apart;
    } cases[] = {
        {"2014-08-12", "23:58:00", "2014-08-13", "00:03:00", 300},
        {"2014-08-31", "23:58:00", "2014-09-01", "00:03:00", 300},
        {"2014-12-31", "23:58:00", "2015-01-01", "00:03:00", 300},
        {"2016-02-28", "12:00:00", "2016-03-01", "12:00:00", 2 * 86400},
    };
    for (const Case &c : cases)
        EXPECT_EQ(*punchInstant(c.d2, c.t2) - *punchInstant(c.d1, c.t1), c.apart) << c.d1;
}

TEST(PunchLinesTest, TerminalRegisterRules)
{
    // An empty result means that the four fields are good; otherwise it holds the zero-based index
    // of the bad field. Leading zeros are accepted, and joinIp keeps them.
    EXPECT_FALSE(badIpField({"192", "168", "1", "010"}));
    EXPECT_EQ(joinIp({"192", "168", "1", "010"}), "192.168.1.010");
    EXPECT_EQ(badIpField({"192", "256", "1", "1"}), 1);
    EXPECT_EQ(badIpField({"192", "168", "", "1"}), 2);
    // With only three fields given, the missing fourth is reported as index 3.
    EXPECT_EQ(badIpField({"192", "168", "1"}), 3);
    EXPECT_EQ(badIpField({"-1", "168", "1", "1"}), 0);
    // Without a previous number the count starts at 001; otherwise it is the number plus one,
    // filled to three digits.
    EXPECT_EQ(nextTerminalNumber(std::nullopt), "001");
    EXPECT_EQ(nextTerminalNumber(9), "010");
    EXPECT_EQ(familyPort("QN"), "5005");
    EXPECT_EQ(familyPort("ZK"), "4370");
    EXPECT_EQ(backupFileName("001", QDateTime(QDate(2014, 8, 12), QTime(14, 5))), "001bak20140812-14-05.dat");
}

TEST(PunchLinesTest, TerminalTestResults)
{
    EXPECT_EQ(readTerminalTest("NO", "ZK").kind, TerminalTest::Kind::NotCompatible);
    // "NOCONEX " also begins with "NO", so the two replies must be told apart by the whole word,
    // with the trailing space ignored.
    EXPECT_EQ(readTerminalTest("NOCONEX ", "ZK").kind, TerminalTest::Kind::NoConnection);
    // The reply is read by line position: serial on the first line, records on the third, users on
    // the fifth and free records on the seventh. The padding before each number is dropped.
    const TerminalTest t = readTerminalTest("EMU4370A000001\r\n         0\r\n         3\r\n      3000\r\n"
                                            "         2\r\n      3000\r\n     99997\r\n         0\r\n         0",
                                            "ZK");
    ASSERT_EQ(t.kind, TerminalTest::Kind::Tested);
    EXPECT_EQ(t.serial, "EMU4370A000001");
    EXPECT_EQ(t.records, "3");
    EXPECT_EQ(t.users, "2");
    EXPECT_EQ(t.freeRecords, "99997");
    EXPECT_FALSE(t.showFaces);
}

} // namespace

// Dates need full-width fields and real calendar days, so February 29 passes in 2016 but not in
// 2014.
TEST(PunchLines, DatesAndTimesAreCheckedFieldByField)
{
    const std::pair<const char *, bool> dates[] = {
        {"2014-08-12", true}, {"2016-02-29", true}, {"2014-02-29", false}, {"2014-13-01", false},
        {"2014-8-12", false}, {"2014/08/12", false}, {"2014-08-1x", false}, {"", false},
    };
    for (const auto &[text, ok] : dates)
        EXPECT_EQ(isoDate(QString::fromLatin1(text)).isValid(), ok) << text;
    EXPECT_EQ(isoDate(u"2014-08-12"), QDate(2014, 8, 12));

    // Here -1 stands for "no value". It cannot be confused with a real result, because midnight is
    // 0 and valid seconds are not negative. Seconds may be left out: "23:59" gives 86340.
    const std::pair<const char *, int> times[] = {
        {"08:05:30", 8 * 3600 + 5 * 60 + 30}, {"23:59", 23 * 3600 + 59 * 60}, {"00:00:00", 0}, {"24:00:00", -1},
        {"08:60:00", -1}, {"08:00:60", -1}, {"8:00:00", -1}, {"08-00-00", -1}, {"xx", -1}, {"08:0a", -1},
    };
    for (const auto &[text, seconds] : times)
        EXPECT_EQ(secondsOfDay(QString::fromLatin1(text)).value_or(-1), seconds) << text;
    // isRealTime is stricter than secondsOfDay: it wants the seconds too.
    EXPECT_TRUE(isRealTime("08:05:30"));
    EXPECT_FALSE(isRealTime("08:05"));
}
