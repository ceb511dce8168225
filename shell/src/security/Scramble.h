#pragma once
// The byte scramble that keeps stored values from casual reading, and its hexadecimal
// text form used in text columns, files and command lines.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

namespace velmor {

struct SecuritySettings;

// One routine under two names: scrambling and unscrambling are the same operation.
// The key is used up to its first zero byte; an empty key returns the data unchanged.
QByteArray scrambleBytes(const QByteArray &data, const QByteArray &key, std::uint32_t mixConstant);
QByteArray ENCRYPT(const QByteArray &data, const QByteArray &key);
QByteArray DECRYPT(const QByteArray &data, const QByteArray &key);

// Text followed by 16 blanks, scrambled with the program key, as upper-case hexadecimal.
QString ENCRY(const QString &text);
QString ENCRY(const QString &text, const SecuritySettings &settings);

// The reverse of ENCRY; trailing blanks stay (callers trim). Text that is not valid
// hexadecimal (odd length or other characters) gives an empty text.
QString DECRY(const QString &hex);
QString DECRY(const QString &hex, const SecuritySettings &settings);

// The byte form of ENCRY, for whole files: the bytes followed by 16 blanks, scrambled with
// the program key, as upper-case hexadecimal.
QByteArray ENCRYBYTES(const QByteArray &plain);
QByteArray ENCRYBYTES(const QByteArray &plain, const SecuritySettings &settings);
// The reverse of ENCRYBYTES, without the 16 blanks. Blanks and line ends around the text
// are ignored. Nothing for text that is not such hexadecimal (odd length, other
// characters, shorter than the 16 blanks) or that does not end in the 16 blanks once
// unscrambled (scrambled with another key, or not scrambled at all).
std::optional<QByteArray> DECRYBYTES(const QByteArray &hex);
std::optional<QByteArray> DECRYBYTES(const QByteArray &hex, const SecuritySettings &settings);

// Texts of the system are stored in the Windows code page its installations use.
// Characters the code page cannot hold become '?'.
QByteArray toLegacyBytes(const QString &text);
QString fromLegacyBytes(const QByteArray &bytes);
// True when the code page holds every character of `text`, so it is stored as it is.
bool legacyBytesHold(const QString &text);

} // namespace velmor
