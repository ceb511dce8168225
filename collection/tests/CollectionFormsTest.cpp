// The collection's forms on offscreen, over the test database.

#include "CollectionFixture.h"
#include "CollectionForms.h"
#include "FormScreenshot.h"
#include "OpenRegistered.h"
#include "ShownForms.h"
#include "TManhuella.h"
#include "Timportarreloji.h"
#include "Trelojes.h"
#include "Timportarusb.h"
#include "Tprocesarmarcas.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QToolBar>

#include "app/AccessLevel.h"
#include "app/ProgramVariables.h"
#include "mainwindow/FormOpeners.h"
#include "ui/HelpService.h"

#include <QPlainTextEdit>
#include <QTimer>
#include <algorithm>
#include <QDateEdit>
#include <functional>
#include <memory>

using namespace velmor;

namespace {

// Adds nothing to the fixture. It gives these tests a suite name of their own, so gtest runs
// SetUpTestSuite once before the first of them and TearDownTestSuite once after the last, and they
// share one database.
class CollectionFormsTest : public test::CollectionFixture {};

TEST_F(CollectionFormsTest, ProcesarTakesTheRangeAndShowsTheTakenPunches)
{
    db->exec("INSERT INTO personal (codperson,nomperson,activo) VALUES ('00000001','ANA','S')");
    // The two punches are three minutes apart and the form starts with a 7-minute window, so the
    // second counts as a repeat of the first: two raw punches give one grid row, one taken punch
    // and one row in asiste. The test sets no dates, so the form's starting range has to include
    // today.
    db->exec("INSERT INTO fmarcas (codperson,fecha,hora,device) VALUES ('00000001',CURDATE(),'08:00:00','001'),"
             " ('00000001',CURDATE(),'08:03:00','001')");
    Tprocesarmarcas form;
    EXPECT_EQ(form.minutes()->count(), 15);
    EXPECT_EQ(form.minutes()->currentText(), "7 MIN");
    form.procesar();
    EXPECT_EQ(form.grid()->rowCount(), 1);
    EXPECT_EQ(form.lastOutcome().taken, 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM asiste"), 1);
}

// Both consolidation forms, opened through their openers, carry the inert group "Ajustar
// segun Horario " with its one option.
TEST_F(CollectionFormsTest, TheConsolidationFormsCarryTheInertScheduleGroup)
{
    registerCollectionForms();
    // isVisible() is true just when the form itself is on screen, so the check has to run inside
    // openRegistered and not on a form that was merely built. The ASSERT lines leave this lambda
    // alone; the test then goes on to clear the openers.
    const auto check = [](QDialog &form) {
        const QGroupBox *group = form.findChild<QGroupBox *>(QStringLiteral("ajustarSegunHorario"));
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->title(), "Ajustar segun Horario ");
        EXPECT_TRUE(group->isVisible());
        EXPECT_FALSE(group->isEnabled());
        const QList<QRadioButton *> options = group->findChildren<QRadioButton *>();
        ASSERT_EQ(options.size(), 1);
        EXPECT_EQ(options.front()->text(), "Horario Habitual ");
    };
    EXPECT_TRUE(test::openRegistered<Tprocesarmarcas>("Tprocesarmarcas", [&](Tprocesarmarcas &form) { check(form); }));
    // The opener registry is global and outlives the test. Clearing it keeps these registrations
    // from reaching the next test, which registers its own.
    formOpeners().clear();
}

// The consolidation, opened through its opener, shows a screenful of the punches it took
// (beside its dates, minutes and schedule group), and its dates are typed key by key.
TEST_F(CollectionFormsTest, TheConsolidationGridShowsAScreenfulOfRows)
{
    db->exec("INSERT INTO personal (codperson,nomperson,activo) VALUES ('00000001','ANA','S')");
    // One punch a day from the 1st to the 20th, with the day padded to two digits (1 becomes 01)
    // to make a valid date. Punches a day apart cannot fall into one minute window, so all twenty
    // must come through as rows.
    for (int day = 1; day <= 20; ++day)
        db->exec(QStringLiteral("INSERT INTO fmarcas (codperson,fecha,hora,device) VALUES "
                                "('00000001','2024-03-%1','08:00:00','001')")
                     .arg(day, 2, 10, QLatin1Char('0')));
    registerCollectionForms();
    const bool opened = test::openRegistered<Tprocesarmarcas>("Tprocesarmarcas", [](Tprocesarmarcas &form) {
        // The test relies on the child order: the first date edit found is the start of the range
        // and the second its end. A change in the order in which the form creates them would swap
        // the typed dates.
        const auto dates = form.findChildren<QDateEdit *>();
        ASSERT_EQ(dates.size(), 2);
        const char *typed[] = {"01032024", "31032024"};
        for (int i = 0; i < 2; ++i) {
            dates[i]->setFocus(Qt::OtherFocusReason);
            // Eight digits are typed without separators, so the editor has to move on from day to
            // month to year by itself: 01032024 must end as 1 March 2024.
            QTest::keyClicks(dates[i], QString::fromLatin1(typed[i]));
        }
        EXPECT_EQ(dates[0]->date(), QDate(2024, 3, 1));
        EXPECT_EQ(dates[1]->date(), QDate(2024, 3, 31));
        form.procesar();
        ASSERT_EQ(form.grid()->rowCount(), 20);
        // Pending layout and resize events have to be handled first, or the viewport height read
        // below could be that of a form not yet laid out.
        QApplication::processEvents();
        const QTableView *view = form.findChild<QTableView *>();
        ASSERT_NE(view, nullptr);
        // Whole-number division counts complete rows and drops a partly visible one: a viewport of
        // 250 px with 30 px rows would give 8. The viewport excludes the header, so the header
        // takes nothing from the count.
        const int rows = view->viewport()->height() / view->verticalHeader()->defaultSectionSize();
        EXPECT_GE(rows, 8) << view->viewport()->height() << " px";
        EXPECT_THAT(test::saveScreenshot(form, "Tprocesarmarcas"), testing::IsEmpty());
    });
    formOpeners().clear();
    EXPECT_TRUE(opened);
}

// The web-page import, opened through its opener, shows a screenful of punches in its grid.
TEST_F(CollectionFormsTest, TheWebPageImportGridShowsAScreenfulOfRows)
{
    // The test imports no punches. The row count is worked out from the free height and the row
    // size, so an empty grid serves as well as a full one.
    globals().ARELOJES = {{"001", "PUERTA", "F", "10.0.0.5", "ZK", "", "80", "S"},
                          {"002", "PATIO", "F", "10.0.0.6", "ZK", "", "80", "S"}};
    registerCollectionForms();
    const bool opened = test::openRegistered<Timportarint>("Timportarint", [](Timportarint &form) {
        QApplication::processEvents();
        const QTableView *view = form.findChild<QTableView *>();
        ASSERT_NE(view, nullptr);
        const int rows = view->viewport()->height() / view->verticalHeader()->defaultSectionSize();
        EXPECT_GE(rows, 10) << view->viewport()->height() << " px";
        EXPECT_THAT(test::saveScreenshot(form, "Timportarint"), testing::IsEmpty());
    });
    // ARELOJES is a program-wide variable, and the fixture does not reset it. Left filled, it
    // would put these two terminals into the lists of forms built by later tests.
    globals().ARELOJES.clear();
    formOpeners().clear();
    EXPECT_TRUE(opened);
}

TEST_F(CollectionFormsTest, ZeroMinuteWindowNeedsThreeYes)
{
    db->exec("INSERT INTO personal (codperson,nomperson,activo) VALUES ('00000001','ANA','S')");
    db->exec("INSERT INTO fmarcas (codperson,fecha,hora,device) VALUES ('00000001',CURDATE(),'08:00:00','001')");
    TprocesarReloj form;
    EXPECT_EQ(form.minutes()->count(), 16);
    EXPECT_EQ(form.minutes()->currentText(), "6 MIN");
    // The first entry is the zero-minute window, which this form has in addition to the minutes:
    // 16 entries here against 15 in the other consolidation form.
    form.minutes()->setCurrentIndex(0);
    // The queue holds a yes and a no. The run asks, gets yes, asks again, gets no and stops, so
    // two questions are recorded, the third is not reached and asiste stays empty.
    boxes.answer(true);
    boxes.answer(false);
    form.procesar();
    EXPECT_EQ(boxes.count("ask"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM asiste"), 0);
    form.procesar(); // three yes from the empty queue
    EXPECT_EQ(count("SELECT COUNT(*) FROM asiste"), 1);
    EXPECT_TRUE(boxes.has("Se han generado las Marcas de Asistencia"));
}

TEST_F(CollectionFormsTest, UsbImportShowsTheTotals)
{
    db->exec("INSERT INTO zfreloj (zfnumero,zfnombre) VALUES ('003','PUERTA')");
    QFile f(dir.file("3_attlog.dat"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // One good line and one that is not a punch. Both count as collected, which gives 2, but a
    // single one becomes a new punch and a grid row. No row in personal has this code, so the
    // import does not depend on the person being registered.
    f.write("        15\t2014-08-12 14:05:00\t1\r\nbasura\r\n");
    f.close();
    Timportarusb form;
    const ImportOutcome o = form.importPath(f.fileName());
    EXPECT_TRUE(o.imported);
    EXPECT_EQ(form.collected()->text(), "Total de Marcas Recogidas     2");
    EXPECT_EQ(form.added()->text(), "Total de Marcas Nuevas     1");
    EXPECT_EQ(form.grid()->rowCount(), 1);
}

// The end of an import says how many lines were skipped and why; a file with a byte-order
// mark shows in the memo without it.
TEST_F(CollectionFormsTest, UsbImportSaysWhichLinesItSkipped)
{
    db->exec("INSERT INTO zfreloj (zfnumero,zfnombre) VALUES ('003','PUERTA')");
    QFile f(dir.file("3_attlog.dat"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The first three bytes are the UTF-8 byte-order mark. After it come a good line, a line of
    // plain text, an empty line and a line dated 30 February. Three are skipped: one as blank, and
    // two as lacking a valid code, date or time, since a date that does not exist counts as
    // invalid.
    f.write("\xEF\xBB\xBF        15\t2014-08-12 14:05:00\t1\r\nbasura\r\n\r\n        16\t2014-02-30 08:00:00\t1\r\n");
    f.close();
    Timportarusb form;
    const ImportOutcome o = form.importPath(f.fileName());
    EXPECT_TRUE(o.imported);
    EXPECT_EQ(o.skipped, 3);
    EXPECT_EQ(form.added()->text(), "Total de Marcas Nuevas     1");
    EXPECT_EQ(form.skipped()->text(), "Lineas Omitidas     3: 1 en blanco, 2 sin codigo, fecha u hora validos");
    // The memo must begin with the padding of the first line. A mark left in front of it would
    // make this fail, even if the punch itself had been read.
    EXPECT_TRUE(form.memo()->toPlainText().startsWith("        15\t")) << form.memo()->toPlainText().toStdString();
    // The code 15 in the file is stored padded with zeros to eight digits, so the query has to
    // look for 00000015.
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM fmarcas WHERE codperson = '00000015'").toInt(), 1);

    // Nothing skipped: only the count.
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    // The same form imports a second time, from the same path with new content. The label must go
    // back from 3 to 0, which shows that the count belongs to one import and does not add up over
    // the life of the form.
    f.write("        17\t2014-08-12 14:05:00\t1\r\n");
    f.close();
    form.importPath(f.fileName());
    EXPECT_EQ(form.skipped()->text(), "Lineas Omitidas     0");
}

} // namespace

namespace {

TEST_F(CollectionFormsTest, WebPageImportNeedsTheChosenTerminal)
{
    // Terminal 002 has neither a port nor the final S, and the form leaves it out, so the list
    // holds one item. The port 8080 of terminal 001 comes back in the address checked below.
    globals().ARELOJES = {{"001", "PUERTA", "F", "10.0.0.5", "ZK", "", "8080", "S"},
                          {"002", "PATIO", "F", "10.0.0.6", "ZK", "", "", ""}};
    Timportarint form;
    ASSERT_EQ(form.equipos()->count(), 1);
    EXPECT_EQ(form.equipos()->item(0)->text(), "001     PUERTA");
    QFile f(dir.file("attlog.dat"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("       123  2014-08-12 18:30:00  1  0\r\n");
    f.close();
    // Nothing is selected yet, so a readable file is still refused and a box asks for a terminal.
    // The same file is accepted further down, once a row is current, so the refusal was not about
    // its content.
    EXPECT_FALSE(form.importWebFile(f.fileName()).imported);
    EXPECT_TRUE(boxes.has("Debe seleccionar un Dispositivo"));
    form.equipos()->setCurrentRow(0);
    form.ingresarWeb();
    EXPECT_TRUE(boxes.has("http://10.0.0.5:8080/csl/login"));
    // The form is never shown in this test, so isVisible() would be false whatever the link's
    // state. isHidden() tells whether the link itself is hidden.
    EXPECT_FALSE(form.link()->isHidden());
    const ImportOutcome o = form.importWebFile(f.fileName());
    EXPECT_TRUE(o.imported);
    // The punch is stored under the chosen terminal's number, 001; the file name attlog.dat
    // carries no number to take it from. The code 123 is padded to eight digits.
    EXPECT_EQ(db->scalar("SELECT device FROM fmarcas WHERE codperson='00000123'").toString(), "001");
    globals().ARELOJES.clear();
}

} // namespace

namespace {

// Gives the texts in the order of the actions. Callers compare the whole list, so an added,
// missing or moved entry fails the test, and so do changed spaces around a label.
QStringList texts(const QList<QAction *> &actions)
{
    QStringList out;
    for (const QAction *a : actions)
        out << a->text();
    return out;
}

TEST_F(CollectionFormsTest, DownloadFormControlsAndTerminalList)
{
    globals().ARELOJES = {{"001", "PUERTA", "F", "10.0.0.5", "ZK", "", "4370", "S"},
                          {"002", "COMEDOR", "T", "10.0.0.6", "QN", "", "", ""}};
    Timportarreloji form;
    // Cleared as soon as the form is built, so the entries read below must have been taken over by
    // the constructor. It also leaves the list empty for the second form at the end of the test.
    globals().ARELOJES.clear();
    QStringList items;
    for (int i = 0; i < form.terminals()->count(); ++i)
        items << form.terminals()->itemText(i);
    // Entry 0 is a prompt and not a terminal, so terminal n of the list stands at index n + 1:
    // PUERTA, the first, is at index 1. Code that turns the chosen index into a terminal has to
    // allow for this.
    EXPECT_EQ(items, (QStringList{"[SELECCIONE UN RELOJ]", "001   PUERTA", "002   COMEDOR"}));
    EXPECT_EQ(form.terminals()->currentIndex(), 0);
    EXPECT_EQ(form.clearLog()->text(), "Eliminar las Marcaciones del reloj al Finalizar");
    EXPECT_FALSE(form.clearLog()->isChecked());
    EXPECT_EQ(form.deviceState()->text(), "Ningun dispositivo conectado");
    EXPECT_EQ(form.stateLabel()->text(), "Sin Conexion");
    QStringList columns;
    for (int c = 0; c < form.grid()->columnCount(); ++c)
        columns << form.grid()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(columns, (QStringList{"Codigo", "Fecha", "Hora", "No"}));
    QStringList groups;
    for (const QGroupBox *g : form.findChildren<QGroupBox *>())
        groups << g->title();
    // Membership is enough here, so further group boxes on the form do not make the test fail. The
    // tool bar and menu below are compared in full.
    for (const char *g : {"Equipo a Trabajar", "Datos de Importacion", "Estado del Proceso"})
        EXPECT_TRUE(groups.contains(g)) << g;
    EXPECT_EQ(texts(form.toolBar()->actions()), (QStringList{" Descargar desde reloj ", " Salir "}));
    const QMenuBar *menuBar = form.findChild<QMenuBar *>();
    ASSERT_NE(menuBar, nullptr);
    ASSERT_EQ(menuBar->actions().size(), 1);
    EXPECT_EQ(menuBar->actions().first()->text(), "Mantenimiento");
    EXPECT_EQ(texts(menuBar->actions().first()->menu()->actions()), (QStringList{"Descargar desde reloj", "Salir"}));
    EXPECT_EQ(form.statusBar()->currentMessage(), "Importacion de registros desde Reloj Marcador");

    // Built with no terminals known, the form replaces the usual prompt with one that asks for a
    // device to be entered, and it is then the sole entry.
    Timportarreloji empty;
    ASSERT_EQ(empty.terminals()->count(), 1);
    EXPECT_EQ(empty.terminals()->itemText(0), "[INGRESE UN DISPOSITIVO]");
}

TEST_F(CollectionFormsTest, DownloadWithoutAChosenTerminalIsRefused)
{
    globals().ARELOJES = {{"001", "PUERTA", "F", "10.0.0.5", "ZK", "", "4370", "S"}};
    Timportarreloji form;
    globals().ARELOJES.clear();
    ControllerRunOptions options;
    options.program = dir.file("no-controller"); // a run would fail with a box of its own
    form.setControllerOptions(options);
    // The first tool bar action is the download, as the test above checks. No terminal has been
    // picked, so the prompt at index 0 is still current, and the request must end in a single box
    // with the grid empty and the outcome still Empty.
    form.toolBar()->actions().first()->trigger();
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes().first().text, "[Debe seleccionar un Reloj]");
    EXPECT_EQ(boxes.boxes().first().title, "Importante");
    EXPECT_EQ(form.grid()->rowCount(), 0);
    EXPECT_EQ(form.lastOutcome().kind, DownloadOutcome::Kind::Empty);
}

TEST_F(CollectionFormsTest, ThePortIsShownAndStoredOnlyForAWebServiceTerminal)
{
    db->exec("INSERT INTO zfreloj (zfnumero,zfnombre,zfip,zfcom,zkpuerto,modo) VALUES"
             " ('001','PUERTA','10.0.0.5','ZK','8080','S'), ('002','COMEDOR','10.0.0.6','QN','','')");
    Trelojes form;
    const QLabel *caption = nullptr;
    for (const QLabel *l : form.findChildren<QLabel *>())
        if (l->text() == "Puerto")
            caption = l;
    ASSERT_NE(caption, nullptr);
    // Both the field and its caption must be showing, because a label left behind without its
    // field would be wrong as well. isHidden() is used since this form is never opened on screen.
    const auto shown = [&] { return !form.puerto()->isHidden() && !caption->isHidden(); };
    // In SQL, CONCAT gives NULL as soon as one part is NULL, which would read here as an empty
    // string. The bare "|" expected at the end therefore proves that both columns hold empty
    // strings and not NULL.
    const auto stored = [&] { return db->scalar("SELECT CONCAT(zkpuerto,'|',modo) FROM zfreloj WHERE zfnumero='002'").toString(); };

    form.selectRow(0);
    EXPECT_TRUE(shown());
    EXPECT_EQ(form.puerto()->text(), "8080");
    form.selectRow(1);
    EXPECT_FALSE(shown());

    form.editar();
    form.webService()->setChecked(true);
    EXPECT_TRUE(shown());
    // Terminal 002 is already of the QN family, so choosing ZK first makes the return to QN a real
    // change. The field must then hold 5005, the port for QN, and nothing left over from ZK.
    form.familyZk()->setChecked(true);
    form.familyQn()->setChecked(true);
    EXPECT_EQ(form.puerto()->text(), "5005");
    form.grabar();
    EXPECT_EQ(stored(), "5005|S");

    form.editar();
    // Without the web service the port field goes away, and saving must also blank what was
    // stored: 5005|S becomes an empty port and an empty mode.
    form.webService()->setChecked(false);
    EXPECT_FALSE(shown());
    form.grabar();
    EXPECT_EQ(stored(), "|");
}

TEST_F(CollectionFormsTest, ATerminalIsRegisteredWithAndWithoutWebService)
{
    struct Case {
        const char *number, *name;
        bool qn, web;
        const char *stored; // zfcom|zkpuerto|modo
    };
    // The order matters: the register starts empty and the form numbers new terminals itself, so
    // the first is expected to get 001 and the next 002. Without the web service, port and mode
    // are stored empty for both families; with it, ZK gets 4370 and QN gets 5005.
    const Case cases[] = {{"001", "PUERTA", true, false, "QN||"},
                          {"002", "COMEDOR", false, false, "ZK||"},
                          {"003", "ALMACEN", false, true, "ZK|4370|S"},
                          {"004", "TALLER", true, true, "QN|5005|S"}};
    Trelojes form;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Dropping the boxes of the previous terminal lets the check for "stop" speak of this one
        // alone.
        boxes.clear();
        form.agregar();
        EXPECT_EQ(form.codigo()->text(), c.number);
        form.descripcion()->setText(c.name);
        // The terminal's number doubles as the last part of its address, so no two of the four
        // have the same address.
        const QStringList ip{"192", "168", "1", c.number};
        for (int i = 0; i < 4; ++i)
            form.ipField(i)->setText(ip.at(i));
        (c.qn ? form.familyQn() : form.familyZk())->setChecked(true);
        form.webService()->setChecked(c.web);
        form.grabar();
        EXPECT_EQ(boxes.count("stop"), 0) << (boxes.boxes().isEmpty() ? "" : boxes.boxes().last().text.toStdString());
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT CONCAT(zfcom,'|',zkpuerto,'|',modo) FROM zfreloj WHERE zfnumero='%1'")
                                 .arg(QLatin1String(c.number)))
                      .toString(),
                  c.stored);
        EXPECT_EQ(form.message()->text(), QStringLiteral("Falta Testear Reloj ") + c.name);
    }
    EXPECT_EQ(form.grid()->rowCount(), 4);
}

// Each maintenance action checks the level when it runs, not only where its button is
// enabled: the form was opened by an operator who might, and the level is lower by the
// time the handler runs. Below its level the action does nothing and the register stays
// as it was; the store refuses as well.
TEST_F(CollectionFormsTest, EveryTerminalMaintenanceActionChecksTheLevelWhenItRuns)
{
    // The whole register as one string, ordered by number so that equal content compares equal.
    // With no rows GROUP_CONCAT gives NULL, which reads as an empty string, so a deletion of the
    // last terminal shows up as a change too.
    const auto stored = [&] {
        return db->scalar("SELECT GROUP_CONCAT(CONCAT_WS('|',zfnumero,zfnombre,zfip,zfcom) ORDER BY zfnumero) FROM zfreloj")
            .toString();
    };
    const auto fill = [](Trelojes &f) {
        f.descripcion()->setText("NUEVO");
        const QStringList ip{"127", "0", "0", "1"};
        for (int i = 0; i < 4; ++i)
            f.ipField(i)->setText(ip.at(i));
    };
    struct Action {
        const char *name;
        Maintenance needs;
        std::function<void(Trelojes &)> prepare; // at a level that allows it
        std::function<void(Trelojes &)> run;     // at the level of the case
    };
    // Adding and editing come in two forms. In the first, everything runs at the level of the
    // case, so the opening step can already refuse. In the second, the edit is begun and filled in
    // at level 4 and the level drops before grabar, so the save has to check again by itself.
    // "Eliminar" is a single step.
    const Action actions[] = {
        {"Agregar", Maintenance::Add, [](Trelojes &) {}, [&](Trelojes &f) {
             f.agregar();
             fill(f);
             f.grabar();
         }},
        {"Grabar nuevo", Maintenance::Add, [&](Trelojes &f) {
             f.agregar();
             fill(f);
         },
         [](Trelojes &f) { f.grabar(); }},
        {"Editar", Maintenance::Edit, [](Trelojes &) {}, [&](Trelojes &f) {
             f.editar();
             fill(f);
             f.grabar();
         }},
        {"Grabar cambios", Maintenance::Edit, [&](Trelojes &f) {
             f.editar();
             fill(f);
         },
         [](Trelojes &f) { f.grabar(); }},
        {"Eliminar", Maintenance::Delete, [](Trelojes &) {}, [](Trelojes &f) { f.eliminar(); }},
    };
    for (const Action &a : actions)
        for (int level = 1; level <= 4; ++level) {
            SCOPED_TRACE(QStringLiteral("%1 at level %2").arg(QLatin1String(a.name)).arg(level).toStdString());
            db->exec("DELETE FROM zfreloj");
            // Level 4 is set again for every case, because the store checks the level as well and
            // would refuse to insert the starting terminal at the low level left by the case
            // before.
            globals().NNIVELACCESO = 4;
            ASSERT_TRUE(PunchStore(*modulo).insertTerminal({"001", "PUERTA", "T", "10.0.0.5", "ZK", "", "", "", ""}));
            const QString before = stored();
            Trelojes form;
            form.selectRow(0);
            a.prepare(form);
            // The level changes after the form is open and prepared, so what the form worked out
            // when it was built no longer holds, and the handler has to look at the current value.
            globals().NNIVELACCESO = level;
            a.run(form);
            // The comparison works both ways: the register must change where the level allows the
            // action and must stay the same where it does not. An action that refused everybody
            // would fail here just like one that refused nobody.
            EXPECT_EQ(stored() != before, levelAllows(a.needs, level)) << stored().toStdString();
        }

    // "Eliminar Admin" takes the administrators off the terminal: below the deletion level
    // nothing is tried (no connection, no box). The terminal emulator's tests clear them at
    // the deletion level.
    for (int level = 1; level <= 3; ++level) {
        db->exec("DELETE FROM zfreloj");
        globals().NNIVELACCESO = 4;
        ASSERT_TRUE(PunchStore(*modulo).insertTerminal({"001", "PUERTA", "T", "127.0.0.1", "ZK", "", "", "", ""}));
        Trelojes form;
        form.selectRow(0);
        globals().NNIVELACCESO = level;
        // Boxes from loading the form or selecting the row are dropped, so an empty list
        // afterwards speaks of eliminarAdmin alone.
        boxes.clear();
        form.eliminarAdmin();
        EXPECT_TRUE(boxes.boxes().isEmpty()) << level;
    }

    // The store refuses on its own.
    const QString before = stored();
    // Calls the store without a form in between. At level 3 a deletion is refused, and at level 2
    // an insert and an update are refused too, so terminal 001, left by the loop above, must be
    // unchanged at the end.
    PunchStore store(*modulo);
    globals().NNIVELACCESO = 3;
    EXPECT_FALSE(store.deleteTerminal("001"));
    globals().NNIVELACCESO = 2;
    EXPECT_FALSE(store.insertTerminal({"002", "OTRO", "T", "10.0.0.6", "ZK", "", "", "", ""}));
    EXPECT_FALSE(store.updateTerminal({"001", "OTRO", "T", "10.0.0.6", "ZK", "", "", "", ""}));
    EXPECT_EQ(stored(), before);
    // The level is global and the fixture does not set it, so the test must not leave behind the 2
    // it used last.
    globals().NNIVELACCESO = 5;
}

// "Agregar" after a terminal of either name mode was shown: the new terminal has neither
// mode chosen.
TEST_F(CollectionFormsTest, ANewTerminalHasNeitherNameModeChosen)
{
    // One terminal of each type, so that both modes are tried: row 0, type T, checks the nameDni
    // button, and row 1, type F, checks "Graba Codigo + Nombre".
    db->exec("INSERT INTO zfreloj (zfnumero,zfnombre,zftipo,zfip,zfcom) VALUES"
             " ('001','PUERTA','T','10.0.0.5','ZK'), ('002','COMEDOR','F','10.0.0.6','ZK')");
    registerCollectionForms();
    for (const int shown : {0, 1}) {
        SCOPED_TRACE(shown);
        const bool opened = test::openRegistered<Trelojes>("Trelojes", [&](Trelojes &form) {
            QRadioButton *byName = nullptr;
            for (QRadioButton *b : form.findChildren<QRadioButton *>())
                if (b->text() == "Graba Codigo + Nombre")
                    byName = b;
            ASSERT_NE(byName, nullptr);
            form.selectRow(shown);
            // Proves that a mode was chosen before the new terminal is begun. Without this,
            // finding both buttons unchecked afterwards would say nothing about "Agregar".
            ASSERT_TRUE((shown == 0 ? form.nameDni() : byName)->isChecked());
            QToolBar *tools = form.findChild<QToolBar *>();
            QAction *agregar = nullptr;
            for (QAction *a : tools->actions())
                if (a->text() == " Agregar ")
                    agregar = a;
            ASSERT_NE(agregar, nullptr);
            // A real click on the button does nothing when the button is disabled, so this also
            // proves that "Agregar" can be used at this point.
            QTest::mouseClick(tools->widgetForAction(agregar), Qt::LeftButton);
            EXPECT_EQ(form.codigo()->text(), "003");
            // By default Qt does not let the checked button of an exclusive set be unchecked with
            // setChecked(false), so clearing both modes takes more than that call. A plain reset
            // in the form would leave the old terminal's mode standing.
            EXPECT_FALSE(form.nameDni()->isChecked());
            EXPECT_FALSE(byName->isChecked());
            EXPECT_TRUE(form.nameDni()->isEnabled());
        });
        EXPECT_TRUE(opened);
    }
    formOpeners().clear();
}

} // namespace

namespace {

// The help topics the program offers, and what the forms asked to show.
class RecordingHelp final : public HelpService {
public:
    // Registers itself as the program's help service for as long as it lives. The destructor sets
    // the service to null and does not bring back an earlier one, so two of these must not
    // overlap: the first to go would unregister the other.
    explicit RecordingHelp(QStringList topics) : m_topics(std::move(topics)) { setHelpService(this); }
    ~RecordingHelp() override { setHelpService(nullptr); }
    // The match is exact, including case, so a topic that a form spells differently counts as
    // missing.
    bool hasTopic(const QString &topic) const override { return m_topics.contains(topic); }
    void show(const QString &topic, const QString &caption, QWidget *) override { shown << topic + " | " + caption; }
    QStringList shown;

private:
    QStringList m_topics;
};

// Compares the full text with its spaces, so "Ayuda" does not find " Ayuda ". Null means that no
// such action exists, and the help test uses that as its answer to whether the button is offered.
QAction *actionNamed(const QList<QAction *> &actions, const QString &text)
{
    for (QAction *a : actions)
        if (a->text() == text)
            return a;
    return nullptr;
}

// Lists entries as "menu/item", and a form without a menu bar gives an empty list. Each entry on
// the bar has to be a menu, because its menu() is used without a check.
QStringList menuItems(const QWidget &form)
{
    QStringList out;
    if (const QMenuBar *bar = form.findChild<QMenuBar *>())
        for (const QAction *m : bar->actions())
            for (const QAction *a : m->menu()->actions())
                out << m->text() + "/" + a->text();
    return out;
}

void screenshot(QWidget &form)
{
    EXPECT_THAT(test::saveScreenshot(form, form.objectName()), testing::IsEmpty()) << form.objectName().toStdString();
}

struct HelpCase {
    const char *formClass;
    // A function and not a ready form, because each case builds its form twice: once with no topic
    // registered and once with its own topic.
    std::function<std::unique_ptr<QDialog>()> make;
    const char *toolText;
    const char *topic;
    const char *caption;
    bool inMenu;
    bool always; // offered also when the topic is missing
};

TEST_F(CollectionFormsTest, EveryCollectionFormOffersItsHelpTopic)
{
    db->exec("INSERT INTO zfreloj (zfnumero,zfnombre,zfip,zfcom) VALUES ('001','PUERTA','10.0.0.5','ZK')");
    const HelpCase cases[] = {
        {"Trelojes", [] { return std::make_unique<Trelojes>(); }, "Ayuda", "Dispositivos",
         "Ayuda Mantenimiento de Dispositivos", true, false},
        {"Timportarreloji", [] { return std::make_unique<Timportarreloji>(); }, " Ayuda ", "Descargar desde dispositivo",
         "Ayuda Descargar desde Dispostivos", true, false},
        {"Timportarusb", [] { return std::make_unique<Timportarusb>(); }, " Ayuda ", "Descargar USB",
         "Ayuda Descargar desde USB", false, true},
        {"Timportarint", [] { return std::make_unique<Timportarint>(); }, " Ayuda ", "Descargar Web",
         "Ayuda Descargar desde Webserver", false, true},
        {"Tprocesarmarcas", [] { return std::make_unique<Tprocesarmarcas>(); }, " Ayuda ", "Procesar Marcas",
         "Ayuda Procesar Marcas", false, false},
        {"TprocesarReloj", [] { return std::make_unique<TprocesarReloj>(); }, "Ayuda", "Procesar Reloj",
         "Ayuda Procesar Reloj", true, false},
    };
    for (const HelpCase &c : cases) {
        SCOPED_TRACE(c.formClass);
        {
            // Declared before the form, so the form is destroyed first and the service is there
            // for its whole life. The inner block ends before the second service is made, as the
            // destructor of this one would otherwise unregister it.
            RecordingHelp none({});
            const auto form = c.make();
            const QToolBar *bar = form->findChild<QToolBar *>();
            ASSERT_NE(bar, nullptr);
            // The USB and web imports keep their help button even without the topic, while the
            // other four forms must leave it out.
            EXPECT_EQ(actionNamed(bar->actions(), c.toolText) != nullptr, c.always) << "without the topic";
        }
        RecordingHelp help({QString::fromUtf8(c.topic)});
        const auto form = c.make();
        EXPECT_EQ(form->objectName(), c.formClass);
        QAction *tool = actionNamed(form->findChild<QToolBar *>()->actions(), c.toolText);
        ASSERT_NE(tool, nullptr);
        tool->trigger();
        // Comparing with a list of one also proves that a single trigger asks for help once.
        EXPECT_EQ(help.shown, QStringList{QString::fromUtf8(c.topic) + " | " + c.caption});
        const QStringList items = menuItems(*form);
        // Menu entries say "Ayuda" without padding even where the tool bar says " Ayuda ", as in
        // Timportarreloji, so the search cannot reuse toolText.
        const bool menuHelp = std::any_of(items.cbegin(), items.cend(),
                                          [](const QString &item) { return item.endsWith("/Ayuda"); });
        EXPECT_EQ(menuHelp, c.inMenu);
        screenshot(*form);
    }
}

TEST_F(CollectionFormsTest, ZeroMinuteFormHasItsMenuLabelAndThreeDigitDevice)
{
    db->exec("INSERT INTO personal (codperson,nomperson,activo) VALUES ('00000007','LUIS','S')");
    // The device is stored here as a bare 5 and must come out as 005 both in the grid and in
    // asiste.
    db->exec("INSERT INTO fmarcas (codperson,fecha,hora,device) VALUES ('00000007',CURDATE(),'09:00:00','5')");
    TprocesarReloj form;
    // No help service is registered in this test, so the menu has just these two items. With its
    // topic available, the same form also has "Ayuda" there, as the help test expects.
    EXPECT_EQ(menuItems(form), (QStringList{"Mantenimiento/Procesar", "Mantenimiento/Salir"}));
    EXPECT_EQ(form.stateLabel()->text(), "Sin Procesar");
    form.procesar(); // the 6-minute entry: no questions
    EXPECT_EQ(boxes.count("ask"), 0);
    ASSERT_EQ(form.grid()->rowCount(), 1);
    EXPECT_EQ(form.grid()->text(0, 3), "005");
    EXPECT_EQ(db->scalar("SELECT equipo FROM asiste WHERE codpersona='00000007'").toString(), "005");
    EXPECT_TRUE(boxes.has("Se han generado las Marcas de Asistencia , Se han Omitido las duplicadas "));
    EXPECT_EQ(form.stateLabel()->text(), "Data Procesada ");
    EXPECT_TRUE(form.memo()->toPlainText().contains("Proceso Finalizado"));
}

// A collection form whose loading fails, or that finds nothing to work on, says so and its
// opener never shows it; with its table back, the same opener shows it.
TEST_F(CollectionFormsTest, AFormThatCannotLoadIsNeverShown)
{
    struct Case {
        const char *form, *table, *text;
        bool opensWithIt; // the form needs nothing more than the fixture's tables
    };
    const Case cases[] = {
        {"Trelojes", "zfreloj", "Error al Cargar Listado de Relojes", true},
        {"TManhuella", "zfreloj", "Error al Cargar los Relojes", true},
        {"TMonitoreo", "zfreloj", "Error al cargar relojes", true},
        {"TAlarma", "zfreloj", "Error al cargar relojes", true},
        {"TChequeousuarios", "zfreloj", "Error al cargar personal", false},
        {"TManFuncion2", "gfuncion", "Error al cargar funciones", true},
    };
    // The fixture creates four tables and gfuncion is not among them, so the TManFuncion2 case
    // would have nothing to rename.
    createSchemaTable(*db, "gfuncion");
    registerCollectionForms();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.form);
        boxes.clear();
        // Renaming makes the query fail while keeping the table for later. It has to be renamed
        // back before the next case, because most cases use zfreloj, and the fixture recreates
        // tables under their plain names and would not remove one left as zfreloj_aparte.
        db->exec(QStringLiteral("RENAME TABLE %1 TO %1_aparte").arg(QLatin1String(c.table)));
        EXPECT_EQ(test::timesShownByOpener(QString::fromLatin1(c.form)), 0);
        EXPECT_TRUE(boxes.has(QString::fromLatin1(c.text)));
        db->exec(QStringLiteral("RENAME TABLE %1_aparte TO %1").arg(QLatin1String(c.table)));
        if (c.opensWithIt) {
            EXPECT_EQ(test::timesShownByOpener(QString::fromLatin1(c.form)), 1);
        }
    }
    // The user check without staff to check.
    boxes.clear();
    // No test data was put into personal, so with zfreloj back in place loading succeeds but finds
    // nobody to check. That is why this form is marked false in the table above.
    EXPECT_EQ(test::timesShownByOpener(QStringLiteral("TChequeousuarios")), 0);
    EXPECT_TRUE(boxes.has(QStringLiteral("No hay Data Disponible")));
    formOpeners().clear();
}

// The only box of a step that failed, when it begins with `text` (the reason after it).
QString onlyBox(const test::RecordingMessages &boxes)
{
    // With any number of boxes other than one, the result is a text such as "2 boxes". It matches
    // no expected text, and the failure output then shows the count.
    return boxes.boxes().size() == 1 ? boxes.boxes().first().text : QStringLiteral("%1 boxes").arg(boxes.boxes().size());
}

// A form that cannot load names the step that failed in one box, with the server's reason:
// its start, when there is no server to reach, or its list, when the server refuses it; its
// opener never shows it.
TEST_F(CollectionFormsTest, ALoadThatFailsNamesItsStepInOneBox)
{
    struct Case {
        const char *form;
        bool noDatabase; // else the table is renamed
        const char *table;
        const char *text;
    };
    const Case cases[] = {
        {"Trelojes", true, nullptr, "Error al Iniciar Mantenimiento de Relojes\n"},
        {"Trelojes", false, "zfreloj", "Error al Cargar Listado de Relojes\n"},
        {"TManhuella", true, nullptr, "Error al ingresar a Registro de Huellas\n"},
        {"TManhuella", false, "zfreloj", "Error al Cargar los Relojes\n"},
    };
    registerCollectionForms();
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.form) + (c.noDatabase ? " without a database" : " without its table"));
        boxes.clear();
        // The two kinds of failure strike at different steps: with no database to reach the form
        // fails at its start, and with a renamed table it connects and fails at its list. Each has
        // its own words.
        if (c.noDatabase)
            db->writeConnectionFileToNoDatabase();
        else
            db->exec(QStringLiteral("RENAME TABLE %1 TO %1_aparte").arg(QLatin1String(c.table)));
        EXPECT_EQ(test::timesShownByOpener(QString::fromLatin1(c.form)), 0);
        // The connection or the table is put back before the checks, so a failed check cannot
        // leave the next case without it.
        if (c.noDatabase)
            db->writeConnectionFile();
        else
            db->exec(QStringLiteral("RENAME TABLE %1_aparte TO %1").arg(QLatin1String(c.table)));
        const QString shown = onlyBox(boxes);
        // The expected texts end with a line break, so this also proves that the form's words
        // stand on their own line with the reason below them.
        EXPECT_TRUE(shown.startsWith(QLatin1String(c.text))) << shown.toStdString();
        // Cases without a database have a null table and nothing to look for. In the others, the
        // missing table's name shows that the server's own message reached the box.
        if (c.table) {
            EXPECT_TRUE(shown.contains(QLatin1String(c.table))) << "the server's reason";
        }
    }
    formOpeners().clear();
}

