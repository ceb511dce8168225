/*
 * Builds a shift programme day by day, keeps it per employee and date, and lays it out as text. A
 * grid from emptyDays is filled by typeKey or assign, WorkProgramme::apply copies it into the map,
 * and saveWorkTable and loadWorkTable carry the map to and from the local table. Hours above zero
 * decide throughout whether a schedule is accepted and whether a day counts as worked.
 * programmeMatrix prints from the map, while listingMatrix works on rows handed in by the caller.
 */
#include "ShiftProgramme.h"

#include "time/Calendar.h"
#include "time/TimeText.h"
#include "worktables/CodeKey.h"

namespace velmor::programme {

namespace {
QString orNoTime(const QString &t)
{
    return t.trimmed().isEmpty() ? kNoTime : t.trimmed();
}
} // namespace

// The times form two pairs and no break rule is passed: 08:00, 12:00, 13:00, 17:00 give 4 + 4 = 8
// hours.
QString hoursOf(const QString &ing, const QString &ref1, const QString &ref2, const QString &sal)
{
    return scheduledDayHours({ing, ref1, ref2, sal});
}

// Blank and kInvalidTime are ruled out before the text is parsed as a clock time.
bool hoursAboveZero(const QString &hours)
{
    const QString h = hours.trimmed();
    return !h.isEmpty() && h != kInvalidTime && minutesOfClock(h) > 0;
}

QString ProgrammeDay::dia() const
{
    return FDIASEM(fecha).left(3);
}

// The date stays, so a cleared day keeps its place in the grid.
void ProgrammeDay::clear()
{
    ing.clear();
    ref1.clear();
    ref2.clear();
    sal.clear();
    horas.clear();
    code.clear();
}

// Both ends count, so the difference may be at most 30: 1 to 31 January is accepted, 1 January to
// 1 February is not.
bool periodAccepted(const QDate &start, const QDate &end)
{
    return start.isValid() && end.isValid() && start <= end && start.daysTo(end) <= kMaxDays - 1;
}

// Stops at 31 days even when the period was not checked first. An invalid date or an end before
// the start gives an empty grid.
QList<ProgrammeDay> emptyDays(const QDate &start, const QDate &end)
{
    QList<ProgrammeDay> out;
    for (QDate d = start; d.isValid() && d <= end && out.size() < kMaxDays; d = d.addDays(1)) {
        ProgrammeDay day;
        day.fecha = d;
        out << day;
    }
    return out;
}

void eraseKey(ProgrammeDay &day)
{
    day.clear();
}

void typeKey(ProgrammeDay &day, QChar key, const QList<ScheduleTimes> &schedules)
{
    // From an empty code, typing A, B, C gives "A", then "AB", then "C". The "**" of typed times
    // also has two characters, so the next key replaces it.
    const QString typed = day.code.size() == 1 ? day.code + key : QString(key);
    const QString wanted = codeKey(typed);
    // The first schedule with a matching code decides; later ones with the same code are not
    // looked at.
    for (const ScheduleTimes &s : schedules) {
        if (codeKey(s.code) != wanted)
            continue;
        const QString hours = hoursOf(s.ing, s.ref1, s.ref2, s.sal);
        // A schedule without hours leaves the day as it was, its code included.
        if (!hoursAboveZero(hours))
            return;
        day.code = typed;
        day.ing = s.ing;
        day.ref1 = s.ref1;
        day.ref2 = s.ref2;
        day.sal = s.sal;
        day.horas = hours;
        return;
    }
    // The code is set after clear(), which would otherwise blank it. With no hours the day is not
    // worked, yet the kept character lets a second key complete a two-character code.
    day.clear();
    day.code = typed;
}

// The hours are worked out and tested before anything is stored, so a refusal leaves the day
// untouched. The stored times are cut to five characters, "08:00:00" becoming "08:00".
bool assign(ProgrammeDay &day, const ScheduleTimes &times)
{
    const QString hours = hoursOf(times.ing, times.ref1, times.ref2, times.sal);
    if (!hoursAboveZero(hours))
        return false;
    day.ing = times.ing.left(5);
    day.ref1 = times.ref1.left(5);
    day.ref2 = times.ref2.left(5);
    day.sal = times.sal.left(5);
    day.horas = hours;
    day.code = times.code;
    return true;
}

// The employee comes first in the pair, so the map keeps one employee's rows together in date
// order. Every lookup must build its key here to meet the same normal form of the code.
WorkProgramme::Key WorkProgramme::keyOf(const QString &codperson, const QDate &fecha)
{
    return {codeKey(codperson), fecha};
}

// Replaces the whole content; when two rows share employee and date, the later one wins.
void WorkProgramme::load(const QList<WorkRow> &rows)
{
    m_rows.clear();
    for (const WorkRow &r : rows)
        m_rows.insert(keyOf(r.codperson, r.day.fecha), {codeText(r.codperson), r.day});
}

QList<WorkRow> WorkProgramme::rows() const
{
    QList<WorkRow> out;
    out.reserve(m_rows.size());
    for (const Row &r : m_rows)
        out.append({r.codperson, r.day});
    return out;
}

// The map is sorted by employee before date, so its first entry need not hold the earliest date
// and all rows are scanned. An empty table gives no date.
std::optional<QDate> WorkProgramme::firstDate() const
{
    std::optional<QDate> first;
    for (const Row &r : m_rows)
        if (!first || r.day.fecha < *first)
            first = r.day.fecha;
    return first;
}

std::optional<QDate> WorkProgramme::lastDate() const
{
    std::optional<QDate> last;
    for (const Row &r : m_rows)
        if (!last || r.day.fecha > *last)
            last = r.day.fecha;
    return last;
}

// Rows of one employee are adjacent, so a change of key marks the next one. Keys are compared
// rather than stored codes, and the code returned is the one on the employee's earliest row.
QStringList WorkProgramme::employees() const
{
    QStringList out;
    QString last;
    for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it) {
        if (out.isEmpty() || it.key().first != last)
            out << it->codperson;
        last = it.key().first;
    }
    return out;
}

