/*
 * Turns grid rows into an HTML table saved under an .xls name. listingExport and
 * punchListingExport describe an export by its file name, layout, messages, headers and cells;
 * exportRows applies each cell's rule to a row through exportCellText, htmlExportText writes the
 * escaped table, and writeListingExport saves it and tells the user. Headers and cells are two
 * lists matched only by position, so an entry added to one needs its partner in the other. Field
 * numbers in ExportCell count from 0, while cell, elapsed and the helpers whose names end in 1
 * take them from 1.
 */
#include "HtmlExport.h"

#include "app/ProgramVariables.h"
#include "attendance/AttendanceRows.h"
#include "time/TimeText.h"
#include "PrivateFile.h"
#include "WholeFile.h"
#include "ui/MessageService.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QHash>

namespace velmor::reports {

// The result is Latin-1 bytes: a character up to 0xFF becomes one byte, and a higher one a numeric
// reference, so the euro sign, U+20AC, is written as reference 8364. Text from the grid has to
// pass through here, or its angle brackets and ampersands would be read as markup.
QByteArray htmlEscaped(const QString &text)
{
    QByteArray out;
    // A starting size only; the array grows when characters turn into longer references.
    out.reserve(text.size());
    const auto reference = [&out](char32_t code) { out += "&#" + QByteArray::number(static_cast<uint>(code)) + ';'; };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        // The continue in these cases goes on with the for loop, so an escaped character skips the
        // range tests below.
        switch (u) {
        case '&': out += "&amp;"; continue;
        case '<': out += "&lt;"; continue;
        case '>': out += "&gt;"; continue;
        case '"': out += "&quot;"; continue;
        default: break;
        }
        if (u <= 0xFF) {
            out += static_cast<char>(u);
        } else if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            // Two halves make one character: D83D followed by DE00 is U+1F600, written as the
            // single reference 128512. The extra step of i passes over the second half, which
            // would otherwise be written again as a replacement character.
            reference(QChar::surrogateToUcs4(u, text.at(i + 1).unicode()));
            ++i;
        } else if (QChar::isSurrogate(u)) {
            reference(QChar::ReplacementCharacter); // half a character: nothing a reader could show
        } else {
            reference(u);
        }
    }
    return out;
}

