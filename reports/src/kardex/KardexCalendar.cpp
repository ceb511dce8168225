#include "KardexCalendar.h"

namespace velmor::reports {

namespace {
const QString kBreak = QStringLiteral("\r\n");

QString dmy(const QDate &d)
{
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

QString scheduleLine(const KardexDay &day)
{
    return QStringLiteral("Hor: ") + day.entrada + QStringLiteral(" - ") + day.salida;
}
} // namespace

// Qt numbers Monday 1 to Sunday 7, so the remainder by 7 moves Sunday to 0 and leaves the others
// as they are.
int weekdayColumn(const QDate &date)
{
    return date.dayOfWeek() % 7;
}

QString dayCell(const KardexDay &day)
{
    const QString punches = day.marca1.trimmed().isEmpty() && day.marcae.trimmed().isEmpty()
                                ? QStringLiteral(" ")
                                : QStringLiteral("Ent: ") + day.marca1 + QStringLiteral(" Sal: ") + day.marcae;
    return QStringList{dmy(day.fecha), scheduleLine(day), punches, QStringLiteral("Obs: ") + day.observaci,
                       scheduleLine(day)}
        .join(kBreak);
}

QString calendarCell(const QDate &date)
{
    return dmy(date);
}

// Dates are expected in ascending order. For a period from Wednesday the 1st to Friday the 10th,
// the first row fills columns 3 to 6 and Sunday the 5th, column 0, starts the second.
QList<KardexRow> kardexRows(const QList<KardexDay> &days, const QDate &start, const QDate &end)
{
    QList<KardexRow> rows;
    KardexRow row(7);
    int lastColumn = -1;
    QDate lastDate;
    auto place = [&](const QDate &date, const QString &cell) {
        const int column = weekdayColumn(date);
        // A new week: the column does not move on, or more than a week went by.
        if (lastColumn >= 0 && (column <= lastColumn || lastDate.daysTo(date) >= 7)) {
            rows.append(row);
            row = KardexRow(7);
        }
        row[column] = cell;
        lastColumn = column;
        lastDate = date;
    };
    if (!days.isEmpty()) {
        for (const KardexDay &d : days)
            if (d.fecha.isValid())
                place(d.fecha, dayCell(d));
    } else if (start.isValid() && end.isValid()) {
        for (QDate d = start; d <= end; d = d.addDays(1))
            place(d, calendarCell(d));
    }
    // The last week is still pending when the loop ends; with no date placed, no row is added.
    if (lastColumn >= 0)
        rows.append(row);
    return rows;
}

QString cellLine(const QString &cell, int n)
{
    return cell.split(kBreak).value(n - 1);
}

QString withSchedule(const QString &cell, const QString &chosen)
{
    const QString trimmed = cell.trimmed();
    if (trimmed.isEmpty())
        return cell;
    // A bare date has 10 characters, also after undoSchedule has left an empty second line. Such
    // short cells are rebuilt as date and schedule.
    if (trimmed.size() == 10 || cell.split(kBreak).size() < 5)
        return cellLine(cell, 1) + kBreak + chosen;
    QStringList lines = cell.split(kBreak);
    lines[1] = chosen;
    return lines.join(kBreak);
}

QString undoSchedule(const QString &cell)
{
    if (cell.trimmed().isEmpty())
        return cell;
    QStringList lines = cell.split(kBreak);
    if (lines.size() < 2)
        return cell;
    const QString read = lines.value(4);
    lines[1] = read.trimmed().isEmpty() ? QString() : read;
    return lines.join(kBreak);
}

bool cellChanged(const QString &cell)
{
    if (cell.trimmed().isEmpty())
        return false;
    return !cellLine(cell, 2).trimmed().contains(cellLine(cell, 5).trimmed());
}

// In "Hor: 08:00-17:00 (01)" the parentheses are at 17 and 20, which gives "01". A schedule as
// read normally has none and gives an empty code.
QString chosenScheduleCode(const QString &scheduleLine)
{
    const int open = scheduleLine.lastIndexOf(QLatin1Char('('));
    const int close = scheduleLine.lastIndexOf(QLatin1Char(')'));
    if (open < 0 || close <= open)
        return QString();
    return scheduleLine.mid(open + 1, close - open - 1).trimmed();
}

QString printedCell(const QString &cell)
{
    const int at = cell.lastIndexOf(kBreak);
    return at < 0 ? QString() : cell.left(at);
}

} // namespace velmor::reports