// Dates outside the grid keep their rows. A day that is not worked still overwrites an earlier
// row, and as an empty row it keeps the employee in employees() and widens the date span. A typed
// code without hours is lost here.
void WorkProgramme::apply(const QString &codperson, const QList<ProgrammeDay> &grid)
{
    for (const ProgrammeDay &g : grid) {
        ProgrammeDay d = g;
        if (!d.worked()) {
            d.clear();
            d.fecha = g.fecha;
        }
        m_rows.insert(keyOf(codperson, d.fecha), {codeText(codperson), d});
    }
}

// The grid only supplies the dates; its own times and codes do not reach the result.
QList<ProgrammeDay> WorkProgramme::programmeOf(const QString &codperson, const QList<ProgrammeDay> &grid) const
{
    QList<ProgrammeDay> out;
    for (const ProgrammeDay &g : grid) {
        ProgrammeDay d;
        d.fecha = g.fecha;
        out << m_rows.value(keyOf(codperson, g.fecha), {QString(), d}).day;
    }
    return out;
}

// The span comes from all employees, so the result may begin or end with empty days for this one.
QList<ProgrammeDay> WorkProgramme::review(const QString &codperson) const
{
    const auto first = firstDate(), last = lastDate();
    if (!first || *first == *last)
        return {};
    // Tells an employee with no rows at all, who gets an empty list, from one whose rows are
    // merely blank.
    bool any = false;
    QList<ProgrammeDay> out;
    for (QDate d = *first; d <= *last; d = d.addDays(1)) {
        ProgrammeDay empty;
        empty.fecha = d;
        const Key k = keyOf(codperson, d);
        any = any || m_rows.contains(k);
        out << m_rows.value(k, {QString(), empty}).day;
    }
    return any ? out : QList<ProgrammeDay>{};
}

int WorkProgramme::withdraw(const QString &codperson)
{
    // The null date is a filler: only the normalised code of the key is used.
    const QString employee = keyOf(codperson, QDate()).first;
    int removed = 0;
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        if (it.key().first == employee) {
            it = m_rows.erase(it);
            ++removed;
        } else {
            ++it;
        }
    }
    return removed;
}

