#pragma once
// The printed lists of the catalogues: the list rows of a maintenance form as the data
// set "oDataSet" (fields "A", "B", ...) under the catalogue header "oDataSet0", through
// the report of the form's code in the first report catalogue.

#include "ReportContext.h"
#include "ReportPrinter.h"

#include <QList>
#include <QStringList>

class QWidget;

namespace velmor {

struct CatalogueListing {
    QString code;       // "MEMPR001", ...
    QString caption;    // the preview's title
    QStringList fields; // the data set's field names, one per leading row value
    QString errorText;  // the stop box of a failed print
};

// The data set rows: each list row cut or padded to the listing's fields.
QList<QVariantList> catalogueListingRows(const QList<QStringList> &rows, int fields);

// Prints the rows; nothing happens without rows or without the report in the catalogue.
reports::PrintOutcome printCatalogueListing(const CatalogueListing &listing, const QList<QStringList> &rows,
                                            const reports::ReportContext &context, QWidget *owner = nullptr);

// The schedule listing's fields: "A" to "Z" with "Ñ" after "N", then "TOTAL", the weekly
// total the listing works out.
QStringList scheduleListingFields();

} // namespace velmor
