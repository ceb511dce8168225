/*
 * Shows rows in a table that the user can sort and filter without disturbing the order of the
 * caller's list. A standard item model keeps the rows as given, and a proxy over it does the
 * sorting and filtering for the view. Each item stores its row number from setRows under kRowRole,
 * and that number leads from a grid position back to the caller's row. StaffList and TextGrid
 * share this build and differ in what they keep: the first holds the employees themselves, the
 * second only texts.
 */
#include "StaffList.h"

#include "ui/OpeningSize.h"
#include "worktables/CodeKey.h"

#include <QBrush>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace velmor {

namespace {
// Holds the row's number in the list given to setRows, which sorting and filtering do not change.
constexpr int kRowRole = Qt::UserRole + 1;

QTableView *gridView(QWidget *owner, QSortFilterProxyModel *proxy)
{
    auto *view = new QTableView(owner);
    view->setModel(proxy);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    // Rows stand in the order they were given until a header is clicked.
    view->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    // Turning sorting on sorts at once by the header's indicator, so the indicator has to be
    // cleared before this call.
    view->setSortingEnabled(true);
    view->horizontalHeader()->setStretchLastSection(true);
    view->verticalHeader()->hide();
    return view;
}

QLineEdit *filterEdit(QWidget *owner, QSortFilterProxyModel *proxy)
{
    auto *edit = new QLineEdit(owner);
    edit->setPlaceholderText(QStringLiteral("Filtrar"));
    edit->hide();
    QObject::connect(edit, &QLineEdit::textChanged, proxy, &QSortFilterProxyModel::setFilterFixedString);
    return edit;
}

QSortFilterProxyModel *proxyOver(QObject *owner, QStandardItemModel *model)
{
    auto *proxy = new QSortFilterProxyModel(owner);
    proxy->setSourceModel(model);
    // Column -1 makes the filter look at every column, so a row stays when any of its texts
    // contains what was typed.
    proxy->setFilterKeyColumn(-1);
    proxy->setFilterCaseSensitivity(Qt::CaseInsensitive);
    return proxy;
}

// Plain pointers without ownership: `owner` is the Qt parent and destroys them.
struct GridParts {
    QStandardItemModel *model;
    QSortFilterProxyModel *proxy;
    QTableView *view;
    QLineEdit *filter;
};

// The captioned model, its filter, the grid and the hidden filter bar above it, laid out
// in `owner`.
GridParts buildGrid(QWidget *owner, const QStringList &captions)
{
    auto *model = new QStandardItemModel(0, int(captions.size()), owner);
    model->setHorizontalHeaderLabels(captions);
    QSortFilterProxyModel *proxy = proxyOver(owner, model);
    QTableView *view = gridView(owner, proxy);
    QLineEdit *filter = filterEdit(owner, proxy);
    auto *layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(filter);
    layout->addWidget(view);
    return {model, proxy, view, filter};
}

// Every cell of a row carries the number, though lookups read it from column 0. The items have no
// owner until appendRow takes them.
QList<QStandardItem *> itemsOf(const QStringList &texts, int row)
{
    QList<QStandardItem *> items;
    for (const QString &t : texts) {
        auto *item = new QStandardItem(t);
        item->setData(row, kRowRole);
        items.append(item);
    }
    return items;
}
} // namespace

StaffList::StaffList(const QStringList &captions, Columns columns, QWidget *owner)
    : QWidget(owner), m_columns(std::move(columns))
{
    const GridParts parts = buildGrid(this, captions);
    m_model = parts.model;
    m_proxy = parts.proxy;
    m_view = parts.view;
    m_filter = parts.filter;
    // The selection model exists only once the view has its model, which buildGrid has set. Giving
    // the view another model later would replace it and lose this connection.
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { emit currentChanged(); });
    connect(m_view, &QTableView::doubleClicked, this, [this] { emit activated(); });
}

// Reaches children at every depth. It cuts only the connections that end at `form`; those between
// the children themselves go on working.
void detachChildren(QObject *form)
{
    for (QObject *child : form->findChildren<QObject *>()) {
        child->removeEventFilter(form);
        QObject::disconnect(child, nullptr, form, nullptr);
    }
}

// The grid's models go after the form that listens: nothing is said while they do.
StaffList::~StaffList()
{
    blockSignals(true);
}

void StaffList::setRows(const QList<StaffRow> &rows)
{
    // Silences the selection model until the method ends, so refilling emits no currentChanged. A
    // caller that needs a current row selects one afterwards.
    const QSignalBlocker block(m_view->selectionModel());
    m_rows = rows;
    m_model->removeRows(0, m_model->rowCount());
    for (int i = 0; i < rows.size(); ++i)
        m_model->appendRow(itemsOf(m_columns(rows[i]), i));
    fitColumns(*m_view, true);
}

