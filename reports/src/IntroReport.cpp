/*
 * Wraps the prepared template and its single row as a ReportRow and a ReportRun for runReport,
 * with a default context in place of the program's own. Only ReportError is swallowed; other
 * exceptions reach the caller.
 */
#include "IntroReport.h"

#include "ReportError.h"
#include "ReportPrinter.h"

#include <QFile>

namespace velmor::reports {

void showIntroReport(QWidget *owner, const velmor::IntroReport &report)
{
    QFile file(report.templatePath);
    if (!file.open(QIODevice::ReadOnly))
        return;
    ReportRow row;
    row.code = QStringLiteral("INTRO");
    row.templateText = QString::fromUtf8(file.readAll());
    ReportRun run;
    run.buttons = 0;
    run.dataSets = {ReportDataSet{report.dataSetName, report.fields, {report.row}}};
    try {
        runReport(row, run, ReportContext{}, owner);
    } catch (const ReportError &) {
    }
}

} // namespace velmor::reports
