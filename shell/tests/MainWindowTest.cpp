// The main window on the offscreen platform: the installation check, the menu bar and
// the toolbar for different rights, the custom commands, the sign-in and the change of
// operator, and screenshots of the sign-in form and of the main window.

#include "FormScreenshot.h"
#include "ShellFiles.h"
#include "ShellTables.h"
#include "TestDatabase.h"
#include "TestWorkDir.h"
#include "RecordingMessages.h"

#include "app/ProgramVariables.h"
#include "dialogs/TEdit.h"
#include "mainwindow/CustomCommands.h"
#include "mainwindow/FormOpeners.h"
#include "mainwindow/MENUVELMOR.h"
#include "mainwindow/VelmorProgram.h"
#include "security/Scramble.h"
#include "signin/Tingreso.h"
#include "FileWrite.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLockFile>
#include <QProgressBar>
#include <QMenuBar>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>

#include <sys/resource.h>

using namespace velmor;
using namespace velmor::test;

namespace {

// Builds an operator row as the window reads it from globals().AOPERADOR: right i sits at index i
// - 1, "S" when granted and a blank when not. rightsRow({19}) has its "S" at index 18. A number
// outside 1 to 22 in the list has no effect, because the loop asks for those 22 alone.
QVariantList rightsRow(const QList<int> &rights)
{
    QVariantList row;
    for (int i = 1; i <= 22; ++i)
        row << (rights.contains(i) ? QStringLiteral("S") : QStringLiteral(" "));
    // After the 22 flags these fields take indexes 22, 23 and 24. The last one goes through ENCRY,
    // so the row holds it scrambled, not as plain text.
    row << QString() << QString() << ENCRY("OPERADOR");
    return row;
}

// "Title: item, -, item" for each menu, and the bar's own items.
QStringList menuLayout(MENUVELMOR &w)
{
    QStringList out;
    for (QAction *top : w.menuBar()->actions()) {
        // An entry of the bar without a menu, such as "Finali&zar", is listed by its text alone. A
        // menu without items still gives its title, a colon and a blank, as in "Archivos: ",
        // because joining an empty list gives an empty string.
        if (!top->menu()) {
            out << top->text();
            continue;
        }
        QStringList entries;
        for (QAction *a : top->menu()->actions())
            entries << (a->isSeparator() ? QStringLiteral("-") : a->text());
        out << top->text() + ": " + entries.join(", ");
    }
    return out;
}

// Joins the texts of the window's toolbars into one list. Unlike menuLayout() it does not treat
// separators apart: one would add an empty string and count in the size() checks of the tests.
QStringList toolbarLayout(MENUVELMOR &w)
{
    QStringList out;
    for (QToolBar *bar : w.findChildren<QToolBar *>())
        for (QAction *a : bar->actions())
            out << a->text();
    return out;
}

// Finds an action by its object name, which the tests use as the name of its handler. The result
// is nullptr when nothing matches, and the callers dereference it at once, so ask for names that
// exist after FMENU() has built the menus.
QAction *action(MENUVELMOR &w, const QString &handler)
{
    for (QAction *a : w.findChildren<QAction *>())
        if (a->objectName() == handler)
            return a;
    return nullptr;
}

// Runs `drive` on the sign-in form as soon as it is shown modally.
void whenSignInShows(std::function<void(Tingreso &)> drive)
{
    // A modal form keeps its caller waiting in an event loop of its own, so this has to be called
    // before the call that opens the form. The timer then fires inside that loop and looks for a
    // visible Tingreso every 5 ms.
    auto *timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, drive] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *form = qobject_cast<Tingreso *>(w); form && form->isVisible()) {
                // Stopped before driving the form: if the drive runs an event loop itself, for a
                // message box for example, a live timer would find the form again and drive it
                // twice. The timer is in the middle of its own signal, hence deleteLater() and not
                // delete.
                timer->stop();
                timer->deleteLater();
                drive(*form);
                return;
            }
    });
    timer->start(5);
}

