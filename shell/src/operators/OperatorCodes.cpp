/*
 * Gives the stored forms of operator codes and passwords and reads them back. A code is
 * reversible: ENCRY makes the key the store searches by and DECRY returns the plain text, while
 * unstorableCodeCharacters lets callers refuse a code that would lose characters on the way. A
 * password is either an Argon2id hash or older scrambled text; verifyPassword tells them apart by
 * the hash prefix and reports through needsRehash when the caller should store a new hash.
 */
#include "OperatorCodes.h"

#include "security/Scramble.h"

#include <sodium.h>

#include <stdexcept>

namespace velmor {

namespace {
void ensureSodium()
{
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("libsodium could not be initialised");
}

QString legacyPassword(const QString &stored)
{
    // New-generation rows hold the whole scrambled password; older rows only the first
    // 32 characters of it, which unscramble to its first 16 characters.
    const QString text = stored.trimmed();
    return (text.size() > kOldCodeWidth ? DECRY(text) : DECRY(text.left(kOldCodeWidth))).trimmed();
}
} // namespace

QString storedCodeKey(const QString &code)
{
    return ENCRY(code.trimmed());
}

QString oldStoredCodeKey(const QString &code)
{
    return ENCRY(code).left(kOldCodeWidth);
}

QString plainCode(const QString &storedCode)
{
    return DECRY(storedCode.trimmed()).trimmed();
}

QString unstorableCodeCharacters(const QString &code)
{
    QString refused;
    // Capitals come first because they can be other characters, even more of them: ß becomes SS.
    const QString upper = code.toUpper();
    for (qsizetype i = 0; i < upper.size(); ++i) {
        // A character beyond the first plane is two halves; they go together.
        const qsizetype n = upper.at(i).isHighSurrogate() && i + 1 < upper.size() ? 2 : 1;
        const QString one = upper.mid(i, n);
        if (!legacyBytesHold(one) && !refused.contains(one))
            refused += one;
        // The loop adds one itself, so a pair moves on by two in all.
        i += n - 1;
    }
    return refused;
}

QString hashPassword(const QString &password)
{
    ensureSodium();
    // Trimmed just as verifyPassword trims what is typed, or an outer blank would keep the
    // password from matching.
    const QByteArray plain = password.trimmed().toUtf8();
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, plain.constData(), static_cast<unsigned long long>(plain.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        throw std::runtime_error("out of memory while hashing a password");
    return QString::fromLatin1(hash);
}

bool isPasswordHash(const QString &stored)
{
    return stored.trimmed().startsWith(QLatin1String("$argon2"));
}

bool verifyPassword(const QString &stored, const QString &typed, bool *needsRehash)
{
    // Cleared at once, so a refused password does not leave the flag set.
    if (needsRehash)
        *needsRehash = false;
    const QString text = stored.trimmed();
    if (isPasswordHash(text)) {
        ensureSodium();
        const QByteArray hash = text.toLatin1();
        const QByteArray plain = typed.trimmed().toUtf8();
        if (crypto_pwhash_str_verify(hash.constData(), plain.constData(), static_cast<unsigned long long>(plain.size()))
            != 0)
            return false;
        // Set when the hash was made with other limits than the interactive ones used now.
        if (needsRehash)
            *needsRehash = crypto_pwhash_str_needs_rehash(hash.constData(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                                          crypto_pwhash_MEMLIMIT_INTERACTIVE)
                           != 0;
        return true;
    }
    if (legacyPassword(text) != typed.trimmed())
        return false;
    // Scrambled text that matches always asks to be replaced by a hash.
    if (needsRehash)
        *needsRehash = true;
    return true;
}

} // namespace velmor
