/*
 * Translates a concept's type and motive between the stored letter and the item shown in the list,
 * both ways; the motive lookup runs over the item list itself, so both directions share one
 * source.
 */
#include "ConceptRules.h"

namespace velmor::concepts {

QStringList typeItems()
{
    return {QStringLiteral("REMUNERABLE"), QStringLiteral("NO REMUNERABLE")};
}

QString typeItem(const QString &letter)
{
    return letter.trimmed() == QLatin1String("P") ? QStringLiteral("REMUNERABLE") : QStringLiteral("NO REMUNERABLE");
}

QString typeLetter(const QString &item)
{
    return item == QLatin1String("REMUNERABLE") ? QStringLiteral("P") : QStringLiteral("S");
}

QStringList motiveItems()
{
    return {QStringLiteral("COMISION"),       QStringLiteral("HUELGA"),         QStringLiteral("LICENCIA S/PAGO"),
            QStringLiteral("MEDICO"),         QStringLiteral("NATALIDAD"),      QStringLiteral("OMISION"),
            QStringLiteral("PERMISO C/PAGO"), QStringLiteral("RECUPERACIÓN"),   QStringLiteral("POR VERIFICAR----"),
            QStringLiteral("VACACIONES")};
}

QString motiveLetter(const QString &item)
{
    // "POR VERIFICAR----" must not reach left(1), since its "P" already belongs to "PERMISO
    // C/PAGO".
    if (item.endsWith(QLatin1String("---")))
        return QStringLiteral("S");
    return item.left(1);
}

QString motiveItem(const QString &letter)
{
    const QString l = letter.trimmed();
    if (l.isEmpty())
        return QString();
    // The first match wins, so a new item needs a letter of its own.
    for (const QString &item : motiveItems())
        if (motiveLetter(item) == l)
            return item;
    return QString();
}

} // namespace velmor::concepts
