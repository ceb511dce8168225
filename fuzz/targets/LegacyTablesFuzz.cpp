// The older installation's table files as the migration reads them: the input is one of
// its ten files (chosen by the first byte), read record by record into the rows its
// database table receives. A file it cannot read gives the migration's error.

#include "FuzzTarget.h"
#include "LegacyMigration.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace velmor::schema;
    velmor::fuzz::FuzzInput input(data, size);
    const QStringList files = legacyFiles();
    const QString file = files.at(input.byte() % files.size());
    const std::vector<std::uint8_t> bytes = input.rest();
    const std::string path = velmor::fuzz::writeInputFile("legacy.dbf", bytes.data(), bytes.size());
    try {
        const LegacyTableReader reader(QString::fromStdString(path), file);
        const quint32 records = reader.recordCount();
        for (quint32 i = 0; i < records && i < 100000; ++i)
            reader.row(i);
    } catch (const MigrationError &) {
        // the whole run would end with "Error al Procesar Datos"
    }
    return 0;
}
