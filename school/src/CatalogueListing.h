#pragma once
// The printed list of a school catalogue (reports "MMATE001", "MSECC001", "MESCU001",
// "MCICL001"): the catalogue header "oDataSet0" and the rows in list order in "oDataSet"
// ("A" code, "B" description or name).

#include "SchoolCatalogues.h"
#include "SchoolStore.h"

#include "ReportContext.h"
#include "ReportPrinter.h"

class QWidget;

namespace velmor::school {

QList<QVariantList> catalogueListingRows(const QList<CodeRow> &rows);

// Without the report in the catalogue nothing happens.
reports::PrintOutcome printCatalogueListing(const CatalogueDefinition &def, const QList<CodeRow> &rows,
                                            const reports::ReportContext &context, QWidget *owner = nullptr);

} // namespace velmor::school
