/*
 * Builds a form's menu and toolbar in step, each command going to both with the same callback. The
 * access level decides which commands are added at all, so a form has no disabled entries to
 * manage; leaving is offered at every level.
 */
#include "MaintenanceMenu.h"

#include "ui/HelpService.h"

#include <QMenuBar>
#include <QToolBar>

namespace velmor {

void buildMaintenanceMenu(QMenuBar *menuBar, QToolBar *toolBar, int level, const MaintenanceActions &actions)
{
    // The toolbar is also the context of the connection, so the callback is dropped when the
    // toolbar is destroyed.
    auto tool = [toolBar](const QString &text, const QString &hint, const std::function<void()> &slot) {
        QAction *a = toolBar->addAction(text, toolBar, slot);
        a->setToolTip(hint);
        a->setStatusTip(hint);
    };
    // The limits are nested: level 4 gets everything, level 3 all but "Eliminar", level 2 only the
    // listing besides "Salir" and the help.
    if (level > 2) {
        QMenu *menu = menuBar->addMenu(QStringLiteral("Mantenimiento "));
        menu->addAction(QStringLiteral("Agregar"), menu, actions.agregar);
        menu->addAction(QStringLiteral("Editar"), menu, actions.editar);
        tool(QStringLiteral(" Agregar "), QStringLiteral("Agrega una fila"), actions.agregar);
        tool(QStringLiteral(" Editar "), QStringLiteral("Edita una fila"), actions.editar);
        if (level > 3) {
            menu->addAction(QStringLiteral("Eliminar"), menu, actions.eliminar);
            tool(QStringLiteral(" Eliminar "), QStringLiteral("Elimina una fila"), actions.eliminar);
        }
    }
    if (level > 1) {
        menuBar->addAction(actions.listMenu, menuBar, actions.listar);
        tool(actions.listTool, QStringLiteral("Lista todos los campos"), actions.listar);
    }
    menuBar->addAction(QStringLiteral("Salir"), menuBar, actions.salir);
    tool(QStringLiteral(" Salir "), QStringLiteral("Salir"), actions.salir);
    if (helpAvailable(actions.helpTopic)) {
        menuBar->addAction(QStringLiteral("Ayuda"), menuBar, actions.ayuda);
        tool(QStringLiteral(" Ayuda "), QStringLiteral("Ayuda"), actions.ayuda);
    }
}

QFont arialFont(int size, bool bold)
{
    QFont f(QStringLiteral("Arial"), size);
    f.setBold(bold);
    return f;
}

} // namespace velmor
