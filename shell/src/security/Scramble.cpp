/*
 * Scrambles bytes by XOR with a running 32-bit state derived from a key and a mixing constant, and
 * wraps the result as hexadecimal text. Text goes through the Windows-1252 conversion at the end
 * of the file before it is scrambled and after it is unscrambled, while the byte forms skip that
 * step. Overloads without a settings argument read the process-wide settings, so those must be in
 * place first and be the same when the value is read back.
 */
#include "Scramble.h"

#include "SecuritySettings.h"


namespace velmor {

QByteArray scrambleBytes(const QByteArray &data, const QByteArray &key, std::uint32_t mixConstant)
{
    if (data.isEmpty())
        return {};
    std::uint32_t state = 0;
    for (char byte : key) {
        if (byte == '\0')
            break;
        // The cast to signed char gives the same state where plain char is unsigned: byte 0xE9
        // counts as -23, added modulo 2^32. The low three bits of the byte set the shift, so 'A'
        // (65) shifts by 1.
        const auto c = static_cast<std::int32_t>(static_cast<signed char>(byte));
        const std::uint32_t sum = state + static_cast<std::uint32_t>(c);
        state = (sum << (static_cast<std::uint32_t>(c) & 7u)) ^ mixConstant;
    }
    QByteArray out(data.size(), '\0');
    for (qsizetype i = 0; i < data.size(); ++i) {
        // The state moves on without looking at the data, which is why a second pass with the same
        // key and constant restores the input.
        out[i] = static_cast<char>(static_cast<unsigned char>(data[i]) ^ (state & 0xFFu));
        // Rotates left by one bit, so the top bit comes back at the bottom: 0x80000001 becomes
        // 0x00000003.
        state = (state << 1) | (state >> 31);
    }
    return out;
}

QByteArray ENCRYPT(const QByteArray &data, const QByteArray &key)
{
    return scrambleBytes(data, key, currentSecurity().mixConstant);
}

QByteArray DECRYPT(const QByteArray &data, const QByteArray &key)
{
    return ENCRYPT(data, key);
}

QString ENCRY(const QString &text, const SecuritySettings &settings)
{
    // The blanks are added after the conversion, so they are 16 bytes: "AB" gives 18 bytes and 36
    // digits.
    const QByteArray plain = toLegacyBytes(text) + QByteArray(16, ' ');
    const QByteArray scrambled = scrambleBytes(plain, settings.programKey.toLatin1(), settings.mixConstant);
    return QString::fromLatin1(scrambled.toHex().toUpper());
}

QString ENCRY(const QString &text)
{
    return ENCRY(text, currentSecurity());
}

namespace {
bool isHexText(const QString &text)
{
    if (text.size() % 2 != 0)
        return false;
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        const bool hex = (u >= '0' && u <= '9') || (u >= 'A' && u <= 'F') || (u >= 'a' && u <= 'f');
        if (!hex)
            return false;
    }
    return true;
}
} // namespace

QString DECRY(const QString &hex, const SecuritySettings &settings)
{
    // QByteArray::fromHex skips characters that are not hexadecimal instead of failing, so the
    // text is checked beforehand.
    if (hex.isEmpty() || !isHexText(hex))
        return {};
    const QByteArray bytes = QByteArray::fromHex(hex.toLatin1());
    return fromLegacyBytes(scrambleBytes(bytes, settings.programKey.toLatin1(), settings.mixConstant));
}

QString DECRY(const QString &hex)
{
    return DECRY(hex, currentSecurity());
}

namespace {
const QByteArray kEncryTail(16, ' ');

bool isHexBytes(const QByteArray &text)
{
    if (text.size() % 2 != 0)
        return false;
    for (char c : text) {
        const bool hex = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
        if (!hex)
            return false;
    }
    return true;
}
} // namespace

QByteArray ENCRYBYTES(const QByteArray &plain, const SecuritySettings &settings)
{
    return scrambleBytes(plain + kEncryTail, settings.programKey.toLatin1(), settings.mixConstant).toHex().toUpper();
}

QByteArray ENCRYBYTES(const QByteArray &plain)
{
    return ENCRYBYTES(plain, currentSecurity());
}

std::optional<QByteArray> DECRYBYTES(const QByteArray &hex)
{
    return DECRYBYTES(hex, currentSecurity());
}

std::optional<QByteArray> DECRYBYTES(const QByteArray &hex, const SecuritySettings &settings)
{
    const QByteArray text = hex.trimmed();
    // An empty input to ENCRYBYTES gives exactly 32 digits, which pass here and yield an empty
    // array, distinct from nullopt.
    if (text.size() < 2 * kEncryTail.size() || !isHexBytes(text))
        return std::nullopt;
    QByteArray plain = scrambleBytes(QByteArray::fromHex(text), settings.programKey.toLatin1(), settings.mixConstant);
    if (!plain.endsWith(kEncryTail))
        return std::nullopt;
    // Takes off just the 16 added bytes; blanks that ended the original data stay.
    plain.chop(kEncryTail.size());
    return plain;
}

// Windows-1252 differs from Latin-1 only in 0x80..0x9F; those are mapped by table so
// the conversion does not depend on which codecs this Qt build carries.
namespace {
// Indexed by byte minus 0x80, so entry 0 is the euro sign. The five bytes without a character
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the code of the same number and so survive a round trip.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
}

QByteArray toLegacyBytes(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            out.append(static_cast<char>(u));
            continue;
        }
        char mapped = '?';
        for (int i = 0; i < 32; ++i) {
            if (kCp1252High[i] == u) {
                mapped = static_cast<char>(0x80 + i);
                break;
            }
        }
        out.append(mapped);
    }
    return out;
}

bool legacyBytesHold(const QString &text)
{
    // A lost character comes back as '?' and differs from the original, while a real '?' compares
    // equal.
    return fromLegacyBytes(toLegacyBytes(text)) == text;
}

QString fromLegacyBytes(const QByteArray &bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (char b : bytes) {
        const auto u = static_cast<unsigned char>(b);
        out.append(u >= 0x80 && u < 0xA0 ? QChar(kCp1252High[u - 0x80]) : QChar(char16_t(u)));
    }
    return out;
}

} // namespace velmor
