/*
 * Turns connection settings and the operator tables into lines of plain text, and a logo file into
 * hexadecimal text. Connection and operator lines carry kPasswordMask in place of a password.
 * Current operators are decoded with plainCode and DECRY, older ones through legacyText with the
 * legacy key of currentSecurity(), so those settings must be in force before olderOperators runs.
 */
#include "SupportData.h"

#include "FileWrite.h"

#include "db/TModulo.h"
#include "operators/OperatorCodes.h"
#include "security/Scramble.h"
#include "security/SecuritySettings.h"

#include <QFile>

namespace velmor::support {

QStringList currentConnectionLines(const ConnectionSettings &s)
{
    return {s.database, s.host, s.user, kPasswordMask, s.port, s.kind, s.type};
}

QStringList olderConnectionLines(const ConnectionSettings &s)
{
    // The reader hands back the older file's a6 as `type` and its a8 as `kind`.
    return {s.database, s.host, s.user, kPasswordMask, s.port, s.type, s.kind};
}

namespace {

QByteArray rawBytes(const QVariant &v)
{
    // Binary values are taken unchanged; converting them to text first could alter bytes.
    if (v.typeId() == QMetaType::QByteArray)
        return v.toByteArray();
    return toLegacyBytes(v.toString());
}

QString legacyText(const QVariant &v)
{
    QByteArray raw = rawBytes(v);
    // Blanks at the end must go before DECRYPT, which would otherwise take them for scrambled
    // text.
    while (raw.endsWith(' '))
        raw.chop(1);
    return fromLegacyBytes(DECRYPT(raw, currentSecurity().legacyKey.toLatin1())).trimmed();
}

} // namespace

QList<OperatorLine> currentOperators(TModulo &db, bool *ok)
{
    const Rows rows = db.QuerySELECT(QStringLiteral("Select operator,coperator from aoperador "));
    // An empty list can mean an empty table or a failed query; *ok tells which.
    if (ok)
        *ok = !db.lastFailed();
    QList<OperatorLine> out;
    for (const QVariantList &r : rows)
        out.append({QStringLiteral("aOperador"), plainCode(r.value(0).toString()), kPasswordMask,
                    DECRY(r.value(1).toString().trimmed()).trimmed()});
    return out;
}

QList<OperatorLine> olderOperators(TModulo &db, bool *ok)
{
    const Rows rows = db.QuerySELECT(QStringLiteral("Select operator,coperator from operator "));
    if (ok)
        *ok = !db.lastFailed();
    QList<OperatorLine> out;
    for (const QVariantList &r : rows)
        out.append({QStringLiteral("Operator"), legacyText(r.value(0)), kPasswordMask, legacyText(r.value(1))});
    return out;
}

bool writeLogoHex(const QString &logoPath, const QString &hexPath, QString *why)
{
    QByteArray bytes;
    QFile logo(logoPath);
    // A logo that cannot be opened counts as having no bytes; the result reports only on writing
    // hexPath. Bytes FF D8 become "FFD8".
    if (logo.open(QIODevice::ReadOnly))
        bytes = logo.readAll();
    QString reason;
    if (writeFileWhole(hexPath, bytes.toHex().toUpper(), &reason))
        return true;
    if (why)
        *why = fileWriteFailure(hexPath, reason);
    return false;
}

} // namespace velmor::support
