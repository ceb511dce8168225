// The staff browse over the test database: who is listed, the fingerprint mark, the
// active filter, deleting, the revision list, the punch review hand-over and the popups.

#include "Foredicionpersonal.h"
#include "OpenRegistered.h"
#include "PersonnelFixture.h"
#include "PersonnelForms.h"
#include "StaffListModel.h"
#include "TPERSONAL.h"

#include <gmock/gmock.h>

#include "mainwindow/FormOpeners.h"
#include "mainwindow/PunchReviewRequest.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QSqlQuery>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QTableView>
#include <QTimer>
#include <QToolBar>

using namespace velmor;

namespace {

class StaffBrowseTest : public test::PersonnelFixture {
protected:
    // Reads the codes in the order of the staff model. The grid may be sorted differently, so
    // tests about what the operator sees go through the grid's own model.
    static QStringList codes(const TPERSONAL &form)
    {
        QStringList out;
        for (const QVariantList &r : form.staffModel()->rows())
            out << r.value(0).toString();
        return out;
    }
};

TEST_F(StaffBrowseTest, GrantsDecideWhoIsListed)
{
    addEmployee("00000001", "ANA", "EMP01", "GRU01", "OPC01");
    addEmployee("00000002", "BETO", "EMP02", "GRU01", "OPC01");
    addEmployee("00000003", "CARLA", "E3", "G3", "O3");
    struct Case {
        const char *what;
        QStringList grants; // "empresa,grupo,opcion"
        QStringList listed;
    };
    const Case cases[] = {
        {"no grant rows", {}, {"00000001", "00000002", "00000003"}},
        {"one grant", {"EMP01,GRU01,OPC01"}, {"00000001"}},
        {"lower-case grant", {"emp02,gru01,opc01"}, {"00000002"}},
        {"short codes padded", {"e3,g3,o3"}, {"00000003"}},
        {"no match", {"EMP09,GRU01,OPC01"}, {}},
    };
    for (const Case &c : cases) {
        // The grants of the previous case must go first, since every row left in the table would
        // widen the list.
        db->exec("DELETE FROM csystem");
        for (const QString &g : c.grants) {
            const QStringList p = g.split(',');
            // The table takes group, option and company in that order after the operator, while
            // the cases name the company first. That is why p[0] goes in last.
            db->exec(QStringLiteral("INSERT INTO csystem VALUES ('ANA','%1','%2','%3')").arg(p[1], p[2], p[0]));
        }
        // A new form for each case, because the list is read while the form is being made. Without
        // any grant rows the operator sees everybody; a grant that matches nobody gives an empty
        // list.
        TPERSONAL form;
        EXPECT_EQ(codes(form), c.listed) << c.what;
    }
}

TEST_F(StaffBrowseTest, AnEmptyListSaysSoWhenShown)
{
    addEmployee("00000001", "ANA");
    // The grant names a company that no employee belongs to. Without this row the list would hold
    // everybody.
    db->exec("INSERT INTO csystem VALUES ('ANA','GRU01','OPC01','EMP09')");
    TPERSONAL form;
    form.show();
    EXPECT_TRUE(boxes.has("[No hay datos de personal a su cargo]"));
    EXPECT_TRUE(form.isVisible()); // the form stays open
}

TEST_F(StaffBrowseTest, FingerprintRowsAndNamesakesListEachEmployeeOnce)
{
    addEmployee("00000002", "LUIS PEREZ");
    addEmployee("00000001", "LUIS PEREZ");
    addEmployee("00000003", "ANA");
    // Three finger rows for one employee. If the list simply joined them, the code 00000001 would
    // appear three times.
    for (const char *finger : {"1", "2", "3"})
        db->exec(QStringLiteral("INSERT INTO hphuella (codperson, ndedo, zfcom) VALUES ('00000001','%1','QN')")
                     .arg(QLatin1String(finger)));
    TPERSONAL form;
    // Sorted by name and, for equal names, by code: 00000001 comes before 00000002 although it was
    // added later.
    EXPECT_EQ(codes(form), (QStringList{"00000003", "00000001", "00000002"}));
    EXPECT_EQ(form.staffModel()->rows().at(1).value(staff::Huella), "OK");
    EXPECT_EQ(form.staffModel()->rows().at(0).value(staff::Huella), "XX");
    EXPECT_EQ(form.staffModel()->rows().at(0).value(staff::Tipo), "Empleado");
    // A missing time is shown as dashes with a trailing blank, not as an empty cell.
    EXPECT_EQ(form.staffModel()->rows().at(0).value(staff::Ingreso1), "--:-- ");
}

TEST_F(StaffBrowseTest, TheGridListsByNameAndStartsOnTheFirstName)
{
    // Neither the codes' order nor its reverse.
    addEmployee("00000001", "BRAVO, ANA");
    addEmployee("00000002", "ZEVALLOS, RAUL");
    addEmployee("00000003", "MORALES, LUIS");
    TPERSONAL form;
    form.show();
    // The grid's model is asked, not the staff model, because the test is about the rows in the
    // order they are shown.
    const QAbstractItemModel *shown = form.grid()->model();
    QStringList rows;
    for (int r = 0; r < shown->rowCount(); ++r)
        rows << shown->index(r, 1).data().toString().trimmed() + " " + shown->index(r, 0).data().toString();
    EXPECT_EQ(rows, (QStringList{"BRAVO, ANA 00000001", "MORALES, LUIS 00000003", "ZEVALLOS, RAUL 00000002"}));
    ASSERT_TRUE(form.grid()->currentIndex().isValid());
    EXPECT_EQ(form.grid()->currentIndex().row(), 0);
}

// Every load fits the columns to its rows: the first employee added to an empty list is
// shown whole, not in the widths of the empty list.
TEST_F(StaffBrowseTest, EveryLoadFitsTheColumnsToItsRows)
{
    // The add action opens the employee form through the registered openers, so they have to be in
    // place before it is triggered.
    registerPersonnelForms();
    bool added = false;
    std::vector<std::string> cut;
    const bool opened = test::openRegistered<TPERSONAL>(QStringLiteral("TPERSONAL"), [&](TPERSONAL &browse) {
        QTimer poll;
        poll.setInterval(10);
        // The employee form is modal and holds up trigger() below until it closes. The timer keeps
        // running inside that wait, so it can find the form, fill it and save it.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (auto *form = qobject_cast<Foredicionpersonal *>(QApplication::activeModalWidget())) {
                // Stopped before anything else, so that a later tick cannot fill and save the form
                // a second time.
                poll.stop();
                form->field("nomperson")->setText("MARIA DEL CARMEN LOPEZ DE LAS CASAS");
                form->field("dniperson")->setText("40506070");
                form->empresa()->setCurrentIndex(1);
                form->mGrabar();
                added = true;
            }
        });
        poll.start();
        browse.action("A&gregar")->trigger();
        QApplication::processEvents();
        ASSERT_EQ(browse.staffModel()->rows().size(), 1);
        // Taken as the base view because sizeHintForColumn is public there but protected in the
        // table view.
        const QAbstractItemView &grid = *browse.grid();
        for (int c = 0; c < grid.model()->columnCount(); ++c)
            if (!browse.grid()->isColumnHidden(c) && browse.grid()->columnWidth(c) < grid.sizeHintForColumn(c))
                cut.push_back((grid.model()->headerData(c, Qt::Horizontal).toString() + ": "
                               + QString::number(browse.grid()->columnWidth(c)) + " of "
                               + QString::number(grid.sizeHintForColumn(c)) + " px")
                                  .toStdString());
    });
    // The openers are shared by the whole program. Clearing them keeps later tests from finding
    // forms registered here.
    formOpeners().clear();
    ASSERT_TRUE(opened);
    // Shows that the timer did find the form. Without this, an employee form that did not open
    // would be harder to tell from a failed load.
    EXPECT_TRUE(added);
    EXPECT_THAT(cut, testing::IsEmpty());
}

