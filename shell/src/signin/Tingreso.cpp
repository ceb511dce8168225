/*
 * Builds the sign-in dialog and turns what the operator does in it into calls to SignInCheck. An
 * event filter on the two fields runs the code check or the password check when the focus leaves
 * them, and Return in the password field checks and signs in at once. The results decide whether
 * the dialog stays open, closes as accepted or closes as rejected. `m_checking` is up while the
 * filter runs a check, so that focus changes caused by the check do not start another.
 */
#include "Tingreso.h"

#include "app/ProgramVariables.h"
#include "dialogs/FormBackground.h"
#include "dialogs/TEdit.h"
#include "dialogs/Tcheckayuda.h"
#include "operators/CodeFieldValidator.h"
#include "security/SecuritySettings.h"

#include <QComboBox>
#include <QFile>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSysInfo>
#include <QKeyEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace velmor {

namespace {
QFont arial(int size, bool bold = true)
{
    QFont f(QStringLiteral("Arial"), size);
    f.setBold(bold);
    return f;
}

// Reads the MemAvailable line of /proc/meminfo, whose name and colon take the 13 characters
// skipped. The figure is in kB: "MemAvailable:   2048 kB" gives 2048 * 1024 = 2097152. The result
// is 0 when the file cannot be opened or has no such line.
quint64 availableMemory()
{
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    if (meminfo.open(QIODevice::ReadOnly))
        for (const QByteArray &line : meminfo.readAll().split('\n'))
            if (line.startsWith("MemAvailable:"))
                return line.mid(13).trimmed().split(' ').value(0).toULongLong() * 1024;
    return 0;
}

QLabel *valueLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(arial(10, false));
    return label;
}
} // namespace

QString formatAvailableMemory(quint64 bytes)
{
    QString digits = QString::number(bytes);
    // Works from the right, so an inserted comma does not move the places still to come: 1234567
    // becomes 1234,567 at i = 4 and 1,234,567 at i = 1. Three digits or fewer start at 0 or below
    // and get none.
    for (int i = int(digits.size()) - 3; i > 0; i -= 3)
        digits.insert(i, ',');
    return digits + QStringLiteral(" Bytes");
}

// The check receives the dialog before its controls exist; its constructor just stores the
// pointer, to own the forms it opens later.
Tingreso::Tingreso(QWidget *owner) : QDialog(owner), m_check(this)
{
    CreateForm();
}

void Tingreso::CreateForm()
{
    setObjectName(QStringLiteral("Ingreso"));
    setWindowTitle(globals().CVERSION);
    applyFormBackground(this);
    auto *layout = new QVBoxLayout(this);

    auto *system = new QGroupBox(QStringLiteral("DATOS DEL SISTEMA"), this);
    system->setFont(arial(8));
    auto *systemForm = new QFormLayout(system);
    auto caption = [system](const QString &text) {
        auto *label = new QLabel(text, system);
        label->setFont(arial(10));
        return label;
    };
    systemForm->addRow(caption(QStringLiteral("Sistema Operativo")), valueLabel(QSysInfo::prettyProductName(), system));
    systemForm->addRow(caption(QStringLiteral("Estacion de Trabajo")), valueLabel(QSysInfo::machineHostName(), system));
    systemForm->addRow(caption(QStringLiteral("Espacio Disponible")), valueLabel(QString(), system));
    systemForm->addRow(caption(QStringLiteral("Memoria Disponible")),
                       valueLabel(formatAvailableMemory(availableMemory()), system));
    layout->addWidget(system);

    auto *user = new QGroupBox(QStringLiteral("Usuario "), this);
    auto *userForm = new QFormLayout(user);
    nombre = new QLabel(user);
    nombre->setFont(arial(12));
    nombre->setStyleSheet(QStringLiteral("color: rgb(128,0,0);"));
    codigo = new TEdit(user);
    codigo->setMaxLength(kSignInCodeWidth);
    // Shows the code as the check will use it, since fvalidaop converts it to upper case too.
    codigo->setUpperCase(true);
    codigo->setValidator(new CodeFieldValidator(codigo));
    codigo->setToolTip(codeCharactersHint());
    codigo->setFont(arial(12));
    codigo->setStyleSheet(QStringLiteral("color: rgb(0,0,255);"));
    clave = new TEdit(user);
    clave->setEchoMode(QLineEdit::Password);
    clave->setFont(arial(24));
    clave->setStyleSheet(QStringLiteral("color: rgb(0,0,128);"));
    userForm->addRow(nombre);
    userForm->addRow(QStringLiteral("Codigo de Usuario"), codigo);
    userForm->addRow(QStringLiteral("Contraseña de Usuario"), clave);
    layout->addWidget(user);

    auto *info = new QGroupBox(QStringLiteral("Informacion de la Version"), this);
    auto *infoLayout = new QHBoxLayout(info);
    version = new QComboBox(info);
    version->addItem(QStringLiteral("CONTROL DE ASISTENCIA ") + globals().CVERSION);
    // Disabled because it only displays its single entry; there is nothing to choose.
    version->setEnabled(false);
    ingresar = new QPushButton(QStringLiteral("Ingresar"), info);
    // Buttons in a QDialog are auto-default, so Return in a field could click one. Turned off here
    // and on the help button, it leaves Return to the event filter.
    ingresar->setAutoDefault(false);
    ayuda = new QPushButton(QStringLiteral("?"), info);
    ayuda->setAutoDefault(false);
    infoLayout->addWidget(version, 1);
    infoLayout->addWidget(ingresar);
    infoLayout->addWidget(ayuda);
    layout->addWidget(info);

    connect(ingresar, &QPushButton::clicked, this, &Tingreso::fingresar);
    connect(ayuda, &QPushButton::clicked, this, &Tingreso::mayudin);
    // The filter compares the watched object with these two fields, so both exist before it is
    // installed.
    codigo->installEventFilter(this);
    clave->installEventFilter(this);
    codigo->setFocus();
}

