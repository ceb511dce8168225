/*
 * Runs a modal lookup whose input and output are program variables. exec() loads the rows for
 * CTTABLA into a model, a proxy filters and sorts them for the grid, and choosing a row writes
 * CBUSQUEDAS through lookupChoice(). Since the grid shows the proxy, its row numbers must be
 * mapped back before the model is read. Each way of closing goes through done(), which disconnects
 * the database.
 */
#include "TFrmBusquedas.h"

#include "WaitWindow.h"
#include "app/ProgramVariables.h"
#include "db/TModulo.h"
#include "log/ErrorLog.h"
#include "ui/MessageService.h"
#include "worktables/CodeKey.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace velmor {

TFrmBusquedas::TFrmBusquedas(QWidget *owner) : QDialog(owner), m_db(std::make_unique<TModulo>())
{
    setWindowTitle(QStringLiteral("FrmBusquedas"));
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    auto *layout = new QVBoxLayout(this);
    auto *toolBar = new QToolBar(this);
    toolBar->addAction(QStringLiteral("Agregar"), this, &TFrmBusquedas::mAgregar)->setToolTip(QStringLiteral("Agregar Medida"));
    toolBar->addAction(QStringLiteral("Cancelar"), this, &TFrmBusquedas::mCancelar)->setToolTip(QStringLiteral("Cancelar Medida"));
    toolBar->addAction(QStringLiteral("Salir"), this, &TFrmBusquedas::mSalir);
    layout->addWidget(toolBar);

    auto *group = new QGroupBox(QStringLiteral("Busqueda"), this);
    QFont bold = font();
    bold.setBold(true);
    group->setFont(bold);
    auto *groupLayout = new QVBoxLayout(group);
    m_filterSwitch = new QCheckBox(QStringLiteral(" Activar Filtro "), group);
    m_filterBar = new QLineEdit(group);
    m_filterBar->hide();
    m_grid = new QTableView(group);
    m_model = new QStandardItemModel(this);
    m_proxy = new QSortFilterProxyModel(this);
    m_proxy->setSourceModel(m_model);
    // Column -1 makes the filter text match in any column.
    m_proxy->setFilterKeyColumn(-1);
    m_proxy->setFilterCaseSensitivity(Qt::CaseInsensitive);
    m_grid->setModel(m_proxy);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSortingEnabled(true);
    m_grid->verticalHeader()->hide();
    // Lets eventFilter() see Enter before the grid does.
    m_grid->installEventFilter(this);
    groupLayout->addWidget(m_filterSwitch);
    groupLayout->addWidget(m_filterBar);
    groupLayout->addWidget(m_grid);
    layout->addWidget(group);
    auto *status = new QStatusBar(this);
    status->showMessage(QStringLiteral("Busqueda Avanzada"));
    layout->addWidget(status);

    // Clearing the text also empties the proxy's filter through textChanged, so hiding the bar
    // brings all the rows back.
    connect(m_filterSwitch, &QCheckBox::toggled, this, [this](bool on) {
        m_filterBar->setVisible(on);
        if (!on)
            m_filterBar->clear();
    });
    connect(m_filterBar, &QLineEdit::textChanged, m_proxy, &QSortFilterProxyModel::setFilterFixedString);
    connect(m_grid, &QTableView::doubleClicked, this, [this] { mAgregar(); });
}

// Defined here because the header only declares TModulo, and unique_ptr needs the complete type to
// delete it.
TFrmBusquedas::~TFrmBusquedas() = default;

int TFrmBusquedas::rowCount() const
{
    // Counts the rows that pass the filter, not all the rows loaded.
    return m_proxy->rowCount();
}

