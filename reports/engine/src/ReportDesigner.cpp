/*
 * A dialog for editing a report template as text beside a live preview. Edits restart a short
 * timer; when it runs out, refreshNow lays the text out again through relayout and asks the
 * preview to repaint, which comes back through paintPages. m_report holds the last layout that
 * succeeded, so the preview keeps its pages while the text is broken and the status line shows the
 * problem. Saving writes the editor text itself, whether or not it can be laid out.
 */
#include "ReportDesigner.h"

#include "FileWrite.h"

#include "EngineMessages.h"
#include "ReportError.h"
#include "WholeFile.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace velmor::reports {

namespace {
// Holds the text that a double click on a tree item puts into the editor; headings have none.
constexpr int kInsertRole = Qt::UserRole + 1;
constexpr int kPauseMs = 400;
} // namespace

ReportDesigner::ReportDesigner(DesignSource source, QWidget *parent)
    : QDialog(parent), m_source(std::move(source)), m_printer(std::make_unique<QPrinter>(QPrinter::ScreenResolution))
{
    setWindowTitle(m_source.title.isEmpty() ? tr("Diseño de reporte") : tr("Diseño - ") + m_source.title);
    resize(1200, 760);

    m_fields = new QTreeWidget(this);
    m_fields->setHeaderLabel(tr("Datos"));
    for (const ReportDataSet &d : m_source.dataSets) {
        auto *set = new QTreeWidgetItem(m_fields, {d.name});
        for (const QString &f : d.fields) {
            auto *item = new QTreeWidgetItem(set, {f});
            // A name like "unit price" or "2nd" is not read as one word after the dot, so it goes
            // in quotes, which the expression parser accepts for fields.
            const bool plain = !f.isEmpty() && f.at(0).isLetter() && !f.contains(QLatin1Char(' '));
            item->setData(0, kInsertRole, QStringLiteral("[%1.%2]").arg(d.name, plain ? f : QLatin1Char('"') + f + QLatin1Char('"')));
        }
    }
    auto *functions = new QTreeWidgetItem(m_fields, {tr("Funciones")});
    for (const ReportFunction &f : m_source.functions) {
        auto *item = new QTreeWidgetItem(functions, {f.prototype});
        item->setToolTip(0, f.category + QLatin1String(": ") + f.description);
        item->setData(0, kInsertRole, QStringLiteral("[%1()]").arg(f.name()));
    }
    // Kept by hand: a function added to the expression evaluator appears in the tree only when it
    // is listed here too.
    for (const char *builtin : {"SUM(x)", "COUNT()", "RUNSUM(x)", "RUNCOUNT()", "IF(c, a, b)", "FORMAT(x, decimales)",
                                "TRIM(x)", "UPPER(x)", "LEFT(x, n)"}) {
        auto *item = new QTreeWidgetItem(functions, {QString::fromLatin1(builtin)});
        item->setData(0, kInsertRole, QStringLiteral("[%1]").arg(QString::fromLatin1(builtin)));
    }
    auto *variables = new QTreeWidgetItem(m_fields, {tr("Variables")});
    for (const char *v : {"Page", "TotalPages", "Line", "Date", "Time"}) {
        auto *item = new QTreeWidgetItem(variables, {QString::fromLatin1(v)});
        item->setData(0, kInsertRole, QStringLiteral("[%1]").arg(QString::fromLatin1(v)));
    }
    m_fields->expandAll();
    connect(m_fields, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) { insertFromTree(item); });

    m_editor = new QPlainTextEdit(this);
    m_editor->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    try {
        m_editor->setPlainText(readTemplateFile(m_source.fileName));
    } catch (const ReportError &) {
        // When the template cannot be read, editing starts from a small skeleton instead of
        // failing.
        m_editor->setPlainText(QStringLiteral("<report>\n  <data dataset=\"oDataSet\">\n    <detail height=\"5\"/>\n  </data>\n</report>\n"));
    }

    m_preview = new QPrintPreviewWidget(m_printer.get(), this);
    connect(m_preview, &QPrintPreviewWidget::paintRequested, this, &ReportDesigner::paintPages);

    auto *splitter = new QSplitter(this);
    splitter->addWidget(m_fields);
    splitter->addWidget(m_editor);
    splitter->addWidget(m_preview);
    splitter->setStretchFactor(1, 3);
    splitter->setStretchFactor(2, 3);

    m_status = new QLabel(this);
    m_status->setWordWrap(true);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *save = buttons->addButton(tr("Guardar"), QDialogButtonBox::AcceptRole);
    QPushButton *saveAs = buttons->addButton(tr("Guardar como..."), QDialogButtonBox::ActionRole);
    QPushButton *close = buttons->addButton(tr("Cerrar"), QDialogButtonBox::RejectRole);
    // An empty path stands for the file the design came from. Only the click is connected, so
    // saving leaves the dialog open.
    connect(save, &QPushButton::clicked, this, [this] { saveAndTell(QString()); });
    connect(saveAs, &QPushButton::clicked, this, &ReportDesigner::saveAs);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addWidget(m_status);
    layout->addWidget(buttons);

    m_pause = new QTimer(this);
    m_pause->setSingleShot(true);
    m_pause->setInterval(kPauseMs);
    connect(m_pause, &QTimer::timeout, this, &ReportDesigner::refreshNow);
    // Each edit restarts the wait, so the layout runs once typing has paused for 400 ms. Connected
    // after the text is loaded, so loading does not trigger it.
    connect(m_editor, &QPlainTextEdit::textChanged, m_pause, qOverload<>(&QTimer::start));
    relayout();
}

