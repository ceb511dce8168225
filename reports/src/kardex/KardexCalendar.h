#pragma once
// The week calendar of one employee's processed days: one row per week, one cell per
// weekday from Sunday to Saturday. A cell is text of lines separated by "\r\n": the date,
// the day's schedule ("Hor: entrada - salida", or the schedule the operator chose), the
// entry and exit punches, the observation, and the schedule as read (kept to detect and
// undo edits). A date without a processed day holds the date alone (calendar cell).

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace velmor::reports {

struct KardexDay {
    QString codigo, dni, nombre, dia;
    QDate fecha;
    QString ho, entrada, marca1, marca2, marca3, marca4, marcae, salida, tardanza, demora, antes, horas, observaci;
};

using KardexRow = QStringList; // seven cells, Sunday first

inline const QStringList kKardexColumns = {QStringLiteral("DOMINGO"), QStringLiteral("LUNES"),
                                           QStringLiteral("MARTES"),  QStringLiteral("MIERCOLES"),
                                           QStringLiteral("JUEVES"),  QStringLiteral("VIERNES"),
                                           QStringLiteral("SABADO")};

// 0 for Sunday ... 6 for Saturday.
int weekdayColumn(const QDate &date);

QString dayCell(const KardexDay &day);
QString calendarCell(const QDate &date);

// The weeks of the processed days (each in its weekday's column, a new row when the week
// turns); without days, the calendar of the period's dates.
QList<KardexRow> kardexRows(const QList<KardexDay> &days, const QDate &start, const QDate &end);

// Line n (1-based) of a cell; empty when it has fewer lines.
QString cellLine(const QString &cell, int n);
// The cell with a chosen schedule ("Hor: 08:00-17:00 (01)") as its schedule line.
QString withSchedule(const QString &cell, const QString &chosen);
// The cell with its schedule line as read (empty for a calendar cell).
QString undoSchedule(const QString &cell);
// True when the cell's schedule line no longer holds the schedule as read.
bool cellChanged(const QString &cell);
// The schedule code of a chosen schedule line: the text in the last parentheses.
QString chosenScheduleCode(const QString &scheduleLine);
// The cell as printed: cut before its last line break (a cell without one prints empty).
QString printedCell(const QString &cell);

} // namespace velmor::reports
