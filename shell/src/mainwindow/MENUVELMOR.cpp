/*
 * Runs the main window: it checks the installation, signs the operator in, loads the working data
 * and builds menus and tool bar from the operator's rights. fcreate prepares the program variables
 * and finguser then loops over sign-in and loading until both succeed or the operator gives up,
 * and ends by calling FMENU. A chosen item runs a method of the window or goes through openItem to
 * the registered form. The ways out that the window takes itself pass through endWindow, and
 * closeEvent announces the end once. The global program variables and the oSqlopciones connection
 * are shared by these steps.
 */
#include "MENUVELMOR.h"
#include "app/InstallationFiles.h"

#include "DriverInstaller.h"
#include "FormOpeners.h"
#include "InstallationCheck.h"
#include "app/ProgramVariables.h"
#include "db/TModulo.h"
#include "dialogs/FormBackground.h"
#include "dialogs/Tcheckayuda.h"
#include "log/ErrorLog.h"
#include "operators/OperatorRights.h"
#include "operators/TOperadores.h"
#include "security/Scramble.h"
#include "signin/Tingreso.h"
#include "signin/WorkingData.h"
#include "ui/MessageService.h"
#include "ui/Progress.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QProcess>
#include <QProgressBar>
#include <QStatusBar>
#include <QStyle>
#include <QThread>
#include <QToolBar>
#include <QVBoxLayout>

namespace velmor {

namespace {
const QString kVersion = QStringLiteral("Velmor Duv - 4.0.0.13 ");
const QString kStatus = QStringLiteral("Software de Control de Asistencia ");

// The progress bar of the driver panel, repainted at every step.
class BarProgress : public Progress {
public:
    explicit BarProgress(QProgressBar *bar) : m_bar(bar) {}
    void begin(const QString &, int total) override
    {
        // A QProgressBar with the range 0 to 0 shows a busy animation instead of a share, so an
        // empty job gets a maximum of 1.
        m_bar->setRange(0, qMax(total, 1));
        m_bar->setValue(0);
    }
    void advance(int done) override
    {
        m_bar->setValue(done);
        // copyDrivers works through its files without returning to the event loop, so a merely
        // scheduled paint would come too late; repaint draws at once.
        m_bar->repaint();
    }
    void setText(const QString &) override {}
    void end() override {}

private:
    QProgressBar *m_bar;
};

// Handlers the window carries out itself, which are therefore available without a registered form.
// A new one needs its name here, to be enabled, and a branch in the FMENU connections, or it falls
// through to openItem.
bool isShellAction(const QString &handler)
{
    static const QStringList actions = {
        QStringLiteral("fregistrarhuellas"), QStringLiteral("fregistrardriver"), QStringLiteral("fconector"),
        QStringLiteral("flogin"),            QStringLiteral("frefresca"),        QStringLiteral("Fsalir"),
        QStringLiteral("mAyuda"),            QStringLiteral("ffinal")};
    return actions.contains(handler);
}

// Two of the menu names are matched by their beginning, so a title with something after "Reportes"
// still gets that menu's icon. A name that fits none gets the computer icon.
QIcon itemIcon(QStyle *style, const QString &menu)
{
    if (menu == QLatin1String("Archivos"))
        return style->standardIcon(QStyle::SP_FileDialogDetailedView);
    if (menu.startsWith(QLatin1String("Sincronismos")))
        return style->standardIcon(QStyle::SP_BrowserReload);
    if (menu.startsWith(QLatin1String("Reportes")))
        return style->standardIcon(QStyle::SP_FileDialogContentsView);
    return style->standardIcon(QStyle::SP_ComputerIcon);
}
} // namespace

void registerShellForms()
{
    // An opener registered earlier under this name, such as a replacement, is kept; a plain add
    // would overwrite it.
    if (!formOpeners().has(QStringLiteral("TOperadores")))
        registerForm<TOperadores>(QStringLiteral("TOperadores"));
}

MENUVELMOR::MENUVELMOR(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Menuvelmor"));
    setWindowTitle(QStringLiteral("Velmor - Sistema de Asistencia"));
    setFont(QFont(QStringLiteral("Arial"), 8));
    setWindowIcon(QIcon(programPicture(QStringLiteral("LOGin"))));
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("MenuvelmorFondo"));
    // The central widget must be in place before setBackground and buildDriverPanel, since both
    // work on centralWidget().
    setCentralWidget(central);
    setBackground(QStringLiteral("Wallpapertracto348710"));
    statusBar()->showMessage(kStatus);
    buildDriverPanel();
    registerShellForms();
}

