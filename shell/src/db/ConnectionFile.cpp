#include "ConnectionFile.h"

#include "PrivateFile.h"
#include "dbase/DbfTable.h"
#include "security/Scramble.h"
#include "security/SecuritySettings.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

#include <cerrno>

namespace velmor {

namespace {
QList<DbfField> connectionFields()
{
    QList<DbfField> fields;
    for (int i = 1; i <= 8; ++i)
        fields.append({QStringLiteral("a%1").arg(i), 'C', i <= 4 ? 32 : 16});
    return fields;
}

QStringList valuesOf(const ConnectionSettings &s)
{
    return {s.database, s.host, s.user, s.password, s.port, s.kind, s.timeout, s.type};
}

ConnectionSettings settingsOf(const QStringList &v)
{
    return {v.value(0), v.value(1), v.value(2), v.value(3), v.value(4), v.value(5), v.value(6), v.value(7)};
}

bool setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

// The stored bytes of fields a1..a8 of the first record.
std::optional<QList<QByteArray>> readFieldBytes(const QString &path, QString *error)
{
    DbfTable table;
    if (!table.open(path, DbfTable::OpenMode::ReadOnly, error))
        return std::nullopt;
    if (table.recordCount() == 0) {
        setError(error, QStringLiteral("%1 holds no record").arg(path));
        return std::nullopt;
    }
    QList<QByteArray> fields;
    for (int i = 1; i <= 8; ++i) {
        const int field = table.fieldIndex(QStringLiteral("a%1").arg(i));
        if (field < 0) {
            setError(error, QStringLiteral("%1 lacks field a%2").arg(path).arg(i));
            return std::nullopt;
        }
        fields.append(table.readRawField(0, field));
    }
    return fields;
}
} // namespace

namespace {
// Every value the form writes is typed text followed by blanks. A field that unscrambles to
// control characters, or to codes the code page leaves unused, was scrambled with other
// keys: for a file of another installation nearly every byte is one of those.
bool readableText(const QString &text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7F || u == 0x81 || u == 0x8D || u == 0x8F || u == 0x90 || u == 0x9D)
            return false;
    }
    return true;
}

// The server kind and the connection type take a handful of values (a record never saved
// holds none): a few files of other keys still unscramble to printable letters, never to
// these.
bool knownKindAndType(const ConnectionSettings &s)
{
    static const QStringList kinds = {QStringLiteral("mysql"), QStringLiteral("odbc"), QStringLiteral("sqlse"),
                                      QStringLiteral("postg")};
    static const QStringList types = {QStringLiteral("lan"), QStringLiteral("wan")};
    return (s.kind.isEmpty() || kinds.contains(s.kind, Qt::CaseInsensitive))
           && (s.type.isEmpty() || types.contains(s.type, Qt::CaseInsensitive));
}

// The values of a connection file: text in every field, a known kind and type.
bool readsAsConnectionFile(const QStringList &rawValues, const ConnectionSettings &s)
{
    for (const QString &v : rawValues)
        if (!readableText(v))
            return false;
    return knownKindAndType(s);
}
} // namespace

std::optional<ConnectionSettings> readConnectionFile(const QString &path, QString *error, bool *otherKeys)
{
    if (otherKeys)
        *otherKeys = false;
    const auto fields = readFieldBytes(path, error);
    if (!fields)
        return std::nullopt;
    QStringList raw;
    QStringList values;
    for (const QByteArray &field : *fields) {
        const QString text = DECRY(QString::fromLatin1(field.trimmed()));
        raw.append(text);
        values.append(text.trimmed());
    }
    if (!readsAsConnectionFile(raw, settingsOf(values))) {
        if (otherKeys)
            *otherKeys = true;
        setError(error, QStringLiteral("%1 was written under other keys than those of this installation (%2)")
                            .arg(path, QString::fromLatin1(kSettingsFileName)));
        return std::nullopt;
    }
    return settingsOf(values);
}

bool createConnectionFile(const QString &path, QString *error)
{
    return DbfTable::create(path, connectionFields(), 1, error, DbfTable::Access::OwnerOnly);
}

bool readableByOthers(const QString &path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && (info.st_mode & (S_IRGRP | S_IROTH)) != 0;
}

namespace {
bool hasConnectionLayout(const DbfTable &table)
{
    const QList<DbfField> expected = connectionFields();
    if (table.fields().size() != expected.size())
        return false;
    for (int i = 0; i < expected.size(); ++i)
        if (table.fields()[i].name.compare(expected[i].name, Qt::CaseInsensitive) != 0
            || table.fields()[i].type != 'C' || table.fields()[i].length != expected[i].length)
            return false;
    return true;
}
} // namespace