// Fills in the form and calls its handlers directly, with no key or focus events. The order
// matters: the code is checked before the password is set, and fingresar() comes last, once both
// fields have been through their checks.
void signIn(Tingreso &form, const QString &code, const QString &password)
{
    form.codigo->setText(code);
    form.fvalidaop();
    form.clave->setText(password);
    form.fvalclave();
    form.fingresar();
}

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The globals belong to the whole process and outlive a test, so rights and lists left by
        // the previous test are dropped here before the window can read them.
        globals() = ProgramVariables{};
        globals().CVERSION = QStringLiteral("Velmor Duv - 4.0.0.13 ");
    }
    // googletest builds a new fixture for each test, so each one starts with its own folder and no
    // recorded boxes. Tests write relative paths such as velmor.ini and reach the same folder
    // through dir.file().
    TestWorkDir dir;
    RecordingMessages boxes;
};

TEST_F(MainWindowTest, AMissingInstallationFileEndsTheProgramWithItsBox)
{
    writeInstallation();
    // The complete installation is tried first, so that the refusal further down can be put down
    // to the one file removed in between.
    MENUVELMOR complete;
    EXPECT_TRUE(complete.fcreate());
    EXPECT_TRUE(QDir(QStringLiteral("reportes")).exists());
    EXPECT_EQ(globals().NNIVELACCESO, 4);

    ASSERT_TRUE(QFile::remove(QStringLiteral("libvelmor_report_engine.so")));
    VelmorProgram program;
    // A value the program is not expected to send, so a signal that never came cannot be taken for
    // a real exit code.
    int ended = -1;
    // Connected before start(), because the signal is expected during that call; no event loop
    // runs afterwards that could deliver it.
    QObject::connect(&program, &VelmorProgram::ended, [&ended](int code) { ended = code; });
    EXPECT_FALSE(program.start());
    EXPECT_EQ(ended, 1);
    // An ASSERT, since the next lines index the list: with no box recorded the test has to stop
    // here.
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("Por Favor verifique su instalacion "));
    EXPECT_EQ(boxes.boxes()[0].title, QStringLiteral("Archivos de Inicio Incompletos "));
    EXPECT_EQ(program.window(), nullptr);
}

TEST_F(MainWindowTest, ASecondStartWhileTheProgramRunsSaysSo)
{
    // In the installation folder, whether the session has a runtime folder or not.
    const QString lockPath = instanceLockPath();
    EXPECT_EQ(QFileInfo(lockPath).absolutePath(), QFileInfo(dir.path()).absoluteFilePath());
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    qunsetenv("XDG_RUNTIME_DIR");
    // The same path must come out with the variable set and unset; otherwise two sessions could
    // take different lock files and both run.
    EXPECT_EQ(instanceLockPath(), lockPath);
    qputenv("XDG_RUNTIME_DIR", runtime);
    // This object has to live to the end of the test. QLockFile gives up its lock when it is
    // destroyed, and the second attempt would then succeed.
    QLockFile running(lockPath);
    // With a umask of 0 the system takes no permission bits away, so whatever restriction the file
    // shows was set by takeSingleInstance() itself.
    const mode_t before = ::umask(0);
    const bool taken = takeSingleInstance(running);
    ::umask(before);
    // Checked after the umask has been put back: a failing ASSERT leaves the test at once and
    // would carry the umask of 0 into the tests that follow.
    ASSERT_TRUE(taken);
    EXPECT_EQ(QFile::permissions(lockPath) & (QFileDevice::WriteGroup | QFileDevice::WriteOther | QFileDevice::ReadOther),
              QFileDevice::Permissions()) << "the lock is the operator's alone, whatever the umask";
    EXPECT_TRUE(boxes.boxes().isEmpty());
    // A second QLockFile in the same process stands for the second program, since the lock is
    // refused to another object as well.
    QLockFile second(lockPath);
    EXPECT_FALSE(takeSingleInstance(second));
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].text, QString::fromLatin1(kAlreadyRunningMessage));
}

TEST_F(MainWindowTest, AnOperatorWithoutRightsGetsEmptyMenusAndTheCommonButtons)
{
    globals().AOPERADOR = rightsRow({});
    MENUVELMOR w;
    w.FMENU();
    // The four menus stay on the bar with their titles even when no right fills them, and the exit
    // entry needs no right.
    EXPECT_EQ(menuLayout(w), (QStringList{"Archivos: ", "Sincronismos Relo&j : ", "Reportes&1: ", "Herramientas&2: ",
                                          "Finali&zar"}));
    EXPECT_EQ(toolbarLayout(w), (QStringList{"&Alarma", "Cam&biar Usuario", "&Refrescar", "Finali&zar"}));
    globals().AAYUDAS = {QStringLiteral("GENERAL")};
    // The same window builds its menus a second time. The exact list below also shows that the old
    // buttons were replaced: had they been kept, the first four would appear twice.
    w.FMENU();
    EXPECT_EQ(toolbarLayout(w), (QStringList{"&Alarma", "Cam&biar Usuario", "&Refrescar", "Finali&zar", "A&yuda"}));
}