namespace {

using Kind = ExportCell::Kind;

// Dates get a fixed day-first form that does not depend on the locale; an empty variant gives an
// empty string.
QString textOf(const QVariant &v)
{
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    return v.toString();
}

// Takes the hours from the first two characters and the minutes from the last two, so 08:30 gives
// 8 * 60 + 30 = 510, padded on the left to five characters. A blank time counts as 0 and is still
// written, as a padded zero.
QString minutesOf(const QString &time)
{
    const QString t = time.trimmed();
    const int minutes = t.isEmpty() ? 0 : textValue(t.left(2)) * 60 + textValue(t.right(2));
    return QString::number(minutes).rightJustified(5, QLatin1Char(' '));
}

// Converts a field number counted from 1 to the list index: cell(16) reads index 15.
ExportCell cell(int field1, Kind kind = Kind::Field)
{
    return {kind, field1 - 1, 0, 0};
}

// Both numbers count from 1; the second field goes into the slot that other kinds use differently
// or leave at 0.
ExportCell elapsed(int a1, int b1)
{
    return {Kind::Elapsed, a1 - 1, b1 - 1, 0};
}

QList<ExportCell> cells1(std::initializer_list<int> fields1)
{
    QList<ExportCell> out;
    for (int f : fields1)
        out.append(cell(f));
    return out;
}

// Each pair of consecutive punches as its two times and the time between them.
QList<ExportCell> intervals1(std::initializer_list<int> punches1)
{
    QList<ExportCell> out;
    // Starts at the second punch and looks back, so n punches give 3 * (n - 1) cells. For 6, 7, 8,
    // 9 that is nine cells, in which 7 and 8 appear twice: once closing an interval and once
    // opening the next.
    for (auto b = punches1.begin() + 1; b < punches1.end(); ++b)
        out << cell(*(b - 1)) << cell(*b) << elapsed(*(b - 1), *b);
    return out;
}

// Default messages for an export; listingExport replaces or clears them where a listing has its
// own wording.
const QString kProcesados = QStringLiteral("Primero procese los Datos");
const QString kFinalizado = QStringLiteral("Proceso finalizado ");

// The condensed summaries' export: one line per grid row, that is per employee and day,
// each header over the day's own value of the 79 fields. The day holds no special or
// night hours apart from its worked hours, so "Espec " and "Horas Nocturnas" stay empty.
struct CondensedColumn {
    const char *header;
    const char *planillaHeader; // nullptr: the same header
    const char *field;          // nullptr: no value of the day
    // How the value is written in the condensed summary; planillaKind does the same for the
    // payroll sheet, where durations mostly become minutes.
    Kind kind;
    Kind planillaKind;
};

// The order of the entries is the order of the columns in the file. A field name must match one in
// condensedFields exactly: a name not found there gives index -1, and the column comes out without
// its value and without any error.
const CondensedColumn kCondensed[] = {
    {"Codigo", nullptr, "cCodperson", Kind::Field, Kind::Field},
    {"DNI", nullptr, "cDni", Kind::Field, Kind::Field},
    {"Nombre", nullptr, "cNombre", Kind::Field, Kind::Field},
    {"Horas Laboradas", "Horas Diurnas", "cHoras", Kind::Wrapped, Kind::Minutes},
    {"Espec ", "Horas Nocturnas", nullptr, Kind::Blank, Kind::Blank},
    {"Total Horas", nullptr, "cHoras", Kind::Wrapped, Kind::Minutes},
    {"Total Horas Programadas", nullptr, "cHoralab", Kind::Wrapped, Kind::Minutes},
    {"Dias en el Periodo ", nullptr, "dfecha", Kind::Field, Kind::Field},
    {"Dias Trabajados", nullptr, "claborado", Kind::Field, Kind::Field},
    {"Descansos", nullptr, "cDescanso", Kind::Field, Kind::Field},
    {"Faltas ", nullptr, "cfalta", Kind::Field, Kind::Field},
    {"Permisos", nullptr, "cpermiso", Kind::Field, Kind::Field},
    {"Descanso Medico", nullptr, "cdesmedi", Kind::Field, Kind::Field},
    {"Pre y Post Natal", nullptr, "cnatal", Kind::Field, Kind::Field},
    {"Licencia Sin Goce de Haber", nullptr, "cpersingoce", Kind::Field, Kind::Field},
    {"Suspensiones", nullptr, "csuspen", Kind::Field, Kind::Field},
    {"Vacaciones", nullptr, "cvacacion", Kind::Field, Kind::Field},
    {"Dias a Remunerar", nullptr, "cremunera", Kind::Field, Kind::Field},
    {"Dias Comision", nullptr, "ccomision", Kind::Field, Kind::Field},
    {"Feriados", nullptr, "cFeriado", Kind::Field, Kind::Field},
    {"Horas al 25%", nullptr, "cH25E", Kind::Field, Kind::Minutes},
    {"Horas al 35%", nullptr, "cH35E", Kind::Field, Kind::Minutes},
    {"Horas al 100%", nullptr, "cH100E", Kind::Field, Kind::Minutes},
    {"Nro.Tardanzas", nullptr, "cTardanza", Kind::LateCount, Kind::LateCount},
    {"Tardanza Acumulada", "Min.Tardanza", "cTardanza", Kind::Field, Kind::Minutes},
    {"Empresa", nullptr, "cEmpresa", Kind::Wrapped, Kind::Field},
    {"Grupo", nullptr, "cGrupo", Kind::Wrapped, Kind::Field},
    {"Horario", nullptr, "cHor", Kind::Field, Kind::Field},
};

// Appends to the lists of e and clears nothing, so a caller that reuses an export has to empty
// headers and cells first.
void condensedColumns(ListingExport &e, bool planilla)
{
    const QStringList &fields = attendance::condensedFields();
    // The scheduled entry, which LateCount needs next to the lateness to decide whether the day
    // counts as late.
    const int entrada = static_cast<int>(fields.indexOf(QStringLiteral("cEntrada")));
    for (const CondensedColumn &c : kCondensed) {
        e.headers.append(QString::fromLatin1(planilla && c.planillaHeader ? c.planillaHeader : c.header));
        ExportCell cell;
        cell.kind = planilla ? c.planillaKind : c.kind;
        // An entry without a field gets -1, for which QList::value returns an empty variant
        // instead of failing.
        cell.field = c.field ? static_cast<int>(fields.indexOf(QString::fromLatin1(c.field))) : -1;
        // Set on every cell for simplicity of the loop; among the kinds in this table only
        // LateCount reads it.
        cell.second = entrada;
        e.cells.append(cell);
    }
}

// The same headers over the observed-staff grid (one row per employee): his code, DNI
// and name, his absences and lateness counted, his company and group.
void observedPlanillaColumns(ListingExport &e)
{
    // The keys must equal the payroll headers to the letter, including the space that ends the
    // absences header, or the lookup fails and the column turns blank. The values are grid
    // positions: 10 and 11 are the counts TF and TAR, not the lists of days at 5 and 6.
    const QHash<QString, int> columnOf = {{"Codigo", 0},         {"DNI", 1},     {"Nombre", 2}, {"Faltas ", 10},
                                          {"Nro.Tardanzas", 11}, {"Empresa", 15}, {"Grupo", 16}};
    ListingExport condensed;
    // Built only for its headers, so that this sheet keeps the same columns as the condensed
    // payroll sheet; the cells made with them are dropped.
    condensedColumns(condensed, true);
    for (const QString &h : condensed.headers) {
        e.headers.append(h);
        const auto it = columnOf.constFind(h);
        // Of the 28 headers, seven find a grid column; the other 21 keep their place with an empty
        // cell, so the columns do not shift.
        e.cells.append(it == columnOf.cend() ? ExportCell{Kind::Blank, -1, 0, 0} : ExportCell{Kind::Trimmed, *it, 0, 0});
    }
}

} // namespace

