#pragma once
// The printed list of the terminal register (report "MRELL001"): the register's rows in
// "DSRELOJES", the run's date, version, operator and time in "OPCIONES", and the report
// header with the report's title in "TITULO".

#include "PunchStore.h"

#include "ReportContext.h"
#include "ReportDataSet.h"
#include "ReportPrinter.h"

#include <QDateTime>
#include <QList>

class QWidget;

namespace velmor {

inline constexpr const char *kTerminalListingCode = "MRELL001";

QList<reports::ReportDataSet> terminalListingDataSets(const QList<TerminalRow> &terminals,
                                                      const reports::ReportRow &report,
                                                      const reports::ReportContext &context,
                                                      const QDateTime &now = QDateTime::currentDateTime());

// Shows the listing; with no terminal "[No Existen Relojes Para Listar]", without the
// report in the catalogue nothing at all.
reports::PrintOutcome printTerminalListing(const QList<TerminalRow> &terminals, const reports::ReportContext &context,
                                           QWidget *owner = nullptr);

} // namespace velmor
