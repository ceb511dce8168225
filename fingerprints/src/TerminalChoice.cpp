/*
 * Translates between terminal numbers and the items of a list widget, using the item text as the
 * sole source of the number.
 */
#include "TerminalChoice.h"

#include <QListWidget>

namespace velmor {

namespace {
// "001   PUERTA" gives 1; text that does not begin with a number gives 0.
int numberOf(const QListWidgetItem *item)
{
    return item->text().left(3).toInt();
}
} // namespace

void selectTerminals(QListWidget *list, const QList<int> &numbers)
{
    list->clearSelection();
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem *item = list->item(i);
        if (numbers.contains(numberOf(item))) {
            item->setSelected(true);
            // The Select flag keeps the items already selected; the plain setCurrentItem could
            // drop them.
            list->setCurrentItem(item, QItemSelectionModel::Select);
        }
    }
}

QList<int> selectedTerminalNumbers(const QListWidget *list)
{
    QList<int> out;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected())
            out << numberOf(list->item(i));
    return out;
}

QString currentTerminalText(const QListWidget *list)
{
    const QListWidgetItem *item = list->currentItem();
    return item ? item->text() : QString();
}

} // namespace velmor
