/*
 * Registers itself as the reporting code's presenter for as long as it lives, and turns each
 * preview or design call into a Run appended in call order. Tests create one before printing and
 * then read the runs. Only one should live at a time, because destroying it leaves no presenter
 * registered.
 */
#pragma once
// A report presenter for tests: instead of the modal preview it keeps what the engine was
// given and writes the laid-out report as a PDF, whose text the tests read.

#include "ReportEngine.h"

#include <QDir>
#include <QList>
#include <QString>

namespace velmor::reports::test {

class RecordingPresenter : public ReportPresenter {
public:
    explicit RecordingPresenter(const QString &pdfFolder = QDir::currentPath()) : m_folder(pdfFolder)
    {
        setReportPresenter(this);
    }
    ~RecordingPresenter() override { setReportPresenter(nullptr); }

    void preview(ReportEngine &engine, const RenderedReport &report) override
    {
        // The engine is only lent for the call, so the run keeps its own copies of the data sets
        // and function names.
        Run run{engine.title(), engine.previewButtons(), engine.dataSets(), functionNames(engine), false, {},
                static_cast<int>(report.pages.size())};
        // Numbered by position among all runs, designs included: after one recorded run the next
        // file is preview2.pdf.
        run.pdf = QDir(m_folder).filePath(QStringLiteral("preview%1.pdf").arg(runs.size() + 1));
        writePdf(report, run.pdf, engine.title());
        runs.append(run);
    }
    void design(ReportEngine &engine) override
    {
        runs.append(Run{engine.title(), engine.previewButtons(), engine.dataSets(), functionNames(engine), true, {}, 0});
    }

    struct Run {
        QString title;
        int buttons = 0;
        QList<ReportDataSet> dataSets;
        QStringList functions;
        bool designed = false;
        QString pdf;
        int pages = 0;

        // Returns null when no data set has that name; otherwise the pointer leads into this run's
        // own list.
        const ReportDataSet *dataSet(const QString &name) const
        {
            for (const ReportDataSet &d : dataSets)
                if (d.name == name)
                    return &d;
            return nullptr;
        }
    };
    QList<Run> runs;

private:
    static QStringList functionNames(const ReportEngine &engine)
    {
        QStringList out;
        for (const ReportFunction &f : engine.functions())
            out.append(f.name());
        return out;
    }
    QString m_folder;
};

} // namespace velmor::reports::test
