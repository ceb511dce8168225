#include "StoredPicture.h"

namespace velmor {

namespace {
bool hexDigits(const QByteArray &text)
{
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
            return false;
    return true;
}
} // namespace

QByteArray storedPictureBytes(const QByteArray &stored)
{
    // No picture format begins with the characters "0x", so the two forms cannot be mistaken.
    if (stored.size() < 2 || stored.at(0) != '0' || (stored.at(1) != 'x' && stored.at(1) != 'X'))
        return stored;
    const QByteArray hex = stored.mid(2).trimmed();
    if (hex.size() % 2 != 0 || !hexDigits(hex))
        return stored;
    return QByteArray::fromHex(hex);
}

} // namespace velmor