TEST_F(StaffBrowseTest, OnlyActiveStaffUnlessUnchecked)
{
    addEmployee("00000001", "ANA", "EMP01", "GRU01", "OPC01", "N");
    TPERSONAL form;
    EXPECT_TRUE(codes(form).isEmpty());
    // Changing the check box reloads the list by itself; no other call is needed.
    form.soloActivos()->setChecked(false);
    ASSERT_EQ(codes(form), QStringList{"00000001"});
    const QBrush brush = form.staffModel()->index(0, 1).data(Qt::ForegroundRole).value<QBrush>();
    // Inactive staff stand out in red once they are listed.
    EXPECT_EQ(brush.color(), QColor(Qt::red));
}

TEST_F(StaffBrowseTest, ShowingARowFillsThePanelAndTheRevisionList)
{
    addEmployee("00000001", "ANA");
    db->exec("UPDATE personal SET dirperson='AV. SOL 1', mail='ana@x.pe', cargperson='JEFA'");
    // With the end on the 5th, the rows of the 1st, 5th and 6th are shown and that of the 7th is
    // not. The fourth row shows that only one day is added after the end.
    for (const char *day : {"2014-03-01", "2014-03-05", "2014-03-06", "2014-03-07"})
        db->exec(QStringLiteral("INSERT INTO bpdata (codigo, fecha, dia, marca1, marca2, observaci, ing1, sal1, ing2)"
                                " VALUES ('00000001','%1','LUN','08:00','17:00','DESCANSO','08:00','12:00','')")
                     .arg(QLatin1String(day)));
    TPERSONAL form;
    form.revision()->setChecked(true);
    form.fechaInicio()->setDate(QDate(2014, 3, 1));
    form.fechaFinal()->setDate(QDate(2014, 3, 5));
    // Fills the panel and, as the revision box is checked, reads the days of the chosen period.
    // The dates are therefore set before it.
    form.showRow(0);
    EXPECT_EQ(form.field("Datos Ubicacion/Direccion")->text(), "AV. SOL 1");
    EXPECT_EQ(form.field("Documentacion/Cargo")->text(), "JEFA");
    ASSERT_EQ(form.revisionModel()->days().size(), 3); // the day after the end is shown too
    EXPECT_EQ(form.revisionModel()->days().last().diaMes, "06");
    form.mDetalle(0);
    ASSERT_FALSE(boxes.boxes().isEmpty());
    EXPECT_EQ(boxes.boxes().last().title, "Ampliacion de Informacion");
    // Punches that were not made leave blanks in the first line. The second schedule entry is
    // empty, so just one stretch, 08:00 to 12:00, is listed.
    EXPECT_EQ(boxes.boxes().last().text, "Marcaciones Registradas \r\n08:00  17:00        \r\nObs :  DESCANSO"
                                         "\r\n\r\nProgramacion del Dia   \r\n08:00 a 12:00");
}

