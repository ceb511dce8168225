#pragma once
// The review of a teacher's processed day against up to three lessons: each mark is given
// to the entry or exit of a lesson, and each lesson gets its lateness, lateness beyond the
// tolerance, early leave, omitted entry or exit, or absence. Plain functions on "HH:MM" text.

#include <QString>
#include <QStringList>

#include <array>

namespace velmor::school {

inline const QString kTolerance = QStringLiteral("00:15");

// Half the lesson in whole minutes as "HH:MM" (the minutes may read 60).
QString FCHORAM(const QString &start, const QString &end);
// The time plus the duration (mode 0) or minus it (any other mode).
QString FCTOLE(const QString &time, const QString &duration, int mode);
// to - from as "HH:MM" when positive, otherwise six blanks.
QString FCALCTARDE(const QString &from, const QString &to);

// The lesson times in the order start 1, end 1, start 2, end 2, start 3, end 3.
using LessonTimes = std::array<QString, 6>;
using Marks = std::array<QString, 6>;

// The number of programmed lessons (lesson n is there when its start is filled).
int lessonCount(const LessonTimes &times);
// The slot 1..6 of a mark against the lessons; 0 for an empty mark.
int FMARCACION(const LessonTimes &times, const QString &mark);

// The 27 elements of a reviewed day, 0-based here (element n of the review is at n - 1).
using Review = std::array<QString, 27>;
namespace element {
inline constexpr int entry1 = 0; // entries and exits 0..5
inline constexpr int tard = 6;   // lateness 6..8
inline constexpr int fh = 9;     // beyond the tolerance 9..11
inline constexpr int ah = 12;    // early leave 12..14
inline constexpr int duration = 17; // programmed duration 17..19
inline constexpr int dayTotal = 20;
inline constexpr int absent = 21; // absent time 21..23
inline constexpr int status = 24; // statuses 24..26
} // namespace element

Review FREVISARMARCAS(const Marks &marks, const LessonTimes &times, const QString &tolerance = kTolerance,
                      const QString &secondTolerance = kTolerance, const QString &key = QString());

// A mark or time is there when it is neither blank nor "00:00".
bool filled(const QString &time);

// What the all-teacher summary sums over a teacher's reviewed days.
struct TeacherTotals {
    int lateLessons = 0, absentLessons = 0;
    int tardanza = 0, ah = 0, fh = 0, faltas = 0, programmed = 0;
    void add(const Review &review);
    int worked() const { return programmed - tardanza - fh - ah - faltas; }
};

// Minutes of a "HH:MM" value, 0 for a blank.
int reviewMinutes(const QString &value);

} // namespace velmor::school
