#pragma once
// The reports of the staff browse: the staff card of one employee ("MPERF001"), the lists
// of the employees shown (codes "MPERL...", "MPERLF01" with their photos) and the revision
// reports of one employee's processed days ("MPERR001"-"MPERR004", "MPERRE01") with their
// week subtotals. The data sets are built here; the layouts are the catalogue's templates.

#include "RevisionTotals.h"

#include "ReportContext.h"
#include "ReportDataSet.h"
#include "ReportPrinter.h"
#include "ui/Progress.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QVariantList>

class QWidget;

namespace velmor {

class PersonnelStore;
struct StoredPhoto;

inline constexpr const char *kStaffCardCode = "MPERF001";
inline constexpr const char *kPhotoListCode = "MPERLF01";
inline constexpr const char *kRevisionWorkTable = "breportep";

// A date of the list data set: the day without leading zero, " de " and the month name;
// an empty text for no date.
QString listDateText(const QVariant &date);
// The JPEG given to employees without a photo in the list with photos.
QByteArray placeholderPicture();

reports::ReportDataSet optionsDataSet(const reports::ReportContext &context, const QDateTime &now);

// Staff card: the employee's 27 columns followed by the company name, and the picture file.
QList<reports::ReportDataSet> staffCardDataSets(const QVariantList &cardRow, const QString &pictureFile,
                                                const reports::ReportContext &context,
                                                const QDateTime &now = QDateTime::currentDateTime());
// The list reports: every list row (28 values of the staff list).
QList<reports::ReportDataSet> staffListDataSets(const QList<QVariantList> &rows, const QString &title,
                                                const reports::ReportContext &context,
                                                const QDateTime &now = QDateTime::currentDateTime());
// "CONFOTO": one row per list row with its photo ("0x" text), the placeholder without one.
reports::ReportDataSet photoListDataSet(const QList<QVariantList> &rows, const QList<StoredPhoto> &photos);
// The revision reports: rows of 151 values.
QList<reports::ReportDataSet> revisionDataSets(const QList<QVariantList> &rows, const QVariantList &listRow,
                                               const QDate &start, const QDate &end, const QString &title,
                                               const reports::ReportContext &context,
                                               const QDateTime &now = QDateTime::currentDateTime());

class StaffReports {
public:
    StaffReports(PersonnelStore &store, const reports::ReportContext &context, QWidget *owner = nullptr);

    // The staff card of the list row's employee.
    reports::PrintOutcome printCard(const QVariantList &listRow);
    // The list report whose title is the caption, over the rows shown.
    reports::PrintOutcome printList(const QString &caption, const QList<QVariantList> &rows, Progress &progress);
    // The revision report whose title is the caption, for one employee and period.
    reports::PrintOutcome printRevision(const QString &caption, const QVariantList &listRow, const QDate &start,
                                        const QDate &end);

private:
    PersonnelStore &m_store;
    const reports::ReportContext &m_context;
    QWidget *m_owner;
};

} // namespace velmor
