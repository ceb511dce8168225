#pragma once
// The report object a form creates for one run: it takes the template file, the named
// array data sets, the template functions, the preview title and button set, and shows
// the report in a modal preview (print, save as PDF) or opens the designer. It stands on
// top of the engine: the renderer, the preview and the designer know nothing of it.

#include "EngineMessages.h"
#include "PreviewButtons.h"
#include "ReportDataSet.h"
#include "ReportFunction.h"
#include "ReportRenderer.h"

#include <QString>
#include <functional>
#include <memory>

class QWidget;

namespace velmor::reports {


class ReportEngine;
struct DesignSource;

// Shows what the engine produced. The program uses dialogs; tests install a presenter
// that records the run instead of waiting on a modal window.
class ReportPresenter {
public:
    virtual ~ReportPresenter() = default;
    virtual void preview(ReportEngine &engine, const RenderedReport &report) = 0;
    virtual void design(ReportEngine &engine) = 0;
};

// The presenter in force; the dialogs unless another one was installed (not owned).
ReportPresenter &reportPresenter();
void setReportPresenter(ReportPresenter *presenter);

class ReportEngine {
public:
    explicit ReportEngine(QWidget *owner = nullptr);

    void setPreviewButtons(int buttons) { m_buttons = buttons; }
    int previewButtons() const { return m_buttons; }

    // Drops the data sets of a previous run.
    void clear() { m_dataSets.clear(); }
    // Registers (or replaces) a data set under its name.
    void registerDataSet(const QString &name, const QList<QVariantList> &rows, const QStringList &fields);
    void registerFunction(const QString &prototype, const QString &category, const QString &description,
                          ReportCallable call);

    void setTitle(const QString &title) { m_title = title; }
    QString title() const { return m_title; }
    // The template file that showReport and designReport read.
    void setFileName(const QString &fileName) { m_fileName = fileName; }
    QString fileName() const { return m_fileName; }

    const QList<ReportDataSet> &dataSets() const { return m_dataSets; }
    const ReportDataSet *dataSet(const QString &name) const;
    const QList<ReportFunction> &functions() const { return m_functions; }
    QWidget *owner() const { return m_owner; }

    // Reads the template file and lays the report out; throws ReportError.
    RenderedReport render() const;
    RenderedReport renderText(const QString &templateText) const;
    QString templateText() const; // the template file's text; throws ReportError when unreadable
    // What the designer works on: the title, the template file, the data sets and functions.
    DesignSource designSource() const;

    // Runs the template and shows the preview; throws ReportError on a faulty template.
    void showReport();
    // Opens the designer on the template file with the data sets.
    void designReport();
    // Writes the report as PDF; throws ReportError.
    void exportPdf(const QString &path) const;

private:
    QWidget *m_owner;
    int m_buttons = 121;
    QString m_title;
    QString m_fileName;
    QList<ReportDataSet> m_dataSets;
    QList<ReportFunction> m_functions;
};

} // namespace velmor::reports