// Cells and rows are opened but not closed: a cell ends where the next opener or row tag begins.
// The row tag written at the end of one line therefore opens the row that the next line fills.
QByteArray htmlExportText(const HtmlExportLayout &layout, const QStringList &headers, const QList<QStringList> &rows)
{
    const QByteArray lb = kExportLineBreak;
    // Markup supplied by the layout, so it is not escaped, unlike the status text, the title, the
    // headers and the values.
    const QByteArray opener = layout.cellOpener.toLatin1();
    QByteArray out;
    const QByteArray font = "<FONT SIZE=" + QByteArray::number(layout.fontSize) + '>';
    const QByteArray status = htmlEscaped(layout.statusText);
    // The inline form puts the whole opening on one line, the other spreads it over several. In
    // both, statusAfterBody decides whether the status text stands before the table tag or just
    // after it.
    if (layout.opening == HtmlExportLayout::Opening::Inline) {
        out += font + " <HTML><BODY>" + (layout.statusAfterBody ? status : QByteArray()) + "<TABLE>"
               + (layout.statusAfterBody ? QByteArray() : status);
    } else {
        out += font + lb + "<HTML>" + lb + "<BODY>" + (layout.statusAfterBody ? status : QByteArray()) + lb
               + "<TABLE>" + (layout.statusAfterBody ? QByteArray() : status) + lb;
    }
    if (!layout.titleRow.isEmpty())
        out += "<TR>" + htmlEscaped(layout.titleRow) + "<TR>" + lb;
    out += "<TR>";
    for (const QString &h : headers)
        out += opener + htmlEscaped(h);
    // The header line ends with one more opener, which leaves an empty cell after the last header.
    out += opener + "<TR>" + lb;
    for (const QStringList &row : rows) {
        for (const QString &c : row)
            out += opener + htmlEscaped(c);
        // Gives each data row the same empty last cell as the header line; an export can switch it
        // off through the layout.
        if (layout.rowsEndWithOpener)
            out += opener;
        out += "<TR>" + lb;
    }
    return out;
}

