#pragma once
// How operator codes, names and passwords are kept in `aoperador`: codes and names as
// scrambled text, passwords as salted hashes. Two generations of stored codes coexist:
// the full scrambled text of the trimmed code (more than 32 characters) and, in older
// rows, only its first 32 characters.

#include <QString>

namespace velmor {

inline constexpr int kOldCodeWidth = 32;

// The stored code of a new-generation row.
QString storedCodeKey(const QString &code);
// The stored code of an old-generation row.
QString oldStoredCodeKey(const QString &code);
// True when a stored code is of the new generation.
inline bool isNewGeneration(const QString &storedCode) { return storedCode.trimmed().size() > kOldCodeWidth; }
// The plain code of a stored code of either generation (trimmed).
QString plainCode(const QString &storedCode);
// The characters of `code`, in capitals as the code fields make them, that the stored
// form cannot hold (it keeps the system's code page, anything else becomes "?"); empty
// when the code can be stored as it is.
QString unstorableCodeCharacters(const QString &code);

// What the code fields say of the characters they refuse.
inline QString codeCharactersHint()
{
    return QStringLiteral("Solo letras, numeros y signos del juego de caracteres del sistema (Windows-1252)");
}

// The operator's message for a code holding the characters `refused`.
inline QString unstorableCodeMessage(const QString &refused)
{
    return QStringLiteral("El Codigo no puede tener los caracteres %1: %2").arg(refused, codeCharactersHint());
}

// Password hashes (libsodium's Argon2id string form, salt and parameters included).
QString hashPassword(const QString &password);
bool isPasswordHash(const QString &stored);

// Checks a typed password against what `claveop` holds: a hash, or the scrambled text of
// earlier versions (whole password compared, trimmed on both sides). `needsRehash` is set
// when the password matched and what is stored should be replaced by a fresh hash.
bool verifyPassword(const QString &stored, const QString &typed, bool *needsRehash = nullptr);

// Width of `claveop` a hash needs.
inline constexpr int kPasswordColumnWidth = 128;

} // namespace velmor
