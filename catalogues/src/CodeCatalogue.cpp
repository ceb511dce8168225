/*
 * Describes the company, group and option catalogues as constant data, so that one form and one
 * store can serve all three. Each description names the table, its key, the input fields and the
 * messages, and CatalogueStore builds its statements from it. The order of the fields matters
 * throughout: the code comes first and the name second, in the input fields, in the loaded rows
 * and in the grant lists. The last two functions turn such rows into lines of fixed width.
 */
#include "CodeCatalogue.h"

#include "app/ProgramVariables.h"

namespace velmor {

// Gives the columns to read, which can be more than the columns written. The groups have one extra
// column, so their rows hold five values: gpgrupo, gpdesgrup, gpdesgrup1, gpdesgrup2 and gpopcion.
// The extra one goes last so that the positions of the input fields stay the same in a loaded row.
QStringList CodeCatalogue::columns() const
{
    QStringList out;
    for (const CatalogueField &f : fields)
        out << f.column;
    // The number only switches the column on; a value above 1 still adds a single gpopcion.
    if (extraColumns > 0)
        out << QStringLiteral("gpopcion");
    return out;
}

// The object is built on the first call and lives until the program ends. CatalogueForm depends on
// this, as it keeps a reference and not a copy.
const CodeCatalogue &companyCatalogue()
{
    // The values are matched to the members by position. Many neighbours are strings, so two
    // swapped entries would still compile and show up only as a wrong message or a wrong
    // statement; a new member needs its value at the same place in all three catalogues.
    static const CodeCatalogue c{
        QStringLiteral("Tempresa"),
        QStringLiteral("Mantenimiento empresas"),
        QStringLiteral("Archivo de Mantenimiento de Empresas"),
        QStringLiteral("gpempres"),
        QStringLiteral("gpempresa"),
        QStringLiteral("Listado de Empresas"),
        QStringLiteral("Código"),
        QStringLiteral("Razón Social"),
        87,
        331,
        false,
        {{QStringLiteral("Código"), QStringLiteral("gpempresa"), 5, FieldInput::Upper},
         {QStringLiteral("Razón social"), QStringLiteral("gprazonsoc"), 40, FieldInput::Text},
         {QStringLiteral("RUC"), QStringLiteral("gperuc"), 11, FieldInput::Digits},
         {QStringLiteral("Dirección"), QStringLiteral("gpdireccio"), 50, FieldInput::Text},
         {QStringLiteral("Dato Opcional "), QStringLiteral("gpdat1"), 40, FieldInput::Text},
         {QStringLiteral("Dato Opcional"), QStringLiteral("gpdat2"), 40, FieldInput::Text},
         {QStringLiteral("Dato Opcional"), QStringLiteral("gpdat3"), 40, FieldInput::Text}},
        QStringLiteral("gpempresa"),
        0,
        QStringLiteral("Cargando Empresas"),
        QString(),
        true,
        QStringLiteral("gpempresa"),
        QStringLiteral("Revisado"),
        QStringLiteral("Esta seguro de Agregar una nueva Empresa"),
        QStringLiteral("Codigo de Empresa registrado "),
        QStringLiteral("Esta seguro de Eliminar esta Opcion"),
        QStringLiteral("Este codigo no puede ser eliminado.\r\nHay empleados que pertenecen a esta Empresa."),
        QStringLiteral("Primero Agrege una Nueva Empresa"),
        QStringLiteral("Primero Agrege una nueva Empresa"),
        QStringLiteral("Debe Seleccionar una Empresa para Eliminar"),
        QStringLiteral("Error al Grabar Empresa"),
        QStringLiteral("Importante"),
        QStringLiteral("Error al Eliminar Empresa"),
        QStringLiteral("Error al cargar las Empresas"),
        QStringLiteral("Error al Listar Empresas"),
        &ProgramVariables::AEMPRESAG,
        3,
        QStringLiteral("Listado"),
        QStringLiteral(" Listar "),
        QStringLiteral("MEMPR001"),
        QStringLiteral("Reporte de Empresas"),
        7,
        QStringLiteral("Empresas"),
        QStringLiteral("Ayuda Empresas"),
    };
    return c;
}

// Differs from the other two in its order and its reading: the list is sorted by the description
// gpdesgrup instead of the code, and gpopcion is loaded as an extra column that insertRow and
// updateRow leave alone.
const CodeCatalogue &groupCatalogue()
{
    static const CodeCatalogue c{
        QStringLiteral("TGrupos"),
        QStringLiteral("Grupos de Trabajo"),
        QStringLiteral("Mantenimiento de Grupos de Trabajo"),
        QStringLiteral("gpgrupo"),
        QStringLiteral("gpgrupo"),
        QStringLiteral("Listado de Grupos de Trabajo"),
        QStringLiteral("Código"),
        QStringLiteral("Descripción"),
        70,
        349,
        true,
        {{QStringLiteral("Código"), QStringLiteral("gpgrupo"), 5, FieldInput::Upper},
         {QStringLiteral("Descripción"), QStringLiteral("gpdesgrup"), 25, FieldInput::Upper},
         {QStringLiteral("Dato Adicional"), QStringLiteral("gpdesgrup1"), 25, FieldInput::Upper},
         {QStringLiteral("Dato Adicional"), QStringLiteral("gpdesgrup2"), 25, FieldInput::Upper}},
        QStringLiteral("gpdesgrup"),
        1,
        QStringLiteral("Cargando Grupos"),
        QStringLiteral("00001"),
        true,
        QStringLiteral("gpgrupo"),
        QStringLiteral("Revisando"),
        QStringLiteral("Esta seguro de Agregar un nuevo Grupo"),
        QStringLiteral("Codigo de Grupo registrado "),
        QStringLiteral("Esta seguro de Eliminar el Grupo"),
        QStringLiteral("Este codigo no puede ser eliminado.\r\nHay empleados que pertenecen a este grupo."),
        QStringLiteral("Primero Agrege un Nuevo Grupo"),
        QStringLiteral("Primero Agrege un nuevo Grupo"),
        QStringLiteral("Debe Seleccionar un Grupo para Eliminar"),
        QStringLiteral("Error al Guardar Grupo"),
        QStringLiteral("Importante"),
        QStringLiteral("Error al Eliminar Grupo"),
        QStringLiteral("Error al cargar los Grupos"),
        QStringLiteral("Error al Listar Grupo"),
        &ProgramVariables::AGRUPOG,
        2,
        QStringLiteral("Listados"),
        QStringLiteral(" Lista "),
        QStringLiteral("MGRUP001"),
        QStringLiteral("Reporte de Grupos"),
        4,
        QStringLiteral("Grupos"),
        QStringLiteral("Ayuda Grupos"),
    };
    return c;
}

// The code field takes digits here, where companies and groups take upper-case text. The
// employees' column is gpopcional and not the key's name gpopcion, so the two must not be merged
// into one setting.
const CodeCatalogue &optionCatalogue()
{
    // The two additional data fields keep to the width of their columns (25), so nothing
    // typed is cut off by the database.
    static const CodeCatalogue c{
        QStringLiteral("TOpciones"),
        QStringLiteral("Mantenimiento de Opciones"),
        QStringLiteral("Opciones para ser usadas en el archivo de Personal"),
        QStringLiteral("gpopcion"),
        QStringLiteral("gpopcion"),
        QStringLiteral("Listado de Opciones"),
        QStringLiteral("Código"),
        QStringLiteral("Descripción"),
        72,
        300,
        false,
        {{QStringLiteral("Código"), QStringLiteral("gpopcion"), 5, FieldInput::Digits},
         {QStringLiteral("Descripción"), QStringLiteral("gpdesopc1"), 46, FieldInput::Upper},
         {QStringLiteral("Dato adicional "), QStringLiteral("gpdesopc2"), 25, FieldInput::Text},
         {QStringLiteral("Dato adicional"), QStringLiteral("gpdesopc3"), 25, FieldInput::Text}},
        QStringLiteral("gpopcion"),
        0,
        QStringLiteral("Cargando Opciones"),
        QString(),
        false,
        QStringLiteral("gpopcional"),
        QStringLiteral("Revisando"),
        QStringLiteral("Esta seguro de Agregar una nueva Opcion"),
        QStringLiteral("Codigo de la Opcion registrado "),
        QStringLiteral("Esta seguro de Eliminar esta Opcion"),
        QStringLiteral("Este codigo no puede ser eliminado.\r\nHay empleados que tienen esta Opcion."),
        QStringLiteral("Primero Agrege una Nueva Opcion"),
        QStringLiteral("Primero Agrege una Nueva Opcion"),
        QStringLiteral("Debe Seleccionar una Opcion para Eliminar"),
        QStringLiteral("Error en la grabación de una opción"),
        QString(),
        QStringLiteral("Error al Eliminar Opciones"),
        QStringLiteral("Error al ingresar a Opciones"),
        QStringLiteral("Error al Listar Opciones"),
        &ProgramVariables::AOPCIONG,
        2,
        QStringLiteral("Listado"),
        QStringLiteral(" Lista "),
        QStringLiteral("MOPCI001"),
        QStringLiteral("Reporte de Opciones"),
        4,
        QStringLiteral("Opciones"),
        QStringLiteral("Ayuda Opciones"),
    };
    return c;
}

// Builds a line whose parts sit at fixed positions, whatever the length of the name. With
// separator 2, "VENTAS" is filled up to 30 characters, two blanks follow and "G1" is filled up to
// 5, which makes 37 characters with the code starting at index 32. Longer texts are cut: a company
// name may have 40 characters, but only the first 30 appear.
QString grantListEntry(const QString &name, const QString &code, int separator)
{
    // The true argument makes leftJustified cut as well as pad; without it a long name would push
    // the code out of its position.
    return name.leftJustified(30, QLatin1Char(' '), true) + QString(separator, QLatin1Char(' '))
           + code.leftJustified(5, QLatin1Char(' '), true);
}

// Gives one line per row in the order of the rows, and an empty list for no rows. The separator
// has to be the same for the whole list, since it decides where the code starts.
QStringList grantListOf(const QList<QStringList> &rows, int separator)
{
    QStringList out;
    out.reserve(rows.size());
    // The row holds the code at 0 and the name at 1, while the line shows the name first, hence
    // the swapped arguments.
    for (const QStringList &r : rows)
        out << grantListEntry(r.value(1), r.value(0), separator);
    return out;
}

} // namespace velmor
