#pragma once
// The type and motive letters of the concepts and the list items that show them.

#include <QString>
#include <QStringList>

namespace velmor::concepts {

// "REMUNERABLE", "NO REMUNERABLE".
QStringList typeItems();
// "REMUNERABLE" for "P", "NO REMUNERABLE" for any other letter.
QString typeItem(const QString &letter);
// "P" for "REMUNERABLE", else "S".
QString typeLetter(const QString &item);

// The ten motive items in their list order.
QStringList motiveItems();
// The item's first letter; "S" for an item ending in "---".
QString motiveLetter(const QString &item);
// The item of a letter; empty for a letter that has none.
QString motiveItem(const QString &letter);

} // namespace velmor::concepts
