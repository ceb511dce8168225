/*
 * Turns a catalogue row and a set of data rows into a preview or a designer window. print gathers
 * grid, header and concepts into a ReportRun, run puts the error handling around it, and runReport
 * writes the template and drives a new engine. The template passes through one fixed work file,
 * which each run overwrites. Faults travel as exceptions up to run, which logs them and turns them
 * into a PrintOutcome.
 */
#include "ReportPrinter.h"

#include "FileWrite.h"

#include "ReportEngine.h"
#include "ReportError.h"
#include "TemplateFunctions.h"
#include "log/ErrorLog.h"
#include "ui/MessageService.h"

#include <QDir>
#include <QFile>

#include <cerrno>

namespace velmor::reports {

namespace {

void routeEngineMessages()
{
    // A static local is initialised once, on the first call, so the handler is installed a single
    // time however many reports are run.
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
    // Named so that it lives until the log call has finished; an unnamed temporary would end
    // before it.
    ErrorBoxBatch quiet;
    ErrorLog().mErrorLog(QStringLiteral("runReport %1: %2").arg(code.trimmed(), fault));
}

} // namespace

void writeTemplateFile(const QString &text)
{
    // The folder and file paths are relative, so they resolve against the working directory of the
    // process. The folder comes first because the file lies in it.
    const QString folder = QString::fromLatin1(kReportFolder);
    QString made;
    if (!makePrivateFolder(folder, FileAccess::OwnerOnly, nullptr, &made))
        throw TemplateFileError(QStringLiteral("No se pudo crear la carpeta %1: %2").arg(folder, made));
    // Written whole: a template cut at a full disk would be read as a broken one.
    QString why;
    if (!writeFileWhole(QString::fromLatin1(kTemplateFile), text.toUtf8(), &why))
        throw TemplateFileError(fileWriteFailure(QString::fromLatin1(kTemplateFile), why));
}

void runReport(const ReportRow &row, const ReportRun &run, const ReportContext &context, QWidget *owner)
{
    routeEngineMessages();
    ReportEngine engine(owner);
    // Any negative value selects NBOTONES from the context; 0 and above are passed on as they are.
    engine.setPreviewButtons(run.buttons < 0 ? context.NBOTONES : run.buttons);
    writeTemplateFile(row.templateText);
    engine.clear();
    for (const ReportDataSet &d : run.dataSets)
        engine.registerDataSet(d.name, d.rows, d.fields);
    if (run.functions)
        registerTemplateFunctions(engine);
    engine.setTitle(run.title);
    // The engine is given the file by name, so writeTemplateFile must already have succeeded; if
    // it throws, no window opens.
    engine.setFileName(QString::fromLatin1(kTemplateFile));
    if (run.design)
        engine.designReport();
    else
        engine.showReport();
}

// The context is held by reference and must outlive the printer.
ReportPrinter::ReportPrinter(const ReportContext &context, QWidget *owner) : m_context(context), m_owner(owner) {}

ReportDataSet ReportPrinter::conceptDataSet() const
{
    ReportDataSet d{QString::fromLatin1(kConceptDataSet), conceptFields(), {}};
    // Cuts each concept to its first five values; a shorter one stays as short as it is.
    for (const QVariantList &c : m_context.ACONCEPTOS)
        d.rows.append(c.mid(0, 5));
    return d;
}

PrintOutcome ReportPrinter::print(const ReportRow *row, const QList<QVariantList> &gridRows, const HeaderDataSet &header,
                                  const ListingPrint &how)
{
    if (gridRows.isEmpty() || !row)
        return PrintOutcome::Nothing;
    // The widest row decides how many letter names are made: rows of 3 and 10 values lead to
    // letterFields(10). Names given in how.fields take precedence.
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
    // The local variable run hides the method of the same name, hence the explicit this.
    return this->run(row, run, how.errorText, QStringLiteral("Importante"));
}

PrintOutcome ReportPrinter::run(const ReportRow *row, const ReportRun &run, const QString &errorText,
                                const QString &errorTitle)
{
    if (!row)
        return PrintOutcome::Nothing;
    try {
        runReport(*row, run, m_context, m_owner);
        // Reached when runReport returns normally, after the designer as well as after the
        // preview.
        return PrintOutcome::Shown;
    } catch (const std::exception &e) {
        const QString fault = QString::fromUtf8(e.what());
        recordFault(row->code, fault);
        // A text means the caller wants its own box and gets Failed. An empty one sends the fault
        // to the context's handler, or to a general box if none is set, and gives Unhandled.
        if (!errorText.isEmpty()) {
            // A file that could not be written is named, with the reason, under the box's text.
            const bool file = dynamic_cast<const TemplateFileError *>(&e) != nullptr;
            msgStop(file ? errorText + QStringLiteral("\n") + fault : errorText, errorTitle);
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
