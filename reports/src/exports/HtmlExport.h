#pragma once
// The spreadsheet exports of the listings: the grid written as an HTML table into a ".xls"
// file of the export folder, which the spreadsheet programs open. One format with a few
// variants (opening lines, title row, cell opener, row end) and a table of the listings'
// exports: file, headers, the grid fields of each cell and the messages.

#include "ui/Progress.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace velmor::reports {

struct HtmlExportLayout {
    enum class Opening {
        Inline, // "<FONT SIZE=10> <HTML><BODY><TABLE>" without line breaks
        Lines,  // each tag followed by a line break
    };
    Opening opening = Opening::Lines;
    int fontSize = 10;
    QString statusText;          // condensed summaries: after "<TABLE>" (or after "<BODY>")
    bool statusAfterBody = false;
    QString titleRow;            // empty: none
    QString cellOpener = QStringLiteral("<TH><p align=\"left\">");
    bool rowsEndWithOpener = true; // false: a row ends with "<TR>" alone
};

// A line break of these files: line feed, then carriage return.
inline constexpr const char *kExportLineBreak = "\n\r";

// A text as these files hold it: the markup characters as entities, the file's code page
// (Latin-1) as bytes, every other character as one numeric reference (a character beyond
// U+FFFF too, never its two UTF-16 halves).
QByteArray htmlEscaped(const QString &text);

// The file's text. Every header, title and cell text is escaped as HTML; characters the
// file's code page cannot hold are written as character references.
QByteArray htmlExportText(const HtmlExportLayout &layout, const QStringList &headers, const QList<QStringList> &rows);

// How an exported cell is taken from a grid row (fields counted from 0, "A" = 0).
struct ExportCell {
    enum class Kind {
        Field,
        Wrapped,   // one blank, the trimmed value, one blank
        Minutes,   // "hh:mm" as minutes, five wide
        Trimmed,
        Part,
        Elapsed,   // "(" + the time from this field to the other + ")"
        LateCount, // "1" on a late day (lateness in this field, entry time in the other), else "0"
        Blank,     // a header over a value the grid does not hold
    };
    Kind kind = Kind::Field;
    int field = 0;
    int second = 0; // Part: the length; Elapsed, LateCount: the other field
    int from = 0;   // Part: the first character (0-based)
};
QString exportCellText(const ExportCell &cell, const QVariantList &row);
// Fields first..last (0-based, inclusive) as plain cells.
QList<ExportCell> fieldRange(int first, int last, ExportCell::Kind kind = ExportCell::Kind::Field);

struct ListingExport {
    QString fileName;
    HtmlExportLayout layout;
    QStringList headers;
    QList<ExportCell> cells;
    QString waitText = QStringLiteral("Exportando"); // empty: no wait window
    QString endText;        // the box after writing
    QString endTitle;       // empty: the file path
    QString emptyText;      // empty: an empty grid writes the header alone
    QString emptyTitle = QStringLiteral("Aviso");
};

enum class ExportKind {
    Incidencias,
    Tardanzas,
    MarcasErroneas,
    ResumenCondensado,
    ResumenPlanilla,
    PlanillaObservados, // the payroll export of the observed-staff summary's grid
    MarcasObservadas,
    Conceptos,
    MarcasDispositivos,
    Faltas,
    ListadoSemanal,
    KardexSemanal,
    ListadoPersonal,
};
ListingExport listingExport(ExportKind kind, const QString &statusText = QString());

// The attendance punch export: its file and columns follow the "Modo" and "Marcas" choices.
ListingExport punchListingExport(bool modo1, int marcas);

// The rows of a grid as the export's cells.
QList<QStringList> exportRows(const ListingExport &e, const QList<QVariantList> &gridRows);

// Writes the export of the grid rows into `folder` (created when missing): the empty
// message when there are no rows (and the export has one), else the file, replacing an
// earlier one, and the end message. A write that fails (the flush at close included) is
// told with its reason and leaves the earlier file, never half a file. Returns the file
// path, or empty when nothing was written.
QString writeListingExport(const ListingExport &e, const QList<QVariantList> &gridRows, const QString &folder,
                           Progress *progress = nullptr);

// The export folder: CEXPORT when set, else "export" under the working folder.
QString exportFolder();

} // namespace velmor::reports
