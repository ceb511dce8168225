#pragma once
// The menu and toolbar every maintenance form of the catalogues builds by the operator's
// access level: "Mantenimiento " with "Agregar" and "Editar" (level above 2) and
// "Eliminar" (above 3), the listing (above 1), "Salir", and "Ayuda" when its topic exists.

#include <QFont>
#include <QString>

#include <functional>

class QMenuBar;
class QToolBar;

namespace velmor {

struct MaintenanceActions {
    std::function<void()> agregar, editar, eliminar, listar, salir, ayuda;
    QString listMenu = QStringLiteral("Listado");
    QString listTool = QStringLiteral(" Lista ");
    QString helpTopic;
};

void buildMaintenanceMenu(QMenuBar *menuBar, QToolBar *toolBar, int level, const MaintenanceActions &actions);

// The forms' Arial fonts.
QFont arialFont(int size, bool bold = false);

} // namespace velmor
