#pragma once
// The menu bar and the toolbar of the main window as one table of items and rights; the
// window builds both from it for the signed-in operator.

#include "CustomCommands.h"

#include <QList>
#include <QString>

#include <functional>

namespace velmor {

struct MenuItemDef {
    QString menu;           // "Archivos", "Sincronismos Relo&j ", ...
    bool separatorBefore;   // a separator comes with the item
    QString separatorRight; // a further separator before it, present with this right only
    QString caption;
    QString right1;         // empty: always present
    QString right2;         // either right suffices
    QString handler;        // the main window's handler
    QString formClass;      // the form it opens (empty for the shell's own actions)
    QString title;          // caption title of that form
};

struct ToolButtonDef {
    QString caption;
    QString tooltip;
    QString right1;
    QString right2;
    QString handler;
    QString formClass;
    QString title;
    bool needsGeneralHelp = false; // present only when the help topic "General" exists
};

const QList<MenuItemDef> &menuItems();
const QStringList &menuTitles();
const QList<ToolButtonDef> &toolButtons();

// What the operator gets: a menu entry is a separator or an item (or a custom command).
struct MenuEntry {
    bool separator = false;
    const MenuItemDef *item = nullptr;
    int command = -1; // index of a custom command
    QString caption() const;
};
struct MenuModel {
    QString title;
    QList<MenuEntry> entries;
};

using RightCheck = std::function<bool(const QString &tag1, const QString &tag2)>;

// The menus in order with the items the rights allow; the custom commands follow
// "Configurar &titulos" in "Herramientas&2" for an operator holding op3 or op8.
QList<MenuModel> buildMenus(const RightCheck &holds, const QList<CustomCommand> &commands);
QList<const ToolButtonDef *> buildToolbar(const RightCheck &holds, bool generalHelp);

inline constexpr const char *kToolsMenu = "Herramientas&2";

} // namespace velmor
