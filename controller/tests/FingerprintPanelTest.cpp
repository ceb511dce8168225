// The terminal panel the two one-employee fingerprint forms hold, driven through each form as
// it is opened: the controller's staff list for ForedicionHuella, the employee's terminal page
// as the edit form makes it. Both must show and refuse alike.

#include "EmployeeTerminalPage.h"
#include "FingerprintFixture.h"
#include "FingerprintTerminalPanel.h"
#include "ForedicionHuella.h"
#include "TPERSONAL1.h"
#include "app/ProgramVariables.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

#include <functional>

using namespace velmor;
using namespace velmor::test;

namespace {

// What a form gives the test: its panel and its own three operations.
struct PanelForm {
    // The form owns the panel, and the three operations capture that form by reference, so a
    // PanelForm may be used only inside the check it is passed to.
    FingerprintTerminalPanel &panel;
    std::function<void()> enrol;
    std::function<void()> send;
    std::function<void()> extract;
};

// Every test runs through withEachForm, so one set of expectations holds both forms to the same
// behaviour. The tests share one database and one list of recorded boxes between the two forms,
// and what the first form leaves there must be cleared before the second one runs.
class FingerprintPanelTest : public FingerprintFixture {
protected:
    void SetUp() override
    {
        FingerprintFixture::SetUp();
        // A skip inside the base SetUp returns from that function alone, so it has to be asked for
        // here before going on.
        if (IsSkipped())
            return;
        globals().NNIVELACCESO = 4;
        globals().CVERSION = QStringLiteral("Velmor 4.0");
    }

    // Runs `check` once on each form, opened for the first employee.
    void withEachForm(const std::function<void(const char *, PanelForm)> &check)
    {
        {
            TPERSONAL1 list(zkem, tqw);
            ASSERT_TRUE(list.mCargar());
            list.grid()->selectRow(0);
            bool ran = false;
            // The runner receives the dialog that mEditar builds, and the check works on it while
            // it is alive. The cast is unchecked: it relies on mEditar opening a ForedicionHuella
            // and nothing else.
            list.setDialogRunner([&](QDialog &d) {
                ran = true;
                auto &form = static_cast<ForedicionHuella &>(d);
                check("ForedicionHuella", {*form.panel(), [&] { form.mEnrolar(); }, [&] { form.mEnviar(); },
                                           [&] { form.mExtraer(); }});
            });
            list.mEditar();
            // Without this, an mEditar that opened no dialog would pass with none of the checks
            // made. A fatal failure inside the check leaves only the check, so the second form is
            // still tried.
            EXPECT_TRUE(ran);
        }
        // A box left by the first form could otherwise satisfy an expectation on the second.
        boxes.clear();
        {
            // The page as the edit form makes it, over the suite's connection: this suite's
            // database holds the fingerprint tables, not every table the edit form reads.
            const TransferEmployee e = employee(1);
            // The page asks for its employee through a function; this one holds its own copy and
            // gives the same employee at each call.
            EmployeeTerminalPage page(zkem, tqw, *modulo, [e] { return e; });
            ASSERT_TRUE(page.mCargar());
            check("EmployeeTerminalPage", {*page.panel(), [&] { page.mEnrolar(); }, [&] { page.mEnviar(); },
                                           [&] { page.mExtraer(); }});
        }
        boxes.clear();
    }
};

} // namespace

TEST_F(FingerprintPanelTest, BothFormsListTheTerminalsAndFollowTheChoice)
{
    withEachForm([&](const char *name, PanelForm f) {
        SCOPED_TRACE(name);
        FingerprintTerminalPanel &p = f.panel;
        ASSERT_EQ(p.terminals()->count(), 5);
        EXPECT_EQ(p.terminals()->item(0)->text(), "001   PUERTA                    ZK");
        EXPECT_EQ(p.processLabel()->text(), "Sin Ningun Proceso");
        EXPECT_EQ(p.fingerprintState()->text(), "No tiene Huella(s)");
        EXPECT_EQ(p.notes()->toPlainText(), "Notas sobre el enrolamiento y extraccion de huellas");
        // The choice is made by terminal number, not by row: 11 picks the terminal shown as "011"
        // in a list of five rows.
        p.chooseTerminals({11});
        EXPECT_EQ(p.selectedLabel()->text(), "Reloj Seleccionado: 011   COMEDOR                    QN");
        // isHidden tells the button's own state even when its window is not on screen, where
        // isVisible would be false for every button.
        EXPECT_TRUE(p.enrolButton()->isHidden());
        // Going back to terminal 1 must bring the button back, so hiding it has to follow each
        // choice.
        p.chooseTerminals({1});
        EXPECT_FALSE(p.enrolButton()->isHidden());
        const struct {
            QPushButton *button;
            const char *note;
        } notes[] = {{p.enrolButton(), " Se recomienda enrolar desde un reloj."},
                     {p.sendButton(), " Se recomienda enviar las Huellas"},
                     {p.extractButton(), " Se extraeran las huellas"}};
        for (const auto &n : notes) {
            // sendEvent delivers the event at once and does not take ownership, so an event on the
            // stack will do and no real pointer is needed.
            QEvent enter(QEvent::Enter);
            QApplication::sendEvent(n.button, &enter);
            EXPECT_TRUE(p.notes()->toPlainText().startsWith(QString::fromUtf8(n.note))) << n.note;
        }
    });
}

