/*
 * Finds the position of a numbered column in a bpdata row and supplies the column names. The enum
 * and the name list both expand VELMOR_BPDATA_COLUMNS, so a position in one fits the other.
 */
#include "DayRow.h"

namespace velmor {

namespace bp {
namespace {
Column offset(Column first, int n, int count, Column rest = ColumnCount, int restFrom = 0)
{
    if (n >= 1 && n <= count)
        return Column(first + n - 1);
    // Columns 4 to 8 of these families do not follow column 3 in the table, so they count from a
    // second start: ing(5) is ing4 + 5 - 4, which is ing5.
    if (rest != ColumnCount && n >= restFrom && n <= 8)
        return Column(rest + n - restFrom);
    // ColumnCount stands for no such column; it is one past the end of DayRow's array and must not
    // be used as an index.
    return ColumnCount;
}
} // namespace

Column marca(int n) { return offset(marca1, n, 20); }
Column ing(int n) { return offset(ing1, n, 3, ing4, 4); }
Column sal(int n) { return offset(sal1, n, 3, sal4, 4); }
Column tar(int n) { return offset(tar1, n, 3, tar4, 4); }
Column sala(int n) { return offset(sala1, n, 3, sala4, 4); }
Column codesc(int n) { return offset(codesc1, n, 3, codesc4, 4); }
Column codsec(int n) { return offset(codsec1, n, 3, codsec4, 4); }
Column codmat(int n) { return offset(codmat1, n, 3, codmat4, 4); }
Column codcic(int n) { return offset(codcic1, n, 8); }
} // namespace bp

const QStringList &bpdataColumns()
{
#define VELMOR_COLUMN_NAME(name) QStringLiteral(#name),
    static const QStringList names = {VELMOR_BPDATA_COLUMNS(VELMOR_COLUMN_NAME)};
#undef VELMOR_COLUMN_NAME
    return names;
}

bool isNumberColumn(bp::Column c)
{
    switch (c) {
    case bp::shora:
    case bp::sdia:
    case bp::smes:
    case bp::stot:
    case bp::sdes:
    case bp::sueldot:
    case bp::comseguro:
        return true;
    default:
        return false;
    }
}

} // namespace velmor
