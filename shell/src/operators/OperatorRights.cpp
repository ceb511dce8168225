/*
 * Answers whether an operator holds a numbered right and supplies the presets, captions and type
 * names for the operators form. A tag such as op5 is reduced to its number, which picks an element
 * of the operator row, and FAPRO applies this to the signed-in operator's row in the program
 * variables. Rights count from 1 while rows, presets and captions count from 0, so a right's
 * number is one more than its index.
 */
#include "OperatorRights.h"

#include "app/ProgramVariables.h"

namespace velmor {

int rightNumber(const QString &tag)
{
    // Like the numeric value of a text: leading digits count, anything after them ends it.
    const QString digits = tag.mid(2, 3).trimmed();
    // op12 gives 12, op7x gives 7 and a tag without digits there gives 0, which holdsRight
    // refuses.
    int value = 0;
    for (QChar ch : digits) {
        if (!ch.isDigit())
            break;
        value = value * 10 + ch.digitValue();
    }
    return value;
}

bool holdsRight(const QVariantList &operatorRow, const QString &tag)
{
    if (tag.isEmpty())
        return false;
    const int n = rightNumber(tag);
    if (n < 1 || n > operatorRow.size())
        return false;
    return operatorRow.at(n - 1).toString().startsWith('S');
}

bool FAPRO(const QString &tag1, const QString &tag2)
{
    const QVariantList &row = globals().AOPERADOR;
    return holdsRight(row, tag1) || holdsRight(row, tag2);
}

QStringList operatorTypes()
{
    // The form relies on this order, and stores the first letter of the text as nivel.
    return {QStringLiteral("ADMINISTRADOR"), QStringLiteral("SISTEMA"), QStringLiteral("VISOR")};
}

RightSet presetRights(const QString &type)
{
    // Starts with nothing granted, and an unknown type leaves it so.
    RightSet rights{};
    auto tick = [&rights](std::initializer_list<int> numbers) {
        for (int n : numbers)
            rights[n - 1] = true;
    };
    if (type == QLatin1String("ADMINISTRADOR"))
        rights.fill(true);
    else if (type == QLatin1String("SISTEMA"))
        tick({2, 3, 4, 6, 7, 9, 10, 11, 12, 13, 14, 19, 20, 21});
    else if (type == QLatin1String("VISOR"))
        tick({2, 19, 20});
    return rights;
}

const QStringList &rightCaptions()
{
    // The form makes one check box per right from this list by position, so it needs kRightCount
    // entries in the order of the op columns.
    static const QStringList captions = {
        QStringLiteral("Manejo Operadores"),
        QStringLiteral("Vista de Personal "),
        QStringLiteral("Edicion de Personal"),
        QStringLiteral("Licencias y Otros"),
        QStringLiteral("Eliminar Marcas del Reloj"),
        QStringLiteral("Registrar Tarjetas "),
        QStringLiteral("Grabar y eliminar Huellas."),
        QStringLiteral("Configuracion de Relojes"),
        QStringLiteral("Monitoreo de Usuarios"),
        QStringLiteral("Descargas Via USB"),
        QStringLiteral("Descargas del Reloj"),
        QStringLiteral("Manejo de Horarios"),
        QStringLiteral("Mant. Archivo Apoyo"),
        QStringLiteral("Mantenimiento Empresas"),
        QStringLiteral("Manejo de Tareos  o Lectivos"),
        QStringLiteral("Mantenimiento Sistema"),
        QStringLiteral("Sincronismos Relojes "),
        QStringLiteral("Monitoreo Fotografias"),
        QStringLiteral("Permitir reportes de Asistencia "),
        QStringLiteral("Revisar faltas y presencias"),
        QStringLiteral("Consolidar y Procesar Reportes"),
    };
    return captions;
}

QString typeName(const QString &nivel)
{
    const QString n = nivel.trimmed().toUpper();
    if (n == QLatin1String("A"))
        return QStringLiteral("Administrador");
    if (n == QLatin1String("S"))
        return QStringLiteral("Sistema");
    if (n == QLatin1String("V"))
        return QStringLiteral("Visor");
    // An unknown letter shows as an empty type.
    return QString();
}

} // namespace velmor