// The slot named second has two meanings: a field index for LateCount and Elapsed, but a length
// for Part, which cuts that many characters beginning at from.
QString exportCellText(const ExportCell &c, const QVariantList &row)
{
    // value() returns an empty variant for an index outside the row, so a short row or a field of
    // -1 gives empty text and no crash.
    const QString value = textOf(row.value(c.field));
    switch (c.kind) {
    case Kind::Field: return value;
    // Exactly one space on each side whatever the value had before; an empty value becomes two
    // spaces.
    case Kind::Wrapped: return QLatin1Char(' ') + value.trimmed() + QLatin1Char(' ');
    case Kind::Minutes: return minutesOf(value);
    case Kind::Trimmed: return value.trimmed();
    case Kind::Part: return value.mid(c.from, c.second);
    case Kind::LateCount:
        return attendance::isLateDay(value, textOf(row.value(c.second))) ? QStringLiteral("1") : QStringLiteral("0");
    case Kind::Blank: return QString();
    case Kind::Elapsed:
        // FCALCULAHORAS takes four times; the last two are fixed at 00:00 so that the result
        // depends on this one pair of punches.
        return QLatin1Char('(')
               + FCALCULAHORAS({value, textOf(row.value(c.second)), QStringLiteral("00:00"), QStringLiteral("00:00")})
               + QLatin1Char(')');
    }
    // Reached only by a kind that the switch does not name; the plain text is then used.
    return value;
}

// Both ends are included and count from 0, so 0 to 7 gives eight cells.
QList<ExportCell> fieldRange(int first, int last, ExportCell::Kind kind)
{
    QList<ExportCell> out;
    for (int f = first; f <= last; ++f)
        out.append({kind, f, 0, 0});
    return out;
}

