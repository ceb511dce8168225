#pragma once
// The logic of the report forms that work on local work tables: the weekly hours listing
// (hours per day and week of each employee, with the overtime above 48 hours), the weekly
// kardex of one employee, and the summaries of the shift programme.

#include "table/TGeneradorReport.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace velmor::reports {

// The date of a work table value: a date as it stands, a text by its first ten characters
// as yyyy-MM-dd or else its first eight as yyyyMMdd.
QDate workTableDate(const QVariant &v);

// --- weekly hours listing ---

struct WeeklyEmployee {
    QString codperson, nomperson, dniperson, gpempresa, gpgrupo;
};
// Hours of a day ("hh:mm") by date and employee code.
using DayHours = QHash<QPair<QDate, QString>, QString>;

// "DNI", "Nombre", the seven weekday names from the first day's weekday on, "Horas Trab",
// "Hor ext", "Semana ", "Grupo", "Empresa".
QStringList weeklyHeaders(const QDate &first);
// Total of seven "hh:mm" texts: three-wide hours, ":", two-wide minutes.
QString weekTotal(const QStringList &days, int *hours = nullptr, int *minutes = nullptr);
// The overtime of a week total above 48 hours, "--:--" when none.
QString weekOvertime(int hours, int minutes);
// One row (fields "A" to "N") per week and employee with hours: the first week always, then
// every 7 days while the week ends by the last date.
QList<QVariantList> weeklyRows(const DayHours &hours, const QList<WeeklyEmployee> &employees, const QDate &first,
                               const QDate &last);

// --- weekly kardex of one employee ---

struct WeeklyDay {
    QDate fecha;
    QString entrada, salida, marca1, marcae, observaci;
};
QStringList weeklyKardexHeaders();
// A row per seven walked days (all days but the last): the entry and exit of the sixth
// walked day, the period of its Sunday, and marca1, marcae and the observation of each
// weekday from Sunday.
QList<QVariantList> weeklyKardexRows(const QList<WeeklyDay> &days);
// The table print of the weekly kardex.
TableReportInput weeklyKardexTable(const QList<QVariantList> &rows, const QString &operador, const QDate &start,
                                   const QDate &end, const QDateTime &now = QDateTime::currentDateTime());

// --- shift programme summaries ---

struct ProgrammeDay {
    QString codperson;
    QDate fecha;
    QString horario, horas, ing1, sal1, ing2, sal2;
};
enum class ProgrammeView { Schedules, Hours, Times };
struct ProgrammeGrid {
    QStringList headers; // "Codigo", "Nombre", then one per date
    QStringList dateTitles;
    QList<QVariantList> rows;
};
// One row per employee in code order, one column per date from the first to the last
// programme date; a date without a programme row holds one blank. `names` holds the names
// by codeKey of the code.
ProgrammeGrid programmeGrid(const QList<ProgrammeDay> &days, const QHash<QString, QString> &names, ProgrammeView view);
// The print: "Codigo", "Nombre" (30 characters) and at most 35 date columns.
TableReportInput programmeTable(const ProgrammeGrid &grid, const QString &titulo1,
                                const QDateTime &now = QDateTime::currentDateTime());

} // namespace velmor::reports