TEST_F(MainWindowTest, AnOperatorWithOp19OnlyGetsTheListings)
{
    globals().AOPERADOR = rightsRow({19});
    MENUVELMOR w;
    w.FMENU();
    // value() gives an empty string for an index past the end, so a menu missing from the bar
    // fails an expectation instead of stopping the whole run.
    const QStringList menus = menuLayout(w);
    EXPECT_EQ(menus.value(0), QStringLiteral("Archivos: "));
    EXPECT_EQ(menus.value(1), QStringLiteral("Sincronismos Relo&j : "));
    EXPECT_EQ(menus.value(2),
              QStringLiteral("Reportes&1: Reporte de Marcas de &Asistencia, Listado de &Tardanzas, "
                             "&Reporte de Asistencia con Marcas  Incompletas, -, Resumen Condensado por &Periodo, -, "
                             "Reporte de Marcacion en &Dispositivos, -, Reporte de Personal &Observado, -, "
                             "Resumen de &Vacaciones por el periodo, Reporte de &Conceptos Registrados en el periodo, -, "
                             "Reporte de &Incidencias, -, Listados &Semanales"));
    EXPECT_EQ(menus.value(3), QStringLiteral("Herramientas&2: "));
    EXPECT_EQ(toolbarLayout(w), (QStringList{"&Alarma", "Cam&biar Usuario", "&Refrescar", "Finali&zar"}));
}

TEST_F(MainWindowTest, FullRightsShowEveryItemAndUnbuiltFormsAreDisabled)
{
    // Rights 1 to 21, one for each caption of the operators form; flag 22 of the row stays blank.
    globals().AOPERADOR = rightsRow({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21});
    MENUVELMOR w;
    w.FMENU();
    const QStringList menus = menuLayout(w);
    // Two separators in a row are expected here, so merging neighbouring ones in the menu would
    // break this test.
    EXPECT_TRUE(menus.value(0).contains("Proceso de Horarios &Semanales, -, -, Mantenimiento &Materias"))
        << "the separator of op15 before the school catalogues";
    EXPECT_TRUE(menus.value(0).endsWith("M&antenimiento Secciones, -, &Dispositivos"));
    EXPECT_TRUE(menus.value(3).endsWith("-, Configurar &titulos"));
    EXPECT_EQ(toolbarLayout(w).size(), 12);
    EXPECT_TRUE(action(w, "fOperadores1")->isEnabled());
    EXPECT_TRUE(action(w, "fconector")->isEnabled());
    // An item whose form has no registered opener is still listed, but disabled. The right decides
    // whether it is shown, the opener whether it can be used.
    EXPECT_FALSE(action(w, "fempresa")->isEnabled()) << "its form is not built yet";
    EXPECT_FALSE(action(w, "falarma")->isEnabled());

    QString caption;
    // Registered after the first build on purpose: the same item has to become enabled once
    // FMENU() runs again.
    formOpeners().add("Tempresa", [&caption](QWidget *, const QString &c) { caption = c; });
    w.FMENU();
    ASSERT_TRUE(action(w, "fempresa")->isEnabled());
    // Looked up again by name and not kept from before, since FMENU() may have replaced the action
    // objects.
    action(w, "fempresa")->trigger();
    EXPECT_EQ(caption, QStringLiteral("Velmor Duv - 4.0.0.13  - Mantenimiento Empresas"));
    // The registry outlives the test while the opener holds a reference to the local caption. Left
    // in place, it would point to a dead variable and enable fempresa in later tests.
    formOpeners().remove("Tempresa");
}

