/*
 * Reads clock times from text into minutes or seconds, calculates with them and writes the result
 * back as text. Worked time goes through FSEG, which places each punch on its day relative to the
 * first, then through the pair sums of FCALCULAHORAS and out by FTIME. Scheduled days take the
 * same path once scheduledDayTimes has told a closing midnight from a missing time. Sums,
 * differences and lateness work in whole minutes instead.
 */
#include "time/TimeText.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace velmor {

namespace {

QString twoDigits(int n)
{
    return QString::number(n).rightJustified(2, QLatin1Char('0'));
}

// The text form the seconds rule works on: "hh:mm:ss", or shorter when it cannot be one.
QString secondsForm(const QString &time, bool midnightRule)
{
    // Padding matters because the seconds are read from the last two characters: "8:30" becomes
    // "08:30:00", while a bare "08:30" would count its 30 twice. An empty text ends up as "0:00",
    // too short, and so reads as 0.
    QString t = time.trimmed();
    if (midnightRule && t.startsWith(kNoTime))
        t = QStringLiteral("00:00:00");
    if (t.size() < 5)
        t = QLatin1Char('0') + t + QStringLiteral(":00");
    if (t.size() == 5)
        t += QStringLiteral(":00");
    return t;
}

int secondsOfForm(const QString &t)
{
    if (t.size() < 5)
        return 0;
    return 3600 * textValue(QStringView(t).mid(0, 2)) + 60 * textValue(QStringView(t).mid(3, 2))
           + textValue(QStringView(t).right(2));
}

// Seconds of a time on its own day.
int plainSeconds(const QString &time)
{
    return FSEG(time, time);
}

} // namespace

int textValue(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    int value = 0;
    // The limit stops after nine digits at most, so the value fits an int. The test below 128
    // keeps out non-ASCII digits, which isDigit accepts.
    for (; i < text.size() && text[i].isDigit() && text[i].unicode() < 128 && value < 100000000; ++i)
        value = value * 10 + (text[i].unicode() - '0');
    return negative ? -value : value;
}

int minutesFirstLast(const QString &time)
{
    return 60 * textValue(QStringView(time).left(2)) + textValue(QStringView(time).right(2));
}

int minutesOfClock(const QString &time)
{
    return 60 * textValue(QStringView(time).mid(0, 2)) + textValue(QStringView(time).mid(3, 2));
}

QString minutesText(int minutes)
{
    const int m = std::abs(minutes);
    return (minutes < 0 ? QStringLiteral("-") : QString()) + twoDigits(m / 60) + QLatin1Char(':')
           + twoDigits(m % 60);
}

int FSEG(const QString &t, const QString &r)
{
    const QString tt = secondsForm(t, true);
    if (tt.size() < 5)
        return 0;
    int s = secondsOfForm(tt);
    const QString rr = secondsForm(r, false);
    // With a reference of 22:00, 06:00 gives 21600 + 86400 = 108000. Equal times stay on the same
    // day, which is what plainSeconds relies on.
    if (s != 0 && rr.size() >= 5 && secondsOfForm(rr) > s)
        s += 86400;
    return s;
}

QString FTIME(int seconds)
{
    if (seconds < 0)
        return kInvalidTime;
    return twoDigits(seconds / 3600) + QLatin1Char(':') + twoDigits((seconds % 3600) / 60);
}

QString FCALCULAHORAS(const QStringList &punches, const QList<bool> &flags)
{
    const bool fifthMissing = punches.size() < 5;
    std::array<QString, 20> m;
    for (int i = 0; i < 20; ++i) {
        if (i < punches.size())
            m[i] = punches[i].trimmed();
        else if (i >= 4 && fifthMissing)
            m[i] = kNoTime;
    }
    auto flag = [&](int n) { return n - 2 < flags.size() ? flags[n - 2] : true; };

    // A lone entry in the second pair is taken as the exit of the first.
    const QString zero = QStringLiteral("00:00:00");
    // 08:00:00, two zeros and 17:00:00 become one pair of nine hours; left alone, the first pair
    // would be negative and the whole day "**:**". The match is on the full "00:00:00", so "00:00"
    // does not trigger it.
    if (m[1] == zero && m[2] == zero && m[3] != zero) {
        m[1] = m[3];
        m[2] = zero;
        m[3] = zero;
    }

    std::array<int, 20> s{};
    s[0] = FSEG(m[0], m[0]);
    for (int i = 1; i < 20; ++i)
        s[i] = FSEG(m[i], m[0]);

    // Punches later than the first that still come before an earlier punch of the list
    // lie on the next day.
    auto takesPart = [&](int i) {
        return !m[i].isEmpty() && !m[i].startsWith(kNoTime) && m[i] > m[0];
    };
    // A time written past 24:00 lies on the next day already.
    for (int k = 7; k >= 2; --k) {
        if (!takesPart(k) || s[k] >= 86400)
            continue;
        // FSEG compares with the first punch alone. For 08:00, 20:00, 22:00, 09:00 it leaves 09:00
        // on the first day; since 20:00 comes earlier in the list but is later on the clock, 09:00
        // gets a day here and the total is 12 + 11 = 23:00.
        for (int j = 1; j < k; ++j) {
            if (takesPart(j) && m[j] > m[k]) {
                s[k] += 86400;
                break;
            }
        }
    }
    // With a false f2 and no third punch, an exit later on the clock than the entry is still put
    // on the next day: 08:00 to 09:00 then gives 25:00.
    if (takesPart(1) && !flag(2) && m[2].isEmpty() && s[1] < 86400)
        s[1] += 86400;

    int total = 0;
    for (int i = 0; i < 20; i += 2) {
        const int d = s[i + 1] - s[i];
        if (d < 0)
            return kInvalidTime;
        total += d;
    }
    return FTIME(total);
}

