/*
 * Turns the flat 61-value row of a weekly schedule into hours, texts and database columns. The
 * week functions share one path: the rest-day text becomes seven flags, each day gets kNoTime or
 * the hours worked out from its times, and the minutes of the seven days are added into a total.
 * Days count from 0 for Monday throughout. No state is kept here, but the Value positions, the
 * select list and the two lists used for writing depend on each other's order.
 */
#include "ScheduleRules.h"

#include "time/TimeText.h"
#include "worktables/CodeKey.h"

namespace velmor::schedule {

namespace {
// The day tables are indexed by the same day number, so they must all keep Monday first.
const char *const kDayColumns[kDays] = {"lunes", "martes", "miercoles", "jueves", "viernes", "sabado", "domingo"};
const char *const kTotalColumns[kDays] = {"horlun", "hormar", "hormie", "horjue", "horvie", "horsab", "hordom"};
const char *const kShortNames[kDays] = {"Lun", "Mar", "Mie", "Jue", "Vie", "Sab", "Dom"};
const char *const kNames[kDays] = {"Lunes", "Martes", "Miercoles", "Jueves", "Viernes", "Sabado", "Domingo"};
const char *const kTokens[kDays] = {"LU_", "MA_", "MI_", "JU_", "VI_", "SA_", "DO_"};
// The order of the tokens in the text: Sunday first.
constexpr int kTokenOrder[kDays] = {6, 0, 1, 2, 3, 4, 5};

// A day marked kInvalidTime is left out rather than parsed, so the other days still give a total;
// an empty day adds 0.
int sumMinutes(const std::array<QString, kDays> &days)
{
    int total = 0;
    for (const QString &d : days)
        if (d != kInvalidTime)
            total += minutesOf(d);
    return total;
}
} // namespace

// The extra pair is stored apart from the four main times, hence two formulas. For Tuesday (day 1)
// the exit, n 3, is at 9 + 4 + 3 = 16 and the extra entry, n 4, at 40 + 2 + 0 = 42. Expects day 0
// to 6 and n 0 to 5.
int dayValue(int day, int n)
{
    return n < 4 ? FirstDay + 4 * day + n : FirstExtra + 2 * day + (n - 4);
}

// Returns the times in pair order, which the hour rules rely on. A row that is too short yields
// blank times, so the result still has six entries.
QStringList daySix(const QStringList &row, int day)
{
    QStringList out;
    for (int n = 0; n < 6; ++n)
        out << row.value(dayValue(day, n));
    return out;
}

QStringList dayFour(const QStringList &row, int day)
{
    return daySix(row, day).mid(0, 4);
}

QString dayColumn(int day, int n)
{
    const QString base = QString::fromLatin1(kDayColumns[day]);
    return n == 0 ? base : base + QString::number(n);
}

QString dayTotalColumn(int day)
{
    return QString::fromLatin1(kTotalColumns[day]);
}

QString shortDayName(int day)
{
    return QString::fromLatin1(kShortNames[day]);
}

QString dayName(int day)
{
    return QString::fromLatin1(kNames[day]);
}

// Sunday and Monday together give " DO_LU_". A size of 1 means that no token followed the leading
// blank, and then the two-blank text is returned.
QString FPONEDESCANSO(const std::array<bool, kDays> &restDays)
{
    QString text = QStringLiteral(" ");
    for (const int day : kTokenOrder)
        if (restDays[day])
            text += QString::fromLatin1(kTokens[day]);
    return text.size() == 1 ? QStringLiteral("  ") : text;
}

// The token may stand anywhere, so reading does not depend on the order of writing. Its closing
// underscore keeps the letters of two neighbouring tokens from matching as a third.
bool EXTRAEDESCANSO(const QString &text, int day)
{
    return text.contains(QString::fromLatin1(kTokens[day]));
}

std::array<bool, kDays> restDaysOf(const QString &text)
{
    std::array<bool, kDays> out{};
    for (int d = 0; d < kDays; ++d)
        out[d] = EXTRAEDESCANSO(text, d);
    return out;
}

// Blank text is caught before minutesOfClock, so a missing time simply adds nothing to a sum.
int minutesOf(const QString &time)
{
    const QString t = time.trimmed();
    return t.isEmpty() ? 0 : minutesOfClock(t);
}

QString hoursText(int minutes)
{
    return minutesText(minutes);
}

// 545 minutes give " 9:05" and 2885 give "48:05": the hours are a plain quotient and run past 24.
QString editorTotalText(int minutes)
{
    return QString::number(minutes / 60).rightJustified(2, QLatin1Char(' ')) + QLatin1Char(':')
           + QString::number(minutes % 60).rightJustified(2, QLatin1Char('0'));
}

QString workedHours(const QStringList &times)
{
    return scheduledDayHours(times);
}

QString listDayHours(const QStringList &four, const QString &threshold, const QString &breakTime)
{
    return scheduledDayHours(four, threshold, breakTime);
}

QString editorDayHours(const QStringList &six, const QString &threshold, const QString &breakTime)
{
    return scheduledDayHours(six, threshold, breakTime);
}

bool isVaried(const QStringList &row)
{
    return row.value(Type).trimmed() == QLatin1String("Variado");
}

// Only varied rows use the threshold (Horactref) and the break (Cierredia). A normal row has its
// day worked out once from the general times and repeated on each day that is not a rest day; the
// extra pair counts in neither case.
WeekHours listWeek(const QStringList &row)
{
    WeekHours w;
    const auto rest = restDaysOf(row.value(Descanso));
    // A normal schedule has one day for every working day, without break deduction.
    const QString normalDay =
        isVaried(row) ? QString()
                      : workedHours({row.value(Ingreso1), row.value(Salida1), row.value(Ingreso3), row.value(Salida3)});
    // The rest flag is tested first, so times still stored on a rest day add nothing.
    for (int d = 0; d < kDays; ++d) {
        if (rest[d])
            w.days[d] = kNoTime;
        else if (isVaried(row))
            w.days[d] = listDayHours(dayFour(row, d), row.value(Horactref), row.value(Cierredia));
        else
            w.days[d] = normalDay;
    }
    w.total = hoursText(sumMinutes(w.days));
    return w;
}

// Unlike listWeek, this reads the six weekday values whatever the row's type, so the extra pair
// counts and the general times Ingreso1 to Salida3 are not consulted.
WeekHours editorWeek(const QStringList &row)
{
    WeekHours w;
    const auto rest = restDaysOf(row.value(Descanso));
    for (int d = 0; d < kDays; ++d)
        w.days[d] = rest[d] ? kNoTime : editorDayHours(daySix(row, d), row.value(Horactref), row.value(Cierredia));
    w.total = editorTotalText(sumMinutes(w.days));
    return w;
}

// Counts all three pairs: a varied row takes them from each weekday, a normal row from its general
// times, reordered here so that Ingreso2 and Salida2 form the last pair.
QString listingWeekTotal(const QStringList &row)
{
    const auto rest = restDaysOf(row.value(Descanso));
    std::array<QString, kDays> days;
    for (int d = 0; d < kDays; ++d) {
        QStringList six = isVaried(row) ? daySix(row, d)
                                        : QStringList{row.value(Ingreso1), row.value(Salida1), row.value(Ingreso3),
                                                      row.value(Salida3), row.value(Ingreso2), row.value(Salida2)};
        days[d] = rest[d] ? kNoTime : workedHours(six);
    }
    return hoursText(sumMinutes(days));
}

// Must match writtenValues entry for entry: 12 leading columns, 42 weekday times, 7 day totals and
// 7 closing columns, 68 in all. Here a day's six times stand together, unlike in the list row.
QStringList writtenColumns()
{
    QStringList c = {QStringLiteral("codhorario"), QStringLiteral("thorario"),   QStringLiteral("ingreso1"),
                     QStringLiteral("salida1"),    QStringLiteral("ingreso3"),   QStringLiteral("salida3"),
                     QStringLiteral("ingreso2"),   QStringLiteral("salida2"),    QStringLiteral("toleranci1"),
                     QStringLiteral("toleranci2"), QStringLiteral("descanso"),   QStringLiteral("corteds")};
    for (int d = 0; d < kDays; ++d)
        for (int n = 0; n < 6; ++n)
            c << dayColumn(d, n);
    for (int d = 0; d < kDays; ++d)
        c << dayTotalColumn(d);
    c << QStringLiteral("toleranci3") << QStringLiteral("toleranci4") << QStringLiteral("toleranci5")
      << QStringLiteral("cierredia") << QStringLiteral("horactref") << QStringLiteral("tipojornad")
      << QStringLiteral("thornoc");
    return c;
}

// The day totals come from the caller and are not worked out again, so they should belong to the
// same row. The type goes back to the one-letter form that rowSelectList expands.
QVariantList writtenValues(const QStringList &row, const std::array<QString, kDays> &dayHours)
{
    auto v = [&](int i) { return QVariant(row.value(i)); };
    QVariantList out = {codeText(v(Code).toString()),
                        isVaried(row) ? QStringLiteral("V") : QStringLiteral("N"),
                        v(Ingreso1), v(Salida1), v(Ingreso3), v(Salida3), v(Ingreso2), v(Salida2),
                        v(Toleranci1), v(Toleranci2), v(Descanso), v(Corteds)};
    for (int d = 0; d < kDays; ++d)
        for (int n = 0; n < 6; ++n)
            out << v(dayValue(d, n));
    for (const QString &h : dayHours)
        out << h;
    // For the last two flags anything but exactly "1", blank included, is written as "0".
    out << v(Toleranci3) << v(Toleranci4) << v(Toleranci5) << v(Cierredia) << v(Horactref)
        << (row.value(Tipojornad) == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("0"))
        << (row.value(Thornoc) == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("0"));
    return out;
}

// The column order is the Value enum: the four main times of the week fill positions 9 to 36 and
// the extra pairs 40 to 53. Moving a column here shifts the meaning of each later position.
QString rowSelectList()
{
    QStringList c = {QStringLiteral("codhorario"),
                     QStringLiteral("IF(thorario = 'V', 'Variado', 'Normal')"),
                     QStringLiteral("ingreso1"),
                     QStringLiteral("salida1"),
                     QStringLiteral("ingreso3"),
                     QStringLiteral("salida3"),
                     QStringLiteral("toleranci1"),
                     QStringLiteral("descanso"),
                     QStringLiteral("corteds")};
    for (int d = 0; d < kDays; ++d)
        for (int n = 0; n < 4; ++n)
            c << dayColumn(d, n);
    c << QStringLiteral("ingreso2") << QStringLiteral("salida2") << QStringLiteral("toleranci2");
    for (int d = 0; d < kDays; ++d)
        c << dayColumn(d, 4) << dayColumn(d, 5);
    c << QStringLiteral("toleranci5") << QStringLiteral("toleranci3") << QStringLiteral("toleranci4")
      << QStringLiteral("cierredia") << QStringLiteral("tipojornad") << QStringLiteral("horactref")
      << QStringLiteral("thornoc");
    return c.join(QStringLiteral(", "));
}

QVariantList toVariant(const QStringList &row)
{
    QVariantList out;
    out.reserve(row.size());
    for (const QString &v : row)
        out << v;
    return out;
}

QStringList fromVariant(const QVariantList &row)
{
    QStringList out;
    out.reserve(row.size());
    for (const QVariant &v : row)
        out << v.toString();
    return out;
}

QVariantList rowsToVariant(const QList<QStringList> &rows)
{
    QVariantList out;
    out.reserve(rows.size());
    // The explicit QVariant keeps each row as one nested element; streaming the list itself would
    // append its values one by one.
    for (const QStringList &r : rows)
        out << QVariant(toVariant(r));
    return out;
}

// A blank code is never found, even if a row has an empty code. Both sides pass through codeKey,
// so they compare in the same normal form.
bool codeInRows(const QVariantList &rows, const QString &code)
{
    const QString wanted = codeKey(code.trimmed());
    if (wanted.isEmpty())
        return false;
    for (const QVariant &r : rows)
        if (codeKey(r.toList().value(Code).toString()) == wanted)
            return true;
    return false;
}

} // namespace velmor::schedule
