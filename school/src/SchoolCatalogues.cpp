/*
 * Holds the fixed description of each school catalogue and the small text rules for codes. Four
 * builder functions start from base(), override what differs and supply the texts;
 * catalogueDefinition() keeps the results in one table indexed by kind. Forms, store and listing
 * can then work from a definition instead of knowing the catalogue. The cycle functions compose a
 * code from a school code and a two-digit number and take it apart again, so their widths have to
 * agree.
 */
#include "SchoolCatalogues.h"

#include "worktables/CodeKey.h"

namespace velmor::school {

namespace {

CatalogueDefinition base(CatalogueKind kind, const QString &formClass, const QString &caption, const QString &status,
                         const QString &table, const QString &codeColumn, const QString &descColumn)
{
    // Fields not set here keep the defaults of the struct, among them a code length of 5 and
    // reading order AsRead, unless the calling builder overrides them.
    CatalogueDefinition d;
    d.kind = kind;
    d.formClass = formClass;
    d.caption = caption;
    d.statusText = status;
    d.table = table;
    d.codeColumn = codeColumn;
    d.descColumn = descColumn;
    return d;
}

CatalogueDefinition materia()
{
    CatalogueDefinition d = base(CatalogueKind::Materia, QStringLiteral("TFrmMateria"), QStringLiteral(" - Mantenimiento de Materias "),
                                 QStringLiteral("Opciones para el mantenimiento de Materias"),
                                 QStringLiteral("materia"), QStringLiteral("codmat"), QStringLiteral("matdesc"));
    d.descLength = 80;
    d.listCaption = QStringLiteral("Listado de Materias");
    d.headers = {QStringLiteral("Código"), QStringLiteral("Descripción")};
    d.order = ListOrder::AsRead;
    // Table and column that are counted before a delete; they must name the place where codes of
    // this catalogue are referenced.
    d.usageTable = QStringLiteral("hsciclo");
    d.usageColumn = QStringLiteral("cdmat");
    d.reportCode = QStringLiteral("MMATE001");
    d.reportTitle = QStringLiteral("Reporte de Materias");
    d.helpTopic = QStringLiteral("Materia");
    d.helpCaption = QStringLiteral("Ayuda Materias");
    // The texts are filled by position, in the member order of CatalogueTexts. The empty string
    // near the end holds the place of saveFailureTitle; leaving it out would shift the delete and
    // list messages by one.
    d.texts = {QStringLiteral("Cargando Materias"),
               QStringLiteral("Primero Agrege una Nueva Materia"),
               QStringLiteral("Primero Agrege una Nueva Materia"),
               QStringLiteral("Debe Seleccionar una Materia para Eliminar"),
               QStringLiteral("Esta seguro de eliminar esta Materia"),
               QStringLiteral("Este codigo no puede ser eliminado.\r\nHay ciclosque poseen esta materia."),
               QStringLiteral("Esta seguro de Agregar una nueva Materia"),
               QStringLiteral("Codigo de Materia registrado "),
               QStringLiteral("Error al ingresar a Materia"),
               QStringLiteral("Error en la grabación de una materia"),
               QString(),
               QStringLiteral("Error al Eliminar Materia"),
               QStringLiteral("Error al Listar Materias")};
    return d;
}

CatalogueDefinition seccion()
{
    CatalogueDefinition d = base(CatalogueKind::Seccion, QStringLiteral("TFrmSeccion"), QStringLiteral(" - Mantenimiento de Secciones "),
                                 QStringLiteral("Opciones en el mantenimiento de Secciones"),
                                 QStringLiteral("seccion"), QStringLiteral("codsec"), QStringLiteral("secdesc"));
    d.descLength = 50;
    // Five characters, the same as the default codeLength this catalogue keeps.
    d.codeStart = QStringLiteral("00000");
    d.listCaption = QStringLiteral("Listado de Secciones");
    d.headers = {QStringLiteral("Código"), QStringLiteral("Descripción")};
    d.order = ListOrder::ByDescription;
    // Sections are referenced by classrooms, in the column cdsec of aula; schools use the same
    // table with cdesc.
    d.usageTable = QStringLiteral("aula");
    d.usageColumn = QStringLiteral("cdsec");
    d.reportCode = QStringLiteral("MSECC001");
    d.reportTitle = QStringLiteral("Reporte de Secciones");
    d.helpTopic = QStringLiteral("Secciones");
    d.helpCaption = QStringLiteral("Ayuda Secciones");
    d.texts = {QStringLiteral("Cargando Secciones"),
               QStringLiteral("Primero Agrege una nueva Seccion"),
               QStringLiteral("Primero Agrege una nueva Seccion"),
               QStringLiteral("Debe Seleccionar una Seccion para Eliminar"),
               QStringLiteral("Esta seguro de Eliminar la Seccion"),
               QStringLiteral("Este codigo no puede ser eliminado.\r\nHay aulas que pertenecen a esta seccion."),
               QStringLiteral("Esta seguro de Agregar una nueva Seccion"),
               QStringLiteral("Codigo de Seccion registrado "),
               QStringLiteral("Error al cargar las Secciones"),
               QStringLiteral("Error al Guardar Seccion"),
               QStringLiteral("Importante"),
               QStringLiteral("Error al Eliminar Seccion"),
               QStringLiteral("Error al Listar Seccion")};
    return d;
}

CatalogueDefinition escuela()
{
    CatalogueDefinition d = base(CatalogueKind::Escuela, QStringLiteral("TFrmEscuela"), QStringLiteral(" - Mantenimiento de Escuelas "),
                                 QStringLiteral("Opciones para el mantenimiento de Escuelas"),
                                 QStringLiteral("escuela"), QStringLiteral("codesc"), QStringLiteral("escdesc"));
    // The shortest description of the four catalogues; the school's description also becomes part
    // of cycle descriptions, which may have 40 characters.
    d.descLength = 25;
    d.codeStart = QStringLiteral("00000");
    d.listCaption = QStringLiteral("Listado de Escuelas");
    d.headers = {QStringLiteral("Código"), QStringLiteral("Descripción")};
    d.order = ListOrder::ByDescription;
    d.usageTable = QStringLiteral("aula");
    d.usageColumn = QStringLiteral("cdesc");
    d.reportCode = QStringLiteral("MESCU001");
    d.reportTitle = QStringLiteral("Reporte de Escuelas");
    d.helpTopic = QStringLiteral("Escuelas");
    d.helpCaption = QStringLiteral("Ayuda Escuelas");
    d.texts = {QStringLiteral("Cargando Escuelas"),
               QStringLiteral("Primero Agrege una Nueva Escuela"),
               QStringLiteral("Primero Agrege una nueva Escuela"),
               QStringLiteral("Debe Seleccionar una Escuela para Eliminar"),
               QStringLiteral("Esta seguro de Eliminar la Escuela"),
               QStringLiteral("Este codigo no puede ser eliminado.\r\nHay aulas registradas que pertenecen a esta escuela."),
               QStringLiteral("Esta seguro de Agregar una nueva Escuela"),
               QStringLiteral("Codigo de la Escuela registrado "),
               QStringLiteral("Error al cargar las Escuelas"),
               QStringLiteral("Error al Guardar Escuela"),
               QStringLiteral("Importante"),
               QStringLiteral("Error al Eliminar Escuela"),
               QStringLiteral("Error al Listar Escuelas")};
    return d;
}

CatalogueDefinition ciclo()
{
    CatalogueDefinition d = base(CatalogueKind::Ciclo, QStringLiteral("TFrmCiclo"), QStringLiteral(" - Mantenimiento de Ciclos de Estudio "),
                                 QStringLiteral("Opciones para el mantenimiento de Ciclos"),
                                 QStringLiteral("ciclo"), QStringLiteral("codcic"), QStringLiteral("desccic"));
    // Five characters of school code plus two of cycle number. cycleCode cuts at the same 7, so
    // the two must change together.
    d.codeLength = 7;
    d.descLength = 40;
    d.listCaption = QStringLiteral("Listado de Ciclos");
    d.headers = {QStringLiteral("Código"), QStringLiteral("Nombre")};
    d.order = ListOrder::ByCode;
    d.usageTable = QStringLiteral("hsciclo");
    d.usageColumn = QStringLiteral("cdcic");
    d.reportCode = QStringLiteral("MCICL001");
    d.reportTitle = QStringLiteral("Reporte de Ciclos");
    d.helpTopic = QStringLiteral("Ciclos");
    d.helpCaption = QStringLiteral("Ayuda Ciclos");
    // Here the empty string holds the place of addConfirm, the seventh text, so that the duplicate
    // message and those after it keep their positions.
    d.texts = {QStringLiteral("Cargando Ciclos"),
               QStringLiteral("Seleccione al menos un Ciclo"),
               QStringLiteral("No se puede Eliminar agregue un Ciclo"),
               QStringLiteral("Seleccione al menos un Ciclo"),
               QStringLiteral("Desea Eliminar el Ciclo Selecionado"),
               QStringLiteral("Este codigo no puede ser eliminado.\r\nHay horarios de ciclo que poseen este ciclo."),
               QString(),
               QStringLiteral("Codigo del Ciclo ya existe"),
               QStringLiteral("Error en la carga de datos de Ciclo"),
               QStringLiteral("Error en la conexion con la Base de Datos"),
               QStringLiteral("Importante"),
               QStringLiteral("Error al Eliminar Ciclo"),
               QStringLiteral("Error al Listar los Ciclos")};
    return d;
}

} // namespace

const CatalogueDefinition &catalogueDefinition(CatalogueKind kind)
{
    // The order must follow the CatalogueKind enumerators, as the kind is used directly as the
    // index; a new kind needs its builder at the same position. The table is built on the first
    // call and lives until the program ends, so returned references stay valid.
    static const CatalogueDefinition all[] = {materia(), seccion(), escuela(), ciclo()};
    return all[static_cast<int>(kind)];
}

QString normalisedCode(const QString &typed)
{
    // Codes should pass through here before they are compared or stored, so that " ab1 " and "AB1"
    // do not become two entries.
    return typed.trimmed().toUpper();
}

bool codeListed(const QString &code, const QStringList &codes)
{
    return containsCode(codes, code);
}

QStringList cycleNumbers()
{
    QStringList out;
    // Padded to two digits because cycleNumberPart takes exactly the last two characters of a
    // code.
    for (int n = 1; n <= 12; ++n)
        out.append(QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')));
    return out;
}

QString schoolItem(const QString &code, const QString &description)
{
    // Padding lines up the descriptions: "E1" is followed by three padding blanks and the two
    // separating ones. A code longer than 5 is not cut, it only pushes its description to the
    // right.
    return code.trimmed().leftJustified(5, QLatin1Char(' ')) + QStringLiteral("  ") + description.trimmed();
}

QString cycleCode(const QString &school, const QString &number)
{
    // "E0001" and "03" give "E000103". The school code may have at most five characters; with
    // more, the cut at 7 would remove digits of the number and the code could no longer be taken
    // apart.
    return (school.trimmed() + number.trimmed()).trimmed().left(7);
}

QString cycleDescription(const QString &number, const QString &schoolDescription)
{
    // "03" and "Primaria" give "Ciclo 03 Primaria". The length is not limited here, so fitting it
    // to the catalogue's descLength is left to the caller.
    return QStringLiteral("Ciclo ") + number.trimmed() + QLatin1Char(' ') + schoolDescription.trimmed();
}

QString cycleSchoolPart(const QString &code)
{
    const QString c = code.trimmed();
    // "E000103" gives "E0001", and a short school code works too: "E103" gives "E1". The lower
    // limit of 0 matters for a one-character code, since left() with a negative count returns the
    // whole text.
    return c.left(qMax(0, c.size() - 2));
}

QString cycleNumberPart(const QString &code)
{
    // A code of one character comes back whole, while cycleSchoolPart gives an empty text for it.
    return code.trimmed().right(2);
}

} // namespace velmor::school