TEST_F(MainWindowTest, SavedConnectionSettingsAskForANewSignIn)
{
    globals().AOPERADOR = rightsRow({16});
    QString caption;
    // Takes the place of the connection form. Setting LMODIFICADO is what tells the window that
    // settings were saved; without it there would be no reason to ask for a new sign-in.
    formOpeners().add("TFrmConectaBD", [&caption](QWidget *, const QString &c) {
        caption = c;
        globals().LMODIFICADO = true;
    });
    MENUVELMOR w;
    w.FMENU();
    bool newSignIn = false;
    QObject::connect(&w, &MENUVELMOR::finished, [&newSignIn](bool again) { newSignIn = again; });
    // Shown first, so that isVisible() being false at the end proves the window was closed and not
    // merely never opened.
    w.show();
    action(w, "fconector")->trigger();
    EXPECT_EQ(caption, QStringLiteral("Velmor Duv - 4.0.0.13  - Configuracion de Conexion a Base de datos"));
    EXPECT_TRUE(boxes.has("Por su seguridad es necesario ingresar de Nuevo "));
    // The argument of finished() is true here: the window ends in order to sign in again, not to
    // leave the program.
    EXPECT_TRUE(newSignIn);
    EXPECT_FALSE(w.isVisible());
    formOpeners().remove("TFrmConectaBD");
}

TEST_F(MainWindowTest, StaffNeedsCompaniesGroupsOptionsAndTerminals)
{
    globals().AOPERADOR = rightsRow({2});
    bool opened = false;
    formOpeners().add("TPERSONAL", [&opened](QWidget *, const QString &) { opened = true; });
    MENUVELMOR w;
    w.FMENU();
    // Two actions lead to TPERSONAL. This one is tried while the four lists are empty and
    // fpersonal once they are filled, so both paths to the form are used.
    action(w, "fpersonall1")->trigger();
    EXPECT_FALSE(opened);
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].text,
              QStringLiteral("Es necesario, haber definido al menos una\r\nEmpresa, un Grupo, una Opcion y Un dispositivo"));
    // One entry in each of the four lists is enough. FMENU() is not run again before the next
    // trigger, so the condition has to be checked when the action is used, not when the menu is
    // built.
    globals().AEMPRESAG = {"E"};
    globals().AGRUPOG = {"G"};
    globals().AOPCIONG = {"O"};
    globals().ARELOJES = {{"001"}};
    action(w, "fpersonal")->trigger();
    EXPECT_TRUE(opened);
    formOpeners().remove("TPERSONAL");
}

TEST_F(MainWindowTest, CustomCommandsAreOfferedAndStartedWithoutAShell)
{
    const QString marker = dir.file("marker");
    // Before scrambling, a line reads label;program?arguments: with the arguments separated by
    // blanks. "Copia;xcopy?a b:" gives the label Copia, the program xcopy and the arguments a and
    // b.
    QByteArray file;
    file += scrambleCustomCommandLine("Copia;xcopy?a b:") + "\r\n";
    // A relative path: the scrambled line stays the same on every run (the format cannot
    // hold a line whose scrambled bytes contain a line break).
    file += scrambleCustomCommandLine("Marca;/usr/bin/touch?marker:sobra") + "\r\n";
    // Four more lines make six in the file, one above the limit of five, so Otro6 must appear
    // neither in the parsed list nor in the menu.
    for (int i = 3; i <= 6; ++i)
        file += scrambleCustomCommandLine(QStringLiteral("Otro%1;true?:").arg(i)) + "\r\n";
    QFile out(kCustomCommandsFile);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(file);
    out.close();

    const QList<CustomCommand> parsed = parseCustomCommands(file);
    ASSERT_EQ(parsed.size(), 5) << "lines after the fifth are not offered";
    EXPECT_EQ(parsed[0].label, QStringLiteral("Copia"));
    EXPECT_EQ(parsed[0].program, QStringLiteral("xcopy"));
    EXPECT_EQ(parsed[0].arguments, (QStringList{"a", "b"}));
    // Without a semicolon there is no label to split off, so the line gives no command at all.
    EXPECT_EQ(parseCustomCommandLine("Nada sin punto y coma"), std::nullopt);
    // Characters that mean something to a shell stay plain text: $(id) arrives as one literal
    // argument and is not replaced by the output of a command.
    EXPECT_EQ(parseCustomCommandLine("X;prog ; rm -rf /?$(id):")->arguments, (QStringList{"$(id)"}));

    // Right 19 opens the listings but not the tools, so the file just written must not add
    // anything to this operator's menu.
    globals().AOPERADOR = rightsRow({19});
    MENUVELMOR viewer;
    viewer.FMENU();
    EXPECT_EQ(menuLayout(viewer).value(3), QStringLiteral("Herramientas&2: "));

    globals().AOPERADOR = rightsRow({8});
    MENUVELMOR w;
    w.FMENU();
    EXPECT_EQ(menuLayout(w).value(3),
              QStringLiteral("Herramientas&2: -, Instalar y &Registrar Driver Dispositivo  , -, Copia, -, Marca, -, Otro3, "
                             "-, Otro4, -, Otro5"));
    // The number in the action's name is the command's place in the file: fejecutar2 is the second
    // line, Marca, which touches the marker file.
    action(w, "fejecutar2")->trigger();
    EXPECT_GT(w.nExterno, 0);
    // The started program runs on its own, so the file may appear a little after trigger()
    // returns. The loop ends as soon as it exists and gives up after ten seconds.
    QDeadlineTimer deadline(10000);
    while (!QFile::exists(marker) && !deadline.hasExpired())
        QThread::msleep(20);
    EXPECT_TRUE(QFile::exists(marker)) << "the program ran with its argument";
    // Line one names xcopy, which is not expected on this platform. nExterno was above 0 from the
    // previous start, so a 0 here shows that a failed start overwrites it.
    action(w, "fejecutar1")->trigger();
    EXPECT_EQ(w.nExterno, 0) << "a program that does not exist does not start";
}

