/*
 * Offers rows already held in the program globals as a searchable list, so no query runs here. The
 * constructor reads keyword, rows and school from the globals and fills a model that the grid sees
 * through a sorting and filtering proxy. A double click, Return or the Agregar button ends in
 * mAgregar, which writes the choice back to the globals before accepting. With an empty keyword
 * the grid and its models are never created, and exec answers Rejected without opening the dialog.
 */
#include "TFrmBusquedasP.h"

#include "app/ProgramVariables.h"
#include "dialogs/WaitWindow.h"
#include "ui/MessageService.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace velmor::school {

QList<int> pickListWidths(const QString &keyword)
{
    const QString k = keyword.trimmed().toUpper();
    if (k == QLatin1String("SECCION") || k == QLatin1String("ESCUELA"))
        return {100, 250};
    if (k == QLatin1String("MATERIA"))
        return {100, 380};
    if (k == QLatin1String("CICLO"))
        return {100, 350};
    return {};
}

QList<QStringList> pickListRows(const QString &keyword, const QList<QStringList> &rows, const QString &school)
{
    // A blank school turns the narrowing off. The match may sit anywhere in the code: with school
    // "b1", the codes "B1-03" and "AB12" stay and "C2" goes.
    if (keyword.trimmed().toUpper() != QLatin1String("CICLO") || school.trimmed().isEmpty())
        return rows;
    QList<QStringList> out;
    for (const QStringList &r : rows)
        if (r.value(0).contains(school.trimmed(), Qt::CaseInsensitive))
            out.append(r);
    return out;
}

TFrmBusquedasP::TFrmBusquedasP(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("TFrmBusquedasP"));
    setWindowTitle(QStringLiteral("Busqueda de datos"));
    auto *layout = new QVBoxLayout(this);
    auto *toolBar = new QToolBar(this);
    toolBar->addAction(QStringLiteral("Agregar"), this, &TFrmBusquedasP::mAgregar)->setToolTip(QStringLiteral("Agregar Medida"));
    toolBar->addAction(QStringLiteral("Cancelar"), this, &TFrmBusquedasP::mCancelar)->setToolTip(QStringLiteral("Cancelar Medida"));
    toolBar->addAction(QStringLiteral("Salir"), this, &TFrmBusquedasP::mSalir);
    layout->addWidget(toolBar);

    cTabla = globals().CTTABLA.trimmed().toUpper();
    // Leaving here keeps m_grid and m_proxy null, which is why mAgregar and rowCount test them
    // before use.
    if (cTabla.isEmpty()) {
        msgStop(QStringLiteral("Error al Ingresar a Busqueda Avanzada"));
        m_refused = true;
        return;
    }
    // A keyword without widths of its own is not refused; it falls back to the widths of sections
    // and schools.
    aColumnas = pickListWidths(cTabla);
    if (aColumnas.isEmpty())
        aColumnas = {100, 250};
    aConsulta = pickListRows(cTabla, globals().ACONSULTAP, globals().CESCUELA);

    auto *box = new QGroupBox(QStringLiteral("Busqueda"), this);
    auto *boxLayout = new QVBoxLayout(box);
    m_filterSwitch = new QCheckBox(QStringLiteral(" Activar Filtro "), box);
    m_filterBar = new QLineEdit(box);
    m_filterBar->hide();
    m_model = new QStandardItemModel(0, 2, this);
    m_model->setHorizontalHeaderLabels(aTitulos);
    m_proxy = new QSortFilterProxyModel(this);
    m_proxy->setSourceModel(m_model);
    // Column -1 makes the filter search the code and the description alike.
    m_proxy->setFilterKeyColumn(-1);
    m_proxy->setFilterCaseSensitivity(Qt::CaseInsensitive);
    m_grid = new QTableView(box);
    m_grid->setModel(m_proxy);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setAlternatingRowColors(true);
    m_grid->setStyleSheet(QStringLiteral("QTableView { background: #d8d8d8; alternate-background-color: #ececec; }"));
    m_grid->setSortingEnabled(true);
    m_grid->verticalHeader()->hide();
    m_grid->installEventFilter(this);
    boxLayout->addWidget(m_filterSwitch);
    boxLayout->addWidget(m_filterBar);
    boxLayout->addWidget(m_grid);
    layout->addWidget(box);
    // Clearing the text also fires textChanged, which empties the proxy's filter; otherwise rows
    // would stay hidden with no filter bar in sight.
    connect(m_filterSwitch, &QCheckBox::toggled, this, [this](bool on) {
        m_filterBar->setVisible(on);
        if (!on)
            m_filterBar->clear();
    });
    connect(m_filterBar, &QLineEdit::textChanged, m_proxy, &QSortFilterProxyModel::setFilterFixedString);
    connect(m_grid, &QTableView::doubleClicked, this, [this] { mAgregar(); });

    if (!aConsulta.isEmpty()) {
        WAITON(QStringLiteral("Cargando busquedas..."));
        for (const QStringList &r : aConsulta)
            m_model->appendRow({new QStandardItem(r.value(0)), new QStandardItem(r.value(1))});
        WAITOFF();
        // Sorting comes before the selection so that proxy row 0 is the first description in
        // order, not the first row handed over.
        m_grid->sortByColumn(1, Qt::AscendingOrder);
        m_grid->setCurrentIndex(m_proxy->index(0, 0));
    }
    for (int c = 0; c < aColumnas.size(); ++c)
        m_grid->setColumnWidth(c, aColumnas.at(c));
    // The columns are added to a base of 95: for MATERIA, 95 + 100 + 380 opens the dialog 575
    // wide.
    int width = 95;
    for (int w : aColumnas)
        width += w;
    resize(width, 420);
}

int TFrmBusquedasP::exec()
{
    if (m_refused)
        return Rejected;
    return QDialog::exec();
}

int TFrmBusquedasP::rowCount() const
{
    return m_proxy ? m_proxy->rowCount() : 0;
}

bool TFrmBusquedasP::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Return counts as a choice, like a double click; returning true stops the grid from
        // handling the key as well.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            mAgregar();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmBusquedasP::mAgregar()
{
    ProgramVariables &g = globals();
    const QModelIndex current = m_grid ? m_grid->currentIndex() : QModelIndex();
    // A filter that matches nothing leaves no current row, so the attempt ends as a cancel and the
    // earlier result is cleared.
    if (!current.isValid()) {
        msgStop(QStringLiteral("Error al momento de seleccionar"));
        mCancelar();
        return;
    }
    // The current index belongs to the proxy, so both cells are read through the proxy too; the
    // same row number in m_model could be another entry once the list is sorted or filtered.
    const QString code = m_proxy->index(current.row(), 0).data().toString();
    const QString description = m_proxy->index(current.row(), 1).data().toString();
    g.CBUSQUEDAS = code + QLatin1Char('-') + description;
    // The school is also kept by itself because a later CICLO list is narrowed by it.
    if (cTabla == QLatin1String("ESCUELA"))
        g.CESCUELA = code;
    accept();
}

void TFrmBusquedasP::mCancelar()
{
    // Cancelling wipes the result, so the caller finds an empty choice and not one from an earlier
    // search.
    globals().CBUSQUEDAS.clear();
    if (cTabla == QLatin1String("ESCUELA"))
        globals().CESCUELA.clear();
    reject();
}

void TFrmBusquedasP::mSalir()
{
    // Unlike mCancelar, this leaves CBUSQUEDAS and CESCUELA as they were, so an earlier choice
    // survives.
    reject();
}

} // namespace velmor::school
