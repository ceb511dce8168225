/*
 * Turns database rows into schedules and roster days and finds them again, schedules by code and
 * roster days by person and date. The columns() functions give the names to select, and the
 * readers locate values by those names, so the order of a result does not matter. Both sets keep a
 * list and a hash of positions into it, built once in their constructors, where the first row of a
 * key wins.
 */
#include "time/ShiftData.h"

#include "db/RowValues.h"

#include "time/Calendar.h"
#include "time/TimeText.h"

namespace velmor {

namespace {

// Column prefixes of the weekdays, by weekdayIndex.
const char *const kDayColumns[] = {"domingo", "lunes", "martes", "miercoles", "jueves", "viernes", "sabado"};
const char *const kHourColumns[] = {"hordom", "horlun", "hormar", "hormie", "horjue", "horvie", "horsab"};

QString dayColumn(int weekday, int n)
{
    // The first column of a day has no number: weekday 1 gives lunes for n = 0 and lunes3 for n =
    // 3.
    const QString base = QString::fromLatin1(kDayColumns[weekday]);
    return n == 0 ? base : base + QString::number(n);
}

QString rosterKey(const QString &person, const QDate &date)
{
    // An empty code or an invalid date would still produce a key, so the constructor of RosterSet
    // and its find reject both before calling this.
    return codeKey(person) + QLatin1Char('|') + date.toString(QStringLiteral("yyyyMMdd"));
}

} // namespace

bool Schedule::crossesMidnight(const QDate &day) const
{
    // A normal schedule has one set of times for all days and passes its first and third pairs,
    // leaving out the second. Otherwise the first four times of that weekday are used. The day
    // should be valid, since an invalid one would select Sunday's times.
    if (isNormal())
        return dayCrossesMidnight(ingreso1, salida1, ingreso3, salida3);
    const auto &cols = week[weekdayIndex(day)];
    return dayCrossesMidnight(cols[0], cols[1], cols[2], cols[3]);
}

QStringList Schedule::columns()
{
    QStringList c = {QStringLiteral("codhorario"), QStringLiteral("ingreso1"), QStringLiteral("salida1"),
                     QStringLiteral("ingreso2"),   QStringLiteral("salida2"),  QStringLiteral("ingreso3"),
                     QStringLiteral("salida3")};
    for (int i = 1; i <= 5; ++i)
        c << QStringLiteral("toleranci%1").arg(i);
    c << QStringLiteral("descanso") << QStringLiteral("thorario") << QStringLiteral("cierredia")
      << QStringLiteral("tipojornad") << QStringLiteral("corteds") << QStringLiteral("horactref");
    // Six time columns for each of seven days make 42 names, Sunday's first. With the 18 before
    // and the 7 for hours after them the list has 67. A column added here also needs reading in
    // fromRow.
    for (int d = 0; d < 7; ++d)
        for (int n = 0; n < 6; ++n)
            c << dayColumn(d, n);
    for (int d = 0; d < 7; ++d)
        c << QString::fromLatin1(kHourColumns[d]);
    return c;
}

Schedule Schedule::fromRow(const RowFields &f, const QVariantList &row)
{
    Schedule s;
    s.code = f.text(row, QStringLiteral("codhorario"));
    s.ingreso1 = f.text(row, QStringLiteral("ingreso1"));
    s.salida1 = f.text(row, QStringLiteral("salida1"));
    s.ingreso2 = f.text(row, QStringLiteral("ingreso2"));
    s.salida2 = f.text(row, QStringLiteral("salida2"));
    s.ingreso3 = f.text(row, QStringLiteral("ingreso3"));
    s.salida3 = f.text(row, QStringLiteral("salida3"));
    for (int i = 0; i < 5; ++i)
        s.tolerance[i] = f.text(row, QStringLiteral("toleranci%1").arg(i + 1));
    s.descanso = f.text(row, QStringLiteral("descanso"));
    s.thorario = f.text(row, QStringLiteral("thorario"));
    s.cierredia = f.text(row, QStringLiteral("cierredia"));
    s.tipojornad = f.text(row, QStringLiteral("tipojornad"));
    s.corteds = f.text(row, QStringLiteral("corteds"));
    s.horactref = f.text(row, QStringLiteral("horactref"));
    for (int d = 0; d < 7; ++d) {
        for (int n = 0; n < 6; ++n)
            s.week[d][n] = f.text(row, dayColumn(d, n));
        // This must come after the day's times, horactref and cierredia have been filled, because
        // storedDayHours may recalculate from them.
        s.weekHours[d] =
            storedDayHours(f.text(row, QString::fromLatin1(kHourColumns[d])), s.week[d], s.horactref, s.cierredia);
    }
    return s;
}

QString storedDayHours(const QString &stored, const std::array<QString, 6> &day, const QString &threshold,
                       const QString &breakTime)
{
    // Earlier editors also counted a break back at midnight as a day longer than 24 hours
    // ("31:00" for 18:00-23:00 + 00:00-02:00).
    const QString hours = stored.trimmed();
    // A stored value is kept, blanks included, unless it is negative, marked invalid or above 1440
    // minutes. So 24:00 stays, while 31:00, which is 1860 minutes, is calculated again from the
    // day's times.
    if (!hours.startsWith(QLatin1Char('-')) && hours != kInvalidTime && minutesOfClock(hours) <= 24 * 60)
        return stored;
    return scheduledDayHours(QStringList(day.begin(), day.end()), threshold, breakTime);
}

bool RosterDay::crossesMidnight() const
{
    // Only the first two pairs of times are examined; pairs three to eight play no part.
    return dayCrossesMidnight(ing[0], sal[0], ing[1], sal[1]);
}

QStringList RosterDay::columns()
{
    QStringList c = {QStringLiteral("codperson"), QStringLiteral("fecha")};
    for (int i = 1; i <= 8; ++i)
        c << QStringLiteral("ing%1").arg(i) << QStringLiteral("sal%1").arg(i);
    c << QStringLiteral("horas") << QStringLiteral("horario") << QStringLiteral("estado");
    // All eight numbers of one prefix come before the next prefix, giving 32 names here and 55 in
    // the whole list.
    for (const char *prefix : {"codesc", "codcic", "codmat", "codsec"})
        for (int i = 1; i <= 8; ++i)
            c << QString::fromLatin1(prefix) + QString::number(i);
    c << QStringLiteral("tft") << QStringLiteral("tet");
    return c;
}

RosterColumns::RosterColumns(const RowFields &f)
    : m_person(f.indexOf(QStringLiteral("codperson"))), m_date(f.indexOf(QStringLiteral("fecha"))),
      m_horas(f.indexOf(QStringLiteral("horas"))), m_horario(f.indexOf(QStringLiteral("horario"))),
      m_estado(f.indexOf(QStringLiteral("estado"))), m_tft(f.indexOf(QStringLiteral("tft"))),
      m_tet(f.indexOf(QStringLiteral("tet")))
{
    // Member arrays count from 0 but column names from 1, so place 0 belongs to ing1. Looking the
    // names up once here spares a search by name for every row.
    for (int i = 0; i < 8; ++i) {
        const QString n = QString::number(i + 1);
        m_ing[i] = f.indexOf(QStringLiteral("ing") + n);
        m_sal[i] = f.indexOf(QStringLiteral("sal") + n);
        m_codesc[i] = f.indexOf(QStringLiteral("codesc") + n);
        m_codcic[i] = f.indexOf(QStringLiteral("codcic") + n);
        m_codmat[i] = f.indexOf(QStringLiteral("codmat") + n);
        m_codsec[i] = f.indexOf(QStringLiteral("codsec") + n);
    }
}

template <class Text, class Date>
RosterDay RosterColumns::build(const Text &text, const Date &date) const
{
    // The two callables turn a column's place into text or a date, so both kinds of row share this
    // one mapping. A new roster field needs a place in the constructor and a line here.
    RosterDay r;
    r.person = text(m_person);
    r.date = date(m_date);
    for (int i = 0; i < 8; ++i) {
        r.ing[i] = text(m_ing[i]);
        r.sal[i] = text(m_sal[i]);
        r.codesc[i] = text(m_codesc[i]);
        r.codcic[i] = text(m_codcic[i]);
        r.codmat[i] = text(m_codmat[i]);
        r.codsec[i] = text(m_codsec[i]);
    }
    r.horas = text(m_horas);
    r.horario = text(m_horario);
    r.estado = text(m_estado);
    r.tft = text(m_tft);
    r.tet = text(m_tet);
    return r;
}

RosterDay RosterColumns::day(const QVariantList &row) const
{
    // A place outside the row, including a negative one, reads as an empty QVariant, so a short
    // row does not cause an access out of range.
    const auto at = [&row](int i) { return i >= 0 && i < row.size() ? row[i] : QVariant(); };
    return build([&at](int i) { return valueText(at(i)); }, [&at](int i) { return valueDate(at(i)); });
}

RosterDay RosterColumns::day(const RowValues &row) const
{
    return build([&row](int i) { return row.text(i); }, [&row](int i) { return row.date(i); });
}

RosterDay RosterDay::fromRow(const RowFields &f, const QVariantList &row)
{
    // The places are looked up again on each call. For many rows build one RosterColumns and reuse
    // it, as RosterSet::fromRows does.
    return RosterColumns(f).day(row);
}

ScheduleSet::ScheduleSet(const QList<Schedule> &schedules) : m_list(schedules)
{
    for (int i = 0; i < m_list.size(); ++i) {
        const QString key = codeKey(m_list.at(i).code);
        // The first schedule with a code wins; one with an empty code stays in the list but cannot
        // be found.
        if (!key.isEmpty() && !m_byCode.contains(key))
            m_byCode.insert(key, i);
    }
}

ScheduleSet ScheduleSet::fromRows(const QStringList &names, const QList<QVariantList> &rows)
{
    const RowFields f(names);
    QList<Schedule> list;
    list.reserve(rows.size());
    for (const QVariantList &row : rows)
        list.append(Schedule::fromRow(f, row));
    return ScheduleSet(list);
}

const Schedule *ScheduleSet::find(const QString &code) const
{
    const QString key = codeKey(code);
    if (key.isEmpty())
        return nullptr;
    const auto it = m_byCode.constFind(key);
    // The pointer leads into this set's list and must not outlive it.
    return it == m_byCode.constEnd() ? nullptr : &m_list[*it];
}

RosterSet::RosterSet(const QList<RosterDay> &days) : m_list(days)
{
    // Read through at(): the list is shared with the caller's, and is not copied.
    for (int i = 0; i < m_list.size(); ++i) {
        const RosterDay &day = m_list.at(i);
        // Such rows stay in the list without a key, so find cannot return them.
        if (codeKey(day.person).isEmpty() || !day.date.isValid())
            continue;
        const QString key = rosterKey(day.person, day.date);
        if (!m_byKey.contains(key))
            m_byKey.insert(key, i);
    }
}

RosterSet RosterSet::fromRows(const QStringList &names, const QList<QVariantList> &rows)
{
    const RosterColumns columns{RowFields(names)};
    QList<RosterDay> list;
    list.reserve(rows.size());
    for (const QVariantList &row : rows)
        list.append(columns.day(row));
    return RosterSet(list);
}

const RosterDay *RosterSet::find(const QString &person, const QDate &date) const
{
    // The same test as in the constructor, made before a key is built from unusable parts.
    if (codeKey(person).isEmpty() || !date.isValid())
        return nullptr;
    const auto it = m_byKey.constFind(rosterKey(person, date));
    return it == m_byKey.constEnd() ? nullptr : &m_list[*it];
}

} // namespace velmor
