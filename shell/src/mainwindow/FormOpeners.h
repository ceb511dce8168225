#pragma once
// The forms the main menu can open, by the name of their form class ("Tempresa",
// "factualizardatos", ...). A subsystem's form becomes reachable from every menu item and
// button that names it once the program registers it, in one line:
//     registerForm<Tempresa>("Tempresa");
// Items whose form is not registered are shown (by the rights rule) but disabled.

#include "dialogs/FormLife.h"

#include <QDialog>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

namespace velmor {

// Opens the form modally over `owner` with the given caption.
using FormOpener = std::function<void(QWidget *owner, const QString &caption)>;

class FormOpeners {
public:
    void add(const QString &formClass, FormOpener opener);
    void remove(const QString &formClass);
    bool has(const QString &formClass) const;
    // The registered form classes, in order of their names.
    QStringList names() const;
    // False when no opener is registered under that name.
    bool open(const QString &formClass, QWidget *owner, const QString &caption) const;
    void clear();

private:
    QHash<QString, FormOpener> m_openers;
};

FormOpeners &formOpeners();

// A QDialog form built as Form(owner), given the caption and shown modally, unless it ended
// while it was built.
template <class Form>
void registerForm(const QString &formClass)
{
    formOpeners().add(formClass, [](QWidget *owner, const QString &caption) {
        Form form(owner);
        form.setWindowTitle(caption);
        execForm(form);
    });
}

} // namespace velmor

namespace velmor {

// The connection form "Configuracion de Conexion a Base de datos" (a registered opener
// under "TFrmConectaBD" takes its place, as tests do).
void openConnectionForm(QWidget *owner, const QString &caption);

} // namespace velmor