// The register's hidden connection type: a terminal marked "USB" is not tested.
TEST_F(CollectionFormsTest, ATerminalMarkedUsbIsNotTested)
{
    db->exec("INSERT INTO zfreloj (zfnumero,zfnombre,zfip,zfcom) VALUES ('001','PUERTA','10.0.0.5','ZK')");
    registerCollectionForms();
    EXPECT_TRUE(test::openRegistered<Trelojes>("Trelojes", [&](Trelojes &form) {
        EXPECT_FALSE(form.usbLink()->isVisible());
        EXPECT_FALSE(form.usbLink()->isChecked());
        form.selectRow(0);
        // Set from the test because the control is hidden and an operator has no way to tick it.
        form.usbLink()->setChecked(true);
        boxes.clear();
        form.test();
        EXPECT_EQ(onlyBox(boxes), QStringLiteral("El reloj seleccionado es por USB"));
        // The connecting message must not have appeared: the USB check has to stop the test before
        // it announces an attempt.
        EXPECT_NE(form.message()->text(), QStringLiteral("Intentando Conectar con Reloj PUERTA"));
    }));
    formOpeners().clear();
}

// The download form carries the earlier form's controls, hidden: the minute list and its
// options, the schedule group, and "Descargar de todos los Relojes", which while ticked
// takes the chosen terminal away.
TEST_F(CollectionFormsTest, TheDownloadFormCarriesTheHiddenControlsOfTheEarlierForm)
{
    globals().ARELOJES = {{"001", "PUERTA", "F", "10.0.0.5", "ZK", "", "4370", "S"}};
    registerCollectionForms();
    EXPECT_TRUE(test::openRegistered<Timportarreloji>("Timportarreloji", [](Timportarreloji &form) {
        EXPECT_EQ(form.allTerminals()->text(), QStringLiteral("Descargar de todos los Relojes"));
        EXPECT_FALSE(form.allTerminals()->isVisible());
        EXPECT_EQ(form.minutes()->placeholderText(), QStringLiteral("[MINUTOS]"));
        // No minute is chosen at the start, so the list shows its placeholder and the current text
        // is empty although it holds 15 entries. The last, at index 14, is "15 MIN".
        EXPECT_EQ(form.minutes()->currentText(), QString());
        EXPECT_EQ(form.minutes()->count(), 15);
        EXPECT_EQ(form.minutes()->itemText(14), QStringLiteral("15 MIN"));
        EXPECT_FALSE(form.minutes()->isVisible());
        QStringList options;
        for (const QRadioButton *b : form.findChildren<QRadioButton *>())
            options << b->text();
        // This covers every radio button of the form in child order, so it fails as well when one
        // is added elsewhere on the form.
        EXPECT_EQ(options, (QStringList{"1 Min", "2 Min", "3 Min", "4 Min", "5 Min", "Horario Habitual "}));
        form.terminals()->setCurrentIndex(1);
        // Ticking the box both disables the list and moves it from PUERTA at index 1 back to the
        // prompt, so no single terminal stays chosen. Unticking enables the list again.
        form.allTerminals()->setChecked(true);
        EXPECT_FALSE(form.terminals()->isEnabled());
        EXPECT_EQ(form.terminals()->currentText(), QStringLiteral("[SELECCIONE UN RELOJ]"));
        form.allTerminals()->setChecked(false);
        EXPECT_TRUE(form.terminals()->isEnabled());
    }));
    globals().ARELOJES.clear();
    formOpeners().clear();
}

