#pragma once
// Lists of leave days: the earliest and latest date, adding without repeats, the concept
// lookup of the hour-permission form, and the block of consecutive days of one concept
// that a listed permission day belongs to.

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariantList>

#include <optional>

namespace velmor {

std::optional<QDate> FMINDATE(const QList<QDate> &dates);
std::optional<QDate> FMAXDATE(const QList<QDate> &dates);
bool ISDATEEXISTINARRAY(const QList<QDate> &dates, const QDate &date);
void ADDDATE(QList<QDate> &dates, const QDate &date);

// The first row whose first column is the same code as the key (codeKey: capitals, accents
// and trailing blanks as the database compares them): the pair {second column, first
// column}; {"", ""} when none.
QPair<QString, QString> FBUSCAARRAY(const QList<QVariantList> &rows, const QString &key);

// A permission day of an employee's list, in ascending date order.
struct LeaveDay {
    QDate date;
    QString description; // the concept's description
};

// The dates of the block of consecutive days with the same description that holds the
// day at `row`; empty when there is no such row.
QList<QDate> GetRangeDateFromPos(const QList<LeaveDay> &days, int row);

} // namespace velmor