MENUVELMOR::~MENUVELMOR() = default;

void MENUVELMOR::setBackground(const QString &picture)
{
    centralWidget()->setStyleSheet(QString());
    applyFormBackground(centralWidget(), picture);
}

// The panel is laid over the central widget at a fixed place and stays hidden until
// fregistrardriver shows it.
void MENUVELMOR::buildDriverPanel()
{
    oPanta = new QGroupBox(QStringLiteral("Carga de drivers Dispositivos "), centralWidget());
    QFont f(QStringLiteral("Arial"), 12);
    f.setBold(true);
    oPanta->setFont(f);
    oPanta->setStyleSheet(QStringLiteral("QGroupBox { color: rgb(0,0,128); }"));
    auto *layout = new QVBoxLayout(oPanta);
    oLabel1 = new QLabel(QStringLiteral("Registrando drivers"), oPanta);
    oProgressBar1 = new QProgressBar(oPanta);
    layout->addWidget(oLabel1);
    layout->addWidget(oProgressBar1);
    oPanta->setGeometry(40, 40, 420, 110);
    oPanta->hide();
}

// Returns false when files of the installation are missing, and then CVERSION, the background and
// LFIR are left untouched. A "reportes" folder that cannot be prepared is only told to the
// operator and does not stop the start.
bool MENUVELMOR::fcreate()
{
    ProgramVariables &g = globals();
    g.NNIVELACCESO = 4;
    QString folderFault;
    if (!prepareOwnFolder(QStringLiteral("reportes"), &folderFault))
        msgInfo(QStringLiteral("No se pudo preparar la carpeta reportes: ") + folderFault, QStringLiteral("Aviso"));
    // The files are looked for in the current working directory, so the program has to be started
    // with its own folder as that directory.
    if (!missingInstallationFiles(QDir::currentPath()).isEmpty()) {
        msgInfo(QStringLiteral("Por Favor verifique su instalacion "), QStringLiteral("Archivos de Inicio Incompletos "));
        return false;
    }
    g.CVERSION = kVersion;
    setBackground(g.CFONDOVELMOR);
    g.LFIR = true;
    return true;
}

// Reloads the working data over the existing connection. oSqlopciones is dereferenced here, so the
// caller must have created it, as frefresca does. finguser uses a loader of its own because it
// also needs writeHeaderFiles and catalogueOpened from it.
bool MENUVELMOR::mCargare()
{
    WorkingDataLoader loader(*oSqlopciones, this);
    if (!loader.mCargare())
        return false;
    return true;
}

bool MENUVELMOR::finguser()
{
    ProgramVariables &g = globals();
    // A working data that could not be loaded or written (a full disk) has been told with
    // its box; the operator signs in again once he has seen to it, or closes the sign-in.
    bool catalogueOpened = false;
    for (;;) {
        // Cleared on each round, so that a sign-in accepted before a failed load does not count
        // when the operator closes the next one.
        g.LINGRESO = false;
        {
            // The inner block destroys the sign-in form before any message box or loading follows.
            Tingreso signIn(this);
            signIn.exec();
        }
        if (!g.LINGRESO) {
            msgInfo(QStringLiteral("Lo sentimos no puede ingresar"), QStringLiteral("Velmor "));
            endWindow(false);
            return false;
        }
        setBackground(g.CFONDOVELMOR);
        // Each round starts with a new TModulo; a round that fails disconnects it before asking
        // for the sign-in again.
        oSqlopciones = std::make_unique<TModulo>();
        WorkingDataLoader loader(*oSqlopciones, this);
        if (!loader.mCargare()) {
            oSqlopciones->mDesconectar();
            continue;
        }
        QString why;
        if (!loader.writeHeaderFiles(&why)) {
            msgStop(QStringLiteral("Ha ocurrido un Problema al cargar los Archivos de Configuracion \n") + why,
                    QStringLiteral("Importante"));
            oSqlopciones->mDesconectar();
            continue;
        }
        // Taken out now because the loader ends with this round of the loop, while the check comes
        // after it.
        catalogueOpened = loader.catalogueOpened();
        break;
    }
    statusBar()->showMessage(kStatus + g.CVERSION);
    // Signing in again would not bring back a missing help database or an unopened catalogue, so
    // the window closes here instead of looping.
    if (!QFile::exists(QString::fromLatin1(kHelpDatabaseName)) || !catalogueOpened) {
        endWindow(false);
        return false;
    }
    FMENU();
    return true;
}