// Sets the common messages first, then each case overrides what differs. Clearing waitText means
// no progress display, and clearing emptyText lets writeListingExport write a file even when the
// grid has no rows.
ListingExport listingExport(ExportKind kind, const QString &statusText)
{
    ListingExport e;
    e.endText = kFinalizado;
    e.emptyText = kProcesados;
    switch (kind) {
    case ExportKind::Incidencias:
        e.fileName = QStringLiteral("Listado de Incidencias.xls");
        e.layout.opening = HtmlExportLayout::Opening::Inline;
        e.layout.titleRow = QStringLiteral("Reporte de Incidencias en el Personal ");
        e.headers = {"Dia", "Fecha", "Hora", "Codigo", "DNI", "Nombre", "Incidencia", "Operador"};
        e.cells = fieldRange(0, 7);
        break;
    case ExportKind::Tardanzas:
        e.fileName = QStringLiteral("Listado de tardanzas.xls");
        e.headers = {"Dia", "Fecha", "DNI", "Nombre", "Entrada", "Ingreso", "Tardanza"};
        e.cells = fieldRange(0, 6);
        e.endText = QStringLiteral("Proceso Realizado ");
        e.endTitle = QStringLiteral("Listado de Tardanzas .xls");
        e.emptyText = QStringLiteral("Debe Procesar un Periodo ");
        e.emptyTitle = QStringLiteral("Aviso ");
        break;
    case ExportKind::MarcasErroneas:
        e.fileName = QStringLiteral("Listado de marcas erroneas.xls");
        // The third field is the employee code, as the grid shows it.
        e.headers = {"Dia",     "Fecha",  "Codigo",  "Nombre", "Entrada", "Ingreso",
                     "Salida",  "Ingreso", "Salida", "Ingreso", "Salida", "Estado"};
        e.cells = fieldRange(0, 11);
        e.endText = QStringLiteral("Proceso Finalizado ");
        break;
    case ExportKind::ResumenCondensado:
        e.fileName = QStringLiteral("Resumen Condensado Mensual.xls");
        e.layout.fontSize = 8;
        e.layout.statusText = statusText;
        e.waitText = QStringLiteral(" Exportando");
        condensedColumns(e, false);
        e.emptyText = QStringLiteral("Primero procese los datos");
        break;
    case ExportKind::ResumenPlanilla:
        e.fileName = QStringLiteral("Resumen Condensado para planilla.xls");
        e.layout.fontSize = 8;
        e.layout.statusText = statusText;
        // The payroll sheet has its status text before the table, where the condensed summary
        // above puts it inside.
        e.layout.statusAfterBody = true;
        e.waitText.clear();
        condensedColumns(e, true);
        // Without this text an empty grid still produces a file, holding the headers alone.
        e.emptyText.clear();
        break;
    case ExportKind::PlanillaObservados:
        // Starts from the payroll export to take over its file name, layout and messages, then
        // replaces the columns. The two clear calls are needed because observedPlanillaColumns
        // appends.
        e = listingExport(ExportKind::ResumenPlanilla, statusText);
        e.headers.clear();
        e.cells.clear();
        observedPlanillaColumns(e);
        break;
    case ExportKind::MarcasObservadas:
        e.fileName = QStringLiteral("Resumen de Marcaciones Observadas.xls");
        // One header per grid column, T/NM included, so each header stands over its data.
        e.headers = {"Codigo", "Dni",   "Nombre", "Ent.",  "Salida",  "Faltas",  "Tardanzas ", "Fuera de Hora",
                     "Salida Antes de Tiempo", "Marca incompleta ", "T/Faltas", "T/Tar", "T/tft", "T/ANT", "T/NM",
                     "Empresa", "Grupo"};
        e.cells = fieldRange(0, 16);
        // Positions 3 to 6 are the two schedule times, the absences and the lateness days. They
        // index the list made just above, so the range has to be filled before this loop.
        for (int f : {3, 4, 5, 6})
            e.cells[f].kind = Kind::Wrapped;
        e.emptyText = QStringLiteral("Primero procese los datos");
        break;
    case ExportKind::Conceptos:
        e.fileName = QStringLiteral("Listado de Vacaciones.xls");
        e.headers = {"Codigo", "Nombre", "DNI", "Fecha", "Detalle", "Empresa", "Grupo", "Opcion "};
        e.cells = fieldRange(0, 7);
        e.endText = QStringLiteral("Proceso Realizado ");
        e.endTitle = QStringLiteral("Listado de Vacaciones .xls");
        e.emptyText = QStringLiteral("No hay Datos Procese Primero ");
        e.emptyTitle = QStringLiteral("Aviso ");
        break;
    case ExportKind::MarcasDispositivos:
        e.fileName = QStringLiteral("Listado de Marcas en dispositivos.xls");
        // The seventh field is the employee's DNI.
        e.headers = {"Dia", "Fecha", "Hora", "Codigo", "Nombre", "Dispositivo", "DNI", "Modo"};
        e.cells = fieldRange(0, 7);
        e.layout.rowsEndWithOpener = false;
        e.endText = QStringLiteral("Proceso Realizado ");
        e.endTitle = QStringLiteral("Listado de Marcaciones.xls");
        e.emptyText = QStringLiteral("Primero procese los datos");
        break;
    case ExportKind::Faltas:
        e.fileName = QStringLiteral("Listado de Faltas y o presencias.xls");
        // The absence grid's own captions over its first seven fields.
        e.headers = {"Dia", "Fecha", "Codigo", "Nombres", "Dni", "Obs.", "HO"};
        e.cells = fieldRange(0, 6);
        e.endText = QStringLiteral("Proceso Realizado ");
        e.endTitle = QStringLiteral("Listado de Tardanzas .xls");
        e.emptyText = QStringLiteral("Tiene que generar el reporte primero ");
        e.emptyTitle = QStringLiteral("Aviso ");
        break;
    case ExportKind::ListadoSemanal:
        e.fileName = QStringLiteral("Resumen de Marcas Semanales.xls");
        e.headers = {"DNI",     "Nombre",     "Domingo", "Lunes",  "Martes",          "Miercoles", "Jueves",
                     "Viernes", "Sabado",     "Horas Trab", "Hor ext", "Periodo Semanal", "Grupo",  "Empresa"};
        e.cells = fieldRange(0, 13);
        break;
    case ExportKind::KardexSemanal: {
        e.fileName = QStringLiteral("Resumen de Marcas Semanales.xls");
        e.headers = {"Entra", "Salid", "Periodo"};
        // Three opening headers and three for each of seven days make 24, matching fields 0 to 23
        // below.
        for (int i = 0; i < 7; ++i)
            e.headers << QStringLiteral("Ing") << QStringLiteral("Sal") << QStringLiteral("Ob");
        e.cells = fieldRange(0, 23);
        e.emptyText.clear();
        break;
    }
    case ExportKind::ListadoPersonal:
        e.fileName = QStringLiteral("Listado de Personal.xls");
        e.layout.cellOpener = QStringLiteral("<TH><p align='left'>");
        e.waitText.clear();
        e.headers = {"Codigo", "Nombre", "DNI", "Fotocheck", "Empresa", "Grupo", "Opcion", "Cod/Horario", "Cargo"};
        e.cells = fieldRange(0, 8);
        e.emptyText.clear();
        break;
    }
    return e;
}