QString FSUMHORAS(const QStringList &pairs)
{
    int total = 0;
    for (int i = 0; i + 1 < pairs.size() && i < 8; i += 2) {
        if (pairs[i + 1].trimmed().isEmpty())
            continue;
        total += minutesFirstLast(pairs[i + 1]) - minutesFirstLast(pairs[i]);
    }
    return minutesText(total);
}

namespace {
QString scheduleClock(const QString &time)
{
    const QString t = time.trimmed();
    return t.isEmpty() ? kNoTime : t.left(5);
}
} // namespace

QStringList scheduledDayTimes(const QStringList &times)
{
    // The break rule at the end reads the exit from `out`, so one just written "24:00" counts as
    // given: 18:00-00:00 and 00:00-02:00 get "24:00" both as exit and as return.
    QStringList out = times;
    auto noTime = [&](qsizetype i) { return scheduleClock(times[i]) == kNoTime; };
    // A field left empty closes nothing.
    auto midnight = [&](qsizetype i) { return times[i].trimmed().left(5) == kNoTime; };
    // Older rows leave the break fields empty (not "00:00") on a day that ends at midnight:
    // the day is one pair from the 1st time to the 4th.
    const bool emptyBreak = times.size() >= 4 && noTime(1) && noTime(2) && (!noTime(3) || !midnight(1));
    for (qsizetype i = emptyBreak ? 2 : 0; i + 1 < times.size(); i += 2) {
        // With an empty break the 4th time closes the pair opened by the 1st, so 16:00, two blanks
        // and 00:00 end in "24:00" although the 3rd time is empty.
        const qsizetype start = emptyBreak && i == 2 ? 0 : i;
        if (midnight(i + 1) && !noTime(start))
            out[i + 1] = kMidnightEnd;
    }
    // A break that ends at midnight: its 00:00 follows a later start (the exit before it)
    // and opens a pair that is given.
    for (qsizetype i = 2; i + 1 < times.size(); i += 2)
        if (midnight(i) && scheduleClock(out[i - 1]) != kNoTime && !noTime(i + 1))
            out[i] = kMidnightEnd;
    return out;
}

bool dayCrossesMidnight(const QString &entry1, const QString &exit1, const QString &entry3, const QString &exit3)
{
    if (FPROCHOR(entry1, exit1, entry3, exit3))
        return true;
    // FPROCHOR takes a last exit of "00:00" as not set and looks at the first exit, so 16:00-20:00
    // with 21:00-00:00 is recognised only here.
    const QStringList times = scheduledDayTimes({entry1, exit1, entry3, exit3});
    return times.at(1).trimmed() == kMidnightEnd || times.at(3).trimmed() == kMidnightEnd;
}

QStringList punchesOfDay(const QStringList &punches)
{
    QStringList out = punches;
    for (qsizetype i = 1; i < out.size(); ++i) {
        const QString t = out.at(i).trimmed();
        if (t.startsWith(kNoTime))
            out[i] = kMidnightEnd + t.mid(5);
    }
    return out;
}

QString scheduledDayHours(const QStringList &times, const QString &threshold, const QString &breakTime)
{
    QStringList punches;
    for (const QString &t : scheduledDayTimes(times))
        punches << scheduleClock(t) + QStringLiteral(":00");
    // The ":00" added above gives an empty break the exact "00:00:00" that FCALCULAHORAS folds
    // into one pair. An empty threshold counts as 0, so the break then comes off any positive
    // total.
    const QString hours = FCALCULAHORAS(punches);
    if (hours == kInvalidTime || minutesOfClock(hours) <= minutesOfClock(threshold))
        return hours;
    return minutesText(std::max(0, minutesOfClock(hours) - minutesOfClock(breakTime)));
}