TEST_F(StaffBrowseTest, TheStoredPhotoIsShownWhenAsked)
{
    addEmployee("00000001", "ANA");
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    QSqlQuery q(db->connection());
    q.prepare("INSERT INTO fpersonal (codperson, fimagen) VALUES ('00000001', ?)");
    // The photo is stored as text: "0x" followed by upper-case hex digits, the form that photoText
    // writes.
    q.addBindValue(QByteArray("0x") + png.toHex().toUpper());
    ASSERT_TRUE(q.exec());
    TPERSONAL form;
    EXPECT_FALSE(form.photoShown());
    // Ticking the box is enough to show the photo of the current row; the row need not be chosen
    // again.
    form.verImagen()->setChecked(true);
    EXPECT_TRUE(form.photoShown());
}

TEST_F(StaffBrowseTest, AnularAsksTwiceWithPunchesAndKeepsTheRecords)
{
    addEmployee("00000001", "ANA");
    addEmployee("00000002", "BETO");
    // BETO has a punch, and that is what brings the second question. The rows in fpersonal and
    // nivelpersonal show below which records go with him.
    db->exec("INSERT INTO asiste (codpersona, fecha, hora) VALUES ('00000002','2014-03-01','08:00:00')");
    db->exec("INSERT INTO fpersonal (codperson, fimagen) VALUES ('00000002','0x00')");
    db->exec("INSERT INTO nivelpersonal VALUES ('00000002','GRU01','OPC01','EMP01')");
    TPERSONAL form;
    form.selectRow(1);
    // The first round answers "No" at once and sees one question. The second answers "Yes" and
    // then "No" and sees two. In both the employee must still be there.
    for (bool first : {false, true}) {
        boxes.clear();
        boxes.answer(first);
        if (first)
            boxes.answer(false);
        form.mAnular();
        EXPECT_EQ(boxes.count("ask"), first ? 2 : 1);
        EXPECT_EQ(count("SELECT COUNT(*) FROM personal"), 2);
    }
    boxes.clear();
    form.mAnular(); // yes, yes
    EXPECT_EQ(boxes.count("ask"), 2);
    EXPECT_TRUE(boxes.has("Registro Fue Eliminado Correctamente"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM personal"), 1);
    // The photo goes with the employee, while his punches and his membership stay.
    EXPECT_EQ(count("SELECT COUNT(*) FROM fpersonal"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM asiste"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM nivelpersonal"), 1);
    // The deleted row was the last: the new last row is selected.
    EXPECT_EQ(form.currentRow().value(0), "00000001");
}

// After "Anular" the grid keeps its place: the row selected next is the one that now stands
// where the deleted one stood, in the grid's order, not in the order the list was read.
TEST_F(StaffBrowseTest, AfterAnularTheRowAtThatPlaceInTheGridIsSelected)
{
    struct Case {
        int sortColumn;
        Qt::SortOrder order;
        const char *deleted, *next;
    };
    // In the first case 00000003 stands second in 4 3 2 1, and after it goes 00000002 takes that
    // place. In the second, the last row goes and the list ends at 00000002. In the third, CARLA
    // moves up to BETO's place.
    const Case cases[] = {
        {0, Qt::DescendingOrder, "00000003", "00000002"}, // a click on the code header, twice: 4 3 2 1
        {0, Qt::DescendingOrder, "00000001", "00000002"}, // the last row: the new last one
        {1, Qt::AscendingOrder, "00000002", "00000003"},  // by name
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.deleted);
        // Each case starts from the same four employees, since the one before it deleted one.
        db->exec("DELETE FROM personal");
        addEmployee("00000001", "ANA");
        addEmployee("00000002", "BETO");
        addEmployee("00000003", "CARLA");
        addEmployee("00000004", "DANIEL");
        TPERSONAL form;
        form.show();
        form.grid()->sortByColumn(c.sortColumn, c.order);
        const QAbstractItemModel *shown = form.grid()->model();
        // The row is looked up in the sorted view by its code, because its place there depends on
        // the sorting just applied.
        for (int r = 0; r < shown->rowCount(); ++r)
            if (shown->index(r, 0).data().toString() == QLatin1String(c.deleted))
                form.grid()->setCurrentIndex(shown->index(r, 0));
        // Makes sure the right employee is about to be deleted: currentRow has to translate the
        // place in the grid to the record behind it.
        ASSERT_EQ(form.currentRow().value(0), c.deleted);
        boxes.clear();
        form.mAnular();
        ASSERT_TRUE(boxes.has("Registro Fue Eliminado Correctamente"));
        EXPECT_EQ(form.currentRow().value(0), c.next);
    }
}

TEST_F(StaffBrowseTest, ActionsFollowTheAccessLevel)
{
    addEmployee("00000001", "ANA");
    struct Case {
        int level;
        bool list, edit, remove;
    };
    for (const Case c : {Case{1, false, false, false}, Case{2, true, false, false}, Case{3, true, true, false},
                         Case{4, true, true, true}}) {
        // Set before the form is made, so that its actions are built for this level. Listing needs
        // level 2, adding and editing need 3, deleting needs 4.
        globals().NNIVELACCESO = c.level;
        TPERSONAL form;
        EXPECT_EQ(form.action("&Listar")->isEnabled(), c.list) << c.level;
        EXPECT_EQ(form.action("&Ficha")->isEnabled(), c.list) << c.level;
        EXPECT_EQ(form.action("A&gregar")->isEnabled(), c.edit) << c.level;
        EXPECT_EQ(form.action("&Editar")->isEnabled(), c.edit) << c.level;
        EXPECT_EQ(form.action("A&nular")->isEnabled(), c.remove) << c.level;
        if (!c.remove) {
            // Called directly, past the disabled action: the method itself has to refuse as well,
            // not just its button.
            form.mAnular();
            EXPECT_EQ(count("SELECT COUNT(*) FROM personal"), 1) << c.level;
        }
    }
}

TEST_F(StaffBrowseTest, AjustarOpensThePunchReviewWhenItIsRegistered)
{
    addEmployee("00000001", "ANA");
    db->exec("INSERT INTO gpempres (gpempresa, gprazonsoc) VALUES ('EMP01','EMPRESA UNO SAC')");
    {
        TPERSONAL form;
        // Without an opener for the punch review the action is disabled, even though the
        // operator's level would allow it.
        EXPECT_FALSE(form.action("A&justar")->isEnabled());
    }
    QString caption;
    int opened = 0;
    formOpeners().add("TIngresysali", [&](QWidget *, const QString &c) {
        caption = c;
        ++opened;
    });
    TPERSONAL form;
    EXPECT_TRUE(form.action("A&justar")->isEnabled());
    form.fechaInicio()->setDate(QDate(2014, 3, 1));
    form.fechaFinal()->setDate(QDate(2014, 3, 20));
    form.mAjustar();
    formOpeners().remove("TIngresysali");
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(caption, "Relacion de Asistencia de ANA en el Periodo desde : 01/03/2014 al 20/03/2014");
    // The data travels in this shared request, not in the opener's arguments, which carry just a
    // parent and the caption.
    const PunchReviewRequest &r = punchReviewRequest();
    EXPECT_EQ(r.cCodperson, "00000001");
    EXPECT_EQ(r.cRazonSoc, "EMPRESA UNO SAC");
    // The company was added to gpempres and its name is found. No group was added to gpgrupo, and
    // the name is then five blanks, not an empty text.
    EXPECT_EQ(r.cNomgrupo, "     ");
    EXPECT_EQ(r.dfechaf, QDate(2014, 3, 20));
}

TEST_F(StaffBrowseTest, PopupsHoldTheActiveReportsOfTheOperatorsLevel)
{
    addEmployee("00000001", "ANA");
    loadStaffTemplates();
    // Two reports that must not appear. The first has the operator's level 4 but is not active;
    // the second is active but has level 2, so a report of a lower level is not shown to a higher
    // operator.
    globals().ADATAREP.append({"MPERL009", "Listado Oculto", "<report/>", "0", "4", "", ""});
    globals().ADATAREP.append({"MPERL010", "Listado Nivel 2", "<report/>", "1", "2", "", ""});
    TPERSONAL form;
    form.show();
    QStringList lists, revisions;
    for (QAction *a : form.listMenu()->actions())
        lists << a->text();
    for (QAction *a : form.revisionMenu()->actions())
        revisions << a->text();
    EXPECT_EQ(lists, (QStringList{"Listado General de Personal", "Listado de Personal con Fotografia"}));
    EXPECT_EQ(revisions.size(), 5);
    EXPECT_FALSE(form.action("Especiales")->isVisible());
    EXPECT_THAT(screenshot(form, "TPERSONAL"), testing::IsEmpty());
}

// A click on "Re&visar" or "&Listar" opens its reports under its button, where the operator
// looks, not over the period's date pickers.
TEST_F(StaffBrowseTest, TheReportPopupsOpenUnderTheirButtons)
{
    addEmployee("00000001", "ANA");
    loadStaffTemplates();
    registerPersonnelForms();
    struct Case {
        const char *tool;
        QMenu *(TPERSONAL::*menu)() const;
    };
    const Case cases[] = {{"Re&visar", &TPERSONAL::revisionMenu}, {"&Listar", &TPERSONAL::listMenu}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tool);
        QPoint under, opened;
        const bool shown = test::openRegistered<TPERSONAL>(QStringLiteral("TPERSONAL"), [&](TPERSONAL &browse) {
            // The toolbar makes a button of its own for each action, and the place of the popup is
            // measured from that button.
            QWidget *button = browse.findChild<QToolBar *>()->widgetForAction(browse.action(c.tool));
            ASSERT_NE(button, nullptr);
            const QPoint at(button->width() / 4, button->height() / 2); // on the caption, off the arrow
            // The click is sent as a press and a release at the same point. On the release no
            // button is held down any more, so the held buttons differ between the two events.
            for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                QMouseEvent e(t, QPointF(at), QPointF(button->mapToGlobal(at)), Qt::LeftButton,
                              t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
                QApplication::sendEvent(button, &e);
            }
            QMenu *menu = (browse.*c.menu)();
            // The menu must already be open when the release has been handled, so it is shown
            // without holding up the caller. Its position can then be read here.
            ASSERT_TRUE(menu->isVisible());
            // The lower left corner of the button in screen coordinates, which is where the menu's
            // upper left corner has to be.
            under = button->mapToGlobal(QPoint(0, button->height()));
            opened = menu->geometry().topLeft();
            menu->close();
        });
        // An assertion that fails inside the lambda leaves only the lambda, so the opening itself
        // is checked here before the two points are compared.
        ASSERT_TRUE(shown);
        EXPECT_EQ(opened.x(), under.x());
        EXPECT_EQ(opened.y(), under.y());
    }
    formOpeners().clear();
}

} // namespace
