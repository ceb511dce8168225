#pragma once
// The designer: the template text in an editor, the data sets' fields, the template
// functions and the engine's variables in a list (a double click inserts one), and a
// live preview laid out from the text as it is typed.

#include "ReportRenderer.h"

#include <QDialog>
#include <QPrinter>
#include <memory>
#include <optional>

class QLabel;
class QPlainTextEdit;
class QPrintPreviewWidget;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace velmor::reports {

// What a design session works on.
struct DesignSource {
    QString title;
    QString fileName; // the template file, read when the designer opens and written by Guardar
    QList<ReportDataSet> dataSets;
    QList<ReportFunction> functions;
};

class ReportDesigner : public QDialog {
    Q_OBJECT
public:
    explicit ReportDesigner(DesignSource source, QWidget *parent = nullptr);
    ~ReportDesigner() override;

    QPlainTextEdit *editor() const { return m_editor; }
    QTreeWidget *fieldTree() const { return m_fields; }
    // The fault of the text in the editor, empty when it lays out.
    QString problem() const { return m_problem; }
    // Pages of the last text that laid out.
    int pageCount() const;
    // Lays the editor's text out at once instead of after the typing pause.
    void refreshNow();
    // Writes the editor's text to the template file (or to `path`) whole; false on failure,
    // with the file and the reason in `why`.
    bool saveTemplate(const QString &path = QString(), QString *why = nullptr);

private:
    // Saves and tells the operator of a failure, with the file and the reason.
    void saveAndTell(const QString &path);
    void insertFromTree(QTreeWidgetItem *item);
    void paintPages(QPrinter *printer);
    void relayout();
    void saveAs();

    DesignSource m_source;
    std::unique_ptr<QPrinter> m_printer;
    QPlainTextEdit *m_editor = nullptr;
    QTreeWidget *m_fields = nullptr;
    QPrintPreviewWidget *m_preview = nullptr;
    QLabel *m_status = nullptr;
    QTimer *m_pause = nullptr;
    std::optional<RenderedReport> m_report;
    QString m_problem;
};

} // namespace velmor::reports