// A run of the zero-minute form that fails says so in the form's words, in one box, and the
// form closes: raw punches the server cannot read, or a table that takes no more rows.
TEST_F(CollectionFormsTest, AFailedZeroMinuteRunSaysSoAndClosesTheForm)
{
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    db->exec("INSERT INTO personal (codperson,nomperson,dniperson,activo,horario) VALUES ('00000001','ANA','1','S','01')");
    db->exec(QStringLiteral("INSERT INTO fmarcas (codperson,fecha,hora,device) VALUES ('00000001','%1','08:00:00','001')")
                 .arg(today));
    struct Case {
        const char *name;
        const char *before, *after;
        const char *text;
    };
    // The first case takes the raw punches away, so reading them fails. The second leaves reading
    // alone and makes each insert into asiste fail with error 1114, MySQL's number for a full
    // table, which the form must report in different words from the general failure.
    const Case cases[] = {
        {"raw punches unreadable", "RENAME TABLE fmarcas TO fmarcas_aparte", "RENAME TABLE fmarcas_aparte TO fmarcas",
         "Error al procesar datos de reloj\n"},
        {"table full",
         "CREATE TRIGGER asiste_full BEFORE INSERT ON asiste FOR EACH ROW SIGNAL SQLSTATE 'HY000'"
         " SET MYSQL_ERRNO = 1114, MESSAGE_TEXT = 'The table ''asiste'' is full'",
         "DROP TRIGGER asiste_full", "Error al procesar datos de reloj. El servidor no acepta mas datos"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        TprocesarReloj form;
        form.show();
        // Any entry but the first avoids the questions of the zero-minute window. They would be
        // recorded as boxes too, and onlyBox would no longer find just one.
        form.minutes()->setCurrentIndex(1);
        // The fault is introduced after the form is built and shown, so it strikes the run and not
        // the loading. It is undone before the checks, and the next case starts with both tables
        // in order.
        db->exec(QString::fromLatin1(c.before));
        form.procesar();
        db->exec(QString::fromLatin1(c.after));
        const QString shown = onlyBox(boxes);
        EXPECT_TRUE(shown.startsWith(QLatin1String(c.text))) << shown.toStdString();
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(count("SELECT COUNT(*) FROM asiste"), 0);
    }
}

// A push of users whose terminal the register cannot give ends the run with the form's
// words and the server's reason; nothing is sent.
TEST_F(CollectionFormsTest, APushWhoseRegisterCannotBeReadEndsTheRun)
{
    db->exec("INSERT INTO zfreloj (zfnumero,zfnombre,zfip,zfcom) VALUES ('001','PUERTA','10.0.0.5','ZK')");
    db->exec("INSERT INTO personal (codperson,nomperson,dniperson,activo) VALUES ('00000001','ANA','11111111','S')");
    // The whole set of program variables is copied and put back at the end, so the raised level
    // does not reach later tests.
    const ProgramVariables saved = globals();
    globals().NNIVELACCESO = 5;
    registerCollectionForms();
    EXPECT_TRUE(test::openRegistered<TManhuella>("TManhuella", [&](TManhuella &form) {
        form.chooseEmployees({QStringLiteral("00000001")});
        form.chooseTerminals({1});
        // Renamed once the form is open and the employee and terminal are chosen, so all of that
        // works and the first to miss the table is the push itself.
        db->exec("RENAME TABLE zfreloj TO zfreloj_aparte");
        boxes.clear();
        // A yes is queued for the first question and a no for a second one.
        boxes.answer(true);
        boxes.answer(false);
        form.mRegistrar();
        db->exec("RENAME TABLE zfreloj_aparte TO zfreloj");
        // Questions are left out, and what remains must be a single message. Title and text are
        // joined with "|" so that one comparison covers both.
        QStringList stops;
        for (const auto &b : boxes.boxes())
            if (b.kind != QLatin1String("ask"))
                stops << b.title + QLatin1Char('|') + b.text;
        // Ends the lambda when the count is wrong, since the lines below read stops[0], which an
        // empty list does not have. The joined list shows which boxes came up instead.
        ASSERT_EQ(stops.size(), 1) << stops.join(QLatin1String(" / ")).toStdString();
        EXPECT_TRUE(stops[0].startsWith(QLatin1String("Aviso|Error al Registrar Usuario, porfavor intente nuevamente\n")))
            << stops[0].toStdString();
        EXPECT_TRUE(stops[0].contains(QLatin1String("zfreloj")));
    }));
    globals() = saved;
    formOpeners().clear();
}

} // namespace
