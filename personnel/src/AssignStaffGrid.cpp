/*
 * Shows staff rows in a sortable table with an optional filter and turns the operator's selection
 * into row numbers of the caller's list. setRows stores in each cell the index of its row in
 * m_rows, so sorting and filtering in the proxy move a row on screen without changing the number
 * that current, marked and currentChanged report. refreshRow and setCurrent take that same index
 * and need setRows to have run first. target combines the radio buttons with the view's selection
 * into the cases a form acts on, and assignmentTarget adds the message to the operator.
 */
#include "AssignStaffGrid.h"

#include "ui/MessageService.h"
#include "ui/OpeningSize.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace velmor {

// The view becomes a child of parent, but setModel takes no ownership: the model must be kept
// alive by the caller.
QTableView *codeGrid(QWidget *parent, QStandardItemModel *model)
{
    auto *view = new QTableView(parent);
    view->setModel(model);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    return view;
}

void fillCodeGrid(QStandardItemModel *model, const QList<QStringList> &rows)
{
    // removeRows keeps the headers and the column count, which the loop below runs on; clear()
    // would drop both.
    model->removeRows(0, model->rowCount());
    for (const QStringList &r : rows) {
        QList<QStandardItem *> items;
        // value(c) gives an empty text past the end of a short row, so each column still gets an
        // item.
        for (int c = 0; c < model->columnCount(); ++c)
            items << new QStandardItem(r.value(c));
        model->appendRow(items);
    }
}

namespace {
constexpr int kRowRole = Qt::UserRole + 1;
} // namespace

// captions and columns run in parallel: the function at position c fills the column under caption
// c.
AssignStaffGrid::AssignStaffGrid(const QStringList &captions, QList<Column> columns, const QString &filterGroup,
                                 const QString &selectionGroup, QWidget *parent)
    : QWidget(parent), m_columns(std::move(columns))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_filter = new QLineEdit(this);
    m_filter->setPlaceholderText(QStringLiteral("Filtro"));
    m_filter->hide();
    layout->addWidget(m_filter);
    m_model = new QStandardItemModel(0, captions.size(), this);
    m_model->setHorizontalHeaderLabels(captions);
    m_proxy = new QSortFilterProxyModel(this);
    m_proxy->setSourceModel(m_model);
    m_proxy->setFilterCaseSensitivity(Qt::CaseInsensitive);
    // Column -1 makes the filter look in every column, not just the first.
    m_proxy->setFilterKeyColumn(-1);
    m_view = new QTableView(this);
    m_view->setModel(m_proxy);
    QFont f(QStringLiteral("Arial"), 9);
    f.setBold(true);
    m_view->setFont(f);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    // Enabling sorting sorts at once by the header's indicator. Section -1 means no column, so the
    // rows keep the order of setRows until a header is clicked.
    m_view->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    m_view->setSortingEnabled(true);
    layout->addWidget(m_view, 1);
    connect(m_filter, &QLineEdit::textChanged, m_proxy, &QSortFilterProxyModel::setFilterFixedString);
    // Must come after setModel, which gives the view a new selection model. The index is invalid
    // when the current row goes away, for instance when the rows are replaced, and nothing is
    // emitted then.
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &i) {
        if (i.isValid())
            emit currentChanged(m_proxy->mapToSource(i).data(kRowRole).toInt());
    });

    auto *options = new QHBoxLayout;
    auto *filterBox = new QGroupBox(QStringLiteral("Filtro"), this);
    auto *filterLayout = new QHBoxLayout(filterBox);
    m_filterCheck = new QCheckBox(filterGroup, filterBox);
    connect(m_filterCheck, &QCheckBox::toggled, this, &AssignStaffGrid::setFilterShown);
    filterLayout->addWidget(m_filterCheck);
    options->addWidget(filterBox);
    auto *selectionBox = new QGroupBox(selectionGroup, this);
    auto *selectionLayout = new QHBoxLayout(selectionBox);
    m_simple = new QRadioButton(QStringLiteral("Seleccion simple"), selectionBox);
    m_multiple = new QRadioButton(QStringLiteral("Seleccion multiple"), selectionBox);
    m_simple->setChecked(true);
    // The two buttons share a parent and exclude each other, so this one signal reports a switch
    // in either direction.
    connect(m_multiple, &QRadioButton::toggled, this, &AssignStaffGrid::setMultiple);
    selectionLayout->addWidget(m_simple);
    selectionLayout->addWidget(m_multiple);
    options->addWidget(selectionBox);
    layout->addLayout(options);
}

