#pragma once
// The three outputs of the weekly review: the teachers' attendance report (each programmed
// lesson of the teacher's processed days with its marks and statuses, and the totals), the
// registered punches report, and the summary of all listed teachers (the work table
// "aBprep", its printed report and its workbook).

#include "LessonReview.h"
#include "SchoolStore.h"

#include "ReportContext.h"
#include "ReportDataSet.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QVariantList>

#include <array>
#include <functional>

namespace velmor::school {

inline constexpr const char *kAttendanceReport = "HSDOC001";
inline constexpr const char *kPunchesReport = "HSMAR001";
inline constexpr const char *kSummaryReport = "HSRES001";
inline const QString kSummaryTable = QStringLiteral("aBprep");

// The subject (40 characters), the school and the cycle number of lesson n (1..3) of a
// weekday's lessons.
using LessonDetail = std::function<std::array<QString, 3>(const QString &dia, int lesson)>;

LessonTimes lessonTimes(const ReviewDay &day);
Marks dayMarks(const ReviewDay &day);

struct AttendanceData {
    QList<QVariantList> lines; // one per programmed lesson
    QVariantList totals;
};
AttendanceData attendanceData(const QList<ReviewDay> &days, const LessonDetail &detail);
QStringList attendanceLineFields();
QStringList attendanceTotalFields();

// One row per date: the first two letters of the weekday, the date, and each punch's time
// and terminal name (12 characters) separated by three blanks.
QList<QVariantList> punchLines(const QList<PunchRow> &punches);

// The totals of one teacher over his processed days.
TeacherTotals mjaltotales(const QList<ReviewDay> &days);
// The summary row of a teacher: Codigo, Dni, Nombre, Nrotardanz, Nrofaltas, Tardanza, AH,
// FH, TFH, Faltas, TFHF, Laboradas, Horatra.
QVariantList summaryRow(const StaffRow &teacher, const TeacherTotals &totals);
QStringList summaryFields();
// Writes the rows into the work table "aBprep" of the working folder.
bool writeSummaryTable(const QList<QVariantList> &rows, QString *error = nullptr);
// Writes the rows as a workbook with a title row and the column heads; false, with the
// reason in `why`, when it cannot be written whole.
bool writeSummaryWorkbook(const QString &path, const QString &title, const QList<QVariantList> &rows,
                          QString *why = nullptr);

// The header data set "oDataSet0" of the three reports.
reports::ReportDataSet teacherHeader(const reports::ReportContext &context, const StaffRow &teacher,
                                     const QString &titulo, const QDate &start, const QDate &end,
                                     const QDateTime &now = QDateTime::currentDateTime());

} // namespace velmor::school
