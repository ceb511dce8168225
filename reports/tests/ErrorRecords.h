#pragma once
// The failure records of the program's error table in the working folder.

#include "dbase/DbfTable.h"

#include <QString>
#include <QStringList>

namespace velmor::reports::test {

inline QStringList errorRecords(const QString &table = QStringLiteral("velmorerr.log"))
{
    DbfTable t;
    QStringList out;
    if (!t.open(table, DbfTable::OpenMode::ReadOnly))
        return out;
    for (quint32 i = 1; i < t.recordCount(); ++i) // the first record is the empty one
        out.append(t.readRecord(i).value(1).toString().trimmed());
    return out;
}

} // namespace velmor::reports::test
