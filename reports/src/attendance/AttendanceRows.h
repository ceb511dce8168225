#pragma once
// The rows of the attendance listings, built from the processed days the store reads:
// the day rows with their named fields (attendance listing and condensed summaries), the
// lateness rows and their per-employee totals, the incomplete-punch rows, the observed-
// staff summary, and the orders of the weekly summary. Plain functions without a window.

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

namespace velmor::reports::attendance {

// Columns of a processed day as AttendanceListingStore::attendanceDays reads them.
namespace day {
enum Column : int {
    dia, fecha, dni, nombre, entrada, marca1, marca2, marca3, marca4, marca5, marca6, marca7, marca8,
    empresa, grupo, horas, hed25, hed35, hed100, horasextra, observaci, tar1, ho, antes, marcae, codperson,
    salida, horalab, trefrigerio, limhorextr, mantesentrada, calculohe, gpdesgrup, gprazonsoc, gperuc,
    gpdesopc1, tft, tet, activo, fecharet, seguro, fechaing, laborado, demora,
    diasextra, estado, descanso, feriado, vacacion, descmedi, falta, permiso, natalidad, suspension,
    persingoc, remunerab, comision, tmae, tmds, gestionesp, sueldo, tipotrab, toleranci3, toleranci4,
    toleranci5, horario, ColumnCount
};
} // namespace day

// The 56 field names of the attendance listing (the last one "demora " with a blank).
const QStringList &attendanceFields();
// The 79 field names of the condensed summaries (field 56 "demora").
const QStringList &condensedFields();

// "dd/mm/yyyy" of a date value; empty for a missing date.
QString dmyText(const QVariant &date);
// "hh:mm" as minutes (hh*60+mm); anything else counts 0.
int clockMinutes(const QString &time);
// Minutes as two-digit hours ":" two-digit minutes (more digits from 100 hours on).
QString clockText(int minutes);

// One row per day under attendanceFields(); the week number rises on every Sunday ("Dom")
// and runs on from one employee to the next.
QList<QVariantList> attendanceRows(const QList<QVariantList> &days);
// The same 56 fields and 23 more (condensedFields()); the ordinal rises whenever the
// employee (his code) differs from the previous row's.
QList<QVariantList> condensedRows(const QList<QVariantList> &days);

// --- Lateness ---
// Columns the lateness statement reads.
namespace late {
enum Column : int { entrada, marca1, dia, fecha, codigo, dni, nombre, codperson, toleranci1, tar1, ColumnCount };
}
// A late day: `tar1` not blank and not beginning "00:00", and an entry time.
bool isLateDay(const QString &tar1, const QString &entrada);
// Fields "A" to "I" of the kept days, and "J" the employee's code (`bpdata.codigo`).
QList<QVariantList> latenessRows(const QList<QVariantList> &days);
inline constexpr int kLatenessColumn = 6; // G
inline constexpr int kTotalColumn = 7;    // H
inline constexpr int kEmployeeColumn = 9; // J
// Field H of the first day of each consecutive run of one employee (by code: a DNI may
// be shared or blank) := the run's total lateness; "00:00" on every other day.
void totalLateness(QList<QVariantList> &rows);

// --- Incomplete punches ---
namespace wrong {
enum Column : int { dia, fecha, codigo, nombre, entrada, marca1, marca2, marca3, marca4, marca5, marca6, horas,
                    codperson, ColumnCount };
}
// Fields "A" to "M": the columns as read, the date as "dd/mm/yyyy".
QList<QVariantList> incompleteRows(const QList<QVariantList> &days);

// --- Observed staff ---
namespace observed {
enum Column : int { codigo, dni, nombre, fecha, entrada, salida, tardanza, tet, tft, horas, antes, observaci,
                    empresa, grupo, ColumnCount };
}
struct ObservedSummary {
    QList<QVariantList> rows; // fields "A" to "R", one per employee with an observation
    QDate first, last;        // earliest and latest day read (invalid when none)
};
// Condenses the days (ordered by employee code, then date) into one row per employee.
// `progress` gets the number of days done.
ObservedSummary observedRows(const QList<QVariantList> &days, const std::function<void(int)> &progress = {});

// --- Weekly summary orders ---
enum class WeekOrder { Fecha, Dni, Nombre };
// "Fecha": DNI, name, date; "Dni": DNI, date; "Nombre": name, date (by the date itself);
// within one key the employee's code comes before the date, so each employee's days stand
// together even when two share a name or a DNI.
void sortWeekRows(QList<QVariantList> &rows, WeekOrder order);

} // namespace velmor::reports::attendance
