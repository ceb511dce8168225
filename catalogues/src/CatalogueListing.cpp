/*
 * Turns the rows of a form's list into a report data set and prints them through the report found
 * by code in context.ADATAREP, with listing.fields setting both the column names and the row
 * width.
 */
#include "CatalogueListing.h"

#include "HeaderDataSet.h"
#include "ReportCatalogue.h"

namespace velmor {

QList<QVariantList> catalogueListingRows(const QList<QStringList> &rows, int fields)
{
    QList<QVariantList> out;
    out.reserve(rows.size());
    for (const QStringList &r : rows) {
        QVariantList row;
        // A row too short gives empty strings: with fields = 3, {"a"} becomes {"a", "", ""}.
        for (int i = 0; i < fields; ++i)
            row << r.value(i);
        out << row;
    }
    return out;
}

reports::PrintOutcome printCatalogueListing(const CatalogueListing &listing, const QList<QStringList> &rows,
                                            const reports::ReportContext &context, QWidget *owner)
{
    const reports::ReportRow *report = reports::findReportByCode(context.ADATAREP, listing.code);
    reports::ListingPrint how;
    how.previewTitle = listing.caption;
    how.errorText = listing.errorText;
    how.fields = listing.fields;
    return reports::ReportPrinter(context, owner)
        .print(report, catalogueListingRows(rows, listing.fields.size()), reports::HeaderDataSet::catalogue(context),
               how);
}

QStringList scheduleListingFields()
{
    QStringList f;
    for (char c = 'A'; c <= 'Z'; ++c) {
        f << QString(QLatin1Char(c));
        // The char loop cannot produce Ñ, so it is slipped in at index 14; O follows at 15 and
        // TOTAL ends the 28 names at 27.
        if (c == 'N')
            f << QStringLiteral("Ñ");
    }
    f << QStringLiteral("TOTAL");
    return f;
}

} // namespace velmor
