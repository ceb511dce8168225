#pragma once
// The terminal list of the fingerprint forms: one item per terminal, its text beginning with
// the terminal's three-digit number ("001 PUERTA ... ZK").

#include <QList>
#include <QString>

class QListWidget;

namespace velmor {

// Selects the items of the given terminal numbers; the last one becomes the current item.
void selectTerminals(QListWidget *list, const QList<int> &numbers);
// The numbers of the selected items, in list order.
QList<int> selectedTerminalNumbers(const QListWidget *list);
// The current item's text; empty when there is none.
QString currentTerminalText(const QListWidget *list);

} // namespace velmor
