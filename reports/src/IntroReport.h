#pragma once
// The "INTRO" report shown after the sign-in: version, operator, database and station.

#include "ReportContext.h"
#include "ReportDataSet.h"

class QWidget;

namespace velmor::reports {

inline constexpr const char *kNoDatabaseName = "[BASE DE DATOS NO ASIGNADA]";

struct IntroData {
    QString basedatos; // the database of the connection file, or kNoDatabaseName
    QString nombreop;  // the operator's name
    QString terminal;  // the PC's network name
};

ReportDataSet introDataSet(const ReportContext &context, const IntroData &data);

// Shows the first normal report whose code is "INTRO"; false (and nothing shown) when the
// catalogue has none. Throws ReportError on a fault, which the loading of the working
// data reports as its own failure.
bool showIntroReport(const ReportContext &context, const IntroData &data, QWidget *owner = nullptr);

} // namespace velmor::reports