// No value means that there is no row, which differs from a row stored empty; programmeMatrix
// shows the two differently.
std::optional<ProgrammeDay> WorkProgramme::day(const QString &codperson, const QDate &fecha) const
{
    const auto it = m_rows.constFind(keyOf(codperson, fecha));
    if (it == m_rows.cend())
        return std::nullopt;
    return it->day;
}

// "08:30" and "09:45" are 510 + 585 = 1095 minutes, giving "18:15". Text that is not two parts
// around one colon is skipped, and the hours may run past 24.
QString sumOfHours(const QStringList &hours)
{
    int total = 0;
    for (const QString &h : hours) {
        const QStringList parts = h.trimmed().split(QLatin1Char(':'));
        if (parts.size() == 2 && hoursAboveZero(h))
            total += parts.at(0).toInt() * 60 + parts.at(1).toInt();
    }
    return QString::number(total / 60) + QLatin1Char(':') + QString::number(total % 60).rightJustified(2, QLatin1Char('0'));
}

// Expects the rows grouped by employee, because a code that comes back after another one starts a
// second line. Each line has 34 entries: name, code, 31 day cells at 2 to 32 and the total at 33.
// The list of hours runs parallel to the lines and is summed once all rows are in.
QList<QStringList> listingMatrix(const QList<ListingRow> &rows, const QDate &start)
{
    QList<QStringList> out;
    QList<QStringList> hours;
    QString current;
    for (const ListingRow &r : rows) {
        // One row per employee code: two employees of the same name stay apart.
        if (out.isEmpty() || current != r.codperson) {
            QStringList row{r.nomperson, r.codperson};
            for (int i = 0; i < kMaxDays; ++i)
                row << QString();
            row << QString();
            out << row;
            hours << QStringList();
            current = r.codperson;
        }
        // The cell is the distance from the start date: the start itself goes to entry 2, four
        // days later to entry 6. The range test keeps other dates from writing over the name, the
        // code or the total.
        const int cell = int(start.daysTo(r.fecha));
        if (cell >= 0 && cell < kMaxDays)
            out.last()[2 + cell] = QStringList{orNoTime(r.ing), orNoTime(r.ref1), orNoTime(r.ref2), orNoTime(r.sal)}.join(
                QLatin1Char('\n'));
        hours.last() << r.horas;
    }
    for (int i = 0; i < out.size(); ++i)
        out[i][2 + kMaxDays] = sumOfHours(hours.at(i));
    return out;
}

// 26 letters and 8 pairs make 34 names, one for each entry of a listingMatrix line.
QStringList listingFields()
{
    QStringList f;
    for (char c = 'A'; c <= 'Z'; ++c)
        f << QString(QLatin1Char(c));
    f << QStringLiteral("AB") << QStringLiteral("BC") << QStringLiteral("CD") << QStringLiteral("DE")
      << QStringLiteral("EF") << QStringLiteral("FG") << QStringLiteral("HI") << QStringLiteral("JK");
    return f;
}

// Gives 31 headings even for a shorter period, to match the fixed number of day cells.
QStringList listingDayHeadings(const QDate &start)
{
    QStringList out;
    for (int i = 0; i < kMaxDays; ++i)
        out << start.addDays(i).toString(QStringLiteral("dd/MM"));
    return out;
}

} // namespace velmor::programme

#include "worktables/WorkTables.h"

#include <QFile>