// The pointer leads into m_rows and holds only until the next setRows.
const StaffRow *StaffList::current() const
{
    const QModelIndex i = m_view->currentIndex();
    if (!i.isValid())
        return nullptr;
    // With three rows sorted in reverse, the top grid row maps to source row 2, whose stored
    // number 2 picks m_rows[2].
    const int row = m_proxy->mapToSource(i).siblingAtColumn(0).data(kRowRole).toInt();
    return row >= 0 && row < m_rows.size() ? &m_rows[row] : nullptr;
}

bool StaffList::selectCode(const QString &code)
{
    for (int i = 0; i < m_rows.size(); ++i) {
        if (!sameCode(m_rows[i].code, code))
            continue;
        // The proxy alone is sorted, so m_rows[i] is still source row i. An employee hidden by the
        // filter has no proxy index, and the answer is false although he is in the list.
        const QModelIndex index = m_proxy->mapFromSource(m_model->index(i, 0));
        if (!index.isValid())
            return false;
        m_view->setCurrentIndex(index);
        m_view->selectRow(index.row());
        return true;
    }
    return false;
}

// Takes the top row as the grid shows it, after sorting and filtering, which need not be the first
// of rows().
void StaffList::selectFirst()
{
    if (m_proxy->rowCount() > 0) {
        m_view->setCurrentIndex(m_proxy->index(0, 0));
        m_view->selectRow(0);
    }
}

void StaffList::showFilter(bool on)
{
    m_filter->setVisible(on);
    // Clearing the text also resets the proxy's filter through textChanged; otherwise a hidden bar
    // would go on hiding rows.
    if (!on)
        m_filter->clear();
}

TextGrid::TextGrid(const QStringList &captions, QWidget *owner) : QWidget(owner)
{
    const GridParts parts = buildGrid(this, captions);
    m_model = parts.model;
    m_proxy = parts.proxy;
    m_view = parts.view;
    m_filter = parts.filter;
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { emit currentChanged(currentRow()); });
}

// Destroying the grid's children can still move the current row; blocked signals keep that from
// the listeners.
TextGrid::~TextGrid()
{
    blockSignals(true);
}

// Each row needs at least one text, since text(), selectRow() and highlight() read the row number
// from the item in column 0. As in StaffList, no currentChanged is emitted during the refill.
void TextGrid::setRows(const QList<QStringList> &rows)
{
    const QSignalBlocker block(m_view->selectionModel());
    m_model->removeRows(0, m_model->rowCount());
    for (int i = 0; i < rows.size(); ++i)
        m_model->appendRow(itemsOf(rows[i], i));
    fitColumns(*m_view, true);
}

int TextGrid::rowCount() const
{
    return m_model->rowCount();
}

// `row` is a number from setRows, not a grid position. An unknown row or a missing cell gives an
// empty string.
QString TextGrid::text(int row, int column) const
{
    for (int i = 0; i < m_model->rowCount(); ++i)
        if (m_model->item(i, 0)->data(kRowRole).toInt() == row)
            return m_model->item(i, column) ? m_model->item(i, column)->text() : QString();
    return QString();
}

int TextGrid::currentRow() const
{
    const QModelIndex i = m_view->currentIndex();
    if (!i.isValid())
        return -1;
    return m_proxy->mapToSource(i).siblingAtColumn(0).data(kRowRole).toInt();
}

// A number that no row carries leaves the selection as it was.
void TextGrid::selectRow(int row)
{
    for (int i = 0; i < m_model->rowCount(); ++i) {
        if (m_model->item(i, 0)->data(kRowRole).toInt() != row)
            continue;
        const QModelIndex index = m_proxy->mapFromSource(m_model->index(i, 0));
        m_view->setCurrentIndex(index);
        m_view->selectRow(index.row());
        return;
    }
}

// Each call replaces the last one: rows outside the list get an empty brush, so an empty list
// removes all marking.
void TextGrid::highlight(const QList<int> &rows)
{
    for (int i = 0; i < m_model->rowCount(); ++i) {
        const bool on = rows.contains(m_model->item(i, 0)->data(kRowRole).toInt());
        for (int c = 0; c < m_model->columnCount(); ++c)
            if (QStandardItem *item = m_model->item(i, c))
                item->setBackground(on ? QBrush(Qt::yellow) : QBrush());
    }
}

void TextGrid::showFilter(bool on)
{
    m_filter->setVisible(on);
    if (!on)
        m_filter->clear();
}

} // namespace velmor