// Builds menus and tool bar from nothing, so it can run again after the rights or the commands
// change. Whether an item is enabled is decided here: a form registered later stays disabled until
// the next call.
void MENUVELMOR::FMENU()
{
    const RightCheck holds = [](const QString &a, const QString &b) { return FAPRO(a, b); };
    cComandos.clear();
    m_commands.clear();
    // Without this right the list stays empty, as both members were cleared above, and buildMenus
    // gets no commands to add.
    if (FAPRO(QStringLiteral("op3"), QStringLiteral("op8"))) {
        QFile file(QString::fromLatin1(kCustomCommandsFile));
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray text = file.readAll();
            cComandos = QString::fromLatin1(text);
            m_commands = parseCustomCommands(text);
        }
    }

    // The list is taken before clear(), which only detaches the actions. The menus still belong to
    // the bar and would pile up with each rebuild, so they are deleted here; deleting a menu also
    // deletes its action. "Finalizar" has no menu and goes by the second branch.
    const QList<QAction *> previous = menuBar()->actions();
    menuBar()->clear();
    for (QAction *old : previous) {
        if (QMenu *menu = old->menu())
            delete menu;
        else if (old->parent() == menuBar())
            delete old;
    }
    QStyle *st = style();
    for (const MenuModel &model : buildMenus(holds, m_commands)) {
        QMenu *menu = menuBar()->addMenu(model.title);
        for (const MenuEntry &entry : model.entries) {
            if (entry.separator) {
                menu->addSeparator();
            } else if (entry.item) {
                const MenuItemDef *def = entry.item;
                QAction *action = menu->addAction(itemIcon(st, def->menu), def->caption);
                action->setObjectName(def->handler);
                action->setEnabled(itemAvailable(def->handler, def->formClass));
                // The connection outlives the menu model, so it keeps the pointer to the item's
                // definition, which must stay valid as long as the menu does, and no reference to
                // the entry.
                connect(action, &QAction::triggered, this, [this, def] {
                    if (def->handler == QLatin1String("fregistrarhuellas"))
                        fregistrarhuellas();
                    else if (def->handler == QLatin1String("fregistrardriver"))
                        fregistrardriver();
                    else if (def->handler == QLatin1String("fconector"))
                        fconector();
                    else
                        openItem(def->handler, def->formClass, def->title);
                });
            } else if (entry.command >= 0) {
                // Commands are held by position in m_commands, and the object name counts from 1:
                // index 0 becomes "fejecutar1".
                const int index = entry.command;
                QAction *action = menu->addAction(st->standardIcon(QStyle::SP_MediaPlay), m_commands.at(index).label);
                action->setObjectName(QStringLiteral("fejecutar%1").arg(index + 1));
                connect(action, &QAction::triggered, this, [this, index] { fejecutar(index); });
            }
        }
    }
    QAction *end = menuBar()->addAction(QStringLiteral("Finali&zar"));
    end->setObjectName(QStringLiteral("ffinal"));
    connect(end, &QAction::triggered, this, &MENUVELMOR::ffinal);

    // Removed first, or each rebuild would leave one more tool bar in the window.
    for (QToolBar *old : findChildren<QToolBar *>())
        delete old;
    auto *toolBar = addToolBar(QStringLiteral("oToolbar1"));
    toolBar->setObjectName(QStringLiteral("oToolbar1"));
    toolBar->setMovable(false);
    toolBar->setIconSize(QSize(28, 28));
    toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    static const QList<QStyle::StandardPixmap> icons = {
        QStyle::SP_DirHomeIcon,       QStyle::SP_DesktopIcon,       QStyle::SP_ComputerIcon, QStyle::SP_DriveFDIcon,
        QStyle::SP_ArrowDown,         QStyle::SP_BrowserReload,     QStyle::SP_FileDialogListView,
        QStyle::SP_MessageBoxWarning, QStyle::SP_MediaVolume,       QStyle::SP_DialogResetButton,
        QStyle::SP_BrowserReload,     QStyle::SP_DialogCloseButton, QStyle::SP_DialogHelpButton};
    for (const ToolButtonDef *b : buildToolbar(holds, FCAYUDA(QStringLiteral("General")))) {
        // The icon goes by the button's place in the full toolButtons() list, so buttons left out
        // for lack of rights do not shift the others: the third definition has index 2 and gets
        // SP_ComputerIcon. The pointers must come from that same list. Past the 13 icons the file
        // icon is used.
        const int iconIndex = int(b - &toolButtons().front());
        QAction *action = toolBar->addAction(st->standardIcon(icons.value(iconIndex, QStyle::SP_FileIcon)), b->caption);
        action->setObjectName(b->handler);
        if (!b->tooltip.isEmpty())
            action->setToolTip(b->tooltip);
        action->setEnabled(itemAvailable(b->handler, b->formClass));
        connect(action, &QAction::triggered, this, [this, b] {
            if (b->handler == QLatin1String("flogin"))
                flogin();
            else if (b->handler == QLatin1String("frefresca"))
                frefresca();
            else if (b->handler == QLatin1String("Fsalir"))
                Fsalir();
            else if (b->handler == QLatin1String("mAyuda"))
                mAyuda();
            else
                openItem(b->handler, b->formClass, b->title);
        });
    }
}

