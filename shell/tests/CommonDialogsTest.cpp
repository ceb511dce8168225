// The common dialogs and controls on the offscreen platform: the edit control's keys and
// focus colours, the wait window, the help viewer over a real help database and the
// lookup dialog over a real database.

#include "ShellFiles.h"
#include "ShellTables.h"
#include "TestDatabase.h"
#include "TestWorkDir.h"
#include "RecordingMessages.h"
#include "FormScreenshot.h"

#include "app/ProgramVariables.h"
#include "app/QtTranslations.h"
#include "dialogs/TEdit.h"
#include "dialogs/TFrmBusquedas.h"
#include "dialogs/Tcheckayuda.h"
#include "dialogs/WaitWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QFileSystemModel>
#include <QAbstractProxyModel>
#include <QTreeView>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTextBrowser>
#include <QTimer>
#include <QTranslator>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>

using namespace velmor;
using namespace velmor::test;

namespace {

// Hands the key straight to the widget and returns once it has been handled. Only the press is
// sent, with no release.
void press(QWidget *w, int key)
{
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &down);
}

TEST(EditControl, EnterAndArrowsMoveBetweenControlsWithoutPressingTheDefaultButton)
{
    QDialog form;
    auto *layout = new QVBoxLayout(&form);
    auto *first = new TEdit(&form);
    auto *second = new TEdit(&form);
    auto *ok = new QPushButton("OK", &form);
    // A default button is what Enter would click in a QDialog if the edit control let the key
    // through; the counter below shows whether that happened.
    ok->setDefault(true);
    layout->addWidget(first);
    layout->addWidget(second);
    layout->addWidget(ok);
    int pressed = 0;
    QObject::connect(ok, &QPushButton::clicked, [&pressed] { ++pressed; });
    form.show();
    // A widget only gets the focus in an active window, so the form is activated and the events
    // are run before focus and colour are checked.
    QApplication::setActiveWindow(&form);
    first->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(first->hasFocus());
    EXPECT_EQ(first->palette().color(QPalette::Base), QColor(255, 255, 192));

    // Enter acts as a move to the next control, and the yellow base colour leaves the first edit
    // together with the focus.
    press(first, Qt::Key_Return);
    EXPECT_TRUE(second->hasFocus());
    EXPECT_EQ(pressed, 0);
    EXPECT_TRUE(form.isVisible()) << "Enter did not accept the dialog";
    EXPECT_NE(first->palette().color(QPalette::Base), QColor(255, 255, 192));
    press(second, Qt::Key_Up);
    EXPECT_TRUE(first->hasFocus());
    press(first, Qt::Key_Down);
    EXPECT_TRUE(second->hasFocus());

    second->setUpperCase(true);
    // The event carries the text "a" as a keyboard would, so the capital A can only come from the
    // control's upper case mode.
    QKeyEvent typed(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QApplication::sendEvent(second, &typed);
    EXPECT_EQ(second->text(), QStringLiteral("A"));
}

TEST(WaitWindowTest, DisablesTheFormAndRepaintsItsProgress)
{
    QDialog form;
    form.show();
    // The form is made the active window before the wait starts; it is the one expected to be
    // disabled while the wait lasts.
    QApplication::setActiveWindow(&form);
    QApplication::processEvents();
    WAITON();
    ASSERT_NE(waitWindow(), nullptr);
    EXPECT_EQ(waitWindow()->text(), QStringLiteral("Cargando Data"));
    EXPECT_FALSE(form.isEnabled());
    EXPECT_NE(QApplication::overrideCursor(), nullptr);

    // The second call changes the text of the open window and trims the trailing blank.
    WAITON("Cargando Configuracion ");
    EXPECT_EQ(waitWindow()->text(), QStringLiteral("Cargando Configuracion")) << "the open window is reused";
    Progress &progress = waitProgress();
    // The bar shows the steps reported, not a percentage: 4 of 10 reads as 4.
    progress.begin("Procesando", 10);
    progress.advance(4);
    EXPECT_TRUE(waitWindow()->bar()->isVisible());
    EXPECT_EQ(waitWindow()->bar()->value(), 4);

    // One WAITOFF ends the wait although WAITON was called twice; the calls are not counted. Qt
    // keeps override cursors on a stack, so the null cursor afterwards also shows that the second
    // WAITON left no extra one behind.
    WAITOFF();
    EXPECT_EQ(waitWindow(), nullptr);
    EXPECT_TRUE(form.isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    WAITOFF(); // without a window it only clears the busy mark
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The progress object may still be used after the window is gone, so a long task need not know
    // whether a wait is open.
    waitProgress().advance(3); // reports nowhere
}

TEST(WaitWindowTest, ProgressThroughTheWaitWindowOpensAndClosesIt)
{
    QDialog form;
    form.show();
    QApplication::setActiveWindow(&form);
    QApplication::processEvents();
    // No WAITON or WAITOFF here: begin opens the window and disables the form, and end undoes
    // both, cursor included.
    WaitOnProgress progress;
    progress.begin("Procesando Listado ", 20);
    ASSERT_NE(waitWindow(), nullptr);
    EXPECT_EQ(waitWindow()->text(), QStringLiteral("Procesando Listado"));
    EXPECT_FALSE(form.isEnabled());
    progress.advance(5);
    EXPECT_EQ(waitWindow()->bar()->value(), 5);
    progress.end();
    EXPECT_EQ(waitWindow(), nullptr);
    EXPECT_TRUE(form.isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The three kinds of message, each asked through the message service.
struct BoxKind {
    // Has to match the kind that RecordingMessages notes for the box, since the two are compared
    // below.
    const char *kind;
    std::function<void()> show;
};

const QList<BoxKind> &boxKinds()
{
    // Only the showing of the box matters to the tests that use this list, so the answer of
    // msgYesNo is dropped.
    static const QList<BoxKind> kinds = {
        {"ask", [] { msgYesNo("Esta seguro de Agregar una nueva Empresa", "Confirme "); }},
        {"info", [] { msgInfo("Proceso De Descarga Terminado"); }},
        {"stop", [] { msgStop("Codigo de Concepto ya Existe"); }},
    };
    return kinds;
}

TEST(WaitWindowTest, EveryBoxIsShownWithTheWaitWindowAsideAndItComesBackAfter)
{
    QDialog form;
    form.show();
    QApplication::setActiveWindow(&form);
    QApplication::processEvents();
    // Takes the place of the real boxes, so show() returns without waiting for a user.
    RecordingMessages boxes;
    WAITON("Guardando");
    for (const BoxKind &k : boxKinds()) {
        SCOPED_TRACE(k.kind);
        // The record is emptied for each kind, so the box looked at is the one just asked for.
        boxes.clear();
        k.show();
        ASSERT_EQ(boxes.boxes().size(), 1);
        EXPECT_EQ(boxes.boxes().first().kind, k.kind);
        // Noted when the box was raised; by the time show() returns the wait window is back and
        // could no longer tell.
        EXPECT_FALSE(boxes.boxes().first().underWaitWindow);
        ASSERT_NE(waitWindow(), nullptr);
        EXPECT_TRUE(waitWindow()->isVisible()) << "the wait goes on after the box";
        EXPECT_EQ(waitWindow()->text(), QStringLiteral("Guardando"));
        EXPECT_FALSE(form.isEnabled());
    }
    WAITOFF();
}

TEST(WaitWindowTest, ARealBoxIsNeverCoveredByTheWaitWindow)
{
    QDialog form;
    form.show();
    QApplication::setActiveWindow(&form);
    QApplication::processEvents();
    // Needs the real boxes: with a recorder in place no QMessageBox would come up for the timer to
    // answer.
    ASSERT_TRUE(boxesInForce());
    WAITON("Verificando PUERTA");
    for (const BoxKind &k : boxKinds()) {
        SCOPED_TRACE(k.kind);
        QString shown;
        // Starts as true, so a box the timer did not see fails the check instead of passing
        // unnoticed.
        bool waitVisible = true;
        // Answers the box as soon as it is up, noting what was on screen.
        QTimer answer;
        answer.setInterval(10);
        // show() blocks in the event loop of the box, and the timer fires inside that loop. It
        // tries again every 10 ms until the active modal widget is a message box, reads the state
        // first and only then closes the box, as closing brings the wait window back.
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            shown = box->text();
            waitVisible = waitWindow() && waitWindow()->isVisible();
            box->done(QMessageBox::No);
            answer.stop();
        });
        answer.start();
        k.show();
        EXPECT_FALSE(shown.isEmpty());
        EXPECT_FALSE(waitVisible) << shown.toStdString();
        ASSERT_NE(waitWindow(), nullptr);
        EXPECT_TRUE(waitWindow()->isVisible());
    }
    WAITOFF();
    // Nothing used to set the wait window aside may stay behind once the wait has ended.
    EXPECT_EQ(boxOverlay(), nullptr);
}

TEST(QtTexts, StandardButtonsAndDialogsSpeakSpanishOnceTheTranslationsAreLoaded)
{
    {
        // Shows that the test starts without a translator, so the Spanish texts below come from
        // the load that follows. The block ends this box before the translations are installed.
        QMessageBox english(QMessageBox::Question, "Confirme ", "Esta seguro?", QMessageBox::Yes | QMessageBox::No);
        EXPECT_EQ(english.button(QMessageBox::Yes)->text(), QStringLiteral("&Yes")) << "Qt's own texts until then";
    }
    ASSERT_TRUE(loadSpanishTranslations(*QCoreApplication::instance()));
    QMessageBox box(QMessageBox::Question, "Confirme ", "Esta seguro?", QMessageBox::Yes | QMessageBox::No);
    QDialogButtonBox buttons(QDialogButtonBox::Save | QDialogButtonBox::Cancel | QDialogButtonBox::Open);
    struct Case {
        QAbstractButton *button;
        const char *text;
    };
    // Whole texts are compared, including the & that marks the shortcut letter.
    for (const Case &c : {Case{box.button(QMessageBox::Yes), "&Sí"}, Case{box.button(QMessageBox::No), "&No"},
                          Case{buttons.button(QDialogButtonBox::Save), "Guardar"},
                          Case{buttons.button(QDialogButtonBox::Cancel), "Cancelar"},
                          Case{buttons.button(QDialogButtonBox::Open), "Abrir"}}) {
        ASSERT_NE(c.button, nullptr);
        EXPECT_EQ(c.button->text(), QString::fromUtf8(c.text));
    }
    // Qt's own file dialog, as the import forms open it.
    QFileDialog files(nullptr, QString(), QDir::tempPath());
    // A system dialog would have no Qt labels inside to read, so Qt's own widgets are asked for.
    files.setOption(QFileDialog::DontUseNativeDialog);
    QStringList labels;
    for (const QLabel *l : files.findChildren<QLabel *>())
        labels << l->text();
    for (const char *label : {"Ver en:", "&Nombre de fichero:", "Ficheros de tipo:"})
        EXPECT_TRUE(labels.contains(QString::fromUtf8(label))) << label << " in " << labels.join('|').toStdString();
    // Its list: a folder's kind and the dates in Spanish, as the rest of the program shows them.
    QTemporaryDir folder;
    // One known subfolder gives the list a row whose kind and date can be checked.
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("marcas")));
    QFileDialog listing(nullptr, QString(), folder.path());
    listing.setOption(QFileDialog::DontUseNativeDialog);
    listing.show();
    auto *fileModel = listing.findChild<QFileSystemModel *>();
    auto *view = listing.findChild<QTreeView *>();
    ASSERT_NE(fileModel, nullptr);
    ASSERT_NE(view, nullptr);
    const QString sub = QDir(folder.path()).filePath(QStringLiteral("marcas"));
    // The Spanish texts are laid over the file system model by a proxy. With the bare model in the
    // view, the cast gives null.
    const auto *shown = qobject_cast<const QAbstractProxyModel *>(view->model());
    ASSERT_NE(shown, nullptr) << "the list shows Qt's own texts";
    const QDeadlineTimer deadline(5000);
    // QFileSystemModel reads folders in the background, so events are run until the subfolder has
    // an index and a date in column 3. After five seconds the loop gives up and the checks below
    // report what is lacking.
    while (!fileModel->index(sub).isValid() || fileModel->data(fileModel->index(sub).siblingAtColumn(3)).toString().isEmpty()) {
        if (deadline.hasExpired())
            break;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    // The index belongs to the file system model and has to be mapped to the proxy before the
    // shown texts can be read. Column 2 is the kind and column 3 the date.
    const QModelIndex row = shown->mapFromSource(fileModel->index(sub));
    ASSERT_TRUE(row.isValid());
    EXPECT_EQ(row.siblingAtColumn(2).data().toString(), QStringLiteral("Carpeta"));
    // The expected date is taken from the folder itself and written with the program's locale, so
    // the check does not depend on the day or the time zone of the run.
    const QDateTime modified = QFileInfo(sub).lastModified();
    EXPECT_EQ(row.siblingAtColumn(3).data().toString(), programLocale().toString(modified, QLocale::ShortFormat));
    QStringList heads;
    for (int c = 0; c < shown->columnCount(); ++c)
        heads << shown->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(heads, QStringList({"Nombre", "Tamaño", "Tipo", "Última modificación"}));
    // Its captions, its places beside the list ("Equipo") and its column captions read whole.
    QCoreApplication::processEvents();
    CutTexts cut = cutTexts(listing);
    // The folder's path above the list grows with the folder (here a temporary one of a
    // random name): it is no caption.
    std::erase_if(cut, [](const std::string &line) { return line.find("lookInCombo") != std::string::npos; });
    EXPECT_THAT(cut, testing::IsEmpty());
    const auto *places = listing.findChild<QListView *>(QStringLiteral("sidebar"));
    ASSERT_NE(places, nullptr);
    // The list of places must be at least as wide as its widest entry asks for.
    EXPECT_GE(places->viewport()->width(), places->sizeHintForColumn(0));
    listing.close();
    // Translators act on the whole application. They are removed and deleted so that later tests
    // find Qt's own texts again.
    for (QTranslator *t : QCoreApplication::instance()->findChildren<QTranslator *>()) {
        QCoreApplication::removeTranslator(t);
        delete t;
    }
}

TEST(HelpViewer, ShowsATopicOfTheHelpDatabaseAndClosesAtOnceWithoutIt)
{
    TestWorkDir dir;
    RecordingMessages boxes;
    writeHelpDatabase({{"General", "<p>Como usar <b>Velmor</b></p>"}, {"Inicio", "Texto simple"}});
    // The topic keys are read from the database just written and put in the globals before the
    // lookups. Topics are found without regard to case or surrounding blanks.
    globals().AAYUDAS = readHelpTopicKeys(kHelpDatabaseName);
    EXPECT_TRUE(FCAYUDA("general"));
    EXPECT_TRUE(FCAYUDA(" INICIO "));
    EXPECT_FALSE(FCAYUDA("Kardex"));

    Tcheckayuda missing;
    missing.cItem = "Kardex";
    // A topic that is not there makes exec() return at once, with neither a window nor a message
    // box, so no timer is needed to close it.
    EXPECT_EQ(missing.exec(), QDialog::Rejected);
    EXPECT_FALSE(missing.isVisible());
    EXPECT_EQ(boxes.boxes().size(), 0);

    Tcheckayuda viewer;
    viewer.cItem = "General";
    QString title, text;
    // exec() blocks, so the zero timer runs inside its loop. Title and text are copied out before
    // the viewer closes and are compared afterwards.
    QTimer::singleShot(0, &viewer, [&] {
        title = viewer.title()->text();
        text = viewer.document()->toPlainText();
        viewer.close();
    });
    viewer.exec();
    EXPECT_EQ(title, QStringLiteral("Ayuda general para la opcion de General"));
    // The plain text shows that the topic was read as HTML: the <b> tags are gone and the words
    // remain.
    EXPECT_EQ(text, QStringLiteral("Como usar Velmor"));
    EXPECT_EQ(viewer.windowTitle(), QStringLiteral("Ayuda "));
    // The globals outlive the test, so the topics are taken out again.
    globals().AAYUDAS.clear();
}

// Gives each lookup test its own database and fresh globals. Input and result of the dialog travel
// through the globals: CTTABLA and CFILTRO say what to list, and CBUSQUEDAS receives the choice.
class LookupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skipping in SetUp keeps the test body from running, but TearDown still runs; its reset()
        // does nothing on a null pointer.
        if (!serverConfigured())
            GTEST_SKIP() << "no test database server (run through scripts/test)";
        db = std::make_unique<TestDatabase>(QStringLiteral("look"));
        db->writeConnectionFile();
        createLookupTables(*db);
        // The order by name differs from both the order of insertion and the order by code
        // (ALVAREZ, ZARATE, MENDOZA), so a list by name cannot come about by chance.
        db->exec("INSERT INTO personal(codperson,nomperson,dniperson) VALUES('00000002','ZARATE LUIS','222'),"
                 "('00000001','ALVAREZ ANA','111'),('00000003','MENDOZA ROSA','333')");
        db->exec("INSERT INTO horario(codhorario,ingreso1,salida1,ingreso3,salida3,toleranci1,thorario) VALUES"
                 "('01','08:00','13:00','14:00','17:30','00:10','N'),('02','07:00','12:00','13:00','16:00','00:05','V')");
        // Clears what an earlier test put in the globals; a leftover filter or result would change
        // what the dialog does.
        globals() = ProgramVariables{};
    }
    void TearDown() override { db.reset(); }

    // Runs the dialog and lets `act` work on it while it is shown.
    void run(TFrmBusquedas &dialog, std::function<void()> act)
    {
        // The timer fires once exec() has started its loop. `act` has to end by closing the
        // dialog, or exec() would not return.
        QTimer::singleShot(0, &dialog, act);
        dialog.exec();
    }

    // Members are destroyed in reverse order, so the work directory goes last, after the recorder
    // and the database.
    TestWorkDir dir;
    RecordingMessages boxes;
    std::unique_ptr<TestDatabase> db;
};