ReportDesigner::~ReportDesigner() = default;

int ReportDesigner::pageCount() const
{
    return m_report ? static_cast<int>(m_report->pages.size()) : 0;
}

void ReportDesigner::relayout()
{
    try {
        // If this throws, the assignment does not take place and the previous report stays.
        m_report = renderTemplate(m_editor->toPlainText(), m_source.dataSets, m_source.functions);
        // The printer takes over the page size and margins of the new report before the preview is
        // repainted.
        m_printer->setPageLayout(m_report->pageLayout());
        m_problem.clear();
        m_status->setText(tr("%n página(s)", nullptr, pageCount()));
    } catch (const ReportError &e) {
        m_problem = e.describe();
        m_status->setText(m_problem);
    }
}

void ReportDesigner::refreshNow()
{
    // A direct call cancels the pending wait, so the same edit is not laid out twice.
    m_pause->stop();
    relayout();
    m_preview->updatePreview();
}

void ReportDesigner::paintPages(QPrinter *printer)
{
    // There is no report until some text has been laid out successfully; until then nothing is
    // drawn.
    if (m_report)
        paintReport(*m_report, *printer);
}

void ReportDesigner::insertFromTree(QTreeWidgetItem *item)
{
    const QString text = item->data(0, kInsertRole).toString();
    if (!text.isEmpty())
        m_editor->insertPlainText(text);
}

// Returns false on failure and puts the reason in why, which may be null.
bool ReportDesigner::saveTemplate(const QString &path, QString *why)
{
    const QString file = path.isEmpty() ? m_source.fileName : path;
    if (file.isEmpty()) {
        if (why)
            *why = QStringLiteral("el diseño no tiene archivo");
        return false;
    }
    QString reason;
    if (writeWholeFile(file, m_editor->toPlainText().toUtf8(), &reason))
        return true;
    if (why)
        *why = fileWriteFailure(file, reason);
    return false;
}

void ReportDesigner::saveAs()
{
    const QString path = QFileDialog::getSaveFileName(this, tr("Guardar plantilla"), QString(),
                                                      tr("Plantillas de reporte (*.xml *.fr3)"));
    // An empty path means the dialog was cancelled; passing it on would overwrite the original
    // file. m_source.fileName does not change, so the plain save button still writes there.
    if (!path.isEmpty())
        saveAndTell(path);
}

// Speaks up only on failure; a successful save gives no message.
void ReportDesigner::saveAndTell(const QString &path)
{
    QString why;
    if (!saveTemplate(path, &why))
        engineMessage(tr("Error al guardar el diseño del reporte") + QStringLiteral(": ") + why);
}

} // namespace velmor::reports