TEST_F(FingerprintPanelTest, BothFormsRefuseTheSameChoicesWithTheSameBoxes)
{
    withEachForm([&](const char *name, PanelForm f) {
        SCOPED_TRACE(name);
        // The choice alone decides each refusal. Enrolling refuses two terminals, the QN terminal
        // 11, and terminal 9, which ends in the connection box. Extracting has one text for no
        // terminal and another for more than one.
        const struct {
            QList<int> chosen;
            std::function<void()> step;
            const char *box;
        } cases[] = {
            {{1, 2}, f.enrol, "No se puede seleccionar varios relojes para enrolar Usuario"},
            {{11}, f.enrol, "No esta disponible esta funcion"},
            {{9}, f.enrol, "Fallo de Conexion "},
            {{}, f.extract, "Seleccione solo un Reloj para extraer huellas"},
            {{1, 12}, f.extract, "Seleccione solo 1 Reloj de donde se extraerá la Huella"},
        };
        for (const auto &c : cases) {
            boxes.clear();
            f.panel.chooseTerminals(c.chosen);
            c.step();
            // The texts are UTF-8 in the source; "extraerá" would not match if it were read as
            // Latin-1.
            EXPECT_TRUE(boxes.has(QString::fromUtf8(c.box))) << c.box;
            // A refusal must also leave the table alone: a box shown after a fingerprint was
            // stored would fail here.
            EXPECT_EQ(count("SELECT COUNT(*) FROM hphuella"), 0) << c.box;
        }
    });
}

TEST_F(FingerprintPanelTest, BothFormsShowWhatAnExtractionRead)
{
    const TransferEmployee e = employee(1);
    // The name and card are put in the terminal, so the panel can show "EN RELOJ" only by reading
    // it there. addUser returns the number the template is filed under, and finger 15 is looked
    // for later as ndedo '15'.
    zk[0].withStore([&](zk::ZkTerminalStore &s) {
        const auto sn = s.addUser(terminalUser(e.code).toStdString(), "EN RELOJ", 123);
        s.putTemplate({sn, 15, 1, zk::Bytes(300, 7)});
    });
    withEachForm([&](const char *name, PanelForm f) {
        SCOPED_TRACE(name);
        FingerprintTerminalPanel &p = f.panel;
        p.chooseTerminals({1});
        // The second extraction finds the card it stored the first time: still a success.
        for (int run : {1, 2}) {
            // Each run has to show its own success box, not the one left by the run before.
            boxes.clear();
            f.extract();
            EXPECT_TRUE(boxes.has("Se han extraido con exito las Huellas")) << run;
            EXPECT_EQ(p.processLabel()->text(), "Termino Proceso");
            EXPECT_EQ(p.fingerprintState()->text(), "Tiene Huella(s)");
            EXPECT_EQ(p.idEdit()->text(), e.code) << run;
            EXPECT_EQ(p.cardEdit()->text(), "123") << run;
            EXPECT_EQ(p.nameEdit()->text(), "EN RELOJ") << run;
            EXPECT_TRUE(p.userOption()->isChecked());
            EXPECT_EQ(scalar("SELECT rfnumero FROM personal WHERE codperson='" + e.code + "'"), "123");
        }
        // Two extractions of the same finger must leave one row, not two.
        EXPECT_EQ(count("SELECT COUNT(*) FROM hphuella WHERE codperson='" + e.code + "' AND ndedo='15'"), 1);
        // The next form uses the same database, so the fingerprints and the employee's card go
        // back to what they were; otherwise it would start from the first form's results.
        db->exec("DELETE FROM hphuella");
        db->exec("UPDATE personal SET rfnumero='" + e.card + "' WHERE codperson='" + e.code + "'");
    });
}
