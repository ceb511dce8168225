/*
 * Assigns up to six marks to the entries and exits of up to three lessons and derives lateness,
 * early leave, omissions and absence. FREVISARMARCAS works in a fixed order: it normalises the
 * times, gets each mark's slot from FMARCACION, fills and corrects the slots, computes the figures
 * per lesson, and adds the parentheses last. Times are compared as text, which works because they
 * are two-digit HH:MM. TeacherTotals then sums reviewed days in minutes.
 */
#include "LessonReview.h"

#include "time/TimeText.h"

#include <cmath>

namespace velmor::school {

namespace {

QString hhmm(const QString &t)
{
    return t.trimmed().left(5);
}

int mins(const QString &t)
{
    return minutesOfClock(hhmm(t));
}

QString parenthesised(const QString &t)
{
    return QLatin1Char('(') + t + QLatin1Char(')');
}

} // namespace

bool filled(const QString &time)
{
    const QString t = hhmm(time);
    return !t.isEmpty() && t != kNoTime;
}

int reviewMinutes(const QString &value)
{
    const QString t = value.trimmed();
    if (t.isEmpty())
        return 0;
    const qsizetype colon = t.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return 0;
    // 01:30 gives 90. The blanks FCALCTARDE returns never get this far, as they are empty after
    // trimming and count as 0.
    return t.left(colon).toInt() * 60 + t.mid(colon + 1).toInt();
}

QString FCHORAM(const QString &start, const QString &end)
{
    const double half = (mins(end) - mins(start)) / 2.0;
    // For 08:00 to 09:01 the half is 30.5, rounded to 00:31. A half of 59.5 gives 00:60, which
    // reviewMinutes still reads as 60 minutes.
    const int hours = static_cast<int>(std::floor(half / 60.0));
    const int minutes = static_cast<int>(std::lround(half - hours * 60.0));
    return QStringLiteral("%1:%2").arg(hours, 2, 10, QLatin1Char('0')).arg(minutes, 2, 10, QLatin1Char('0'));
}

QString FCTOLE(const QString &time, const QString &duration, int mode)
{
    const int d = reviewMinutes(duration);
    return minutesText(mode == 0 ? mins(time) + d : mins(time) - d);
}

QString FCALCTARDE(const QString &from, const QString &to)
{
    const int d = mins(to) - mins(from);
    return d > 0 ? minutesText(d) : QStringLiteral("      ");
}

int lessonCount(const LessonTimes &t)
{
    // Counting stops at the first gap: when lesson 2 is missing, a filled lesson 3 is not counted.
    if (!filled(t[0]))
        return 0;
    if (!filled(t[2]))
        return 1;
    return filled(t[4]) ? 3 : 2;
}

int FMARCACION(const LessonTimes &t, const QString &mark)
{
    if (!filled(mark))
        return 0;
    const int lessons = lessonCount(t);
    const QString m = hhmm(mark);
    auto below = [&](const QString &bound) { return m < bound; };
    // A bound lies half a lesson after its start, or half the next lesson after an end. Lessons
    // 08:00-09:00 and 10:00-11:00 give 08:30, 09:30 and 10:30, so 09:29 is exit 1 (slot 2) and
    // 09:30 is entry 2 (slot 3).
    const QString b1 = FCTOLE(t[0], FCHORAM(t[0], t[1]), 0);
    if (lessons <= 1)
        return below(b1) ? 1 : 2;
    const QString h2 = FCHORAM(t[2], t[3]);
    const QString b2 = FCTOLE(t[1], h2, 0);
    const QString b3 = FCTOLE(t[2], h2, 0);
    if (lessons == 2) {
        if (below(b1))
            return 1;
        if (below(b2))
            return 2;
        return below(b3) ? 3 : 4;
    }
    const QString h3 = FCHORAM(t[4], t[5]);
    const QString b4 = FCTOLE(t[3], h3, 0);
    const QString b5 = FCTOLE(t[4], h3, 0);
    if (below(b1))
        return 1;
    if (below(b2))
        return 2;
    if (below(b3))
        return 3;
    if (below(b4))
        return 4;
    return below(b5) ? 5 : 6;
}

Review FREVISARMARCAS(const Marks &marksIn, const LessonTimes &tIn, const QString &tolerance, const QString &,
                      const QString &)
{
    Review r{};
    Marks marks;
    LessonTimes t;
    for (int i = 0; i < 6; ++i) {
        // Blank and "00:00" both become empty here, so isEmpty() is a sufficient test from now on.
        marks[i] = filled(marksIn[i]) ? hhmm(marksIn[i]) : QString();
        t[i] = filled(tIn[i]) ? hhmm(tIn[i]) : QString();
    }
    const int lessons = lessonCount(t);
    int slot[6];
    for (int i = 0; i < 6; ++i)
        slot[i] = FMARCACION(t, marks[i]);

    // Fill the slots; a later mark overwrites what an earlier one took.
    QString s[7]; // 1-based
    auto put = [&](int mark, bool when) {
        if (when)
            s[slot[mark]] = marks[mark];
    };
    // Mark i is placed only from slot i + 1 upwards, so a third mark still in slot 2 is left out
    // at this stage. The exception is a second mark in slot 1, taken as exit 1: with a bound of
    // 08:30, marks 08:00 and 08:05 become entry and exit.
    put(5, slot[5] == 6);
    if (slot[1] == 1)
        s[2] = marks[1];
    put(0, slot[0] >= 1);
    put(1, slot[1] >= 2);
    put(2, slot[2] >= 3);
    put(3, slot[3] >= 4);
    put(4, slot[4] >= 5);

    // The last mark of the day extends the last exit; a first mark after the last lesson
    // leaves the day without marks.
    QString m = marks[2];
    for (int i : {3, 4, 5, 1})
        if (m.isEmpty())
            m = marks[i];
    bool emptied = false;
    if (lessons == 1 && !s[2].isEmpty() && m > s[2])
        s[2] = m;
    if (lessons == 2) {
        if (!s[4].isEmpty() && m > s[4])
            s[4] = m;
        if (!marks[0].isEmpty() && marks[0] > t[3]) {
            for (int i = 1; i <= 4; ++i)
                s[i].clear();
            emptied = true;
        }
    }
    if (lessons == 3 && !marks[0].isEmpty() && marks[0] > t[5]) {
        for (int i = 1; i <= 6; ++i)
            s[i].clear();
        emptied = true;
    }

    // Junctions of back-to-back lessons; none for a day that has just been emptied.
    if (!emptied && lessons >= 2) {
        // Both marks fell on entry 2, where the later replaced the earlier; the earlier is now
        // used as exit 1.
        if (slot[1] == 3 && slot[2] == 3) {
            s[2] = marks[1];
            s[3] = marks[2];
        }
        const bool join12 = t[1] == t[2];
        const bool join23 = lessons == 3 && t[3] == t[4];
        auto anyIn = [&](int from, int to, int wanted) {
            for (int i = from; i <= to; ++i)
                if (slot[i] == wanted)
                    return true;
            return false;
        };
        // Lessons 08:00-09:00 and 09:00-10:00 with marks 08:00 and 10:00 have no mark at the
        // change, so 09:00 is filled in as exit 1 and entry 2. The next branches do this for three
        // lessons, depending on which of them touch.
        if (lessons == 2 && join12 && slot[1] == 4) {
            s[2] = t[1];
            s[3] = t[2];
        } else if (lessons == 3 && join12 && join23 && slot[1] == 6) {
            s[2] = t[1];
            s[3] = t[2];
            s[4] = t[3];
            s[5] = t[4];
        } else if (lessons == 3 && join23 && !join12 && anyIn(0, 2, 3) && anyIn(1, 5, 6)) {
            s[4] = t[3];
            s[5] = t[4];
        } else if (join12 && slot[1] == 4 && ((slot[4] == 5 || slot[4] == 6) || slot[5] == 6)) {
            s[2] = t[1];
            s[3] = t[2];
            s[4] = marks[1];
        }
    }

    // Durations.
    for (int n = 0; n < lessons; ++n)
        r[element::duration + n] = FCALCULAHORAS({t[2 * n], t[2 * n + 1]});
    if (lessons > 0)
        r[element::dayTotal] = FSUMHORAS({t[0], t[1], t[2], t[3], t[4], t[5]});

    // Per lesson: lateness, beyond the tolerance, early leave, omissions, absence.
    for (int n = 0; n < lessons; ++n) {
        const QString &start = t[2 * n];
        const QString &end = t[2 * n + 1];
        const QString entry = s[2 * n + 1];
        const QString exit = s[2 * n + 2];
        QString tard, fh, ah, absent, status;
        if (!entry.isEmpty() && entry > start) {
            tard = FCALCTARDE(start, entry).trimmed();
            status = QStringLiteral(" T");
        }
        // The whole lateness moves, not just the excess: 00:15 stays in tard, while 00:20 goes to
        // fh and empties tard.
        if (!tard.isEmpty() && tard > tolerance) {
            fh = tard;
            tard.clear();
            status = QStringLiteral("FH");
        }
        // Later tests replace the status but not the earlier minutes: a late entry with an early
        // exit reads AH and keeps both amounts.
        if (!exit.isEmpty() && exit < end) {
            ah = FCALCTARDE(exit, end).trimmed();
            status = QStringLiteral("AH");
        }
        if (entry.isEmpty() && exit.isEmpty()) {
            // An absence costs the full programmed duration of the lesson.
            absent = r[element::duration + n];
            tard.clear();
            ah.clear();
        }
        if (entry.isEmpty() && !exit.isEmpty()) {
            tard.clear();
            fh.clear();
            status = QStringLiteral("O/E");
        }
        if (!entry.isEmpty() && exit.isEmpty()) {
            ah.clear();
            status = QStringLiteral("O/S");
        }
        if (!absent.isEmpty())
            status = QStringLiteral(" F");
        r[element::tard + n] = tard;
        r[element::fh + n] = fh;
        r[element::ah + n] = ah;
        r[element::absent + n] = absent;
        r[element::status + n] = status;
    }

    for (int i = 0; i < 6; ++i)
        r[i] = s[i + 1];
    // A junction of back-to-back lessons is shown in parentheses.
    for (int n = 0; n + 1 < lessons; ++n) {
        QString &exit = r[2 * n + 1];
        QString &entry = r[2 * n + 2];
        if (!exit.isEmpty() && exit == entry && t[2 * n + 1] == t[2 * n + 2]) {
            exit = parenthesised(exit);
            entry = parenthesised(entry);
        }
    }
    return r;
}

void TeacherTotals::add(const Review &r)
{
    for (int n = 0; n < 3; ++n) {
        // Lateness beyond the tolerance has left tard empty, so it adds to the fh minutes but not
        // to lateLessons.
        if (!r[element::tard + n].trimmed().isEmpty())
            ++lateLessons;
        if (!r[element::absent + n].trimmed().isEmpty())
            ++absentLessons;
        tardanza += reviewMinutes(r[element::tard + n]);
        ah += reviewMinutes(r[element::ah + n]);
        fh += reviewMinutes(r[element::fh + n]);
        faltas += reviewMinutes(r[element::absent + n]);
    }
    programmed += reviewMinutes(r[element::dayTotal]);
}

} // namespace velmor::school