// Builds the columns in step with the number of punches. The first mode lists the punches as they
// are, giving 17, 19 or 21 columns for 4, 6 or 8 punches; the other puts the elapsed time after
// each pair and gives 16, 22 or 28.
ListingExport punchListingExport(bool modo1, int marcas)
{
    ListingExport e;
    e.endText = kFinalizado;
    e.emptyText = kProcesados;
    e.layout.opening = HtmlExportLayout::Opening::Inline;
    e.layout.titleRow = QStringLiteral("Reporte Diario de Marcaciones de Asistencia ");
    const QStringList first = {"Dia", "Fecha", "DNI", "Nombre", "Entrada", "Ingreso"};
    if (modo1) {
        e.fileName = QStringLiteral("Listado de marcas de Ingreso.xls");
        e.headers = first + QStringList{"Salida", "Ingreso", "Salida"};
        e.cells = cells1({1, 2, 3, 4, 5, 6, 7, 8, 9});
        if (marcas >= 6) {
            e.headers << "Ingreso" << "Salida";
            // Fields 20 and 21, counted from 1, are the fifth and sixth punches, which the grid
            // keeps after its other columns rather than next to the fourth.
            e.cells << cells1({20, 21});
        }
        if (marcas >= 8) {
            e.headers << "Ingreso" << "Salida";
            e.cells << cells1({22, 23});
        }
        e.headers << QStringList{"Empresa",       "Grupo",        "Total Horas Trabajadas", "Horas al 25 %",
                                 "Horas al 35%",  "Horas al 100%", "Total Horas Extras",    "Observaciones"};
        e.cells << cells1({10, 11, 12, 13, 14, 15, 16}) << cell(17, Kind::Trimmed);
        return e;
    }
    e.fileName = QStringLiteral("Listado de marcas de Ingreso con Intervalos.xls");
    // Five fixed fields and nine interval cells make 14, the number of headers in the branch for
    // four punches.
    e.cells = cells1({1, 2, 3, 4, 5}) + intervals1({6, 7, 8, 9});
    if (marcas < 6) {
        e.headers = first + QStringList{"Salida Refrig.",        "Tiempro Transcurrido", "Salida Refrigerio",
                                        "Retorno de Refrigerio", "Tiempo en refrigerio", "Retorno Refrigerio",
                                        "Salida de Trabajo",     "Tiempo Transcurrido"};
    } else {
        e.headers = first + QStringList{"Salida Refrig1",     "Tiempro Transcurrido", "Salida Refrig1",
                                        "Retorno de Refrig1", "Tiempo en refrig1",    "Retorno Refrig1",
                                        "Salida Refrig2",     "Tiempo Transcurrido",  "Salida Refrig2",
                                        "Retorno de Refrig2", "Tiempo en refrigerio", "Retorno Refrig2"};
        // Begins again at 9, the fourth punch, so that the time between the fourth and the fifth
        // is included; starting at 20 would leave that interval out.
        e.cells << intervals1({9, 20, 21});
        if (marcas >= 8) {
            e.headers << QStringList{"Salida de Refrig3",  "Tiempo Transcurrido",  "Salida Refrig3",
                                     "Retorno de Refrig3", "Tiempo en refrigerio", "Retorno Refrig3"};
            // Repeats 21 for the same reason: the sixth punch opens the interval that the seventh
            // closes.
            e.cells << intervals1({21, 22, 23});
        }
        // The last punch shown is the exit from work, so these two headers wait until the optional
        // pairs have added theirs.
        e.headers << QStringList{"Salida de Trabajo", "Tiempo Transcurrido"};
    }
    // "Total Horas Extras" stands over the day's overtime (field 16), as in "Modo 1".
    e.headers << QStringList{"Total Horas Trabajadas", "Total Horas Extras"};
    e.cells << cell(12) << cell(16);
    return e;
}

