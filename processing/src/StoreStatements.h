#pragma once
// Pieces of the statements the processing stores send: the marks of a list of bound values
// and the values of a read over some employees' days.

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace velmor {

// `one` written `count` times, joined by commas: the '?' of an IN list, or the row groups
// of a multi-row INSERT.
QString joinedRepeats(const QString &one, qsizetype count);

// The values of a read over the days first..last of some employees, in the order the
// statements bind them: the first day, the day after the last (the hours of the last day
// count), the values of any condition in between, then each employee's code.
QVariantList employeeDaysParams(const QDate &first, const QDate &last, const QStringList &employees,
                                const QVariantList &between = {});

} // namespace velmor
