/*
 * Turns catalogue rows into two-column data and hands them to the report printer, with the title
 * and failure text taken from the catalogue's definition.
 */
#include "CatalogueListing.h"

#include "ReportCatalogue.h"

namespace velmor::school {

QList<QVariantList> catalogueListingRows(const QList<CodeRow> &rows)
{
    QList<QVariantList> out;
    out.reserve(rows.size());
    for (const CodeRow &r : rows)
        out.append({r.code, r.description});
    return out;
}

reports::PrintOutcome printCatalogueListing(const CatalogueDefinition &def, const QList<CodeRow> &rows,
                                            const reports::ReportContext &context, QWidget *owner)
{
    const reports::ReportRow *report = reports::findReportByCode(context.ADATAREP, def.reportCode);
    if (!report)
        return reports::PrintOutcome::Nothing;
    reports::ListingPrint how;
    how.previewTitle = def.reportTitle;
    how.errorText = def.texts.listFailure;
    // These names follow the column order of catalogueListingRows: A is the code, B the
    // description. Reordering only one side would print values under the wrong field.
    how.fields = {QStringLiteral("A"), QStringLiteral("B")};
    return reports::ReportPrinter(context, owner)
        .print(report, catalogueListingRows(rows), reports::HeaderDataSet::catalogue(context), how);
}

} // namespace velmor::school
