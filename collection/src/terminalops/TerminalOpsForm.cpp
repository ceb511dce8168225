/*
 * Shared building blocks for the terminal forms. A list entry is turned back into its TerminalRow,
 * which then feeds either a controller block or a direct link. Such a link lives in one of two
 * owning pointers, zk or qn, and openTerminalLink fills the one that fits the terminal while
 * closeTerminalLinks empties both. The grid helpers stack a view on a filter proxy on a standard
 * item model.
 */
#include "TerminalOpsForm.h"

#include "TCZKEM.h"
#include "TONDRASIL.h"
#include "TerminalOpsStore.h"
#include "ui/MessageService.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>

namespace velmor {

void addTerminalEntries(QComboBox *list, const QList<TerminalRow> &terminals)
{
    for (const TerminalRow &t : terminals)
        list->addItem(terminalEntry(t));
}

std::optional<TerminalRow> terminalOfEntry(const QList<TerminalRow> &terminals, const QString &entry)
{
    // The match is exact on the first three characters of the entry, so "001   Puerta" finds the
    // row whose zfnumero is "001". A zfnumero of another length would find nothing.
    const QString number = terminalNumberOf(entry);
    for (const TerminalRow &t : terminals)
        if (t.zfnumero == number)
            return t;
    return std::nullopt;
}

ControllerBlock controllerBlockFor(const TerminalRow &t, const QString &name)
{
    ControllerBlock block = ControllerBlock::ofProgram();
    block.family = t.zfcom.trimmed().toUpper();
    block.number = t.zfnumero;
    block.ip = t.zfip.trimmed();
    block.name = name;
    return block;
}

LinkOpening openTerminalLink(const TerminalRow &t, std::unique_ptr<TCZKEM> &zk, std::unique_ptr<TONDRASIL> &qn,
                             bool requireTft)
{
    // The family is compared trimmed and in upper case, as controllerBlockFor writes it, so " qn"
    // also takes this branch.
    if (t.zfcom.trimmed().toUpper() == QLatin1String("QN")) {
        qn = std::make_unique<TONDRASIL>();
        if (qn->CONNECTNET(t.zfnumero.toInt(), t.zfip.trimmed(), 5005, 500, 0, 0) == 1)
            return LinkOpening::Open;
        qn.reset();
        return LinkOpening::Failed;
    }
    zk = std::make_unique<TCZKEM>();
    if (!zk->CONNECT_NET(t.zfip.trimmed(), 4370)) {
        zk.reset();
        return LinkOpening::Failed;
    }
    if (requireTft && !zk->ISTFTMACHINE(t.zfnumero.toInt())) {
        // A refusal from ISTFTMACHINE has two meanings. If the link still stands, the model is the
        // wrong one; if it has dropped, the answer says nothing about the model.
        if (zk->isConnected())
            return LinkOpening::NotTft;
        zk.reset();
        return LinkOpening::Lost;
    }
    return LinkOpening::Open;
}

bool readyForTerminalWork(bool connected, bool busy)
{
    if (!connected) {
        msgInfo(QStringLiteral("Dispositivo Desconectado "));
        return false;
    }
    if (busy) {
        msgInfo(QStringLiteral("Espere Finalize el Proceso"));
        return false;
    }
    return true;
}

void closeTerminalLinks(std::unique_ptr<TCZKEM> &zk, std::unique_ptr<TONDRASIL> &qn, bool cancelZk)
{
    if (zk && zk->isConnected()) {
        // Cancelling needs a live link, so it comes before DISCONNECT.
        if (cancelZk)
            zk->CANCELOPERATION();
        zk->DISCONNECT();
    }
    if (qn && qn->isConnected())
        qn->DISCONNECT();
    zk.reset();
    qn.reset();
}

QSortFilterProxyModel *filterProxy(QObject *parent, QStandardItemModel *source)
{
    auto *proxy = new QSortFilterProxyModel(parent);
    proxy->setSourceModel(source);
    // In Qt, -1 makes the filter look at every column instead of one.
    proxy->setFilterKeyColumn(-1);
    proxy->setFilterCaseSensitivity(Qt::CaseInsensitive);
    return proxy;
}

QTableView *rowGrid(QWidget *parent, QAbstractItemModel *model)
{
    auto *view = new QTableView(parent);
    view->setModel(model);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->horizontalHeader()->setStretchLastSection(true);
    return view;
}

void appendTextRow(QStandardItemModel *model, const QStringList &values)
{
    // The model takes ownership of these items in appendRow.
    QList<QStandardItem *> items;
    for (const QString &v : values)
        items.append(new QStandardItem(v));
    model->appendRow(items);
}

void bindFilterToggle(QCheckBox *toggle, QLineEdit *text, QSortFilterProxyModel *proxy)
{
    // With the edit as context object, the connection ends when the edit is destroyed, so the
    // lambda never uses a dead pointer.
    QObject::connect(toggle, &QCheckBox::toggled, text, [text](bool on) {
        text->setVisible(on);
        if (!on)
            text->clear();
    });
    QObject::connect(text, &QLineEdit::textChanged, proxy, &QSortFilterProxyModel::setFilterFixedString);
}

} // namespace velmor