void AssignStaffGrid::setRows(const QList<AssignStaffRow> &rows)
{
    m_rows = rows;
    m_model->removeRows(0, m_model->rowCount());
    for (int r = 0; r < m_rows.size(); ++r) {
        QList<QStandardItem *> items;
        for (const Column &c : std::as_const(m_columns)) {
            auto *item = new QStandardItem(c(m_rows.at(r)));
            item->setData(r, kRowRole);
            items << item;
        }
        m_model->appendRow(items);
    }
    fitColumns(*m_view, true);
}

void AssignStaffGrid::refreshRow(int i)
{
    // Works on the source model, so i is the index in m_rows whatever the sort order on screen.
    for (int c = 0; c < m_columns.size(); ++c)
        m_model->item(i, c)->setText(m_columns.at(c)(m_rows.at(i)));
}

std::optional<int> AssignStaffGrid::current() const
{
    const QModelIndex i = m_view->currentIndex();
    if (!i.isValid())
        return std::nullopt;
    return m_proxy->mapToSource(i).data(kRowRole).toInt();
}

void AssignStaffGrid::setCurrent(int i)
{
    // A row hidden by the filter has no place in the proxy: index is then invalid and its row() is
    // -1.
    const QModelIndex index = m_proxy->mapFromSource(m_model->index(i, 0));
    m_view->setCurrentIndex(index);
    if (!multiple())
        m_view->selectRow(index.row());
}

QList<int> AssignStaffGrid::marked() const
{
    QList<int> out;
    if (!multiple())
        return out;
    // Walks the proxy from top to bottom, which gives the order on screen and leaves out rows the
    // filter hides.
    for (int r = 0; r < m_proxy->rowCount(); ++r)
        if (m_view->selectionModel()->isRowSelected(r, QModelIndex()))
            out << m_proxy->mapToSource(m_proxy->index(r, 0)).data(kRowRole).toInt();
    return out;
}

bool AssignStaffGrid::multiple() const
{
    return m_multiple->isChecked();
}

void AssignStaffGrid::setMultiple(bool on)
{
    // Called from code, this emits toggled and enters the method again; the button then agrees
    // with on, so the nested call skips this step and does not recurse further.
    if (m_multiple->isChecked() != on)
        (on ? m_multiple : m_simple)->setChecked(true);
    // Drops the marks but not the current index, so current() can still name a row after a change
    // of mode.
    m_view->clearSelection();
    m_view->setSelectionMode(on ? QAbstractItemView::MultiSelection : QAbstractItemView::SingleSelection);
}

void AssignStaffGrid::setFilterShown(bool on)
{
    m_filter->setVisible(on);
    // Clearing the text also resets the proxy through textChanged; otherwise a hidden filter bar
    // would go on hiding rows.
    if (!on)
        m_filter->clear();
}

AssignStaffGrid::Target AssignStaffGrid::target(QList<int> *rows) const
{
    rows->clear();
    if (multiple()) {
        const QList<int> m = marked();
        if (m.isEmpty())
            return Target::None;
        // Marks on rows 4 and 7 return Many with both numbers; a single mark goes on to the
        // current row below, as simple selection does.
        if (m.size() > 1) {
            *rows = m;
            return Target::Many;
        }
    }
    const auto c = current();
    if (!c)
        return Target::NoCurrent;
    rows->append(*c);
    return multiple() ? Target::OneMarked : Target::One;
}

AssignStaffGrid::Target AssignStaffGrid::assignmentTarget(QList<int> *rows) const
{
    const Target t = target(rows);
    // target has already emptied rows, so a caller sees None with an empty list both here and when
    // no row is marked.
    if (t == Target::NoCurrent) {
        msgInfo(QStringLiteral("Debes seleccionar un personal"), QStringLiteral("Aviso"));
        return Target::None;
    }
    return t;
}

} // namespace velmor