bool MENUVELMOR::itemAvailable(const QString &handler, const QString &formClass)
{
    return isShellAction(handler) || formOpeners().has(formClass);
}

void MENUVELMOR::reloadTerminals()
{
    if (!oSqlopciones)
        oSqlopciones = std::make_unique<TModulo>();
    // The register's form has said what failed already; a list that could not be read
    // stays as it was and is read again before the next item opens.
    const ErrorBoxBatch quiet;
    const QList<QVariantList> rows = loadTerminals(*oSqlopciones);
    // Read straight after the load, since it tells how that statement ended. A successful read
    // replaces ARELOJES even when it returns no rows; a failed one only marks the list as stale.
    m_terminalsStale = oSqlopciones->lastFailed();
    if (!m_terminalsStale)
        globals().ARELOJES = rows;
}

void MENUVELMOR::openItem(const QString &handler, const QString &formClass, const QString &title)
{
    // Comes before the check below, which looks at ARELOJES and would otherwise judge an outdated
    // list.
    if (m_terminalsStale)
        reloadTerminals();
    const ProgramVariables &g = globals();
    if (handler == QLatin1String("fpersonall1") || handler == QLatin1String("fpersonal")) {
        // The personnel items need at least one company, group, option and device; a single empty
        // list stops them with the notice.
        if (g.AEMPRESAG.isEmpty() || g.AGRUPOG.isEmpty() || g.AOPCIONG.isEmpty() || g.ARELOJES.isEmpty()) {
            msgInfo(QStringLiteral("Es necesario, haber definido al menos una\r\nEmpresa, un Grupo, una Opcion y Un dispositivo"),
                    QStringLiteral("Aviso "));
            return;
        }
    }
    if (!FAPROBAR())
        return;
    formOpeners().open(formClass, this, g.CVERSION + QStringLiteral(" - ") + title);
    // The opener shows its form modally, so this point is reached once the form has closed and its
    // changes to the devices can be read.
    if (handler == QLatin1String("frelojes") || handler == QLatin1String("fconfigurareloj"))
        reloadTerminals();
}

