/*
 * Totals the processed days of a revision report week by week and over the whole period. Rows
 * first pass through withWorkFields, which gives each one its 15 extra cells; applyRevisionTotals
 * then numbers the weeks and writes the sums into those cells, so the two must run in that order.
 * Under rule B each day is first rewritten by cutDayToSchedule, and the sums then read the
 * rewritten times. Cells are reached by column name through Columns, which edits the caller's rows
 * in place.
 */
#include "RevisionTotals.h"

#include "time/TimeText.h"

namespace velmor {

namespace {

constexpr int kWeek = kRevisionColumns;          // position 137
// Rule A fills this space exactly: 7 week sums at indexes 137 to 143 and 7 grand totals at 144 to
// 150, the last of the 151 cells.
constexpr int kSubtotals = kRevisionColumns + 1; // position 138

class Columns {
public:
    Columns(QList<QVariantList> &rows, const QStringList &names) : m_rows(rows), m_names(names) {}
    // A name missing from the list reads as empty text, since indexOf gives -1 and value(-1) an
    // invalid variant. set indexes directly, so it needs a listed name and a row that is long
    // enough.
    QString get(int row, const char *name) const { return m_rows[row].value(index(name)).toString(); }
    void set(int row, const char *name, const QString &value) { m_rows[row][index(name)] = value; }
    int index(const char *name) const { return m_names.indexOf(QLatin1String(name)); }

private:
    QList<QVariantList> &m_rows;
    const QStringList &m_names;
};

bool noTime(const QString &t)
{
    const QString s = t.trimmed();
    return s.isEmpty() || s == kNoTime;
}

int minutes(const QString &t)
{
    return t.trimmed().isEmpty() ? 0 : minutesFirstLast(t.trimmed());
}

// The minutes summed by a rule for one day.
QList<int> dayValues(const Columns &c, int row, RevisionRule rule)
{
    // The order of the values is the order of the report's total cells, and their number must
    // equal `sums` in applyRevisionTotals. Rule C adds its three lateness columns into one value.
    switch (rule) {
    case RevisionRule::A:
        return {minutes(c.get(row, "tardanza")), minutes(c.get(row, "horalab")), minutes(c.get(row, "horas")),
                minutes(c.get(row, "horasextra")), minutes(c.get(row, "hed25")), minutes(c.get(row, "hed35")),
                minutes(c.get(row, "hed100"))};
    case RevisionRule::B:
        return {minutes(c.get(row, "tardanza")), minutes(c.get(row, "antes")), minutes(c.get(row, "horas"))};
    case RevisionRule::C:
        return {minutes(c.get(row, "tar1")) + minutes(c.get(row, "tar2")) + minutes(c.get(row, "tar3")),
                minutes(c.get(row, "horalab")), minutes(c.get(row, "horas"))};
    }
    return {};
}

} // namespace

bool revisionRuleOf(const QString &code, RevisionRule *rule)
{
    const QString c = code.trimmed().toUpper();
    if (c == QLatin1String("MPERR001") || c == QLatin1String("MPERR002") || c == QLatin1String("MPERR003"))
        *rule = RevisionRule::A;
    else if (c == QLatin1String("MPERRE01"))
        *rule = RevisionRule::B;
    else if (c == QLatin1String("MPERR004"))
        *rule = RevisionRule::C;
    else
        return false;
    return true;
}

QList<QVariantList> withWorkFields(const QList<QVariantList> &rows, const QStringList &columns)
{
    const int marca20 = columns.indexOf(QStringLiteral("marca20"));
    QList<QVariantList> out;
    out.reserve(rows.size());
    for (const QVariantList &r : rows) {
        QVariantList row = r.mid(0, kRevisionColumns);
        // A short row is padded so that the working fields start at index 136 in every row.
        while (row.size() < kRevisionColumns)
            row.append(QString());
        for (int i = 0; i < kRevisionWorkFields; ++i)
            row.append(r.value(marca20).toString());
        out.append(row);
    }
    return out;
}

void cutDayToSchedule(QVariantList &row, const QStringList &columns)
{
    QList<QVariantList> one{row};
    Columns c(one, columns);
    const QString entrada = c.get(0, "entrada").trimmed();
    const QString salida = c.get(0, "salida").trimmed();
    QString first = c.get(0, "marca1").trimmed();
    // Times are compared as text, which follows the clock only while they share one zero-padded
    // form: "07:45" sorts before "08:00", so that punch becomes "08:00".
    if (!noTime(first) && !entrada.isEmpty() && first < entrada) {
        first = entrada;
        c.set(0, "marca1", first);
    }
    const char *later[] = {"marca2", "marca3", "marca4"};
    const char *last = nullptr;
    for (const char *name : later) {
        const QString t = c.get(0, name).trimmed();
        if (noTime(t) || t <= first)
            continue;
        if (!last || t > c.get(0, last).trimmed())
            last = name;
    }
    // Without a later punch there is no interval to measure, so lateness and hours are emptied and
    // add zero minutes to the week.
    if (!last) {
        c.set(0, "tardanza", QString());
        c.set(0, "horas", QString());
        c.set(0, "horasextra", QString());
        row = one.first();
        return;
    }
    if (!noTime(salida) && c.get(0, last).trimmed() > salida)
        c.set(0, last, salida);
    // Computed from marca1 as it stands after the cut, so an early arrival is measured from the
    // entry time itself.
    c.set(0, "tardanza", entrada.isEmpty() ? kNoTime : FCALCTARD(entrada, c.get(0, "marca1").trimmed()));
    c.set(0, "horas",
          FCALCULAHORAS({c.get(0, "marca1").trimmed(), c.get(0, "marca2").trimmed(), c.get(0, "marca3").trimmed(),
                         c.get(0, "marca4").trimmed()},
                        QList<bool>(18, true)));
    row = one.first();
}

void applyRevisionTotals(QList<QVariantList> &rows, const QStringList &columns, RevisionRule rule)
{
    if (rule == RevisionRule::B)
        for (QVariantList &r : rows)
            cutDayToSchedule(r, columns);
    Columns c(rows, columns);
    const int n = static_cast<int>(rows.size());
    int week = 1;
    for (int i = 0; i < n; ++i) {
        rows[i][kWeek] = QString::number(week);
        if (c.get(i, "descanso").trimmed() == QLatin1String("S") || c.get(i, "feriado").trimmed() == QLatin1String("S"))
            c.set(i, "horalab", QString());
        // The Sunday keeps the current number and the next row opens a new week. Rows from
        // Wednesday to Tuesday get 1 for the first five and 2 for the last two.
        if (c.get(i, "dia").trimmed().toUpper() == QLatin1String("DOM"))
            ++week;
    }
    const int sums = rule == RevisionRule::A ? 7 : 3;
    QList<int> grand(sums, 0);
    for (int i = 0; i < n; ++i) {
        const bool sunday = c.get(i, "dia").trimmed().toUpper() == QLatin1String("DOM");
        const bool lastRow = i == n - 1;
        if (!sunday && !lastRow)
            continue;
        int start = i;
        // Walks back to the first row with the same week number. In that example the Sunday at row
        // 4 sums rows 0 to 4, and the last row, 6, sums rows 5 and 6.
        for (int back = 0; back < 7 && start > 0; ++back) {
            if (rows[start - 1][kWeek] != rows[i][kWeek])
                break;
            --start;
        }
        QList<int> week(sums, 0);
        for (int j = start; j <= i; ++j) {
            const QList<int> day = dayValues(c, j, rule);
            for (int k = 0; k < sums; ++k)
                week[k] += day.value(k);
        }
        // A last row that is a Sunday closes one week only: it is counted once.
        for (int k = 0; k < sums; ++k) {
            rows[i][kSubtotals + k] = FCTMINUTO(week[k]);
            grand[k] += week[k];
        }
        if (lastRow)
            for (int k = 0; k < sums; ++k)
                rows[i][kSubtotals + sums + k] = FCTMINUTO(grand[k]);
    }
}

} // namespace velmor
