// dBase III tables as the program finds them in its folder: the header, the fields and
// every record of a file that opens.

#include "FuzzTarget.h"
#include "dbase/DbfTable.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace velmor;
    const QString path = QString::fromStdString(fuzz::writeInputFile("table.dbf", data, size));
    DbfTable table;
    if (!table.open(path, DbfTable::OpenMode::ReadOnly))
        return 0;
    const quint32 records = std::min<quint32>(table.recordCount(), 1000);
    for (quint32 i = 0; i < records; ++i) {
        table.readRecord(i);
        table.isDeleted(i);
        for (int field = 0; field < table.fields().size(); ++field)
            table.readRawField(i, field);
    }
    return 0;
}
