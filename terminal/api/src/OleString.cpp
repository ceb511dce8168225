// OLE strings as the terminal control's callers hand them over: the byte length in the
// four bytes before the first character, the text in UTF-16, a terminating zero.

#include "ondrasil/ondrasil.h"

#include <cstdlib>
#include <cstring>

extern "C" {

QW_BSTR ondrasil_SysAllocStringLen(const QW_OLECHAR *text, uint32_t length)
{
    const std::size_t bytes = static_cast<std::size_t>(length) * sizeof(QW_OLECHAR);
    auto *block = static_cast<unsigned char *>(std::malloc(sizeof(uint32_t) + bytes + sizeof(QW_OLECHAR)));
    if (!block)
        return nullptr;
    const uint32_t stored = static_cast<uint32_t>(bytes);
    std::memcpy(block, &stored, sizeof stored);
    auto *chars = reinterpret_cast<QW_OLECHAR *>(block + sizeof(uint32_t));
    if (text)
        std::memcpy(chars, text, bytes);
    else
        std::memset(chars, 0, bytes);
    chars[length] = 0;
    return chars;
}

QW_BSTR ondrasil_SysAllocString(const QW_OLECHAR *text)
{
    if (!text)
        return nullptr;
    uint32_t length = 0;
    while (text[length])
        ++length;
    return ondrasil_SysAllocStringLen(text, length);
}

void ondrasil_SysFreeString(QW_BSTR text)
{
    if (text)
        std::free(reinterpret_cast<unsigned char *>(text) - sizeof(uint32_t));
}

uint32_t ondrasil_SysStringLen(QW_BSTR text)
{
    if (!text)
        return 0;
    uint32_t bytes = 0;
    std::memcpy(&bytes, reinterpret_cast<unsigned char *>(text) - sizeof(uint32_t), sizeof bytes);
    return bytes / sizeof(QW_OLECHAR);
}

} // extern "C"