bool makeConnectionFilePrivate(const QString &path, bool *changed, QString *why)
{
    return makeFilePrivate(path, changed, why);
}

namespace {
// The values anyone may read in the file are the database's keys: an existing file is made
// private, on the open file, before the new values go in; a link or a FIFO in its place is
// refused.
bool makeOwnerOnly(const QString &path, QString *error)
{
    QString why;
    if (makeFilePrivate(path, nullptr, &why))
        return true;
    return setError(error, QStringLiteral("no se pudo dejar %1 legible solo por su propietario: %2").arg(path, why));
}
} // namespace

QString connectionWidthProblem(const ConnectionSettings &s)
{
    static const char *const captions[] = {"Base de Datos", "Host",          "Usuario",          "Clave",
                                           "N. Puerto",     "Tipo de Servidor", "Tiempo de Espera", "Tipo de Conexion"};
    const QStringList values = valuesOf(s);
    for (int i = 0; i < 8; ++i) {
        const int width = i < 4 ? kLongValueWidth : kShortValueWidth;
        if (values[i].trimmed().size() > width)
            return QStringLiteral("El dato \"%1\" admite como maximo %2 caracteres; corrijalo antes de guardar")
                .arg(QString::fromLatin1(captions[i]))
                .arg(width);
    }
    return {};
}

bool writeConnectionFile(const QString &path, const ConnectionSettings &settings, QString *error)
{
    if (const QString problem = connectionWidthProblem(settings); !problem.isEmpty())
        return setError(error, problem);
    if (!QFile::exists(path) && !createConnectionFile(path, error))
        return false;
    if (!makeOwnerOnly(path, error))
        return false;
    DbfTable table;
    if (!table.open(path, DbfTable::OpenMode::Exclusive, error)) {
        // A file in use is left alone; a damaged one is made anew, since its values are lost anyway.
        if (table.sharingViolation() || !createConnectionFile(path, error)
            || !table.open(path, DbfTable::OpenMode::Exclusive, error))
            return false;
    }
    if (!hasConnectionLayout(table)) {
        table.close();
        if (!createConnectionFile(path, error) || !table.open(path, DbfTable::OpenMode::Exclusive, error))
            return false;
    }
    QVariantList record;
    const QStringList values = valuesOf(settings);
    for (int i = 0; i < 8; ++i)
        record.append(ENCRY(values[i].trimmed()).left(i < 4 ? 32 : 16)); // the cut takes only blanks
    if (table.recordCount() == 0 ? !table.appendRecord(record) : !table.writeRecord(0, record))
        return setError(error, table.errorString());
    return true;
}

std::optional<ConnectionSettings> readOlderConnectionFile(const QString &path, QString *error)
{
    const auto fields = readFieldBytes(path, nullptr);
    if (!fields) {
        setError(error, QString::fromLatin1(kOlderNotConnectionMessage));
        return std::nullopt;
    }
    // The field holds the value's scrambled bytes, padded by the table with blanks (or the
    // scramble of a value padded with blanks before scrambling). Padding blanks are cut off
    // before unscrambling, so both forms read back to the value.
    QStringList plain;
    QStringList values;
    const QByteArray key = currentSecurity().legacyKey.toLatin1();
    for (QByteArray raw : *fields) {
        while (raw.endsWith(' '))
            raw.chop(1);
        plain.append(fromLegacyBytes(DECRYPT(raw, key)));
        values.append(plain.last().trimmed());
    }
    ConnectionSettings s = settingsOf(values);
    std::swap(s.kind, s.type); // the older file keeps "lan"/"wan" in a6 and the kind in a8
    // Other keys, damage, or a newer file under the older name: nothing to convert.
    if (!readsAsConnectionFile(plain, s)) {
        setError(error, QString::fromLatin1(kOlderNotConnectionMessage));
        return std::nullopt;
    }
    return s;
}

bool convertOlderConnectionFile(const QString &folder, QString *error)
{
    const QDir dir(folder);
    const QString target = dir.filePath(kConnectionFileName);
    const QString older = dir.filePath(kOlderConnectionFileName);
    if (QFile::exists(target) || !QFile::exists(older))
        return false;
    const auto settings = readOlderConnectionFile(older, error);
    if (!settings || !writeConnectionFile(target, *settings, error))
        return false;
    // The older file stays for the support tool, but it holds the same database password.
    QString ignored;
    makeOwnerOnly(older, &ignored);
    return true;
}

} // namespace velmor