// Gives one list per grid row, with as many texts as e has cells, whatever the length of the row.
QList<QStringList> exportRows(const ListingExport &e, const QList<QVariantList> &gridRows)
{
    QList<QStringList> out;
    out.reserve(gridRows.size());
    for (const QVariantList &r : gridRows) {
        QStringList cells;
        for (const ExportCell &c : e.cells)
            cells << exportCellText(c, r);
        out.append(cells);
    }
    return out;
}

// The configured folder counts as unset when it holds only spaces; the fallback is relative to the
// current directory, so it depends on where the program runs.
QString exportFolder()
{
    const QString folder = globals().CEXPORT.trimmed();
    return folder.isEmpty() ? QDir::current().filePath(QStringLiteral("export")) : folder;
}

// Returns the path of the written file, or an empty string when there was nothing to export or the
// writing failed; in both of those cases the user has already been told.
QString writeListingExport(const ListingExport &e, const QList<QVariantList> &gridRows, const QString &folder,
                           Progress *progress)
{
    // An empty grid stops the export only if there is a message for it; without one the file is
    // written with its headers.
    if (gridRows.isEmpty() && !e.emptyText.isEmpty()) {
        msgInfo(e.emptyText, e.emptyTitle);
        return QString();
    }
    // Stands in when the caller passes no progress, so the calls below need no null test. It is
    // declared before the reference because p may be bound to it.
    NoProgress none;
    Progress &p = progress ? *progress : none;
    if (!e.waitText.isEmpty())
        p.begin(e.waitText, 0);
    // The whole text is built in memory before the folder or the file is touched.
    const QByteArray text = htmlExportText(e.layout, e.headers, exportRows(e, gridRows));
    makePrivateFolder(folder, FileAccess::ReadableByAll); // writable by its owner only
    const QString path = QDir(folder).filePath(e.fileName);
    QString why;
    const bool written = writeWholeFile(path, text, &why);
    // Uses the same condition as begin, so the two stay paired, and comes before the result is
    // tested, so the progress is closed after a failure too.
    if (!e.waitText.isEmpty())
        p.end();
    if (!written) {
        msgStop(QStringLiteral("Error al exportar ") + path + QStringLiteral(": ") + why);
        return QString();
    }
    // An export without a title of its own shows the path there, which tells the user where the
    // file went.
    msgInfo(e.endText, e.endTitle.isEmpty() ? path : e.endTitle);
    return path;
}

} // namespace velmor::reports
