/*
 * Shows an employee's period as a grid of weeks and lets the operator choose, undo, save, print
 * and export the days' schedules. Procesar reads the days through the store and fills the model;
 * from then on the model is the working copy that edits, printing and export use. Each cell
 * carries its full text beside the visible text, and the schedule as read inside that text is what
 * reveals unsaved edits. Saving writes only the selected day, and only if it was among the days
 * last read.
 */
#include "TKardexPers22.h"

#include "PrivateFile.h"
#include "ProgramReportContext.h"
#include "ReportCatalogue.h"
#include "app/ProgramVariables.h"
#include "dialogs/FormBackground.h"
#include "dialogs/TFrmBusquedas.h"
#include "exports/HtmlExport.h"
#include "exports/Workbook.h"
#include "ui/HelpService.h"
#include "ui/MessageService.h"
#include "ui/OpeningSize.h"
#include "worktables/CodeKey.h"

#include <QDir>
#include <QEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include <stdexcept>

namespace velmor::reports {

namespace {
QString dmy(const QDate &d)
{
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

// A cell keeps its whole text (with the schedule as read) under the user role and shows
// its first four lines.
constexpr int kCellRole = Qt::UserRole + 1;

// The fifth line, the schedule as read, stays out of sight, and the line breaks become the plain
// ones the grid draws.
QString shownLines(const QString &cell)
{
    return cell.split(QStringLiteral("\r\n")).mid(0, 4).join(QLatin1Char('\n'));
}

QString cellText(const QModelIndex &index)
{
    return index.data(kCellRole).toString();
}

QStandardItem *cellItem(const QString &cell)
{
    auto *item = new QStandardItem(shownLines(cell));
    item->setData(cell, kCellRole);
    return item;
}

// Returns the schedule picked by the operator, trimmed, or an empty text when nothing was picked.
// The result comes back through the program's global variables.
QString chooseFromLookup(QWidget *owner)
{
    ProgramVariables &g = globals();
    g.CTTABLA = QStringLiteral("HORARIOS");
    g.CFILTRO = QStringLiteral("fhorarios");
    // Cleared first, so that an earlier choice is not taken for a new one when the lookup is left
    // without a selection.
    g.CBUSQUEDAS.clear();
    TFrmBusquedas lookup(owner);
    lookup.setWindowTitle(QStringLiteral("Busqueda de horarios"));
    lookup.exec();
    return g.CBUSQUEDAS.trimmed();
}
} // namespace

// Builds the data sets from its arguments alone, so the same rows, context and time give the same
// result. Each cell goes through printedCell, which drops the schedule as read from a five-line
// cell.
QList<ReportDataSet> kardexDataSets(const QList<KardexRow> &rows, const QString &code, const QString &name,
                                    const QDate &start, const QDate &end, const ReportContext &context,
                                    const QDateTime &now)
{
    ReportDataSet dias{QStringLiteral("DSDIAS"), kKardexColumns, {}};
    for (const KardexRow &r : rows) {
        QVariantList row;
        for (const QString &cell : r)
            row.append(printedCell(cell));
        dias.rows.append(row);
    }
    ReportDataSet info{QStringLiteral("DSINFO"),
                       {"CODPERSON", "OPERADOR", "FINICIO", "FFIN", "CNOMBRE"},
                       {{code, context.COPERADOR, dmy(start), dmy(end), name}}};
    const QStringList titleFields = {"DESC1", "DESC2", "DESC3", "RUTA"};
    const QVariantList titleRow = {context.CDESTITULO1, context.CDESTITULO2, context.CDESTITULO3, context.CLOGO};
    ReportDataSet titulo{QStringLiteral("DSTITULO"), titleFields, {titleRow}};
    // The titles are passed twice, as DSTITULO and as PIE; a second set also named PIE carries
    // date, version, operator and time. Their order in the returned list tells the two apart.
    ReportDataSet pieTitles{QStringLiteral("PIE"), titleFields, {titleRow}};
    ReportDataSet pie{QStringLiteral("PIE"),
                      {"fecha", "version", "operador", "hora"},
                      {{dmy(now.date()), context.CVERSION, context.COPERADOR, now.time().toString(QStringLiteral("hh:mm:ss"))}}};
    return {dias, info, titulo, pieTitles, pie};
}

TKardexPers22::TKardexPers22(QWidget *owner) : QDialog(owner), m_context(programReportContext())
{
    setObjectName(QStringLiteral("TKardexPers22"));
    setWindowTitle(QStringLiteral("Resumen de Kardex por "));
    applyFormBackground(this);
    // The lookup is held as a callable, and mpEditar reaches it only through this member.
    m_choose = [this] { return chooseFromLookup(this); };
    auto *layout = new QVBoxLayout(this);
    auto *toolBar = new QToolBar(this);
    toolBar->setIconSize(QSize(16, 16));
    toolBar->addAction(QStringLiteral(" Procesar "), this, &TKardexPers22::mPProcesar);
    toolBar->addAction(QStringLiteral(" Guardar "), this, &TKardexPers22::mpAgregar);
    toolBar->addAction(QStringLiteral(" Editar "), this, &TKardexPers22::mpEditar);
    toolBar->addAction(QStringLiteral(" Anular "), this, &TKardexPers22::mPAnular);
    toolBar->addAction(QStringLiteral(" Imprimir "), this, &TKardexPers22::mPImprimir);
    toolBar->addAction(QStringLiteral(" Salir "), this, &TKardexPers22::mPSalir);
    if (helpAvailable(QStringLiteral("Kardex")))
        toolBar->addAction(QStringLiteral(" Ayuda "), this,
                           [this] { help()->show(QStringLiteral("Kardex"), QStringLiteral("Ayuda Kardex"), this); });
    layout->addWidget(toolBar);
    auto *box = new QGroupBox(QStringLiteral("Listado de Marcaciones"), this);
    auto *boxLayout = new QVBoxLayout(box);
    m_model = new QStandardItemModel(0, 7, this);
    m_model->setHorizontalHeaderLabels(kKardexColumns);
    m_grid = new QTableView(box);
    m_grid->setModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setWordWrap(true);
    QFont font(QStringLiteral("Arial"), 8);
    font.setBold(true);
    m_grid->setFont(font);
    for (int c = 0; c < 7; ++c)
        m_grid->setColumnWidth(c, 134);
    m_grid->verticalHeader()->setDefaultSectionSize(76);
    // The grid's key presses pass through eventFilter, where Delete and Backspace undo a schedule.
    m_grid->installEventFilter(this);
    connect(m_grid, &QTableView::doubleClicked, this, &TKardexPers22::mpEditar);
    boxLayout->addWidget(m_grid);
    layout->addWidget(box, 1);
    auto *status = new QStatusBar(this);
    status->showMessage(QStringLiteral("Reporte por Semana"));
    layout->addWidget(status);
    // Wide enough for the week's seven days and tall enough for the weeks of a month.
    openAt(*this, QSize(1060, 660));
}

TKardexPers22::~TKardexPers22() = default;

// The period is copied when the form is shown. Later changes to dfechai or dfechaf do not move it,
// unless mCabecera finds one of the copies invalid.
void TKardexPers22::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_start = dfechai;
    m_end = dfechaf;
}

// Answering yes saves the selected day and stops there, so the calendar is not read again and
// Procesar must be chosen once more. Any other answer goes on to mCabecera, which replaces the
// grid and drops the unsaved edits.
void TKardexPers22::mPProcesar()
{
    if (HayCambios()
        && msgYesNo(QString::fromUtf8("¿Desea Guardar Los Cambios Para Estos Horarios , Antes De Volver A Procesar?"),
                    QStringLiteral("Guardar Cambios"))) {
        mpAgregar();
        return;
    }
    mCabecera();
}

// Reads the days and rebuilds the grid. A failed read and a standard exception thrown on the way
// end alike: a message, and the form closes.
void TKardexPers22::mCabecera()
{
    if (!m_start.isValid() || !m_end.isValid()) {
        m_start = dfechai;
        m_end = dfechaf;
    }
    try {
        bool ok = false;
        m_days = m_store.days(cCodperson, m_start, m_end, &ok);
        if (!ok)
            throw std::runtime_error("days");
        // The old rows go only after the read has succeeded; without this step the new weeks would
        // be added below them.
        m_model->removeRows(0, m_model->rowCount());
        // Without processed days, a period of one day or a reversed one gives an empty grid, while
        // a longer one gives the plain calendar.
        const QList<KardexRow> rows =
            m_days.isEmpty() && m_start >= m_end ? QList<KardexRow>{} : kardexRows(m_days, m_start, m_end);
        for (const KardexRow &r : rows) {
            QList<QStandardItem *> items;
            for (const QString &cell : r)
                items.append(cellItem(cell));
            m_model->appendRow(items);
        }
    } catch (const std::exception &) {
        msgStop(QStringLiteral("Error al procesar kardex"));
        reject();
    }
}

void TKardexPers22::selectCell(int row, int column)
{
    m_grid->setCurrentIndex(m_model->index(row, column));
}

// Both texts must change together: the first call sets what the grid draws, the second the full
// text that saving, printing and change detection read.
void TKardexPers22::setCell(const QModelIndex &index, const QString &text)
{
    m_model->setData(index, shownLines(text));
    m_model->setData(index, text, kCellRole);
}

// Puts the chosen schedule into the selected cell, in the grid only. Empty cells, such as the
// weekdays before the period starts, are left alone because they have no date.
void TKardexPers22::mpEditar()
{
    const QModelIndex index = m_grid->currentIndex();
    if (m_model->rowCount() == 0 || !index.isValid() || cellText(index).trimmed().isEmpty())
        return;
    const QString chosen = m_choose();
    // An empty choice means that the lookup was left without a selection, so the cell keeps its
    // schedule.
    if (chosen.isEmpty())
        return;
    setCell(index, withSchedule(cellText(index), chosen));
}

// Brings back the schedule as read, or as last saved, since a save makes the new schedule the one
// to return to.
void TKardexPers22::mPAnular()
{
    const QModelIndex index = m_grid->currentIndex();
    if (!index.isValid() || cellText(index).trimmed().isEmpty())
        return;
    setCell(index, undoSchedule(cellText(index)));
}

// Looks through the whole grid, not just the selected cell. One day whose schedule line no longer
// contains its fifth line is enough.
bool TKardexPers22::HayCambios() const
{
    for (int r = 0; r < m_model->rowCount(); ++r)
        for (int c = 0; c < 7; ++c)
            if (cellChanged(cellText(m_model->index(r, c))))
                return true;
    return false;
}

// Saves the selected day's chosen schedule. It returns without a message when there is nothing to
// save: no days read, no employee, no selected cell, an empty cell or no schedule code.
void TKardexPers22::mpAgregar()
{
    const QModelIndex index = m_grid->currentIndex();
    if (m_days.isEmpty() || m_model->rowCount() == 0 || cCodperson.trimmed().isEmpty() || !index.isValid())
        return;
    // Only the selected day is stored: its punches, hours and note are kept, and it takes the
    // chosen schedule's code and times, so that the calendar shows it when read again.
    const QString cell = cellText(index);
    if (cell.trimmed().isEmpty())
        return;
    // The date is recovered from the cell's first line, so this format must stay the same as the
    // one the calendar cells are written with.
    const QDate date = QDate::fromString(cellLine(cell, 1), QStringLiteral("dd/MM/yyyy"));
    // The code comes from the parentheses of the schedule line. An unedited "Hor: 08:00 - 17:00"
    // has none, so an untouched day is not written.
    const QString code = chosenScheduleCode(cellLine(cell, 2));
    // The day must be among those read for this employee.
    const bool read = std::any_of(m_days.cbegin(), m_days.cend(), [&](const KardexDay &d) {
        return sameCode(d.codigo, cCodperson) && d.fecha == date;
    });
    if (!read || code.isEmpty())
        return;
    if (!m_store.saveSchedule(cCodperson, date, code)) {
        msgStop(QStringLiteral("Error al guardar kardex"));
        return;
    }
    // The saved schedule also becomes the fifth line. HayCambios then no longer reports this day,
    // and Anular returns to the saved schedule.
    QStringList lines = cell.split(QStringLiteral("\r\n"));
    if (lines.size() >= 5)
        lines[4] = lines[1];
    setCell(index, lines.join(QStringLiteral("\r\n")));
    msgInfo(QStringLiteral("Resumen de Kardex Se Guardo Correctamente"), QStringLiteral("Aviso"));
}

// Collects the full cell texts, so printing and export include schedules that were chosen but not
// yet saved.
QList<KardexRow> TKardexPers22::gridRows() const
{
    QList<KardexRow> rows;
    for (int r = 0; r < m_model->rowCount(); ++r) {
        KardexRow row;
        for (int c = 0; c < 7; ++c)
            row << cellText(m_model->index(r, c));
        rows.append(row);
    }
    return rows;
}

// Does nothing without a catalogue, without rows in the grid or when the catalogue lacks this
// report's code.
void TKardexPers22::mPImprimir()
{
    if (m_context.ADATAREP.isEmpty() || m_model->rowCount() == 0)
        return;
    const ReportRow *report = findReportByCode(m_context.ADATAREP, QString::fromLatin1(kKardexReportCode));
    if (!report)
        return;
    ReportRun run;
    run.title = report->title.trimmed();
    run.dataSets = kardexDataSets(gridRows(), cCodperson, cNombre, m_start, m_end, m_context);
    // Only a failed run closes the form; after any other outcome it stays open.
    if (ReportPrinter(m_context, this).run(report, run, QStringLiteral("Error al imprimir kardex"),
                                           QStringLiteral("Importante"))
        == PrintOutcome::Failed)
        reject();
}

// Writes the grid to a workbook, opens it and returns its path. The result is empty when there was
// nothing to export or the writing failed.
QString TKardexPers22::mPExportar()
{
    if (m_model->rowCount() == 0)
        return QString();
    QList<QStringList> rows;
    for (const KardexRow &r : gridRows()) {
        QStringList cells;
        // Cells are cut as they are for the printed report, so the schedule as read does not reach
        // the workbook.
        for (const QString &cell : r)
            cells << printedCell(cell);
        rows.append(cells);
    }
    makePrivateFolder(exportFolder(), FileAccess::ReadableByAll); // writable by its owner only
    const QString path = QDir(exportFolder()).filePath(QStringLiteral("Resumen Laboral.xlsx"));
    QString why;
    if (!writeWorkbook(path, QStringLiteral("Resumen Laboral"), QStringLiteral("RESUMEN LABORAL "), kKardexColumns, rows, &why)) {
        msgStop(QStringLiteral("Error al exportar kardex: ") + why);
        return QString();
    }
    openWithDesktop(path);
    return path;
}

void TKardexPers22::mPSalir()
{
    reject();
}

// The database object is disconnected before the dialog ends, with any result code.
void TKardexPers22::done(int result)
{
    m_modulo.mDesconectar();
    QDialog::done(result);
}

bool TKardexPers22::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // The key counts as handled even when the selected cell is empty, so the grid itself does
        // not receive it.
        if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
            mPAnular();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace velmor::reports
