/*
 * Turns daily records into the rows and headers of the weekly and programme listings, without
 * touching the screen or the database. weeklyRows adds up hours per employee and week,
 * weeklyKardexRows lays punches out by weekday, and programmeGrid spreads entries over one column
 * per date. weeklyKardexTable and programmeTable reshape such results into the input of
 * TGeneradorReport. Where employees are looked up by code, both storing and reading go through
 * codeKey, so the two must stay in step.
 */
#include "WeeklyHours.h"

#include "time/TimeText.h"
#include "worktables/CodeKey.h"

#include <QSet>

#include <algorithm>

namespace velmor::reports {

namespace {
// Sunday comes first because dayOfWeek() % 7 gives 0 for Sunday and 1 to 6 for Monday to Saturday.
const char *const kDayNames[] = {"Domingo", "Lunes", "Martes", "Miercoles", "Jueves", "Viernes", "Sabado"};

QString dmy(const QDate &d)
{
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

QString wide(int n, int width)
{
    return QString::number(n).rightJustified(width, QLatin1Char(' '));
}
} // namespace

// The day captions begin with the weekday of the given date: for a Wednesday start is 3, and they
// run from Miercoles round to Martes.
QStringList weeklyHeaders(const QDate &first)
{
    QStringList h = {QStringLiteral("DNI"), QStringLiteral("Nombre")};
    const int start = first.dayOfWeek() % 7;
    for (int i = 0; i < 7; ++i)
        h << QString::fromLatin1(kDayNames[(start + i) % 7]);
    h << QStringLiteral("Horas Trab") << QStringLiteral("Hor ext") << QStringLiteral("Semana ")
      << QStringLiteral("Grupo") << QStringLiteral("Empresa");
    return h;
}

// Hours are read from the first two characters of each day and minutes from the last two. Seven
// days of "08:30" add up to 56 hours and 210 minutes, which carry over to " 59:30". Padding is
// done with blanks, so five minutes appear as " 5". Either output pointer may be null.
QString weekTotal(const QStringList &days, int *hours, int *minutes)
{
    int h = 0, m = 0;
    for (const QString &d : days) {
        h += textValue(d.left(2));
        m += textValue(d.right(2));
    }
    h += m / 60;
    m %= 60;
    if (hours)
        *hours = h;
    if (minutes)
        *minutes = m;
    return wide(h, 3) + QLatin1Char(':') + wide(m, 2);
}

// The limit is a whole number of hours, so the minutes pass through unchanged: 59 hours and 30
// minutes give "11:30".
QString weekOvertime(int hours, int minutes)
{
    if (hours <= 48)
        return QStringLiteral("--:--");
    return wide(hours - 48, 2) + QLatin1Char(':') + wide(minutes, 2);
}

QList<QVariantList> weeklyRows(const DayHours &hours, const QList<WeeklyEmployee> &employees, const QDate &first,
                               const QDate &last)
{
    QList<QVariantList> rows;
    if (!first.isValid() || !last.isValid())
        return rows;
    // The first week is made even when the period is shorter; a later one only if its seventh day
    // still lies within the period. From 1 to 17 March this gives the weeks of the 1st and the
    // 8th, while the one from the 15th would end on the 21st and is not made.
    for (QDate start = first; start == first || start.addDays(6) <= last; start = start.addDays(7)) {
        for (const WeeklyEmployee &e : employees) {
            QStringList days;
            // A day without an entry counts as "00:00", so each row keeps its seven day cells.
            for (int i = 0; i < 7; ++i)
                days << hours.value({start.addDays(i), codeKey(e.codperson)}, QStringLiteral("00:00"));
            int h = 0, m = 0;
            const QString total = weekTotal(days, &h, &m);
            // An employee with no time in this week gets no row for it.
            if (h == 0 && m == 0)
                continue;
            QVariantList row = {e.dniperson, e.nomperson};
            for (const QString &d : days)
                row << d;
            row << total << weekOvertime(h, m)
                << QStringLiteral("Desde el ") + dmy(start) + QStringLiteral("al ") + dmy(start.addDays(6))
                << e.gpgrupo << e.gpempresa;
            rows.append(row);
        }
    }
    return rows;
}

QStringList weeklyKardexHeaders()
{
    QStringList h = {QStringLiteral("Entra"), QStringLiteral("Salid"), QStringLiteral("Periodo")};
    for (int i = 0; i < 7; ++i)
        h << QStringLiteral("Ing") << QStringLiteral("Sal") << QStringLiteral("Ob");
    return h;
}

// Expects the days in date order and closes a row after each seventh entry walked; the last entry
// is not walked, so fewer than eight give no row. Eight entries from Sunday 2 March to Sunday 9
// March 2014 give one row with the period "02/03 --> 08/03".
QList<QVariantList> weeklyKardexRows(const QList<WeeklyDay> &days)
{
    QList<QVariantList> rows;
    QVariantList groups(21, QString());
    QString period;
    int walked = 0;
    for (int i = 0; i + 1 < days.size(); ++i) {
        const WeeklyDay &d = days.at(i);
        const int column = d.fecha.dayOfWeek() % 7;
        groups[column * 3] = d.marca1;
        groups[column * 3 + 1] = d.marcae;
        groups[column * 3 + 2] = d.observaci.trimmed();
        // Only a Sunday sets the period text, which then stays until the next Sunday.
        if (column == 0)
            period = d.fecha.toString(QStringLiteral("dd/MM")) + QStringLiteral(" --> ")
                     + d.fecha.addDays(6).toString(QStringLiteral("dd/MM"));
        // i is at least 6 here, so i - 1 is a valid index. For the week from 2 March it points to
        // Friday the 7th, whose entry and exit open the row.
        if (++walked % 7 == 0) {
            const WeeklyDay &sixth = days.at(i - 1);
            QVariantList row = {sixth.entrada, sixth.salida, period};
            row << groups;
            rows.append(row);
            groups = QVariantList(21, QString());
        }
    }
    return rows;
}

TableReportInput weeklyKardexTable(const QList<QVariantList> &rows, const QString &operador, const QDate &start,
                                   const QDate &end, const QDateTime &now)
{
    TableReportInput in;
    in.jobTitle = QStringLiteral("REPORTE POR SEMANAS  ");
    in.titles = {QStringLiteral("REPORTE SEMANAL DE HORAS DE TRABAJO       Operador :") + operador
                     + QStringLiteral("    Fecha : ") + dmy(now.date()) + QStringLiteral("  Hora : ")
                     + now.time().toString(QStringLiteral("hh:mm:ss")),
                 QString()};
    const QString centred = QStringLiteral(" Desde el ") + dmy(start) + QStringLiteral("    Hasta el  :  ") + dmy(end);
    // Centres the text in a line of 90 characters: with two full dates it has 47, so 21 blanks go
    // in front. qMax keeps a longer text from giving a negative count.
    const int pad = qMax(0, (90 - static_cast<int>(centred.size())) / 2);
    in.titles[1] = QString(pad, QLatin1Char(' ')) + centred;
    // These eleven columns must match the eleven values put in each row below. The widths add up
    // to 1580, or 1690 with the gaps, so an A4 sheet stays in portrait.
    for (int i = 1; i <= 11; ++i) {
        in.headers << QStringLiteral("titulo%1").arg(i);
        in.widths << (i == 1 ? 100 : i == 2 ? 400 : 120);
    }
    for (const QVariantList &r : rows) {
        QVariantList row = {r.value(0).toString().mid(3, 8), r.value(1).toString().mid(3, 50)};
        for (int c = 2; c < 11; ++c)
            row << r.value(c);
        in.rows.append(row);
    }
    return in;
}

ProgrammeGrid programmeGrid(const QList<ProgrammeDay> &days, const QHash<QString, QString> &names, ProgrammeView view)
{
    ProgrammeGrid grid;
    if (days.isEmpty())
        return grid;
    QDate first = days.first().fecha, last = days.first().fecha;
    QStringList codes;
    QSet<QString> seen;
    // Points into days, which holds because the list is not changed during the call. A later entry
    // for the same code and date replaces the earlier one.
    QHash<QPair<QString, QDate>, const ProgrammeDay *> byDay;
    for (const ProgrammeDay &d : days) {
        first = qMin(first, d.fecha);
        last = qMax(last, d.fecha);
        const QString key = codeKey(d.codperson);
        if (!seen.contains(key)) {
            seen.insert(key);
            // The first spelling met of a code is the one shown.
            codes << d.codperson;
        }
        byDay.insert({key, d.fecha}, &d);
    }
    std::stable_sort(codes.begin(), codes.end(), codeLess);
    grid.headers = {QStringLiteral("Codigo"), QStringLiteral("Nombre")};
    const QString format = view == ProgrammeView::Schedules ? QStringLiteral("dd")
                           : view == ProgrammeView::Hours   ? QStringLiteral("dd/MM")
                                                            : QStringLiteral("dd/MM/yyyy");
    // Each date from first to last gets a column, with or without entries: entries on 3 and 6
    // March alone give four.
    for (QDate d = first; d <= last; d = d.addDays(1))
        grid.dateTitles << d.toString(format);
    grid.headers << grid.dateTitles;
    for (const QString &code : codes) {
        QVariantList row = {code, names.value(codeKey(code))};
        for (QDate d = first; d <= last; d = d.addDays(1)) {
            const ProgrammeDay *p = byDay.value({codeKey(code), d});
            if (!p) {
                // The blank cell keeps the following dates under their own headers.
                row << QStringLiteral(" ");
                continue;
            }
            switch (view) {
            case ProgrammeView::Schedules: row << p->horario; break;
            case ProgrammeView::Hours: row << p->horas; break;
            case ProgrammeView::Times:
                row << p->ing1 + QLatin1Char('-') + p->sal1 + QStringLiteral("--") + p->ing2 + QLatin1Char('-') + p->sal2;
                break;
            }
        }
        grid.rows.append(row);
    }
    return grid;
}

TableReportInput programmeTable(const ProgrammeGrid &grid, const QString &titulo1, const QDateTime &now)
{
    constexpr int kDateColumns = 35;
    TableReportInput in;
    in.jobTitle = QStringLiteral("LISTADO DE PROGRAMACION DE HORARIOS ");
    in.titles = {titulo1 + QLatin1Char(' ') + dmy(now.date()) + QLatin1Char(' ')
                 + now.time().toString(QStringLiteral("hh:mm:ss"))};
    // Headers and rows are cut at the same number of dates so that they stay aligned. With the
    // gaps, a date takes 70 units and the first two columns 420, so from 30 dates on, at 2520
    // units, an A4 sheet turns to landscape.
    in.headers = QStringList{QStringLiteral("Codigo"), QStringLiteral("Nombre")} + grid.dateTitles.mid(0, kDateColumns);
    in.widths = {100, 300};
    for (int i = 2; i < in.headers.size(); ++i)
        in.widths << 60;
    // Covers the first column only; paintPages draws the others in its own row font.
    in.fonts = {ColumnFont{QStringLiteral("Arial"), 5, 0, 700}};
    for (const QVariantList &r : grid.rows) {
        QVariantList row = {r.value(0), r.value(1).toString().left(30)};
        row << r.mid(2, kDateColumns);
        in.rows.append(row);
    }
    return in;
}

// Text is tried as an ISO date first and then as eight digits, so "2014-03-02" and "20140302" give
// the same day. Text in neither form gives an invalid date, and TListSemanal skips such a row.
QDate workTableDate(const QVariant &v)
{
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    const QString t = v.toString();
    const QDate iso = QDate::fromString(t.left(10), Qt::ISODate);
    return iso.isValid() ? iso : QDate::fromString(t.left(8), QStringLiteral("yyyyMMdd"));
}

} // namespace velmor::reports
