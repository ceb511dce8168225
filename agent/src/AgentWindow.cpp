/*
 * Builds the agent's window: a title, a status line and a grid of Spanish buttons on one panel,
 * all made in the constructor and then disabled as a whole. The buttons are connected to nothing,
 * so a click could not start or stop the agent even if they were enabled.
 */
#include "AgentWindow.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>

namespace velmor {

AgentWindow::AgentWindow(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("velnremote"));
    setWindowTitle(QStringLiteral("Velmor - Sistema de Asistencia"));
    statusBar()->showMessage(QStringLiteral("Software de Control de Asistencia "));
    auto *panel = new QWidget(this);
    auto *layout = new QGridLayout(panel);
    layout->addWidget(new QLabel(QStringLiteral("Velmor Remote Descarga"), panel), 0, 0, 1, 3);
    const QStringList buttons = {QStringLiteral("Finalizar"), QStringLiteral("Activar"), QStringLiteral("Desactivar"),
                                 QStringLiteral("Descargar Reloj"), QStringLiteral("registrar tarjeta"),
                                 QStringLiteral("Relojes")};
    // Three to a row below the title in row 0: i = 4, "registrar tarjeta", lands in row 2, column
    // 1.
    for (int i = 0; i < buttons.size(); ++i)
        layout->addWidget(new QPushButton(buttons[i], panel), 1 + i / 3, i % 3);
    for (const QString &hidden : {QStringLiteral("Conector a BD"), QStringLiteral("Check")}) {
        auto *button = new QPushButton(hidden, panel);
        button->hide();
        layout->addWidget(button, 3, 0);
    }
    setCentralWidget(panel);
    setEnabled(false);
}

} // namespace velmor