// The flag is set before close(), because closeEvent sends it with finished. Qt delivers the close
// event to a hidden window too, so this also works before the window is first shown.
void MENUVELMOR::endWindow(bool newSignIn)
{
    m_newSignIn = newSignIn;
    close();
}

void MENUVELMOR::closeEvent(QCloseEvent *event)
{
    QMainWindow::closeEvent(event);
    // A window can be closed more than once, for example by a second endWindow, but finished goes
    // out the first time only. A slot connected directly to it runs before endWindow returns.
    if (!m_finished) {
        m_finished = true;
        emit finished(m_newSignIn);
    }
}

void MENUVELMOR::flogin()
{
    endWindow(true);
}

void MENUVELMOR::frefresca()
{
    if (!oSqlopciones)
        oSqlopciones = std::make_unique<TModulo>();
    // A failed reload disconnects and closes the window, so the operator does not go on working
    // with data that did not load completely.
    if (!mCargare()) {
        oSqlopciones->mDesconectar();
        endWindow(false);
    }
}

// Disconnects from the database before closing; the connection may not exist yet, hence the test.
void MENUVELMOR::ffinal()
{
    if (oSqlopciones)
        oSqlopciones->mDesconectar();
    endWindow(false);
}

void MENUVELMOR::Fsalir()
{
    endWindow(false);
}

void MENUVELMOR::fconector()
{
    ProgramVariables &g = globals();
    // Cleared before the form opens, so that a change left over from earlier does not force a new
    // sign-in when nothing was altered this time.
    g.LMODIFICADO = false;
    openConnectionForm(this, g.CVERSION + QStringLiteral(" - Configuracion de Conexion a Base de datos"));
    if (g.LMODIFICADO) {
        msgInfo(QStringLiteral("Por su seguridad es necesario ingresar de Nuevo "), QStringLiteral("Aviso muy importante "));
        flogin();
    }
}

void MENUVELMOR::mAyuda()
{
    showHelp(this, QStringLiteral("Consideraciones Generales del Sistema "),
             QStringLiteral("Como ingresar los datos, y las funciones incorporadas "), QStringLiteral("General"));
}

// Shows the target folder, then asks before anything is copied; a refusal just hides the panel
// again. The copy runs on the window's own thread, so the window takes no input until it ends.
void MENUVELMOR::fregistrardriver()
{
    const QString target = driverTargetFolder();
    msgInfo(target, QStringLiteral("Aviso"));
    oPanta->show();
    if (!msgYesNo(QStringLiteral("Desea Instalar los Drivers del Equipo en Este Computador?"),
                  QStringLiteral(" Confirme para efectuar "))) {
        oPanta->hide();
        return;
    }
    // A previous run hid the bar and the label one by one, and showing the panel alone does not
    // bring such children back.
    oProgressBar1->show();
    oLabel1->show();
    const QString source = QDir::current().filePath(QStringLiteral("drivers"));
    // Only the first name of the list is looked up, to show the operator its path; the copy goes
    // ahead whether it exists or not.
    const QString first = QDir(source).filePath(driverFiles().first());
    if (QFile::exists(first))
        msgInfo(first, QStringLiteral("Aviso"));
    BarProgress progress(oProgressBar1);
    copyDrivers(source, target, progress);
    oProgressBar1->hide();
    oLabel1->hide();
    oPanta->hide();
}

void MENUVELMOR::fregistrarhuellas()
{
    // The device-controller program holds the fingerprint forms; collection/ registers
    // how it is started, with the command line built where that line is defined.
    formOpeners().open(QStringLiteral("fregistrarhuellas"), this, QString());
}

// The index points into m_commands as FMENU last filled it, and the menu is rebuilt in the same
// call, so the two agree; the range test covers other callers. nExterno gets the process id, or 0
// when the start failed.
void MENUVELMOR::fejecutar(int index)
{
    if (index < 0 || index >= m_commands.size())
        return;
    nExterno = startCustomCommand(m_commands.at(index));
}

} // namespace velmor
