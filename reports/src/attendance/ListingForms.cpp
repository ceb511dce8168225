/*
 * Helpers that work on a TListadoBase form from outside, finding its grid model, layout, tool bar
 * and labels by type, position or caption, and that guard a load against exceptions.
 */
#include "ListingForms.h"

#include "listing/ListingModel.h"
#include "ui/MessageService.h"

#include <QAction>
#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QToolBar>

#include <exception>

namespace velmor::reports::attendance {

ListingModel *gridModel(TListadoBase &form)
{
    // The result is null when the grid has no filter proxy or the proxy has another kind of
    // source, so callers must test it.
    auto *proxy = qobject_cast<QSortFilterProxyModel *>(form.grid()->model());
    return proxy ? qobject_cast<ListingModel *>(proxy->sourceModel()) : nullptr;
}

void refreshGrid(TListadoBase &form)
{
    if (ListingModel *model = gridModel(form))
        model->setRows(form.core().rows());
}

void addControlRow(TListadoBase &form, QLayout *controls)
{
    if (auto *layout = qobject_cast<QVBoxLayout *>(form.layout()))
        layout->insertLayout(1, controls);
}

void addAdjustTool(TListadoBase &form, const std::function<void()> &adjust)
{
    auto *ajustar = new QAction(QStringLiteral(" Ajustar "), &form);
    ajustar->setToolTip(QStringLiteral("Ajustar"));
    QObject::connect(ajustar, &QAction::triggered, &form, adjust);
    const QList<QAction *> actions = form.toolBar()->actions();
    // A null position makes insertAction append, which covers a tool bar with fewer than two
    // actions.
    form.toolBar()->insertAction(actions.size() > 1 ? actions.at(1) : nullptr, ajustar);
}

QLabel *totalLabel(TListadoBase &form)
{
    // The caption, trailing blank included, is the only key; if it changes, the result is null.
    for (QLabel *label : form.findChildren<QLabel *>())
        if (label->text() == QLatin1String("Total "))
            return label;
    return nullptr;
}

QList<QVariantList> trappedLoad(const std::function<QList<QVariantList>()> &load, const QString &message, bool &failed)
{
    failed = false;
    try {
        // Only std::exception is caught. An empty list can also mean no rows, so callers must read
        // failed.
        return load();
    } catch (const std::exception &) {
        failed = true;
        msgStop(message, QStringLiteral("Importante"));
        return {};
    }
}

} // namespace velmor::reports::attendance
