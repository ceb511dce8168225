/*
 * Turns the shift programme of the work table into a matrix of employees by dates, shows it in a
 * grid and paints it on paper. Data runs from load() and names() through programmeMatrix into
 * m_matrix, which fills the table model and is later what imprimir prints. The variant is
 * therefore fixed by procesar, and printing repeats whatever was processed last. The painting
 * function is independent of the dialog, so the preview and a plain paged device share the same
 * drawing code.
 */
#include "tProgramacion.h"

#include "app/ProgramVariables.h"
#include "dialogs/FormBackground.h"
#include "ui/MessageService.h"
#include "worktables/WorkTables.h"
#include "worktables/CodeKey.h"

#include <QDateTime>
#include <QFile>
#include <QHeaderView>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace velmor {

using namespace programme;

namespace {
// Layout unit: positions and sizes below are pixels at 300 dots per inch, whatever resolution the
// device really has.
constexpr int kResolution = 300;
constexpr int kMargin = 66;
constexpr int kCodeWidth = 130;
constexpr int kNameWidth = 400;
constexpr int kRowHeight = 34;
} // namespace

// Returns false when the painter cannot start on the device. A matrix without rows still gives one
// page, because the header is drawn before the row loop.
bool paintProgrammeMatrix(const Matrix &matrix, QPagedPaintDevice &device)
{
    // The layout has to be set before the painter begins, so that the first page is already A4
    // landscape.
    QPageLayout layout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(0, 0, 0, 0));
    device.setPageLayout(layout);
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    // Maps layout units to device pixels: on a 1200 dpi device the scale is 4, so the left margin
    // of 66 falls on pixel 264.
    const double scale = device.logicalDpiX() / double(kResolution);
    painter.scale(scale, scale);
    const QRect page = layout.fullRectPixels(kResolution);
    const int dates = std::min<int>(kPrintedDates, matrix.headings.size());
    // The dates share what the margins and the two fixed columns leave. With an A4 width of about
    // 3508 and 35 dates that is 2780 / 35, cut to 79; fewer dates get wider columns. Without dates
    // the width stays 0 instead of dividing by zero.
    const int dateWidth = dates > 0 ? (page.width() - 3 * kMargin - kCodeWidth - kNameWidth) / dates : 0;
    QFont bold(QStringLiteral("Arial"), 5);
    bold.setBold(true);
    const QFont plain(QStringLiteral("Arial"), 4);
    const QString picture = programPicture(QStringLiteral("NUEVO"));
    const QString now = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char(' ')
                        + QTime::currentTime().toString(QStringLiteral("hh:mm:ss"));
    const int top = 330;
    // With a page height of about 2480 this is 1950 / 34, so 57 rows. At least one row per page is
    // kept on a very low page.
    const int rowsPerPage = std::max(1, (page.height() - top - 200) / kRowHeight);
    int pageNo = 0;
    // Runs once per page and counts it. It ends with the plain font set, which the rows that
    // follow rely on, and it draws the footer with the page number as well.
    auto header = [&] {
        ++pageNo;
        if (!picture.isEmpty())
            painter.drawImage(QRect(66, 66, 300, 250), QImage(picture));
        painter.setFont(bold);
        painter.drawText(QRect(0, 80, page.width(), 60), Qt::AlignHCenter,
                         QStringLiteral("LISTADO DE PROGRAMACION DE HORARIOS "));
        painter.drawText(QRect(page.width() - kMargin - 800, 160, 800, 50), Qt::AlignRight, now);
        int x = kMargin;
        const QStringList captions = QStringList{QStringLiteral("Codigo"), QStringLiteral("Nombre")} + matrix.headings.mid(0, dates);
        for (int c = 0; c < captions.size(); ++c) {
            const int w = c == 0 ? kCodeWidth : c == 1 ? kNameWidth : dateWidth;
            painter.drawRect(QRect(x, top - kRowHeight, w, kRowHeight));
            painter.drawText(QRect(x + 4, top - kRowHeight, w - 8, kRowHeight), Qt::AlignVCenter, captions.at(c));
            x += w;
        }
        painter.setFont(plain);
        painter.drawText(QRect(kMargin, page.height() - 150, 600, 50), Qt::AlignLeft,
                         QStringLiteral("Page: ") + QString::number(pageNo));
    };
    header();
    int line = 0;
    for (const QStringList &row : matrix.rows) {
        // The break waits for a further row: 57 rows fill one page without an empty second one,
        // and row 58 opens the next page.
        if (line == rowsPerPage) {
            device.newPage();
            header();
            line = 0;
        }
        const int y = top + line * kRowHeight;
        int x = kMargin;
        for (int c = 0; c < 2 + dates; ++c) {
            const int w = c == 0 ? kCodeWidth : c == 1 ? kNameWidth : dateWidth;
            // A row shorter than the headings prints empty cells, since value() returns an empty
            // text past the end.
            const QString text = c == 1 ? row.value(1).left(30) : row.value(c);
            painter.drawRect(QRect(x, y, w, kRowHeight));
            painter.drawText(QRect(x + 4, y, w - 8, kRowHeight), Qt::AlignVCenter, text);
            x += w;
        }
        ++line;
    }
    return painter.end();
}

