#pragma once
// The holiday calendar of a run: loaded once (from the work table "fferiado" or from the
// database) and looked up in memory.

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariantList>

#include <optional>

namespace velmor {

struct Holiday {
    QDate date;
    QString name; // the calendar's `tipo`: the holiday's description
};

struct HolidayLookup {
    bool found = false;
    QString name;
};

class HolidayCalendar {
public:
    HolidayCalendar() = default;
    explicit HolidayCalendar(const QList<Holiday> &holidays);

    // Rows of `fecha` and `tipo`, in this order (the first row of a date wins).
    static HolidayCalendar fromRows(const QList<QVariantList> &rows);
    // The work table built from the "FERIADO" template ("fferiado" by default).
    static std::optional<HolidayCalendar> fromWorkTable(const QString &tableName = QStringLiteral("fferiado"),
                                                        QString *error = nullptr);

    HolidayLookup find(const QDate &date) const;
    const QList<Holiday> &holidays() const { return m_holidays; }

private:
    QList<Holiday> m_holidays;
    QHash<QDate, int> m_byDate;
};

// {true, description} when the date is a holiday, else {false, ""}.
HolidayLookup FFERIADO(const HolidayCalendar &calendar, const QDate &date);

} // namespace velmor
