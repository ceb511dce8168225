// Scrambled texts of the system (columns, files, command lines) read back.

#include "FuzzSecurity.h"
#include "FuzzTarget.h"
#include "security/Scramble.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace velmor;
    fuzz::useFixedSecurity();
    fuzz::FuzzInput input(data, size);
    const QByteArray bytes = input.restBytes();
    DECRY(QString::fromLatin1(bytes));
    DECRYBYTES(bytes);
    DECRYPT(bytes, QByteArrayLiteral("K3y"));
    return 0;
}