TEST_F(MainWindowTest, TheDriverInstallerCopiesIntoTheLibraryFolder)
{
    QDir().mkpath("drivers");
    // Each file holds its own name as content; the test looks at whether the copies exist, not at
    // what is in them.
    for (const char *name : {"libondrasil.so", "libvemlink.so"}) {
        QFile f(QStringLiteral("drivers/") + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(name);
    }
    {
        // The braces matter: the QFile is closed at the end of the block, so the text is on disk
        // before the window looks for its library folder.
        QFile ini("velmor.ini");
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[instalacion]\ncarpetaLibrerias=%1\n").arg(dir.file("lib")).toUtf8());
    }
    globals().AOPERADOR = rightsRow({8});
    MENUVELMOR w;
    w.FMENU();
    // The reply has to be set before the trigger, because the question is asked and answered while
    // the handler runs.
    boxes.answer(true);
    action(w, "fregistrardriver")->trigger();
    EXPECT_EQ(boxes.boxes().value(0).text, dir.file("lib"));
    EXPECT_TRUE(boxes.has("Desea Instalar los Drivers del Equipo en Este Computador?"));
    EXPECT_TRUE(QFile::exists(dir.file("lib/libondrasil.so")));
    EXPECT_TRUE(QFile::exists(dir.file("lib/libvemlink.so")));
    EXPECT_EQ(w.oProgressBar1->value(), 13);
    EXPECT_FALSE(w.oPanta->isVisible());

    boxes.answer(false);
    // The first run left this file in the target folder. It is removed so that finding it again
    // would prove a copy was made in spite of the refusal; the source in drivers is still there.
    QFile::remove(dir.file("lib/libvemlink.so"));
    action(w, "fregistrardriver")->trigger();
    EXPECT_FALSE(QFile::exists(dir.file("lib/libvemlink.so"))) << "declined: nothing copied";
}

class SignedInWindowTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        // GTEST_SKIP leaves this SetUp() at once and the test body does not run. TearDown() still
        // does, with db empty, which reset() accepts.
        if (!serverConfigured())
            GTEST_SKIP() << "no test database server (run through scripts/test)";
        // The override hides the base version, so it is called by hand; without it the globals of
        // the previous test would stay.
        MainWindowTest::SetUp();
        // The order below counts: the database first, then the file that tells the program how to
        // reach it, then the tables, and the rows last.
        db = std::make_unique<TestDatabase>(QStringLiteral("menu"));
        db->writeConnectionFile();
        createAllShellTables(*db);
        insertOperator(*db, "ANA", "ANA TORRES", "secreto", "A", allRights());
        db->exec("INSERT INTO gpempres(gpempresa,gprazonsoc) VALUES('E1','EMPRESA UNO')");
        writeInstallation({{"INTRO", "Presentacion", "<report/>", "S", "1", "", ""}});
    }
    // Releases the database here, while the working folder of the base fixture still exists.
    void TearDown() override { db.reset(); }
    std::unique_ptr<TestDatabase> db;
};