CodeCheck Tingreso::fvalidaop()
{
    const CodeCheck result = m_check.fvalidaop(codigo->text());
    // Refreshed after any result, so a code that is not registered empties the name shown for an
    // earlier one.
    nombre->setText(m_check.nameLabel());
    // A form the check opened on the way (the creation of the tables of an empty database)
    // took the window's activation with it: the sign-in gets it back and the operator goes
    // on in the password field, where Return runs the password check again.
    if (result == CodeCheck::Accepted && isVisible() && !isActiveWindow()) {
        activateWindow();
        clave->setFocus(Qt::OtherFocusReason);
    }
    // A refusal closes the form. After an unknown code the focus goes back to the code field, but
    // through a zero timer: this usually runs inside the focus-out event, and the focus change
    // under way would override a direct call. With `codigo` as its context, the timer does nothing
    // once the field is destroyed.
    if (result == CodeCheck::Refused)
        reject();
    else if (result == CodeCheck::NotFound)
        QTimer::singleShot(0, codigo, [edit = codigo] { edit->setFocus(); });
    return result;
}

PasswordCheck Tingreso::fvalclave()
{
    const PasswordCheck result = m_check.fvalclave(clave->text(), codigo->text());
    // Wrong and NoCode leave the form open for another try.
    if (result == PasswordCheck::Refused)
        reject();
    return result;
}

void Tingreso::fingresar()
{
    // Either answer closes the dialog: pressing "Ingresar" without an accepted code and password
    // ends the sign-in as rejected.
    if (m_check.fingresar(codigo->text()))
        accept();
    else
        reject();
}

void Tingreso::mayudin()
{
    showHelp(this, QStringLiteral("Consideraciones para la Instalacion y funcionamiento de Velmor "),
             QStringLiteral("Como ingresar al Sistema y Conectarse a una Base de Datos "), QStringLiteral("Inicio"));
}

bool Tingreso::eventFilter(QObject *watched, QEvent *event)
{
    // Return in the password field is the operator done: the password is checked and, when
    // it holds, the operator signs in as with "Ingresar"; a wrong one leaves him in the field.
    if (watched == clave && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Raised around the check because its message box can take the focus from the field; a
            // second check started by that would count one more wrong password.
            m_checking = true;
            const PasswordCheck result = fvalclave();
            m_checking = false;
            if (result == PasswordCheck::Accepted)
                fingresar();
            // The key is consumed whatever the result, so neither the field nor the dialog acts on
            // it again.
            return true;
        }
    }
    // Ignored while a check is running and while the form is not on screen.
    if (event->type() == QEvent::FocusOut && !m_checking && isVisible()) {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // A box or another window taking the focus is not the operator leaving the field.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            m_checking = true;
            if (watched == codigo)
                fvalidaop();
            else if (watched == clave)
                fvalclave();
            m_checking = false;
        }
    }
    // The focus event is only observed and goes on to the field, which still does its own focus
    // handling.
    return QDialog::eventFilter(watched, event);
}

} // namespace velmor
