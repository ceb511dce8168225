/*
 * Reads the terminals and their punches from the database, turns each punch into a row of ten
 * display values, and condenses such rows into totals and two summaries. Only the store touches
 * the database; the other functions work on the rows alone and read their cells by position. Both
 * summaries lean on the order the punch query sets, terminal first and then employee, so rows must
 * reach them in that order.
 */
#include "PunchReview.h"

#include "db/TModulo.h"
#include "time/Calendar.h"
#include "worktables/CodeKey.h"

#include <algorithm>

namespace velmor::reports {

namespace {
// Positions of the values punches() appends to a row; the two orders must change together, since
// the counts and summaries find their cells through these names.
enum Field { Day, Date, Time, Code, Name, Terminal, Dni, Mode, TerminalAgain, Device };

QString ten(qsizetype n)
{
    return QString::number(n).rightJustified(10);
}
} // namespace

std::optional<QList<QStringList>> PunchReviewStore::terminals()
{
    const Rows rows = m_db.QuerySELECT(QStringLiteral("SELECT zfnumero, zfnombre FROM zfreloj"));
    // Tells a failed read from an empty table: failure gives nullopt, no registered terminals
    // gives an empty list.
    if (m_db.lastFailed())
        return std::nullopt;
    QList<QStringList> out;
    for (const QVariantList &r : rows)
        out.append({r.value(0).toString(), r.value(1).toString()});
    return out;
}

QList<QVariantList> PunchReviewStore::punches(const QDate &start, const QDate &end, const QString &device)
{
    // The left joins keep punches whose terminal or employee is not registered; an inner join
    // would drop them from the listing and the counts. Both ends of the period are included.
    QString sql = QStringLiteral(
        "SELECT f.codperson, f.fecha, f.hora, f.device, f.origen, z.zfnombre, p.dniperson, p.nomperson"
        " FROM fmarcas f LEFT JOIN zfreloj z ON z.zfnumero = f.device"
        " LEFT JOIN personal p ON p.codperson = f.codperson"
        " WHERE f.fecha BETWEEN ? AND ?");
    QVariantList params{start, end};
    if (!device.isEmpty()) {
        sql += QStringLiteral(" AND f.device = ?");
        params.append(device);
    }
    sql += QStringLiteral(" ORDER BY f.device, f.codperson, f.fecha, f.hora");
    QList<QVariantList> out;
    for (const QVariantList &r : m_db.QuerySELECT(sql, params)) {
        const QDate day = r.value(1).toDate();
        // A null nomperson marks the punch as unidentified, which sets both the name and the "xx"
        // shown as DNI.
        const bool known = !r.value(7).isNull();
        const QString terminal = r.value(5).toString().trimmed();
        out.append({FDIASEM(day).left(3), day.toString(QStringLiteral("dd/MM/yyyy")), r.value(2).toString().trimmed(),
                    codeText(r.value(0).toString()),
                    known ? r.value(7).toString().trimmed() : QString::fromLatin1(kUnknownEmployee), terminal,
                    known ? r.value(6).toString().trimmed() : QStringLiteral("xx"), r.value(4).toString().trimmed(),
                    terminal, r.value(3).toString().trimmed()});
    }
    return out;
}

QString terminalItem(const QString &number, const QString &name)
{
    // The fixed widths put the name at position 7, where terminalSummary() cuts it out again: "12"
    // gives "12", three blanks of padding, two more blanks, then the name.
    return number.leftJustified(5, QLatin1Char(' '), true) + QStringLiteral("  ") + name;
}

PunchCounts countPunches(const QList<QVariantList> &rows)
{
    PunchCounts c;
    for (const QVariantList &r : rows)
        (r.value(Name).toString().startsWith(QLatin1String(kUnknownEmployee)) ? c.unidentified : c.identified) += 1;
    return c;
}

QList<QVariantList> terminalSummary(const QList<QVariantList> &rows, const QStringList &terminalItems)
{
    QList<QVariantList> out;
    for (const QString &item : terminalItems) {
        const QString code = codeKey(item.left(3));
        const QString name = item.mid(7, 25).trimmed();
        qsizetype punches = 0, people = 0;
        QString last;
        bool first = true;
        for (const QVariantList &r : rows) {
            if (!codeKey(r.value(Device).toString()).startsWith(code))
                continue;
            ++punches;
            const QString employee = codeKey(r.value(Code).toString());
            // People are counted as changes of employee, so codes A, A, B give 2. The flag makes
            // the first punch count even when its code equals the initial empty text.
            if (first || employee != last)
                ++people;
            first = false;
            last = employee;
        }
        out.append({item.left(3), ten(punches), ten(people), name});
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const QVariantList &a, const QVariantList &b) { return codeLess(a[0].toString(), b[0].toString()); });
    return out;
}

QList<QVariantList> employeeSummary(const QList<QVariantList> &rows)
{
    QList<QVariantList> out;
    for (qsizetype r = 0; r < rows.size();) {
        // Counted on the terminal's number: two terminals may share a name (an empty one
        // when they are not registered), and the rows are ordered by number, then code.
        const QString code = codeKey(rows[r].value(Code).toString());
        const QString device = codeKey(rows[r].value(Device).toString());
        qsizetype count = 0;
        for (qsizetype i = r; i < rows.size(); ++i)
            if (codeKey(rows[i].value(Code).toString()) == code && codeKey(rows[i].value(Device).toString()) == device)
                ++count;
        out.append({rows[r].value(Code), rows[r].value(Dni), rows[r].value(Name), rows[r].value(Terminal),
                    QString::number(count)});
        // Jumps past the group just counted, which works because its rows are adjacent: three
        // punches at one terminal and then two at another start groups at 0 and 3.
        r += std::max<qsizetype>(count, 1);
    }
    // The stable sort keeps an employee's terminals in the order they were read.
    std::stable_sort(out.begin(), out.end(),
                     [](const QVariantList &a, const QVariantList &b) { return codeLess(a[0].toString(), b[0].toString()); });
    return out;
}

} // namespace velmor::reports
