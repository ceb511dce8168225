/*
 * Reads the terminals, punches, teaching schedules and staff that the period processing needs and
 * writes the evaluated days to bpdata. The readers return nullopt when their SELECT failed, so an
 * empty result means that no rows matched. Those that take a list of employees answer an empty
 * list without a query. Rows become trimmed text, and punches are gathered under codeKey of the
 * employee's code. Writing has one path, upsertDays, whose transaction spans every statement it
 * sends.
 */
#include "OlderPeriodStore.h"
#include "StoreStatements.h"

#include "time/Calendar.h"
#include "time/TimeText.h"
#include "worktables/RowFields.h"
#include "worktables/CodeKey.h"

namespace velmor {

namespace {
// Bounds the values bound by one INSERT: 500 rows of the 82 review columns make 41,000
// placeholders, below the 65,535 that MySQL allows in a prepared statement.
constexpr int kRowsPerStatement = 500;

// "LUN" Monday .. "SAB" Saturday; anything else Sunday, as weekdayIndex counts them.
int lessonWeekday(const QString &cdia)
{
    static const QStringList days{"LUN", "MAR", "MIE", "JUE", "VIE", "SAB"};
    // Blanks and case are ignored: " mar" is found at 1 and gives 2, "SAB" gives 6, and an unknown
    // or empty text gives 0.
    const int at = days.indexOf(cdia.trimmed().toUpper());
    return at < 0 ? 0 : at + 1;
}
} // namespace

// The order of this list fixes both the column names and the bound values in upsertDays. A bpdata
// column left out of it, such as sueldot or trefrigerio, keeps its stored value when an existing
// day is updated.
const QList<bp::Column> &reviewDayColumns()
{
    using namespace bp;
    static const QList<Column> columns = [] {
        QList<Column> c{codigo, dni, nombre, dia, fecha, ho, entrada};
        for (int i = 1; i <= 20; ++i)
            c << marca(i);
        // Three of each are written, although a day row has room for eight schedule pairs.
        for (auto family : {ing, sal, tar, sala})
            for (int i = 1; i <= 3; ++i)
                c << family(i);
        c << marcae << salida << tardanza << demora << antes << horas << estado << diasextra << horasextra << horalab
          << hed25 << hed35 << hed100 << hend25 << hend35;
        for (auto family : {codesc, codsec, codmat})
            for (int i = 1; i <= 3; ++i)
                c << family(i);
        c << descanso << feriado << descmedi << vacacion << falta << permiso << natalidad << suspension << persingoc
          << remunerab << comision << laborado << observaci << empresa << grupo << bploficial << tft << tet
          << gestionesp;
        return c;
    }();
    return columns;
}

std::optional<QStringList> OlderPeriodStore::terminalItems()
{
    const Rows rows = m_db.QuerySELECT(QStringLiteral("SELECT zfnombre,zfnumero FROM zfreloj ORDER BY zfnumero"));
    if (m_db.lastFailed())
        return std::nullopt;
    QStringList items;
    // The name is cut and padded to 25 characters, so the number starts at index 28 of the item
    // whatever the length of the name.
    for (const QVariantList &r : rows)
        items << valueText(r.value(0)).left(25).leftJustified(25) + QStringLiteral("   ")
                + valueText(r.value(1)).trimmed();
    return items;
}

std::optional<QHash<QString, QList<ReviewPunch>>> OlderPeriodStore::punches(const QStringList &employees,
                                                                           const QDate &first, const QDate &last,
                                                                           const QString &terminal)
{
    QHash<QString, QList<ReviewPunch>> out;
    // An empty list would produce "IN ()", which is not valid SQL.
    if (employees.isEmpty())
        return out;
    QString where;
    QVariantList between;
    if (!terminal.isEmpty()) {
        // Leave rows belong to no terminal and are always read.
        where = QStringLiteral(" AND (equipo=? OR SUBSTRING(hora,3,1)<>':')");
        // The terminal's placeholder stands after the two dates and before the employee codes, so
        // its value has to be bound in that position too.
        between << terminal;
    }
    const QVariantList params = employeeDaysParams(first, last, employees, between);
    const Rows rows = m_db.QuerySELECT(
        QStringLiteral("SELECT codpersona,fecha,hora,tipo,estado,control,tipomarca,aempresa,agrupo FROM asiste"
                       " WHERE fecha BETWEEN ? AND ?")
            + where + QStringLiteral(" AND codpersona IN (") + joinedRepeats(QStringLiteral("?"), employees.size())
            + QStringLiteral(") ORDER BY codpersona,fecha,hora"),
        params);
    if (m_db.lastFailed())
        return std::nullopt;
    // Appending keeps the order of the query, so each employee's list stays sorted by date and
    // time.
    for (const QVariantList &r : rows) {
        auto t = [&r](int i) { return valueText(r.value(i)).trimmed(); };
        out[codeKey(valueText(r.value(0)))].append({valueDate(r.value(1)), t(2), t(3), t(4), t(5), t(6), t(7), t(8)});
    }
    return out;
}

std::optional<QList<RosterDay>> OlderPeriodStore::lessons(const QStringList &employees, const QDate &first,
                                                          const QDate &last)
{
    QList<RosterDay> out;
    if (employees.isEmpty())
        return out;
    const QVariantList params = employeeDaysParams(first, last, employees);
    const Rows rows = m_db.QuerySELECT(
        QStringLiteral("SELECT codperson,cdia,ing1,sal1,ing2,sal2,ing3,sal3 FROM hspperson"
                       " WHERE finicio<=? AND ffinal>=? AND codperson IN (")
            + joinedRepeats(QStringLiteral("?"), employees.size()) + QStringLiteral(") ORDER BY codperson"),
        params);
    if (m_db.lastFailed())
        return std::nullopt;
    // Maps person and date to a position in `out`. Positions are kept instead of pointers because
    // appending can move the list's elements.
    QHash<QString, qsizetype> byKey;
    for (const QVariantList &r : rows) {
        auto t = [&r](int i) { return valueText(r.value(i)).trimmed(); };
        const QString person = codeText(valueText(r.value(0)));
        const int weekday = lessonWeekday(t(1));
        // Every schedule row walks the whole period, so the first row of a person already creates
        // all of the days; later rows find them and fill in their own weekday.
        for (QDate d = first; d <= last; d = d.addDays(1)) {
            const QString key = codeKey(person) + QLatin1Char('|') + sqlDate(d);
            if (!byKey.contains(key)) {
                RosterDay day;
                day.person = person;
                day.date = d;
                byKey.insert(key, out.size());
                out.append(day);
            }
            if (weekdayIndex(d) != weekday)
                continue;
            // A second row for the same person and weekday replaces the times of the first.
            RosterDay &day = out[byKey.value(key)];
            for (int i = 0; i < 3; ++i) {
                // Columns 2 to 7 hold the pairs in turn: i = 1 reads columns 4 and 5, which are
                // ing2 and sal2.
                day.ing[i] = t(2 + 2 * i);
                day.sal[i] = t(3 + 2 * i);
            }
            day.horas = FCALCULAHORAS({day.ing[0], day.sal[0], day.ing[1], day.sal[1], day.ing[2], day.sal[2]});
        }
    }
    return out;
}

// Builds multi-row INSERT statements that turn into updates where the key already exists. An empty
// list sends no statement and returns the result of the commit.
bool OlderPeriodStore::upsertDays(const QList<DayRow> &rows)
{
    const QList<bp::Column> &columns = reviewDayColumns();
    QStringList names;
    QStringList updates;
    for (bp::Column c : columns) {
        const QString name = bpdataColumns().at(c);
        names << name;
        // codigo and fecha identify the existing row, so they are inserted but not updated.
        if (c != bp::codigo && c != bp::fecha)
            updates << name + QStringLiteral("=VALUES(") + name + QLatin1Char(')');
    }
    const QString one = QLatin1Char('(') + joinedRepeats(QStringLiteral("?"), columns.size()) + QLatin1Char(')');
    if (!m_db.begin())
        return false;
    // 1,200 rows go out as statements of 500, 500 and 200.
    for (qsizetype at = 0; at < rows.size(); at += kRowsPerStatement) {
        const qsizetype count = qMin<qsizetype>(kRowsPerStatement, rows.size() - at);
        QVariantList params;
        params.reserve(count * columns.size());
        for (qsizetype i = at; i < at + count; ++i)
            for (bp::Column c : columns) {
                const QString &v = rows.at(i)[c];
                // The date is taken from the row's day and not from its text column. A null string
                // is written as one blank, while an empty string that is not null goes out
                // unchanged.
                params << (c == bp::fecha ? QVariant(sqlDate(rows.at(i).day))
                                          : QVariant(v.isNull() ? QStringLiteral(" ") : v));
            }
        m_db.QueryDATA(QStringLiteral("INSERT INTO bpdata (") + names.join(QLatin1Char(','))
                           + QStringLiteral(") VALUES ") + joinedRepeats(one, count)
                           + QStringLiteral(" ON DUPLICATE KEY UPDATE ") + updates.join(QLatin1Char(',')),
                       params);
        if (m_db.lastFailed()) {
            // Also takes back the statements that succeeded before this one, so a failed run
            // leaves no part of the days behind.
            m_db.rollback();
            return false;
        }
    }
    return m_db.commit();
}

std::optional<QList<RecordEmployee>> OlderPeriodStore::recordEmployees(const QString &company, const QString &group,
                                                                       const QString &dni, const QString &option)
{
    // The condition that is always true lets each filter append its own " AND" without checking
    // whether it is the first.
    QString where = QStringLiteral(" WHERE 1=1");
    QVariantList params;
    const std::pair<const char *, QString> filters[] = {
        {"gpempresa", company}, {"gpgrupo", group}, {"dniperson", dni}, {"gpopcional", option}};
    // The column names come from the fixed list above; the values are bound as parameters. A value
    // whose codeKey is empty adds no condition.
    for (const auto &[column, value] : filters)
        if (!codeKey(value).isEmpty()) {
            where += QStringLiteral(" AND %1=?").arg(QLatin1String(column));
            params << codeText(value);
        }
    const Rows rows = m_db.QuerySELECT(
        QStringLiteral("SELECT codperson,dniperson,gpempresa,gpgrupo,gpopcional,horario,sueldo FROM personal")
            + where + QStringLiteral(" ORDER BY codperson"),
        params);
    if (m_db.lastFailed())
        return std::nullopt;
    QList<RecordEmployee> out;
    for (const QVariantList &r : rows) {
        auto t = [&r](int i) { return valueText(r.value(i)).trimmed(); };
        auto c = [&r](int i) { return codeText(valueText(r.value(i))); };
        // Codes go through codeText and the DNI is just trimmed. A salary that is null or not a
        // number becomes 0.
        out.append({c(0), t(1), c(2), c(3), c(4), c(5), r.value(6).toDouble()});
    }
    return out;
}

std::optional<QHash<QString, QList<RecordPunch>>> OlderPeriodStore::recordPunches(const QStringList &employees,
                                                                                 const QDate &first,
                                                                                 const QDate &last)
{
    QHash<QString, QList<RecordPunch>> out;
    if (employees.isEmpty())
        return out;
    const QVariantList params = employeeDaysParams(first, last, employees);
    // The colon test on the third character keeps clock times such as 08:15 and drops leave rows.
    // COALESCE is needed because a null control compared with 'XX' gives null, which would drop
    // the row.
    const Rows rows = m_db.QuerySELECT(
        QStringLiteral("SELECT codpersona,fecha,hora,equipo FROM asiste WHERE fecha BETWEEN ? AND ?"
                       " AND COALESCE(control,'')<>'XX' AND SUBSTRING(hora,3,1)=':' AND codpersona IN (")
            + joinedRepeats(QStringLiteral("?"), employees.size()) + QStringLiteral(") ORDER BY codpersona,fecha,hora"),
        params);
    if (m_db.lastFailed())
        return std::nullopt;
    for (const QVariantList &r : rows)
        out[codeKey(valueText(r.value(0)))].append(
            {valueDate(r.value(1)), valueText(r.value(2)).trimmed(), valueText(r.value(3)).trimmed()});
    return out;
}

} // namespace velmor