QString punchBesideSchedule(const QString &punch, const QString &scheduled, bool nextDay)
{
    const QString p = punch.trimmed();
    if (!nextDay || scheduled.trimmed() != kMidnightEnd || p.size() < 5 || p[2] != QLatin1Char(':')
        || !p[0].isDigit() || !p[1].isDigit())
        return punch;
    // Against "24:00", a punch of 00:10 would be 1430 minutes early; as "24:10" it is 10 minutes
    // late.
    return QString::number(24 + textValue(QStringView(p).left(2))) + p.mid(2);
}

QString FSUMAHORA(const QString &a, const QString &b)
{
    return minutesText(minutesFirstLast(a) + minutesFirstLast(b));
}

QString FRESHORAS(const QString &a, const QString &b)
{
    return minutesText(minutesFirstLast(a) - (b.isEmpty() ? 0 : minutesFirstLast(b)));
}

QString FCALCTARD(const QString &expected, const QString &actual)
{
    if (expected.isEmpty() || actual.isEmpty())
        return QString();
    if (actual.startsWith(kInvalidTime))
        return kInvalidTime;
    const int d = minutesOfClock(actual) - minutesOfClock(expected);
    return d > 0 ? minutesText(d) : kNoTime;
}

QString FCTMINUTO(double minutes)
{
    const bool negative = minutes < 0;
    const long long whole = std::llround(std::fabs(minutes));
    return (negative && whole != 0 ? QStringLiteral("-") : QString()) + twoDigits(int(whole / 60))
           + QLatin1Char(':') + twoDigits(int(whole % 60));
}

QString FCMINUTO(int minutes)
{
    const int m = std::abs(minutes);
    return (minutes < 0 ? QStringLiteral("-") : QString()) + twoDigits((m / 60) % 100)
           + QLatin1Char(':') + twoDigits(m % 60);
}

std::optional<int> FCALH(const QString &t1, const QString &t2, const QDate &d1, const QDate &d2)
{
    const int m1 = minutesOfClock(t1);
    const int m2 = minutesOfClock(t2);
    if (d1 == d2)
        return m1 - m2;
    // One day is added however far apart the dates are: 06:00 against 22:00 gives 1440 + 360 -
    // 1320 = 480.
    if (d2 > d1)
        return 1440 + m1 - m2;
    return std::nullopt;
}

bool FPROCHOR(const QString &entry1, const QString &exit1, const QString &entry3, const QString &exit3)
{
    const int e1 = minutesFirstLast(entry1);
    const int x1 = minutesFirstLast(exit1);
    const int x3 = minutesFirstLast(exit3);
    (void)entry3; // the third entry plays no part: the last exit decides
    if (x3 > 0)
        return e1 > x3;
    return e1 > x1;
}

QString FCALCULANOCT(const QString &firstPunch, const QString &nightStart, const QString &worked,
                     const QString &secondPunch, const QString &thirdPunch, const QString &dayState)
{
    const QString none(3, QLatin1Char(' '));
    static const QString leaveStates = QStringLiteral("VHSMNGLD");
    const QString state = dayState.trimmed();
    // The size test is needed because contains() also accepts an empty text and any run of
    // adjacent letters.
    if (state.size() == 1 && leaveStates.contains(state))
        return none;
    const int c = 3600 * textValue(QStringView(worked).mid(0, 2)) + 60 * textValue(QStringView(worked).mid(3, 2));
    if (c == 0)
        return none;
    const int k = secondPunch > nightStart ? 0 : plainSeconds(thirdPunch) - plainSeconds(secondPunch);
    // Worked time plus the break, counted from the first punch, gives the end of the day, here
    // measured from the night start. First punch 14:00, night start 22:00, nine hours worked and a
    // break from 18:00 to 19:00 give -8 + 9 + 1 = 2 hours. Beyond nine hours, or below zero, there
    // is no night time.
    const int v = plainSeconds(firstPunch) - plainSeconds(nightStart) + c + k;
    if (v > 32400 || v < 0)
        return none;
    QString result = FTIME(v);
    if (textValue(QStringView(result).left(2)) > 10)
        return none;
    // A first punch after the night start would count the time before it: 23:00 against 22:00 with
    // seven hours worked and no break gives 08:00, cut to 07:00.
    if (result > worked)
        result = worked;
    return result;
}

int CTODOW(int number)
{
    return number - 1;
}

} // namespace velmor