TEST_F(SignedInWindowTest, ASignedInOperatorGetsTheMenuOfHisRights)
{
    MENUVELMOR w;
    ASSERT_TRUE(w.fcreate());
    w.show();
    // Set up before finguser(), which does not return until the form has been dealt with.
    whenSignInShows([](Tingreso &form) { signIn(form, "ANA", "secreto"); });
    ASSERT_TRUE(w.finguser());
    EXPECT_EQ(w.statusBar()->currentMessage(), QStringLiteral("Software de Control de Asistencia Velmor Duv - 4.0.0.13 "));
    EXPECT_EQ(globals().COPERADOR, QStringLiteral("ANA"));
    EXPECT_EQ(globals().AEMPRESAG.size(), 1);
    // The twelve buttons of full rights plus the help button, the same one that AAYUDAS with
    // GENERAL brought to the operator without rights.
    EXPECT_EQ(toolbarLayout(w).size(), 13) << "with the general help";
    EXPECT_TRUE(QFile::exists("encablogo.jpg"));
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM usoperat").toInt(), 1);
}

TEST_F(SignedInWindowTest, TheTerminalListIsReloadedAfterTheTerminalRegister)
{
    globals().AOPERADOR = rightsRow({8});
    // Stands for the terminal register and writes to the database alone. ARELOJES can show the new
    // row only if the window reads the table again after the opener returns.
    formOpeners().add("Trelojes", [this](QWidget *, const QString &) {
        db->exec("INSERT INTO zfreloj(zfnumero,zfnombre) VALUES('007','NUEVO')");
    });
    MENUVELMOR w;
    w.FMENU();
    action(w, "frelojes")->trigger();
    ASSERT_EQ(globals().ARELOJES.size(), 1);
    EXPECT_EQ(globals().ARELOJES[0].value(1).toString(), QStringLiteral("NUEVO"));
    formOpeners().remove("Trelojes");
}

