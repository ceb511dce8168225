/*
 * Builds the connection dialog in code and moves the settings between its fields and the
 * connection file. The first show loads an existing file and locks the fields, or fills in
 * defaults when there is none. nOperacion then decides what saving does: it stays 0 after a load,
 * so Guardar needs Editar first, while a missing file sets it to 1 at once. Saving confirms,
 * validates, writes and then tests the connection, so settings that fail the test are already on
 * disk.
 */
#include "TFrmConectaBD.h"

#include "app/ProgramProfile.h"
#include "app/ProgramVariables.h"
#include "db/ConnectionInput.h"
#include "db/TModulo.h"
#include "dialogs/FormBackground.h"
#include "ui/HelpService.h"
#include "ui/MessageService.h"

#include <QButtonGroup>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace velmor {

namespace {
const QString kHelpTopic = QStringLiteral("Configuracion de Conector BD");
const QString kHelpCaption = QStringLiteral("Ayuda Conector a la Base de Datos");

// The limit is on length and character kind: for 5 digits the pattern becomes \d{0,5}, which also
// accepts an empty field. The validator belongs to the edit and is deleted with it.
QLineEdit *digitsEdit(int digits, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setMaxLength(digits);
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,%1}").arg(digits)), edit));
    return edit;
}
} // namespace

TFrmConectaBD::TFrmConectaBD(QWidget *parent) : QDialog(parent)
{
    CreateForm();
}

QString TFrmConectaBD::filePath() const
{
    return QString::fromLatin1(kConnectionFileName);
}

void TFrmConectaBD::CreateForm()
{
    setWindowTitle(QStringLiteral("Conexión con la Base de Datos"));
    applyFormBackground(this);

    auto *layout = new QVBoxLayout(this);
    // Asked once, so the menu and the tool bar agree on whether to offer help.
    const bool withHelp = currentProgram().offersHelp && helpAvailable(kHelpTopic);

    auto *menuBar = new QMenuBar(this);
    QMenu *menu = menuBar->addMenu(QStringLiteral("Mantenimiento"));
    menu->addAction(QStringLiteral("Guardar"), this, &TFrmConectaBD::mGuardar);
    menu->addAction(QStringLiteral("Editar"), this, &TFrmConectaBD::mEditar);
    menu->addAction(QStringLiteral("Salir"), this, &TFrmConectaBD::mSalir);
    auto showHelp = [this] { help()->show(kHelpTopic, kHelpCaption, this); };
    if (withHelp)
        menu->addAction(QStringLiteral("Ayuda"), this, showHelp);
    layout->setMenuBar(menuBar);

    auto *toolBar = new QToolBar(this);
    toolBar->addAction(QStringLiteral(" Guardar "), this, &TFrmConectaBD::mGuardar)->setToolTip(QStringLiteral("Guardar Configuracion"));
    toolBar->addAction(QStringLiteral(" Editar "), this, &TFrmConectaBD::mEditar)->setToolTip(QStringLiteral("Editar Configuracion"));
    toolBar->addAction(QStringLiteral(" Salir "), this, &TFrmConectaBD::mSalir)->setToolTip(QStringLiteral("Salir"));
    if (withHelp)
        toolBar->addAction(QStringLiteral(" Ayuda "), this, showHelp)->setToolTip(QStringLiteral("Ayuda"));
    layout->addWidget(toolBar);

    m_data = new QGroupBox(QStringLiteral("Datos de Conexion"), this);
    QFont bold(QStringLiteral("Arial"), 8);
    bold.setBold(true);
    m_data->setFont(bold);
    auto *form = new QFormLayout(m_data);
    baseDatos = new QLineEdit(m_data);
    host = new QLineEdit(m_data);
    host->setMaxLength(15);
    usuario = new QLineEdit(m_data);
    clave = new QLineEdit(m_data);
    clave->setEchoMode(QLineEdit::Password);
    puerto = digitsEdit(5, m_data);
    tiempo = digitsEdit(4, m_data);
    form->addRow(QStringLiteral("Base de Datos"), baseDatos);
    form->addRow(QStringLiteral("Host"), host);
    form->addRow(QStringLiteral("Usuario"), usuario);
    form->addRow(QStringLiteral("Clave"), clave);
    form->addRow(QStringLiteral("N. Puerto"), puerto);
    form->addRow(QStringLiteral("Tiempo de Espera"), tiempo);
    layout->addWidget(m_data);

    auto *groups = new QHBoxLayout;
    m_kind = new QGroupBox(QStringLiteral("Tipo de Servidor"), this);
    auto *kindLayout = new QVBoxLayout(m_kind);
    // The group object makes the buttons exclusive and lets clearChecks reset them together; the
    // box around them only arranges and disables them.
    m_kindGroup = new QButtonGroup(this);
    mysql = new QRadioButton(QStringLiteral("Mysql"), m_kind);
    sqlServer = new QRadioButton(QStringLiteral("SQL Server"), m_kind);
    postgresql = new QRadioButton(QStringLiteral("Postgresql"), m_kind);
    for (QRadioButton *b : {mysql, sqlServer, postgresql}) {
        kindLayout->addWidget(b);
        m_kindGroup->addButton(b);
    }
    m_type = new QGroupBox(QStringLiteral("Tipo de Conexión"), this);
    auto *typeLayout = new QVBoxLayout(m_type);
    m_typeGroup = new QButtonGroup(this);
    internet = new QRadioButton(QStringLiteral("Internet"), m_type);
    lan = new QRadioButton(QStringLiteral("LAN"), m_type);
    for (QRadioButton *b : {internet, lan}) {
        typeLayout->addWidget(b);
        m_typeGroup->addButton(b);
    }
    groups->addWidget(m_kind);
    groups->addWidget(m_type);
    layout->addLayout(groups);

    auto *status = new QStatusBar(this);
    const QString statusText = QStringLiteral("Mantenimiento de Conexion con la Base de Datos");
    status->showMessage(statusText);
    status->setSizeGripEnabled(false);
    // The bar draws its message 6 px in and up to 12 px before its edge: the form is as
    // wide as the whole message.
    status->setMinimumWidth(status->fontMetrics().horizontalAdvance(statusText) + 18);
    layout->addWidget(status);
}

