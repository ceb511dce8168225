#pragma once
// Pictures kept in the database (the report-header logo of ztitulo): the picture's own
// bytes, or, as older installations stored them, "0x" followed by the bytes in
// hexadecimal. Every reader takes both forms through this one function.

#include <QByteArray>

namespace velmor {

// The picture a stored value holds: the decoded bytes of a "0x" + hexadecimal value,
// otherwise the value itself.
QByteArray storedPictureBytes(const QByteArray &stored);

} // namespace velmor
