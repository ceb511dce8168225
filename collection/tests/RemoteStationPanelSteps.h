#pragma once
// The operator's steps on the remote-station panel, as the panel's own tests and the
// agent's tests take them.

#include "TManFuncion2.h"

#include <QListWidget>
#include <QTableView>

namespace velmor::test {

// "Editar Seleccionado" on grid row `row`, every offered terminal chosen, "GUARDAR", and
// the download ordered for that station.
inline void orderEveryOfferedTerminal(TManFuncion2 &panel, int row)
{
    panel.view()->selectRow(row);
    panel.editarSeleccionado();
    for (int i = 0; i < panel.dispositivos()->count(); ++i)
        panel.dispositivos()->item(i)->setSelected(true);
    panel.guardar();
    panel.descargarSeleccionado();
}

} // namespace velmor::test
