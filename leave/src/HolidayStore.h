#pragma once
// The holiday calendar `feriado`: one row per date with its reason.

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace velmor {

class TModulo;

struct HolidayRow {
    QDate fecha;
    QString tipo; // the reason
};

class HolidayStore {
public:
    explicit HolidayStore(TModulo &db) : m_db(db) {}

    std::optional<QList<HolidayRow>> holidays(); // by date
    std::optional<bool> exists(const QDate &date);
    bool insert(const HolidayRow &row);
    // Moves the holiday of `oldDate` to the row's date and reason; false when it failed
    // (a date that belongs to another holiday is refused by the key).
    bool update(const QDate &oldDate, const HolidayRow &row);
    bool remove(const QDate &date);

private:
    TModulo &m_db;
};

} // namespace velmor
