#include "ReportPrinter.h"

#include "ReportEngine.h"
#include "ReportError.h"
#include "TemplateFunctions.h"
#include "log/ErrorLog.h"
#include "ui/MessageService.h"

#include <QDir>
#include <QFile>

namespace velmor::reports {

namespace {

void routeEngineMessages()
{
    static const bool installed = [] {
        setEngineMessageHandler([](const QString &text) { msgStop(text); });
        return true;
    }();
    (void)installed;
}

// The fault of a run is kept in the error log for whoever maintains the templates; the
// operator hears of it once, through the form's box or the program-wide handler.
void recordFault(const QString &code, const QString &fault)
{
    ErrorBoxBatch quiet;
    ErrorLog().mErrorLog(QStringLiteral("runReport %1: %2").arg(code.trimmed(), fault));
}

} // namespace

void writeTemplateFile(const QString &text)
{
    if (!QDir().mkpath(QString::fromLatin1(kReportFolder)))
        throw ReportError(QStringLiteral("the folder \"%1\" cannot be created").arg(QLatin1String(kReportFolder)));
    QFile file(QString::fromLatin1(kTemplateFile));
    const QByteArray bytes = text.toUtf8();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        throw ReportError(QStringLiteral("the template file \"%1\" cannot be written").arg(QLatin1String(kTemplateFile)));
}

void runReport(const ReportRow &row, const ReportRun &run, const ReportContext &context, QWidget *owner)
{
    routeEngineMessages();
    ReportEngine engine(owner);
    engine.setPreviewButtons(run.buttons < 0 ? context.NBOTONES : run.buttons);
    writeTemplateFile(row.templateText);
    engine.clear();
    for (const ReportDataSet &d : run.dataSets)
        engine.registerDataSet(d.name, d.rows, d.fields);
    if (run.functions)
        registerTemplateFunctions(engine);
    engine.setTitle(run.title);
    engine.setFileName(QString::fromLatin1(kTemplateFile));
    if (run.design)
        engine.designReport();
    else
        engine.showReport();
}

ReportPrinter::ReportPrinter(const ReportContext &context, QWidget *owner) : m_context(context), m_owner(owner) {}

ReportDataSet ReportPrinter::conceptDataSet() const
{
    ReportDataSet d{QString::fromLatin1(kConceptDataSet), conceptFields(), {}};
    for (const QVariantList &c : m_context.ACONCEPTOS)
        d.rows.append(c.mid(0, 5));
    return d;
}

PrintOutcome ReportPrinter::print(const ReportRow *row, const QList<QVariantList> &gridRows, const HeaderDataSet &header,
                                  const ListingPrint &how)
{
    if (gridRows.isEmpty() || !row)
        return PrintOutcome::Nothing;
    int columns = 0;
    for (const QVariantList &r : gridRows)
        columns = qMax(columns, static_cast<int>(r.size()));
    ReportRun run;
    run.title = how.previewTitle;
    run.buttons = how.buttons;
    run.functions = how.functions;
    run.design = how.design;
    run.dataSets.append(ReportDataSet{QString::fromLatin1(kRowDataSet),
                                      how.fields.isEmpty() ? letterFields(columns) : how.fields, gridRows});
    run.dataSets.append(ReportDataSet{QString::fromLatin1(kHeaderDataSet), header.fields, {header.row}});
    if (how.concepts)
        run.dataSets.append(conceptDataSet());
    return this->run(row, run, how.errorText, QStringLiteral("Importante"));
}

PrintOutcome ReportPrinter::run(const ReportRow *row, const ReportRun &run, const QString &errorText,
                                const QString &errorTitle)
{
    if (!row)
        return PrintOutcome::Nothing;
    try {
        runReport(*row, run, m_context, m_owner);
        return PrintOutcome::Shown;
    } catch (const std::exception &e) {
        const QString fault = QString::fromUtf8(e.what());
        recordFault(row->code, fault);
        if (!errorText.isEmpty()) {
            msgStop(errorText, errorTitle);
            return PrintOutcome::Failed;
        }
        if (m_context.unhandledError)
            m_context.unhandledError(fault);
        else
            msgStop(QStringLiteral("Error al imprimir el reporte: ") + fault);
        return PrintOutcome::Unhandled;
    }
}

} // namespace velmor::reports