TEST_F(SignedInWindowTest, ARefusedSignInClosesTheWindowAndChangingOperatorSignsInAgain)
{
    VelmorProgram program;
    int ended = -1;
    QObject::connect(&program, &VelmorProgram::ended, [&ended](int code) { ended = code; });
    // The first sign-in happens inside start(), so it is prepared before that call.
    whenSignInShows([](Tingreso &form) { signIn(form, "ANA", "secreto"); });
    ASSERT_TRUE(program.start());
    MENUVELMOR *first = program.window();
    ASSERT_TRUE(first);

    int signIns = 0;
    // Counts the forms it drives, which tells a refused new sign-in from a program that ended
    // without offering one.
    whenSignInShows([&signIns](Tingreso &form) {
        ++signIns;
        signIn(form, "ANA", "malo");
    });
    // After this call first is not used again, since its window is closed to make way for a new
    // one.
    first->flogin();
    QDeadlineTimer deadline(20000);
    // The change of window and the end of the program go through the event loop, which nobody else
    // runs here. The deadline keeps a missing signal from hanging the suite.
    while (ended < 0 && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(signIns, 1) << "a new main window signed in again";
    // Code 0, unlike the 1 of an incomplete installation: a refused sign-in is a normal way to
    // leave.
    EXPECT_EQ(ended, 0) << "the refused sign-in ended the program";
    EXPECT_TRUE(boxes.has("Lo sentimos no puede ingresar"));
}

// A file of the working data that cannot be written (the disk nearly full, here a file-size
// limit below the report catalogue's work copy; a folder where a file goes; a file where
// the report folder goes) is told with the file and the reason, and the program stays at
// the sign-in: once the cause is gone the operator signs in and gets his menu.
TEST_F(SignedInWindowTest, AWorkingFileThatCannotBeWrittenIsToldAndTheSignInIsOfferedAgain)
{
    // Writing past the limit raises SIGXFSZ, which by default ends the process. With the signal
    // handled the write fails with an error instead, and the program can tell the operator about
    // it.
    handleFileSizeSignal(); // as every program does at start
    rlimit unlimited{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &unlimited), 0);
    const auto limitFiles = [&](rlim_t bytes) {
        rlimit l = unlimited;
        // Only the soft limit moves. The hard limit stays as it was, because a process without
        // privileges could not raise it again afterwards.
        l.rlim_cur = bytes;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &l), 0);
    };
    // fault makes one file impossible to write, mend undoes it while the program is running, and
    // said is the whole text expected in the box.
    struct Case {
        const char *name;
        std::function<void()> fault, mend;
        const char *said;
    };
    const Case cases[] = {
        {"the disk nearly full", [&] { limitFiles(4096); }, [&] { limitFiles(unlimited.rlim_cur); },
         "Error al cargar Datos de Trabajo \nNo se pudo escribir el archivo velmorep.sas: el archivo supera el tamaño "
         "máximo permitido"},
        {"a folder in the place of the introductory picture",
         [] {
             // mkpath() cannot make a folder where a file of that name exists, so the picture goes
             // first.
             QFile::remove("imagenintro.jpg");
             ASSERT_TRUE(QDir().mkpath("imagenintro.jpg"));
         },
         [] { QDir("imagenintro.jpg").removeRecursively(); },
         "Ha ocurrido un Problema al cargar los Archivos de Configuracion \nNo se pudo escribir el archivo "
         "imagenintro.jpg: el nombre es el de una carpeta"},
        {"a file in the place of the report folder",
         [] {
             // The reverse of the case above: an empty file takes the folder's name, so the path
             // reportes/Reporte.fr3 runs through something that is not a folder.
             QDir("reportes").removeRecursively();
             QFile f("reportes");
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         },
         [] {
             QFile::remove("reportes");
             QDir().mkpath("reportes");
         },
         "Error al cargar Datos de Trabajo \nNo se pudo escribir el archivo reportes/Reporte.fr3: una parte de la ruta "
         "no es una carpeta"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture, so boxes of the previous case would otherwise count in this
        // one.
        boxes.clear();
        MENUVELMOR w;
        ASSERT_TRUE(w.fcreate());
        w.show();
        int signIns = 0;
        QStringList toldBeforeTheSecond;
        whenSignInShows([&](Tingreso &first) {
            ++signIns;
            // The second handler is set up from inside the first. Started together before
            // finguser(), both timers would find the first form and drive it.
            whenSignInShows([&](Tingreso &second) {
                ++signIns;
                // Copied before the cause is removed and the second attempt begins, so the
                // comparison covers what the operator had been told by the time the form came
                // back.
                for (const auto &b : boxes.boxes())
                    toldBeforeTheSecond.append(b.kind + ": " + b.text);
                c.mend();
                signIn(second, "ANA", "secreto");
            });
            // The fault is made only now, with the form already open, so that fcreate() and the
            // window before it work on an intact folder.
            c.fault();
            signIn(first, "ANA", "secreto");
        });
        const bool signedIn = w.finguser();
        // Put back here as well as in mend(): if the second form never came, the rest of the run
        // would go on under the 4096-byte limit.
        limitFiles(unlimited.rlim_cur);
        EXPECT_EQ(signIns, 2);
        // The whole list is compared, so a second box or one of another kind fails too. The texts
        // have accented letters, hence fromUtf8().
        EXPECT_EQ(toldBeforeTheSecond, QStringList({QStringLiteral("stop: ") + QString::fromUtf8(c.said)}));
        EXPECT_TRUE(signedIn);
        EXPECT_TRUE(w.isVisible()) << "the program goes on";
        EXPECT_EQ(toolbarLayout(w).size(), 13);
    }
}

TEST_F(SignedInWindowTest, ScreenshotsOfTheSignInFormAndTheMainWindow)
{
    // QStringLiteral needs a literal at compile time, so the build has to define this macro as a
    // quoted string.
    const QString folder = QStringLiteral(VELMOR_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(folder));
    {
        // The form lives in a block of its own. Were it still visible later, whenSignInShows()
        // could pick it instead of the one finguser() opens.
        Tingreso form;
        form.show();
        form.codigo->setText("ANA");
        form.fvalidaop();
        form.clave->setText("secreto");
        EXPECT_THAT(test::saveScreenshot(form, QStringLiteral("Tingreso")), testing::IsEmpty());
    }
    MENUVELMOR w;
    ASSERT_TRUE(w.fcreate());
    w.showMaximized(); // as the program opens it
    whenSignInShows([](Tingreso &form) { signIn(form, "ANA", "secreto"); });
    ASSERT_TRUE(w.finguser());
    EXPECT_THAT(test::saveScreenshot(w, QStringLiteral("MENUVELMOR")), testing::IsEmpty());
    // popup() returns at once, where exec() would wait for a choice. The events are processed next
    // so that the menu is laid out and painted before it is grabbed.
    w.menuBar()->actions().first()->menu()->popup(w.mapToGlobal(QPoint(10, 30)));
    QApplication::processEvents();
    EXPECT_TRUE(w.menuBar()->actions().first()->menu()->grab().save(QDir(folder).filePath("menu-archivos.png")));
}

} // namespace
