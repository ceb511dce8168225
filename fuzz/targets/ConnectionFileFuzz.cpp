// The connection files ("Conexvelf.da2" and the older one) read at start-up.

#include "FuzzSecurity.h"
#include "FuzzTarget.h"
#include "db/ConnectionFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace velmor;
    fuzz::useFixedSecurity();
    const QString path = QString::fromStdString(fuzz::writeInputFile("Conexvelf.da2", data, size));
    readConnectionFile(path);
    readOlderConnectionFile(path);
    return 0;
}
