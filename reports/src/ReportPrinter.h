#pragma once
// The printing steps every report form follows: the catalogue row's template is written
// to "reportes/Reporte.fr3", an engine object is filled with the data sets (and the
// template functions where asked), given the preview title and button set, and shows
// the report; each run creates and ends its own engine object.

#include "HeaderDataSet.h"
#include "ReportContext.h"
#include "ReportDataSet.h"
#include "ReportError.h"

#include <QList>
#include <QString>
#include <QVariantList>

class QWidget;

namespace velmor::reports {

inline constexpr const char *kReportFolder = "reportes";
inline constexpr const char *kTemplateFile = "reportes/Reporte.fr3";

struct ReportRun {
    QString title;                  // the preview window's title
    int buttons = -1;               // the preview button set; -1: NBOTONES
    QList<ReportDataSet> dataSets;
    bool functions = false;         // register fcTminuto2, fcTminuto, freshorac
    bool design = false;            // open the designer instead of the preview
};

// The template work file could not be written; the message names it and the reason.
class TemplateFileError : public ReportError {
public:
    using ReportError::ReportError;
};

// Writes the template text whole to "reportes/Reporte.fr3" (creating the folder when
// needed); throws TemplateFileError when it cannot.
void writeTemplateFile(const QString &text);
// Writes the template, runs the engine and shows the preview (or the designer); throws
// ReportError on a fault.
void runReport(const ReportRow &row, const ReportRun &run, const ReportContext &context, QWidget *owner = nullptr);

// How a listing prints its grid.
struct ListingPrint {
    QString previewTitle;
    QString errorText;      // the stop box of a failed print; empty: no error trap (special prints)
    QStringList fields;     // names of the grid's columns; empty: "A", "B", ...
    bool concepts = false;  // register "oConceptos" (ACONCEPTOS)
    bool functions = false; // register the template functions
    int buttons = -1;
    bool design = false;
};

enum class PrintOutcome {
    Nothing,   // no rows or no catalogue row: nothing written, no engine started
    Shown,
    Failed,    // the error trap showed its box; the form closes as by Salir
    Unhandled, // an error outside a trap went to the program-wide handler
};

class ReportPrinter {
public:
    explicit ReportPrinter(const ReportContext &context, QWidget *owner = nullptr);

    // Prints the grid rows through `row` with the header data set. Nothing happens and
    // nothing is said when there are no rows or no catalogue row.
    PrintOutcome print(const ReportRow *row, const QList<QVariantList> &gridRows, const HeaderDataSet &header,
                       const ListingPrint &how);
    // The same for reports whose data sets the caller builds (header forms, staff card).
    PrintOutcome run(const ReportRow *row, const ReportRun &run, const QString &errorText, const QString &errorTitle);

    // The concept data set of ACONCEPTOS.
    ReportDataSet conceptDataSet() const;

private:
    const ReportContext &m_context;
    QWidget *m_owner;
};

} // namespace velmor::reports
