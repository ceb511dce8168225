#pragma once
// Helpers on the clock times the system stores as text: "hh:mm" or "hh:mm:ss", "00:00"
// for no time and "**:**" for an invalid or incomplete one. Plain functions without state.

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

namespace velmor {

inline const QString kInvalidTime = QStringLiteral("**:**");
inline const QString kNoTime = QStringLiteral("00:00");

// The numeric value of a text as the system's tools read it: leading blanks, an optional
// sign, then digits up to the first other character; no digits read as 0.
int textValue(QStringView text);

// Minutes of a time: 60 x its first two characters + its last two ("hh:mm").
int minutesFirstLast(const QString &time);
// Minutes of a time: 60 x characters 1-2 + characters 4-5 (also right for "hh:mm:ss").
int minutesOfClock(const QString &time);
// Minutes written as "hh:mm" (hours with at least two digits); a negative total gets a
// leading "-".
QString minutesText(int minutes);

// Seconds since midnight of time `t`; when `t` is earlier than the reference `r` it lies
// on the next day and gets 86400 more. "00:00" is 0 and never moves; empty or short is 0.
int FSEG(const QString &t, const QString &r);
// Seconds as "hh:mm"; a negative value (the callers pass -1) gives "**:**".
QString FTIME(int seconds);

// Worked time of up to twenty punches taken as ten in/out pairs, with the next-day rules;
// `flags` are the next-day flags f2..f20 (missing ones count as true). Fewer than five
// punches: the missing ones from the fifth on count as "00:00". "**:**" when a pair is
// negative (an odd number of punches among them).
QString FCALCULAHORAS(const QStringList &punches, const QList<bool> &flags = {});

// Sum of up to four pairs (start 1, end 1, ..., start 4, end 4) of "hh:mm"; a pair counts
// only when its end is given.
QString FSUMHORAS(const QStringList &pairs);

// Midnight at the end of a scheduled day, as a closing time.
inline const QString kMidnightEnd = QStringLiteral("24:00");

// The in/out times of a scheduled day in pairs, with every "00:00" that closes a pair or a
// break after a later start written "24:00": 16:00-00:00 ends at midnight of that day, and
// 18:00-23:00 + 00:00-02:00 comes back from its break at midnight. A day whose break is
// left empty (its 2nd and 3rd times "00:00" and the 4th given, or both left blank) is one
// pair from the 1st time to the 4th, as FCALCULAHORAS takes it, so its "00:00" closes
// nothing but that pair. Every other time is returned as given ("00:00" as the day's
// start, or in an empty pair, stays no time; an empty field stays empty).
QStringList scheduledDayTimes(const QStringList &times);
// Whether a shift of these first two pairs spans two dates for the punch grouping: its
// first entry is later than its last exit (FPROCHOR), or it ends at midnight, "00:00"
// closing it as scheduledDayTimes reads it or "24:00" stored, so that the punches just
// after midnight are its own.
bool dayCrossesMidnight(const QString &entry1, const QString &exit1, const QString &entry3, const QString &exit3);
// A working day's punches in order, as the worked-time rules read them: a punch the
// terminal stored in the minute 00:00 after the day's first one was made at the midnight
// that ends the day, written "24:00" (its seconds kept). The first punch, the empty fields
// and every other value are returned as given.
QStringList punchesOfDay(const QStringList &punches);

// The hours of a scheduled day from its in/out times ("hh:mm" in pairs; empty counts as
// "00:00"), taken as FCALCULAHORAS takes punches: a time earlier than the day's first entry
// lies on the next day, so 22:00-06:00 is 08:00, and a "00:00" that closes a pair is
// midnight at the end of the day (scheduledDayTimes), so 16:00-00:00 is 08:00. Less
// `breakTime` when they exceed `threshold` (compared to the minute, never below "00:00");
// "**:**" stays.
QString scheduledDayHours(const QStringList &times, const QString &threshold = {}, const QString &breakTime = {});
// A punch set beside a scheduled time, for FCALCTARD: when that time is midnight at the
// end of the day ("24:00") and the punch was made after that midnight (`nextDay`), the
// punch is written on the same clock past 24 hours ("00:10" becomes "24:10"); otherwise
// it is returned as it is.
QString punchBesideSchedule(const QString &punch, const QString &scheduled, bool nextDay);
QString FSUMAHORA(const QString &a, const QString &b);
QString FRESHORAS(const QString &a, const QString &b = {});

// Lateness of `actual` against `expected`: empty when either is empty, "**:**" when the
// actual time is "**:**", "00:00" when not late.
QString FCALCTARD(const QString &expected, const QString &actual);

// Minutes as hours and minutes: hours with two digits below 10 and their own digits from
// 10 on; the minutes rounded to the nearest whole minute.
QString FCTMINUTO(double minutes);
// Minutes as "hh:mm", hours modulo 100.
QString FCMINUTO(int minutes);

// Minutes between two times on two dates: m1 - m2 on the same date, 1440 + m1 - m2 when
// d2 is later than d1; no value when d2 is earlier.
std::optional<int> FCALH(const QString &t1, const QString &t2, const QDate &d1, const QDate &d2);

// True when the shift crosses midnight: its first entry is later than its last exit (the
// third exit when set, otherwise the first exit).
bool FPROCHOR(const QString &entry1, const QString &exit1, const QString &entry3, const QString &exit3);

// Night time of a day from its first punch, the night start, the worked time and the second
// and third punches; three blanks when there is none. `dayState` is the concept letter of
// the day ("estado"): leave and holiday days have no night time.
QString FCALCULANOCT(const QString &firstPunch, const QString &nightStart, const QString &worked,
                     const QString &secondPunch, const QString &thirdPunch, const QString &dayState);

int CTODOW(int number);

} // namespace velmor