tProgramacion::tProgramacion(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("tProgramacion"));
    setWindowTitle(QStringLiteral("Reporte de Programacion de Horarios "));
    applyFormBackground(this);
    auto *layout = new QVBoxLayout(this);
    toolBar = new QToolBar(this);
    toolBar->addAction(QStringLiteral(" Proc-Horarios "), this, [this] { procesar(MatrixKind::Codes); });
    toolBar->addAction(QStringLiteral(" Procesar Horas Dia "), this, [this] { procesar(MatrixKind::Hours); });
    toolBar->addAction(QStringLiteral(" Proc. Por Horas "), this, [this] { procesar(MatrixKind::Times); });
    toolBar->addAction(QStringLiteral(" Impresion "), this, &tProgramacion::imprimir);
    toolBar->addAction(QStringLiteral(" Salir "), this, &tProgramacion::mSalir);
    if (globals().CAYUDA.trimmed() == QLatin1String("S"))
        toolBar->addAction(QStringLiteral(" Ayuda "));
    layout->addWidget(toolBar);
    m_model = new QStandardItemModel(this);
    matriz = new QTableView(this);
    matriz->setModel(m_model);
    matriz->setEditTriggers(QAbstractItemView::NoEditTriggers);
    matriz->horizontalHeader()->setMinimumSectionSize(10);
    layout->addWidget(matriz, 1);
    statusBar = new QStatusBar(this);
    statusBar->showMessage(QStringLiteral("Reportes de Programacion de Tareos "));
    layout->addWidget(statusBar);
    resize(1000, 600);
}

// Maps the normalised employee code to the trimmed name. Both sources pass their codes through
// codeKey, so either can serve the same lookup; a repeated code keeps the name read last.
QMap<QString, QString> tProgramacion::names()
{
    QMap<QString, QString> out;
    // The local staff table of an older installation, else the staff of the database.
    if (QFile::exists(workTablePath(QStringLiteral("personal")))) {
        if (const auto local = readWorkTable(QStringLiteral("personal"))) {
            const int code = local->names.indexOf(QStringLiteral("codperson"));
            const int name = local->names.indexOf(QStringLiteral("nomperson"));
            // The local table counts only when it can be read and has both columns; otherwise the
            // query below supplies the names. A readable local table without rows still wins and
            // gives an empty map.
            if (code >= 0 && name >= 0) {
                for (const QVariantList &r : local->rows)
                    out.insert(codeKey(r.value(code).toString()), r.value(name).toString().trimmed());
                return out;
            }
        }
    }
    for (const QVariantList &r : oSqlProg.QuerySELECT(QStringLiteral("SELECT codperson, nomperson FROM personal")))
        out.insert(codeKey(r.value(0).toString()), r.value(1).toString().trimmed());
    return out;
}

// Reads the work table once per dialog and keeps it in m_work, so the three variants work on the
// same data. After a failure m_loaded stays false and the next call tries again.
bool tProgramacion::load()
{
    if (m_loaded)
        return true;
    if (!workTableExists()) {
        msgInfo(QStringLiteral("No existe un Archivo de Programacion de Horarios"));
        return false;
    }
    QString why;
    const auto work = loadWorkTable(&why);
    if (!work) {
        msgStop(QStringLiteral("Error al leer el archivo de programacion: ") + why);
        return false;
    }
    m_work = *work;
    m_loaded = true;
    return true;
}

void tProgramacion::procesar(MatrixKind kind)
{
    if (!load())
        return;
    m_matrix = programmeMatrix(m_work, names(), kind);
    // clear() also drops the columns and headings of the previous variant, so the count, the
    // labels and the widths below have to be set again each time.
    m_model->clear();
    m_model->setColumnCount(2 + m_matrix.headings.size());
    m_model->setHorizontalHeaderLabels(QStringList{QStringLiteral("Codigo"), QStringLiteral("Nombre")} + m_matrix.headings);
    for (const QStringList &r : std::as_const(m_matrix.rows)) {
        QList<QStandardItem *> items;
        for (const QString &v : r)
            items << new QStandardItem(v);
        m_model->appendRow(items);
    }
    // Only the date columns take the width of the variant; columns 0 and 1 hold the code and the
    // name.
    for (int c = 2; c < m_model->columnCount(); ++c)
        matriz->setColumnWidth(c, m_matrix.columnWidth);
}

// Does nothing until procesar has produced at least one row.
void tProgramacion::imprimir()
{
    if (m_matrix.rows.isEmpty())
        return;
    if (m_target) {
        paintProgrammeMatrix(m_matrix, *m_target);
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("LISTADO DE PROGRAMACION DE HORARIOS "));
    QPrintPreviewDialog preview(&printer, this);
    // The preview may ask for the pages more than once, for example after a change of its
    // settings. Each request paints the whole matrix again, and the page numbers restart at 1
    // because the counter is local to the painting function.
    connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
            [this](QPrinter *p) { paintProgrammeMatrix(m_matrix, *p); });
    preview.exec();
}

void tProgramacion::mSalir()
{
    close();
}

} // namespace velmor
