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

// The actions bound to a maintenance form's own mAgregar, mEditar, mEliminar, mListar,
// mSalir and mAyuda.
template <class Form>
MaintenanceActions maintenanceActionsOf(Form *form)
{
    MaintenanceActions a;
    a.agregar = [form] { form->mAgregar(); };
    a.editar = [form] { form->mEditar(); };
    a.eliminar = [form] { form->mEliminar(); };
    a.listar = [form] { form->mListar(); };
    a.salir = [form] { form->mSalir(); };
    a.ayuda = [form] { form->mAyuda(); };
    return a;
}

// The forms' Arial fonts.
QFont arialFont(int size, bool bold = false);

} // namespace velmor