namespace velmor::programme {

namespace {
// The positions in this list are the ones loadWorkTable reads by, and saveWorkTable fills its rows
// in the same order, so the three change together.
const QStringList kWorkColumns = {QStringLiteral("codperson"), QStringLiteral("fecha"), QStringLiteral("ing1"),
                                  QStringLiteral("sal1"),      QStringLiteral("ing2"),  QStringLiteral("sal2"),
                                  QStringLiteral("ing3"),      QStringLiteral("sal3"),  QStringLiteral("Horas"),
                                  QStringLiteral("Horario")};
} // namespace

bool workTableExists()
{
    return QFile::exists(workTablePath(QString::fromLatin1(kWorkTable)));
}

// The break start goes to sal1, the break end to ing2 and the exit to sal2, as two in-out pairs.
// The third pair is written blank and is not read back.
bool saveWorkTable(const WorkProgramme &programme, QString *error)
{
    QList<QVariantList> rows;
    for (const WorkRow &r : programme.rows())
        rows.append({r.codperson, r.day.fecha, r.day.ing, r.day.ref1, r.day.ref2, r.day.sal, QString(), QString(),
                     r.day.horas, r.day.code});
    return FCARGADATA(rows, QStringLiteral("TAREOS"), QString::fromLatin1(kWorkTable), kWorkColumns, error);
}

std::optional<WorkProgramme> loadWorkTable(QString *error)
{
    const auto data = readWorkTable(QString::fromLatin1(kWorkTable), error);
    if (!data)
        return std::nullopt;
    // Columns are found by name without regard to case, so their order in the file is free. A
    // missing one gives -1, and its values then read as empty.
    auto column = [&](const QString &name) {
        for (int i = 0; i < data->names.size(); ++i)
            if (data->names.at(i).compare(name, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    };
    int at[10];
    for (int i = 0; i < 10; ++i)
        at[i] = column(kWorkColumns.at(i));
    QList<WorkRow> rows;
    for (const QVariantList &r : data->rows) {
        auto v = [&](int i) { return at[i] < 0 ? QVariant() : r.value(at[i]); };
        ProgrammeDay d;
        // The date may arrive as a real date or as text, tried as yyyy-MM-dd and then as yyyyMMdd.
        // A row whose date fits none of these is dropped, since the date is part of the key.
        d.fecha = v(1).typeId() == QMetaType::QDate ? v(1).toDate()
                                                    : QDate::fromString(v(1).toString(), QStringLiteral("yyyy-MM-dd"));
        if (!d.fecha.isValid())
            d.fecha = QDate::fromString(v(1).toString(), QStringLiteral("yyyyMMdd"));
        d.ing = v(2).toString().trimmed();
        d.ref1 = v(3).toString().trimmed();
        d.ref2 = v(4).toString().trimmed();
        d.sal = v(5).toString().trimmed();
        d.horas = v(8).toString().trimmed();
        d.code = codeText(v(9).toString());
        if (d.fecha.isValid())
            rows.append({codeText(v(0).toString()), d});
    }
    WorkProgramme p;
    p.load(rows);
    return p;
}

} // namespace velmor::programme

namespace velmor::programme {

// Each date between the first and the last gets a column, even if nobody has a row on it, so cells
// and headings stay aligned. An employee missing from `names` gets an empty name, and an empty
// programme gives a matrix without headings or rows.
Matrix programmeMatrix(const WorkProgramme &programme, const QMap<QString, QString> &names, MatrixKind kind)
{
    Matrix m;
    const auto first = programme.firstDate(), last = programme.lastDate();
    if (!first)
        return m;
    m.columnWidth = kind == MatrixKind::Codes ? 25 : kind == MatrixKind::Hours ? 43 : 135;
    QList<QDate> dates;
    for (QDate d = *first; d <= *last; d = d.addDays(1)) {
        dates << d;
        m.headings << d.toString(kind == MatrixKind::Codes   ? QStringLiteral("dd")
                                 : kind == MatrixKind::Hours ? QStringLiteral("dd/MM")
                                                             : QStringLiteral("dd/MM/yyyy"));
    }
    for (const QString &code : programme.employees()) {
        QStringList row{code, names.value(codeKey(code))};
        for (const QDate &d : dates) {
            const auto day = programme.day(code, d);
            // A single blank marks a date without a row. A row stored empty gives empty text for
            // codes and hours, and "----" for times, where a full day reads
            // "08:00-12:00--13:00-17:00".
            if (!day)
                row << QStringLiteral(" ");
            else if (kind == MatrixKind::Codes)
                row << day->code;
            else if (kind == MatrixKind::Hours)
                row << day->horas;
            else
                row << day->ing + QLatin1Char('-') + day->ref1 + QStringLiteral("--") + day->ref2 + QLatin1Char('-')
                           + day->sal;
        }
        m.rows << row;
    }
    return m;
}

} // namespace velmor::programme
