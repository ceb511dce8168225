/*
 * Builds the repeated marks and the bound values of a read. The two must agree: one '?' for each
 * employee, with the values in statement order.
 */
#include "StoreStatements.h"

#include "time/Calendar.h"

namespace velmor {

QString joinedRepeats(const QString &one, qsizetype count)
{
    QStringList all;
    all.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        all << one;
    return all.join(QLatin1Char(','));
}

QVariantList employeeDaysParams(const QDate &first, const QDate &last, const QStringList &employees,
                                const QVariantList &between)
{
    // Days 1 to 31 March bind 1 March and 1 April.
    QVariantList params{sqlDate(first), sqlDate(last.addDays(1))};
    params.reserve(2 + between.size() + employees.size());
    params.append(between);
    for (const QString &e : employees)
        params << e;
    return params;
}

} // namespace velmor
