#pragma once
// Schedules (`horario`) and the daily shift programme (`tareos`) as a run holds them in
// memory, with the lookups by code and by employee and date.

#include "worktables/RowFields.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>

namespace velmor {

class RowValues;

struct Schedule {
    QString code; // codhorario
    QString ingreso1, salida1, ingreso2, salida2, ingreso3, salida3;
    std::array<QString, 5> tolerance; // toleranci1 .. toleranci5
    QString descanso;                 // rest-day tokens "DO_", "LU_", ...
    QString thorario;                 // "N" normal, "V" varied
    QString cierredia;                // break
    QString tipojornad;
    QString corteds; // day-cut time
    QString horactref;
    // The six columns of each weekday of a varied schedule, by weekdayIndex (0 = Sunday:
    // domingo .. domingo5), and the weekday hours (hordom, horlun, ... as storedDayHours
    // takes them).
    std::array<std::array<QString, 6>, 7> week;
    std::array<QString, 7> weekHours;

    bool isNormal() const { return thorario.trimmed() == QLatin1String("N"); }
    // The shift of that day crosses midnight: a normal schedule by its first entry and its
    // exits, a varied one by the first four columns of the day's weekday.
    bool crossesMidnight(const QDate &day) const;

    // The columns a loader selects, in the order fromRow expects them.
    static QStringList columns();
    static Schedule fromRow(const RowFields &fields, const QVariantList &row);
};

// The hours of a weekday of a schedule as every reader takes them: its stored total
// (horlun ...), or, when that holds no hours, the total worked out again from the day's six
// columns as the editor works it out now (scheduledDayHours): earlier editors left a night
// negative ("-16:0" for 22:00-06:00) and a day that ends at midnight "**:**".
QString storedDayHours(const QString &stored, const std::array<QString, 6> &day, const QString &threshold,
                       const QString &breakTime);

struct RosterDay {
    QString person; // codperson
    QDate date;
    std::array<QString, 8> ing, sal;
    QString horas, horario, estado;
    std::array<QString, 8> codesc, codcic, codmat, codsec;
    QString tft, tet;

    // The rostered shift crosses midnight (first and second pairs).
    bool crossesMidnight() const;

    static QStringList columns();
    static RosterDay fromRow(const RowFields &fields, const QVariantList &row);
};

// The places of the roster columns in the rows of one read, found once for all its rows: a
// roster is a row for every employee and day, and each row has some fifty columns. A column
// the rows do not have gives an empty value.
class RosterColumns {
public:
    explicit RosterColumns(const RowFields &fields);
    RosterDay day(const QVariantList &row) const;
    // The same from a row handed over by TModulo::QueryEACH.
    RosterDay day(const RowValues &row) const;

private:
    template <class Text, class Date>
    RosterDay build(const Text &text, const Date &date) const;

    int m_person, m_date, m_horas, m_horario, m_estado, m_tft, m_tet;
    int m_ing[8], m_sal[8], m_codesc[8], m_codcic[8], m_codmat[8], m_codsec[8];
};

class ScheduleSet {
public:
    ScheduleSet() = default;
    explicit ScheduleSet(const QList<Schedule> &schedules);
    static ScheduleSet fromRows(const QStringList &names, const QList<QVariantList> &rows);

    const Schedule *find(const QString &code) const;
    const QList<Schedule> &all() const { return m_list; }

private:
    QList<Schedule> m_list;
    QHash<QString, int> m_byCode;
};

class RosterSet {
public:
    RosterSet() = default;
    explicit RosterSet(const QList<RosterDay> &days);
    static RosterSet fromRows(const QStringList &names, const QList<QVariantList> &rows);

    const RosterDay *find(const QString &person, const QDate &date) const;
    const QList<RosterDay> &all() const { return m_list; }

private:
    QList<RosterDay> m_list;
    QHash<QString, int> m_byKey;
};

} // namespace velmor
