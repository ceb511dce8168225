/*
 * Two static tables, one of menu rows and one of toolbar buttons, are filtered through a rights
 * callback into what the operator sees. buildMenus starts from the titles, walks the rows once and
 * puts each granted row into the menu whose title equals its first field; custom commands come
 * last. buildToolbar makes a similar pass over the buttons, with a further test for the help
 * topic. The results point into the static tables instead of copying rows. Handler, form class and
 * title are only carried along here; no form is opened.
 */
#include "MenuTable.h"

#include <QStringList>

namespace velmor {

namespace {
// These strings are both the menu titles and the keys that join a row to its menu. They are
// compared exactly, so the ampersands and the trailing space of S count. The tables copy them on
// their first call, which must therefore come after the globals of this file are constructed.
const QString A = QStringLiteral("Archivos");
const QString S = QStringLiteral("Sincronismos Relo&j ");
const QString R = QStringLiteral("Reportes&1");
// Must stay equal to kToolsMenu, by which buildMenus finds this menu. If the two texts differ, the
// lookup falls back to the first menu and the custom commands land under "Archivos".
const QString H = QStringLiteral("Herramientas&2");
} // namespace

// The order of this list is the order of the menus buildMenus returns. Rows whose title is missing
// here would go to the first menu.
const QStringList &menuTitles()
{
    static const QStringList titles = {A, S, R, H};
    return titles;
}

// Fields are filled by position, and the order of the rows of one menu is the order of its
// entries.
const QList<MenuItemDef> &menuItems()
{
    // menu, separator, separator's own right, caption, rights, handler, form, title
    static const QList<MenuItemDef> items = {
        {A, false, {}, "&Personal", "op2", "op3", "fpersonall1", "TPERSONAL", "Mantenimiento personal"},
        {A, false, {}, "Registrar Tar&jetas ", "op6", {}, "fregistrartarjetas", "tRegistrousuarios", "Registro de usuarios y tarjetas reloj  "},
        {A, true, {}, "&Empresas", "op14", {}, "fempresa", "Tempresa", "Mantenimiento Empresas"},
        {A, false, {}, "&Horarios", "op12", {}, "fHorarios1", "THorario", "Mantenimiento Horarios"},
        {A, false, {}, "&Grupos", "op13", {}, "fgrupos1", "TGrupos", "Mantenimiento Grupos"},
        {A, false, {}, "&Opciones", "op13", {}, "fopciones", "TOpciones", "Mantenimiento Opciones "},
        {A, false, {}, "&Conceptos", "op13", {}, "fConceptos", "TConceptos", "Conceptos Aplicables al Personal"},
        {A, false, {}, "Operado&res", "op1", {}, "fOperadores1", "TOperadores", "Mantenimiento Operadores"},
        {A, false, {}, "&Feriados", "op13", {}, "fferiados", "TFeriados", "Feriados Aplicables  "},
        {A, true, {}, "Reorgani&zacion  de Archivos", "op12", {}, "fIndexArchivos1", "TIndexArchivos", "Reorganizacion Archivos"},
        {A, true, {}, "Asignac&ion Horarios", "op12", {}, "fasignahorario", "tAjhorario", "Proceso Especial de Ajuste de Horarios "},
        {A, false, {}, "Asignacio&n Grupos y Opciones", "op12", {}, "fasignagrupos", "tAjgrupos1", "Proceso Especial de Ajuste de Grupos y Opciones "},
        {A, true, {}, "&Tareos Programacion", "op15", {}, "fprocesatarea", "Ttareos", "Proceso Especial de Generacion de Horarios Especiales "},
        {A, true, {}, "Proceso de Horarios &Semanales", "op15", {}, "mThsPerson", "ThsPerson", "Proceso de Horarios Semanales"},
        {A, true, "op15", "Mantenimiento &Materias", "op13", {}, "fmaterias", "TFrmMateria", "Mantenimiento de Materias "},
        {A, false, {}, "Mantenimiento Esc&uelas", "op13", {}, "fescuelas", "TFrmEscuela", "Mantenimiento de Escuelas "},
        {A, false, {}, "Mantenimiento Cic&los", "op13", {}, "fciclos", "TFrmCiclo", "Mantenimiento de Ciclos de Estudio "},
        {A, false, {}, "M&antenimiento Secciones", "op13", {}, "fsecciones", "TFrmSeccion", "Mantenimiento de Secciones "},
        {A, true, {}, "&Dispositivos", "op8", {}, "frelojes", "Trelojes", "Mantenimiento de la Tabla de Relojes "},

        {S, false, {}, "Verificar &Usuarios Reloj", "op7", {}, "fchequearusuarios", "TChequeousuarios", "Verificar Usuarios en Dispositivo"},
        {S, false, {}, "Sincronizar &Reloj Pc", "op17", {}, "fsincrelojpc1", "TSincRelojPc", "Sincronizar Reloj a la Pc"},
        {S, false, {}, "Registro de &Huellas", "op7", {}, "fregistrarhuellas", {}, {}},
        {S, false, {}, "Descargar Datos Via &Webserver", "op11", {}, "fTrasladarweb", "Timportarint", "Importacion desde webserber"},
        {S, false, {}, "Descargar Datos de &Dispositivo", "op11", {}, "fTrasladarDatosSistem1", "Timportarreloji", "Descargar Registros del Reloj"},
        {S, true, {}, "Descarga Remo&ta de Dispositivo", "op15", {}, "fDescargaremota", "TManFuncion2", "Descarga Remota de Dispositivos "},

        {R, false, {}, "Reporte de Marcas de &Asistencia", "op19", {}, "fListIngreso1", "TListIngreso", "Listado de Ingreso"},
        {R, false, {}, "Listado de &Tardanzas", "op19", {}, "flistTardanza1", "TListTardanza", "Listado de Tardanzas"},
        {R, false, {}, "&Reporte de Asistencia con Marcas  Incompletas", "op19", {}, "flistMarcErroneas1", "TListMarcErroneas", "Listado Marcas Erroneas"},
        {R, true, {}, "Resumen Condensado por &Periodo", "op19", {}, "flisthorasextra", "TListHorasEx", "Listado de Horas Extra"},
        {R, true, {}, "Reporte de Marcacion en &Dispositivos", "op19", {}, "fMarcas", "TMarcas", "Revision de Marcas Directas "},
        {R, true, {}, "Reporte de Personal &Observado", "op19", {}, "flistabrantelr", "TLISTBRANTEL", "Listado de Personal con Marcas en Observacion"},
        {R, true, {}, "Resumen de &Vacaciones por el periodo", "op19", {}, "flistvacaciones", "tlistvacaciones", "Reporte especial de vacaciones "},
        {R, false, {}, "Reporte de &Conceptos Registrados en el periodo", "op19", {}, "flistconceptos", "tlistconceptos", "Listado especial de conceptos registrados "},
        {R, true, {}, "Reporte de &Incidencias", "op19", {}, "fincidencias", "TListIncidencias", "Listado De Incidencias Registradas"},
        {R, true, {}, "Listados &Semanales", "op19", {}, "fListsemana", "TListHorasExSem", "Listados Semanales  "},
        {R, true, {}, "Preparar &Periodo de Control", "op21", {}, "fprocperiodo", "TProcesarper", "Procesar Periodo"},
        {R, true, {}, "Monitoreo de &Fotografias", "op18", {}, "fprocmonitoreo", "fmonitorfotos", "Monitoreo de fotografias "},

        {H, false, {}, "Revisar la &Data", "op16", {}, "factualizardatos", "factualizardatos", "Revision y Actualizacion de los Archivos de Datos "},
        {H, true, {}, "Instalar y &Registrar Driver Dispositivo  ", "op8", {}, "fregistrardriver", {}, {}},
        {H, true, {}, "&Configuracion de Conector a Base de datos  ", "op16", {}, "fconector", "TFrmConectaBD", "Configuracion de Conexion a Base de datos"},
        {H, true, {}, "Configurar &titulos", "op16", {}, "fproctitulo", "tConfigReporte3", "Configuracion Basica de los Encabezados Reportes "},
    };
    return items;
}

// Rights are kept per table, even for a form both of them open: TProcesarper needs op21 in the
// menu but op11 or op10 here. A change of rights in one table does not reach the other.
const QList<ToolButtonDef> &toolButtons()
{
    // QString decodes these plain literals as UTF-8, so the file must keep that encoding for the
    // accent in "Resumen rápido de Faltas".
    static const QList<ToolButtonDef> buttons = {
        {"&Personal", "Ingreso y mantenimiento de Personal", "op2", "op3", "fpersonal", "TPERSONAL", "Mantenimiento personal"},
        {"&Monitoreo", {}, "op9", {}, "fmonitoreo", "TMonitoreo", "Monitoreo de Marcaciones en Linea  "},
        {"&Configurar", {}, "op8", {}, "fconfigurareloj", "Trelojes", "Mantenimiento de la Tabla de Relojes "},
        {"Descarga &USB", {}, "op10", {}, "fcargausb", "Timportarusb", "Importacion desde archivo USB"},
        {"&Descargar", {}, "op11", {}, "fdescargar", "Timportarreloji", "Descargar Registros del Reloj"},
        {"Pr&ocesar", {}, "op11", "op10", "fprocesarmarcas", "Tprocesarmarcas", "Procesar las marcaciones registradas "},
        {"Re&formular Periodo", {}, "op11", "op10", "fprocperiodo", "TProcesarper", "Procesar Periodo"},
        {"&Faltas", {}, "op20", {}, "ffaltas", "Tfaltas", "Resumen rápido de Faltas"},
        {"&Alarma", {}, {}, {}, "falarma", "TAlarma", "Activar Sonido de Alarma Reloj"},
        {"Cam&biar Usuario", {}, {}, {}, "flogin", {}, {}},
        {"&Refrescar", {}, {}, {}, "frefresca", {}, {}},
        {"Finali&zar", {}, {}, {}, "Fsalir", {}, {}},
        {"A&yuda", {}, {}, {}, "mAyuda", {}, {}, true},
    };
    return buttons;
}

// Separators and custom commands have no table row and give an empty string; the text of a command
// has to be looked up through its index.
QString MenuEntry::caption() const
{
    return item ? item->caption : QString();
}

// Menus without a granted item are kept: when `holds` refuses everything, the result is four
// titles with no entries, since each row names a right1.
QList<MenuModel> buildMenus(const RightCheck &holds, const QList<CustomCommand> &commands)
{
    QList<MenuModel> menus;
    for (const QString &title : menuTitles())
        menus.append({title, {}});
    // Hands out a reference into `menus`, so no menu may be appended while one is in use: the
    // elements could move.
    auto menuOf = [&menus](const QString &title) -> MenuModel & {
        for (MenuModel &m : menus)
            if (m.title == title)
                return m;
        return menus.first();
    };
    auto present = [&holds](const QString &r1, const QString &r2) { return r1.isEmpty() || holds(r1, r2); };
    // The loop variable must stay a reference to the static row, because its address is stored in
    // the entry; a copy would be gone after the iteration.
    for (const MenuItemDef &item : menuItems()) {
        MenuModel &menu = menuOf(item.menu);
        // Tested before the item's own rights, so this separator does not depend on the item. For
        // "Mantenimiento &Materias", op15 alone adds one separator and no item, op13 alone adds
        // the separatorBefore one and the item, and both rights add two separators and the item.
        if (!item.separatorRight.isEmpty() && holds(item.separatorRight, QString()))
            menu.entries.append({true, nullptr, -1});
        if (!present(item.right1, item.right2))
            continue;
        // Reached only for a granted item, so a refused one takes this separator with it.
        // Neighbours are not looked at: with op14 alone, "Archivos" holds a separator followed by
        // "&Empresas".
        if (item.separatorBefore)
            menu.entries.append({true, nullptr, -1});
        menu.entries.append({false, &item, -1});
    }
    if (holds(QStringLiteral("op3"), QStringLiteral("op8"))) {
        MenuModel &tools = menuOf(QString::fromLatin1(kToolsMenu));
        // Commands beyond kCustomCommandLimit are left out silently. The entry keeps the position
        // in `commands`, so it must be resolved against a list in the same order. Three commands
        // within the limit give six entries, a separator ahead of each, with indexes 0, 1 and 2.
        for (int i = 0; i < commands.size() && i < kCustomCommandLimit; ++i) {
            tools.entries.append({true, nullptr, -1});
            tools.entries.append({false, nullptr, i});
        }
    }
    return menus;
}

// Without any right or the help topic, four buttons remain: "&Alarma", "Cam&biar Usuario",
// "&Refrescar" and "Finali&zar".
QList<const ToolButtonDef *> buildToolbar(const RightCheck &holds, bool generalHelp)
{
    QList<const ToolButtonDef *> out;
    for (const ToolButtonDef &b : toolButtons()) {
        if (!b.right1.isEmpty() && !holds(b.right1, b.right2))
            continue;
        if (b.needsGeneralHelp && !generalHelp)
            continue;
        out << &b;
    }
    return out;
}

} // namespace velmor