// Loading waits for the first show, so an opener can create the dialog without reading the file or
// raising a message. Hiding and showing the same dialog again keeps what was typed, because
// m_loaded stays true.
void TFrmConectaBD::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_loaded) {
        m_loaded = true;
        mCargar();
    }
}

void TFrmConectaBD::enableFields(bool enabled)
{
    // The casts give the list a single element type. Disabling a group box disables its radio
    // buttons too, but a button disabled on its own stays disabled when the box is enabled again.
    for (QWidget *w : {static_cast<QWidget *>(baseDatos), static_cast<QWidget *>(host), static_cast<QWidget *>(usuario),
                       static_cast<QWidget *>(clave), static_cast<QWidget *>(puerto), static_cast<QWidget *>(tiempo),
                       static_cast<QWidget *>(m_kind), static_cast<QWidget *>(m_type)})
        w->setEnabled(enabled);
}

// An exclusive group refuses to leave all its buttons unchecked, so exclusivity is lifted while
// they are cleared and restored afterwards.
static void clearChecks(QButtonGroup *group)
{
    group->setExclusive(false);
    for (QAbstractButton *b : group->buttons())
        b->setChecked(false);
    group->setExclusive(true);
}

// Has three outcomes: a readable file fills the locked fields, an unreadable one leaves them
// locked after a message, and a missing one opens them with defaults ready to save. An exception
// from any step closes the dialog.
void TFrmConectaBD::mCargar()
{
    try {
        if (QFile::exists(filePath())) {
            // Locked before reading, so the early return on an unreadable file leaves the fields
            // locked as well. nOperacion is still 0 then, and Editar is the way to type the
            // settings again.
            enableFields(false);
            const auto settings = readConnectionFile(filePath());
            if (!settings) {
                msgStop(QStringLiteral("Error al Obtener los datos de Conexion,"), QStringLiteral("Volver a Guardarlos"));
                return;
            }
            baseDatos->setText(settings->database);
            host->setText(settings->host);
            usuario->setText(settings->user);
            clave->setText(settings->password);
            puerto->setText(settings->port);
            tiempo->setText(settings->timeout);
            // Cleared first so that a code matching none of the branches leaves no button checked
            // instead of keeping an earlier choice.
            clearChecks(m_kindGroup);
            if (settings->kind == QLatin1String("mysql"))
                mysql->setChecked(true);
            else if (settings->kind == QLatin1String("sqlse"))
                sqlServer->setChecked(true);
            else if (settings->kind == QLatin1String("postg"))
                postgresql->setChecked(true);
            clearChecks(m_typeGroup);
            if (settings->type == QLatin1String("wan"))
                internet->setChecked(true);
            else if (settings->type == QLatin1String("lan"))
                lan->setChecked(true);
        } else {
            // With no file there is nothing to edit, so Guardar works at once and asks the
            // question for new settings.
            nOperacion = 1;
            enableFields(true);
            tiempo->setText(QStringLiteral("1000"));
            puerto->setText(QStringLiteral("3306"));
            mysql->setChecked(true);
            lan->setChecked(true);
            sqlServer->setEnabled(false);
            postgresql->setEnabled(false);
        }
    } catch (...) {
        msgStop(QStringLiteral("ERROR AL INGRESAR AL MODULO"), QStringLiteral("Importante"));
        close();
    }
}

