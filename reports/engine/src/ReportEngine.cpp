/*
 * Gathers the data sets, functions, title and template file of a run, has the renderer lay them
 * out and hands the result to a preview or a PDF file. Both outputs read the template file again,
 * so no laid-out report is kept between calls. The windows are reached through one replaceable
 * presenter shared by the whole program.
 */
#include "ReportEngine.h"

#include "FileWrite.h"

#include "ReportDesigner.h"
#include "ReportError.h"
#include "ReportPreview.h"


namespace velmor::reports {

namespace {

class DialogPresenter final : public ReportPresenter {
public:
    void preview(ReportEngine &engine, const RenderedReport &report) override
    {
        ReportPreview dialog(report, engine.title(), engine.previewButtons(), engine.owner());
        dialog.exec();
    }
    void design(ReportEngine &engine) override
    {
        ReportDesigner dialog(engine.designSource(), engine.owner());
        dialog.exec();
    }
};

// Returns the pointer by reference so that the getter and the setter share one slot; null in it
// selects the dialogs.
ReportPresenter *&installed()
{
    static ReportPresenter *presenter = nullptr;
    return presenter;
}

} // namespace

ReportPresenter &reportPresenter()
{
    static DialogPresenter dialogs;
    return installed() ? *installed() : dialogs;
}

void setReportPresenter(ReportPresenter *presenter)
{
    installed() = presenter;
}

ReportEngine::ReportEngine(QWidget *owner) : m_owner(owner) {}

void ReportEngine::registerDataSet(const QString &name, const QList<QVariantList> &rows, const QStringList &fields)
{
    for (ReportDataSet &d : m_dataSets) {
        if (d.name.compare(name, Qt::CaseInsensitive) == 0) {
            // The match ignores case and the entry is replaced in place, so a name is held once
            // and its old rows are gone.
            d = ReportDataSet{name, fields, rows};
            return;
        }
    }
    m_dataSets.append(ReportDataSet{name, fields, rows});
}

void ReportEngine::registerFunction(const QString &prototype, const QString &category, const QString &description,
                                    ReportCallable call)
{
    ReportFunction f{prototype, category, description, std::move(call)};
    for (ReportFunction &g : m_functions) {
        if (g.name().compare(f.name(), Qt::CaseInsensitive) == 0) {
            g = f;
            return;
        }
    }
    m_functions.append(f);
}

// The pointer leads into the engine's own list; do not keep it across registerDataSet() or
// clear().
const ReportDataSet *ReportEngine::dataSet(const QString &name) const
{
    for (const ReportDataSet &d : m_dataSets)
        if (d.name.compare(name, Qt::CaseInsensitive) == 0)
            return &d;
    return nullptr;
}

QString ReportEngine::templateText() const
{
    return readTemplateFile(m_fileName);
}

RenderedReport ReportEngine::renderText(const QString &text) const
{
    return renderTemplate(text, m_dataSets, m_functions);
}

DesignSource ReportEngine::designSource() const
{
    return {m_title, m_fileName, m_dataSets, m_functions};
}

RenderedReport ReportEngine::render() const
{
    return renderText(templateText());
}

void ReportEngine::showReport()
{
    // The preview keeps a reference to this local, which must live until the modal dialog closes.
    // A ReportError leaves before any window opens.
    const RenderedReport report = render();
    reportPresenter().preview(*this, report);
}

void ReportEngine::designReport()
{
    reportPresenter().design(*this);
}

void ReportEngine::exportPdf(const QString &path) const
{
    QString why;
    if (!writePdf(render(), path, m_title, &why))
        throw ReportError(fileWriteFailure(path, why));
}

} // namespace velmor::reports