TEST_F(LookupTest, EmployeesAreListedByNameAndCancellingLeavesNothing)
{
    globals().CTTABLA = "personal";
    // An old value is put in first, so that an empty one afterwards shows that cancelling cleared
    // it.
    globals().CBUSQUEDAS = "antes";
    TFrmBusquedas dialog;
    QStringList names;
    run(dialog, [&] {
        // Column 1 holds the name; the rows are read in the order shown.
        for (int r = 0; r < dialog.rowCount(); ++r)
            names << dialog.grid()->model()->index(r, 1).data().toString();
        dialog.mCancelar();
    });
    EXPECT_EQ(names, (QStringList{"ALVAREZ ANA", "MENDOZA ROSA", "ZARATE LUIS"}));
    EXPECT_TRUE(globals().CBUSQUEDAS.isEmpty());
    EXPECT_EQ(boxes.boxes().size(), 0);

    TFrmBusquedas again;
    globals().CBUSQUEDAS = "antes";
    run(again, [&] { again.mSalir(); });
    EXPECT_EQ(globals().CBUSQUEDAS, QStringLiteral("antes")) << "Salir keeps the previous value";
}

TEST_F(LookupTest, EnterChoosesTheCurrentRowAndTheFilterNarrowsTheList)
{
    // The keyword is given in capitals here and in small letters in the test before; both open the
    // employee list.
    globals().CTTABLA = "PERSONAL";
    TFrmBusquedas dialog;
    // Stays at -1 if the dialog closes before the timer has run, which tells that case from an
    // empty list.
    int filtered = -1;
    run(dialog, [&] {
        dialog.filterSwitch()->setChecked(true);
        EXPECT_TRUE(dialog.filterBar()->isVisible());
        // Only MENDOZA ROSA contains the text, and the match ignores case.
        dialog.filterBar()->setText("rosa");
        filtered = dialog.rowCount();
        // Row 0 now means the first row of the narrowed list, so Enter must return 00000003 and
        // not the code of the first employee in the full list.
        dialog.grid()->setCurrentIndex(dialog.grid()->model()->index(0, 0));
        press(dialog.grid(), Qt::Key_Return);
    });
    EXPECT_EQ(filtered, 1);
    EXPECT_EQ(globals().CBUSQUEDAS, QStringLiteral("00000003"));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(LookupTest, TheScheduleVariantReturnsEntryExitAndCode)
{
    globals().CTTABLA = "HORARIOS";
    globals().CFILTRO = "fhorarios";
    TFrmBusquedas dialog;
    int rows = 0;
    run(dialog, [&] {
        rows = dialog.rowCount();
        // No row is picked first, so mAgregar has to take the one schedule listed.
        dialog.mAgregar();
    });
    EXPECT_EQ(rows, 1) << "normal schedules only";
    // The text joins the first entry and the last exit of the day, ingreso1 and salida3, and
    // passes over the break from 13:00 to 14:00. The code follows in brackets.
    EXPECT_EQ(globals().CBUSQUEDAS, QStringLiteral("Hor: 08:00-17:30 (01)"));
}

TEST_F(LookupTest, UnknownOrEmptyKeywordsCloseWithTheirMessage)
{
    // An empty keyword and an unknown one are told apart by their messages. Both make exec()
    // return Rejected by itself, so run() is not needed.
    globals().CTTABLA = "";
    TFrmBusquedas empty;
    EXPECT_EQ(empty.exec(), QDialog::Rejected);
    EXPECT_TRUE(boxes.has("Error al Ingresar a Busqueda Avanzada"));
    globals().CTTABLA = "MATERIAS";
    TFrmBusquedas unknown;
    EXPECT_EQ(unknown.exec(), QDialog::Rejected);
    EXPECT_TRUE(boxes.has("Error al cargar Busqueda Avanzada"));
    EXPECT_TRUE(QFile::exists("velmorerr.log")) << "the failure is recorded";
}

} // namespace