void TFrmConectaBD::mEditar()
{
    // Enabling the boxes does not bring back the two server kinds that are disabled on their own
    // below. MySQL is checked whatever was loaded, so a file holding "sqlse" is saved as "mysql"
    // after an edit.
    enableFields(true);
    sqlServer->setEnabled(false);
    postgresql->setEnabled(false);
    mysql->setChecked(true);
    nOperacion = 2;
}

// Reads the controls without checking them; mGuardar does that next. The codes must match those
// mCargar compares, or a saved choice would come back unchecked.
ConnectionSettings TFrmConectaBD::typedSettings() const
{
    ConnectionSettings s;
    // MySQL is the fallback when no kind is checked, just as "wan" is below when LAN is not
    // checked.
    s.kind = sqlServer->isChecked() ? QStringLiteral("sqlse")
             : postgresql->isChecked() ? QStringLiteral("postg")
                                       : QStringLiteral("mysql");
    s.database = baseDatos->text();
    s.host = host->text();
    s.user = usuario->text();
    s.password = clave->text();
    s.port = puerto->text();
    s.timeout = tiempo->text();
    s.type = lan->isChecked() ? QStringLiteral("lan") : QStringLiteral("wan");
    return s;
}

// Runs in a fixed order: confirm, validate, create the file if absent, write, test. Leaving before
// the write keeps nOperacion, so Guardar can be tried again.
void TFrmConectaBD::mGuardar()
{
    if (nOperacion == 0)
        return;
    const QString question = nOperacion == 1 ? QStringLiteral("¿Desea Guardar los Datos de Conexión?")
                                             : QStringLiteral("¿Desea Guardar los Cambios Generados?");
    if (!msgYesNo(question, QStringLiteral("Confirme para Guardar"))) {
        // Declining locks the fields but does not reload the file, so the typed values stay on
        // view.
        enableFields(false);
        return;
    }
    const ConnectionSettings settings = typedSettings();
    const QString problem = connectionInputProblem(settings);
    if (!problem.isEmpty()) {
        msgStop(problem, QStringLiteral("Importante")); // the typed values stay for correction
        return;
    }
    // Declared outside the try block so that the catch can still disconnect it.
    TModulo modulo;
    try {
        if (!QFile::exists(filePath()) && !createConnectionFile(filePath())) {
            msgInfo(QStringLiteral("Error al Crear la Conexion, Vuelva a Crear"), QStringLiteral("Aviso"));
            return;
        }
        // A failed write is thrown to share the catch below with exceptions from the connection
        // test: one message, disconnect, close.
        if (!writeConnectionFile(filePath(), settings))
            throw std::runtime_error("connection file not written");
        // Set once the file is written and before the test, so it also holds when the connection
        // fails.
        globals().LMODIFICADO = true;
        if (modulo.fCheckConeccion()) {
            msgStop(currentProgram().connectionSavedText, QStringLiteral("Importante"));
        } else {
            msgStop(currentProgram().connectionFailedText, QStringLiteral("Importante"));
            close();
        }
        enableFields(false);
        // Back to 0, so another Guardar does nothing until Editar is used.
        nOperacion = 0;
    } catch (...) {
        msgInfo(QStringLiteral("Error al guardar vuelva a intentarlo"), QStringLiteral("Aviso"));
        modulo.mDesconectar();
        close();
    }
}

void TFrmConectaBD::mSalir()
{
    close();
}

} // namespace velmor
