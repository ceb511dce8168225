#pragma once
// "Velmor - Sistema de Asistencia": the main window of the main program. Creating it
// applies the start-up settings and checks the installation; initialising it runs the
// sign-in and the loading of the working data and builds the menu bar and the toolbar
// from the operator's rights. Every item opens one form modally or runs a shell action.

#include "CustomCommands.h"
#include "MenuTable.h"

#include <QMainWindow>
#include <memory>

class QGroupBox;
class QLabel;
class QProgressBar;

namespace velmor {

class TModulo;

class MENUVELMOR : public QMainWindow {
    Q_OBJECT
public:
    explicit MENUVELMOR(QWidget *parent = nullptr);
    ~MENUVELMOR() override;

    // Creation: start-up settings and the installation check; false (after the box) when
    // a file of the installation is missing, and the program ends.
    bool fcreate();
    // Initialisation: sign-in, working data and menu; false when the window closed.
    bool finguser();
    void FMENU();

    // Shell actions of the menu and the toolbar.
    void flogin();
    void frefresca();
    void ffinal();
    void Fsalir();
    void fconector();
    void mAyuda();
    void fregistrardriver();
    void fregistrarhuellas();
    void fejecutar(int index);
    // Opens the form of an item (with the checks and follow-ups some items have).
    void openItem(const QString &handler, const QString &formClass, const QString &title);
    // Whether an item can do anything yet (its form is registered or it is a shell action).
    static bool itemAvailable(const QString &handler, const QString &formClass);

    std::unique_ptr<TModulo> oSqlopciones;
    QString cComandos;
    qint64 nExterno = 0;
    QList<CustomCommand> commands() const { return m_commands; }

    QGroupBox *oPanta = nullptr;
    QProgressBar *oProgressBar1 = nullptr;
    QLabel *oLabel1 = nullptr;

    // True when the window asked for a new sign-in ("Cam&biar Usuario", a saved connection).
    bool wantsNewSignIn() const { return m_newSignIn; }

signals:
    // The window is going; `newSignIn` when a new main window must follow.
    void finished(bool newSignIn);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildDriverPanel();
    void setBackground(const QString &picture);
    void endWindow(bool newSignIn);
    void reloadTerminals();
    bool mCargare();
    QList<CustomCommand> m_commands;
    bool m_newSignIn = false;
    bool m_finished = false;
    // The terminal list could not be read after the register changed: read it again.
    bool m_terminalsStale = false;
};

// Registers the shell's own forms under their class names (once).
void registerShellForms();

} // namespace velmor