// Fills the grid for the keyword in CTTABLA; false when it is blank, which shows a box, or has no
// definition, which goes to the error log. No rows is still a success, and the dialog opens with
// an empty list.
bool TFrmBusquedas::load()
{
    const QString keyword = globals().CTTABLA.trimmed().toUpper();
    if (keyword.isEmpty()) {
        msgStop(QStringLiteral("Error al Ingresar a Busqueda Avanzada"));
        return false;
    }
    m_definition = lookupDefinition(keyword);
    if (!m_definition) {
        ErrorLog().mErrorLog(QStringLiteral("TFrmBusquedas: ") + keyword, QStringLiteral("Error al cargar Busqueda Avanzada"));
        return false;
    }
    // The window takes 95 pixels beyond its columns: PERSONAL gives 95 + 90 + 200 + 150 = 535.
    int width = 95;
    QStringList headers;
    for (const LookupColumn &c : m_definition->columns) {
        headers << c.header;
        width += c.width;
    }
    m_model->setHorizontalHeaderLabels(headers);
    WAITON(QStringLiteral("Cargando busquedas..."));
    const QList<QVariantList> rows = lookupRows(*m_db, *m_definition);
    for (const QVariantList &row : rows) {
        QList<QStandardItem *> items;
        for (int c = 0; c < m_definition->columns.size(); ++c) {
            // The first column is the row's code, kept as stored (" 0000009" is not "0000009").
            const QString text = row.value(c).toString();
            auto *item = new QStandardItem(c == 0 ? codeText(text) : text.trimmed());
            // The shades alternate by column, not by row.
            item->setData(c % 2 == 0 ? QColor(192, 192, 192) : QColor(128, 128, 128), Qt::BackgroundRole);
            items << item;
        }
        m_model->appendRow(items);
    }
    WAITOFF();
    for (int c = 0; c < m_definition->columns.size(); ++c)
        m_grid->setColumnWidth(c, m_definition->columns[c].width);
    // Sorting comes before the selection, so that the row selected is the first one the operator
    // sees. selectRow() also makes it current, and Enter chooses it at once.
    m_grid->sortByColumn(1, Qt::AscendingOrder);
    if (m_proxy->rowCount() > 0)
        m_grid->selectRow(0);
    resize(width, 420);
    return true;
}

int TFrmBusquedas::exec()
{
    // When loading fails nothing is shown and CBUSQUEDAS keeps what it held.
    if (!load())
        return QDialog::Rejected;
    return QDialog::exec();
}

// Also reached by double click and by Enter in the grid. Without a current row, for instance when
// the filter leaves none, CBUSQUEDAS is emptied and the dialog still ends as accepted, so the
// caller must look at the text and not just at the result code.
void TFrmBusquedas::mAgregar()
{
    try {
        const QModelIndex current = m_grid->currentIndex();
        if (!current.isValid()) {
            globals().CBUSQUEDAS.clear();
        } else {
            // Sorting and filtering make the two row numbers differ: the grid's row 0 may be row 7
            // of the model.
            const int sourceRow = m_proxy->mapToSource(current).row();
            QVariantList row;
            // The whole row is gathered because lookupChoice() picks by position, up to column 5
            // for schedules.
            for (int c = 0; c < m_model->columnCount(); ++c)
                row << m_model->item(sourceRow, c)->text();
            globals().CBUSQUEDAS = lookupChoice(row, globals().CFILTRO);
        }
    } catch (...) {
        msgStop(QStringLiteral("Error al momento de seleccionar"));
        globals().CBUSQUEDAS.clear();
    }
    accept();
}

void TFrmBusquedas::mCancelar()
{
    // Both this and mSalir() reject; the emptied variable is what tells them apart.
    globals().CBUSQUEDAS.clear();
    reject();
}

void TFrmBusquedas::mSalir()
{
    reject();
}

bool TFrmBusquedas::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            mAgregar();
            // Returning true stops the key here, so it does not go on to the dialog and press a
            // default button.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// accept() and reject() both end here, which makes it the one place to disconnect.
void TFrmBusquedas::done(int result)
{
    m_db->mDesconectar();
    QDialog::done(result);
}

} // namespace velmor
