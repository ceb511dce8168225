#pragma once
// "Listado Semanal": the hours of each employee per day and week, from the processed-day
// work table an older period processing left in "temp/preporte.dbf", with the overtime
// above 48 hours a week; printed as "LSEMA001" and exported as a spreadsheet.

#include "WeeklyHours.h"
#include "listing/TListadoBase.h"

namespace velmor::reports {

inline constexpr const char *kWeeklyWorkTable = "temp/preporte.dbf";

class TListSemanal : public TListadoBase {
    Q_OBJECT
public:
    explicit TListSemanal(const ReportContext &context, QWidget *parent = nullptr);
    explicit TListSemanal(QWidget *parent = nullptr);

    QDate dFechain, dFechaFin;
    QStringList aTitulo;

    // The spreadsheet export of the grid; the path written, empty when nothing was.
    QString fexportar();

protected:
    QList<QVariantList> runStatement(const ListingQuery &query, Progress &progress) override;
};

} // namespace velmor::reports
