// The schedule list and its editor over the test database: add through the editor, edit,
// decline, duplicates, the week view of a varied schedule and the delete of a schedule
// still in use.

#include "CatalogueFixture.h"
#include "Ehorarios.h"
#include "THorario.h"
#include "TypingOver.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTimeEdit>

using namespace velmor;
using namespace velmor::schedule;

namespace {

// Runs the schedule list with a function in place of the operator at its editor: mAgregar and
// mEditar open an Ehorarios and hand it to the runner, which types and then saves or leaves. The
// result is checked in the horario table, in the rows of the form and in the program-wide lists.
// The runner has to be set before the call that opens the editor. Days are indexed from Monday as
// 0 to Sunday as 6.
class ScheduleForms : public test::CatalogueFixture {
protected:
    QString column(const char *code, const char *name) const
    {
        return db->scalar(QStringLiteral("SELECT %1 FROM horario WHERE codhorario = '%2'")
                              .arg(QLatin1String(name), QLatin1String(code)))
            .toString();
    }
    static void setTime(QTimeEdit *e, const char *t) { e->setTime(QTime::fromString(QString::fromLatin1(t), "hh:mm")); }
    // An editor run that types a normal schedule and saves it.
    static THorario::EditorRunner typeNormal(const char *code, std::array<bool, kDays> rest, bool *shot = nullptr)
    {
        // The runner copies its arguments, but shot is copied as a pointer: the caller's flag must
        // outlive the runner, and it makes the screenshot happen once over several runs.
        return [=](Ehorarios &e) {
            e.show();
            e.codigo->setText(QString::fromLatin1(code));
            const char *times[4] = {"08:00", "12:00", "13:00", "17:00"};
            for (int i = 0; i < 4; ++i)
                setTime(e.general[i], times[i]);
            for (int d = 0; d < kDays; ++d)
                e.descanso[d]->setChecked(rest[d]);
            // Spreads the four general times over the week after the rest days are ticked, since a
            // rest day gets 00:00 instead.
            e.mGenerar();
            if (shot && !*shot) {
                EXPECT_THAT(screenshot(e, "Ehorarios"), testing::IsEmpty());
                *shot = true;
            }
            e.mGuardar();
        };
    }
};

TEST_F(ScheduleForms, ANewScheduleIsSavedThroughTheEditor)
{
    THorario form;
    bool shot = false;
    form.setEditorRunner(typeNormal("n1", {false, false, false, false, false, true, true}, &shot));
    form.show();
    // An empty list asks for a first schedule as soon as it is shown.
    EXPECT_TRUE(boxes.has("Agregue un horario primero"));
    form.mAgregar();
    EXPECT_EQ(boxes.boxes().last().text, "Desea Confirmar la Grabacion de Datos ");
    EXPECT_EQ(column("N1", "thorario"), "N");
    // Saturday and Sunday are ticked. The text starts with a blank and lists the days from Sunday,
    // unlike the check boxes, which start on Monday.
    EXPECT_EQ(column("N1", "descanso"), " DO_SA_");
    EXPECT_EQ(column("N1", "lunes1"), "12:00");
    EXPECT_EQ(column("N1", "sabado"), "00:00");
    // 08:00 to 17:00 less the hour from 12:00 to 13:00 is 8 hours; Sunday, a rest day, has none.
    EXPECT_EQ(column("N1", "horvie"), "08:00");
    EXPECT_EQ(column("N1", "hordom"), "00:00");
    EXPECT_EQ(column("N1", "horactref"), "01:00");
    EXPECT_EQ(column("N1", "tipojornad"), "1");
    ASSERT_EQ(form.rows().size(), 1);
    EXPECT_EQ(form.rows().first().value(Code), "N1");
    EXPECT_EQ(form.rows().first().value(Type), "Normal");
    EXPECT_EQ(globals().AARRAYHORARIO.size(), 1);
    EXPECT_EQ(globals().ADATA.size(), RowSize);
    // Five working days of 8 hours.
    EXPECT_EQ(form.jornada->text(), "40:00");
    EXPECT_TRUE(form.descansos[5]->isChecked());
    EXPECT_FALSE(form.descansos[0]->isChecked());

    // All seven rest days are kept whole.
    form.setEditorRunner(typeNormal("d7", {true, true, true, true, true, true, true}));
    form.mAgregar();
    EXPECT_EQ(column("D7", "descanso"), " DO_LU_MA_MI_JU_VI_SA_");
    EXPECT_EQ(form.rows().size(), 2);

    // The code is checked against the list; declining the save leaves everything.
    boxes.clear();
    // The empty braces tick no rest day. The confirmation would still be accepted here, so it is
    // the duplicate code alone that stops this save.
    form.setEditorRunner(typeNormal("N1", {}));
    form.mAgregar();
    EXPECT_TRUE(boxes.has("Codigo del Horario ya existe"));
    // From here the questions are answered with no: X9 is a free code, and only the declined
    // confirmation keeps it out.
    boxes.answer(false);
    form.setEditorRunner(typeNormal("X9", {}));
    globals().ADATA = {"antes"};
    form.mAgregar();
    EXPECT_EQ(count("SELECT COUNT(*) FROM horario"), 2);
    EXPECT_EQ(form.rows().size(), 2);
    EXPECT_THAT(screenshot(form, "THorario"), testing::IsEmpty());
}

TEST_F(ScheduleForms, EditingTwiceKeepsTheThresholdAndTheNightFlag)
{
    db->exec("INSERT INTO horario (codhorario, thorario, ingreso1, salida1, ingreso3, salida3, descanso, horactref,"
             " cierredia, thornoc, tipojornad) VALUES"
             " ('A1', 'N', '08:00', '13:00', '14:00', '18:00', ' DO_', '05:00', '00:30', '1', '0')");
    THorario form;
    // The same runner serves both edits. On the second one its checks read what the first save
    // wrote, so a threshold or flag lost in saving shows up there.
    form.setEditorRunner([](Ehorarios &e) {
        e.show();
        EXPECT_FALSE(e.codigo->isEnabled());
        EXPECT_EQ(e.horasRefrigerio->time(), QTime(5, 0));
        EXPECT_TRUE(e.considerarHN->isChecked());
        EXPECT_FALSE(e.considerarHE->isChecked());
        EXPECT_TRUE(e.standard->isChecked());
        setTime(e.tolerancia1, "00:10");
        e.mGuardar();
    });
    form.show();
    form.lista->selectRow(0);
    form.mEditar();
    EXPECT_EQ(boxes.boxes().last().text, "Desea Confirmar la Actualizacion de Datos ");
    form.mEditar();
    EXPECT_EQ(column("A1", "horactref"), "05:00");
    EXPECT_EQ(column("A1", "thornoc"), "1");
    EXPECT_EQ(column("A1", "toleranci1"), "00:10");
    EXPECT_EQ(form.rows().first().value(Toleranci1), "00:10");
    EXPECT_EQ(count("SELECT COUNT(*) FROM horario"), 1);

    // A refused statement says so and leaves the row as it was.
    refuse("horario");
    // Asks for 00:20 against a table that refuses the statement; the row in the list must stay at
    // 00:10.
    form.setEditorRunner([](Ehorarios &e) {
        e.show();
        setTime(e.tolerancia1, "00:20");
        e.mGuardar();
    });
    form.mEditar();
    EXPECT_EQ(boxes.boxes().last().text, "Error al hacer le proceso de Grabar, intente Denuevo");
    EXPECT_EQ(form.rows().first().value(Toleranci1), "00:10");
}

TEST_F(ScheduleForms, AVariedScheduleShowsItsWeek)
{
    // The days come to 9 + 8 + 4 = 21 hours and the form shows 19: one hour comes off Monday and
    // one off Tuesday, while the 4 hours of Sunday lose nothing.
    db->exec("INSERT INTO horario (codhorario, thorario, descanso, corteds, horactref, cierredia,"
             " lunes, lunes1, lunes2, lunes3, martes, martes3, domingo, domingo3) VALUES"
             " ('V1', 'V', ' SA_', '04:00', '06:00', '01:00', '08:00', '13:00', '14:00', '18:00',"
             "  '07:00', '15:00', '09:00', '13:00')");
    THorario form;
    form.show();
    // The week has seven rows even though only three days have times. Column 0 is the day and
    // columns 1 to 4 are its times, so row 0, column 4 is lunes3.
    ASSERT_EQ(form.semanaModel->rowCount(), 7);
    EXPECT_EQ(form.semanaModel->item(0, 0)->text(), "Lun");
    EXPECT_EQ(form.semanaModel->item(6, 0)->text(), "Dom");
    EXPECT_EQ(form.semanaModel->item(0, 4)->text(), "18:00");
    EXPECT_EQ(form.semanaModel->item(1, 1)->text(), "07:00");
    EXPECT_EQ(form.corte->text(), "04:00");
    // Monday 9 h less the break, Tuesday 8 h less the break, Sunday 4 h.
    EXPECT_EQ(form.jornada->text(), "19:00");
    EXPECT_TRUE(form.descansos[5]->isChecked());
}

TEST_F(ScheduleForms, AScheduleStillInUseIsNotDeleted)
{
    // A1 is held by an employee and B2 by a row of tareos, so each table has to block the delete
    // alone; C3 is free.
    db->exec("INSERT INTO horario (codhorario, thorario) VALUES ('A1', 'N'), ('B2', 'N'), ('C3', 'N')");
    db->exec("INSERT INTO personal (codperson, horario) VALUES ('00000001', 'A1')");
    db->exec("INSERT INTO tareos (codperson, fecha, horario) VALUES ('00000002', '2014-08-12', 'B2')");
    THorario form;
    form.show();
    for (int row : {0, 1}) {
        form.lista->selectRow(row);
        form.mEliminar();
        EXPECT_TRUE(boxes.has("Este horario no puede ser eliminado."));
        // Both refusals give the same message, so the first must be cleared before the second is
        // checked.
        boxes.clear();
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM horario"), 3);
    form.lista->selectRow(2);
    form.mEliminar();
    EXPECT_EQ(count("SELECT COUNT(*) FROM horario"), 2);
    EXPECT_EQ(form.rows().size(), 2);
    // The program-wide list has to shrink with the table.
    EXPECT_EQ(globals().AARRAYHORARIO.size(), 2);

    // Set before the form is built, because the toolbar depends on it. At level 3 the delete tool
    // is missing, and calling the method directly deletes nothing either.
    globals().NNIVELACCESO = 3;
    THorario limited;
    limited.show();
    limited.lista->selectRow(0);
    limited.mEliminar();
    EXPECT_EQ(count("SELECT COUNT(*) FROM horario"), 2);
    EXPECT_EQ(toolAction(limited, " Eliminar "), nullptr);
    EXPECT_NE(toolAction(limited, " Editar "), nullptr);
}

} // namespace

namespace {

// The code of a new schedule starts as two blanks; what the operator types takes their place,
// whether the field has the focus the editor gives it or is clicked first.
TEST_F(ScheduleForms, TheCodeOfANewScheduleIsTypedOverItsTwoBlanks)
{
    struct Case {
        const char *typed;
        bool click;
        const char *shown;
    };
    const Case cases[] = {{"01", false, "01"}, {"a2", true, "A2"}, {"7", true, "7"}};
    THorario form;
    form.show();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        form.setEditorRunner([&](Ehorarios &e) {
            e.show();
            // Makes the editor the active window, so that the code field can hold the focus
            // without a click.
            QApplication::setActiveWindow(&e);
            EXPECT_EQ(e.codigo->text(), "  ");
            if (c.click)
                QTest::mouseClick(e.codigo, Qt::LeftButton, {}, e.codigo->rect().center());
            QTest::keyClicks(e.codigo, QString::fromLatin1(c.typed));
            EXPECT_EQ(e.codigo->text(), c.shown);
            // Rubbing out and retyping the last character shows that later keys edit the code
            // normally: 01 becomes 0 and then 01 again, and 7 leaves an empty field before it
            // returns.
            QTest::keyClick(e.codigo, Qt::Key_Backspace);
            QTest::keyClicks(e.codigo, QString::fromLatin1(c.typed).right(1));
            EXPECT_EQ(e.codigo->text(), c.shown);
            e.mGuardar();
        });
        form.mAgregar();
        // The code is looked up as shown, so a2 must be stored as A2 and 7 without a blank beside
        // it.
        EXPECT_EQ(column(c.shown, "codhorario"), c.shown);
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM horario"), 3);
}

// A time of "Edicion de Horarios" takes a time typed over it wherever a click left the
// caret, also in the field that already has the focus; a time that does not exist is
// refused, and the field keeps its time.
TEST_F(ScheduleForms, ATimeTakesWhatIsTypedOverItAndRefusesATimeThatDoesNotExist)
{
    THorario form;
    form.show();
    // The checks stand inside the runner; if the editor were not opened they would be passed over
    // in silence, and this flag catches that.
    bool ran = false;
    form.setEditorRunner([&](Ehorarios &e) {
        ran = true;
        e.show();
        QApplication::setActiveWindow(&e);
        QTimeEdit *entry = e.general[0];
        // Times are typed as four digits without the colon; the later 0730 has to replace the
        // whole of 0800.
        EXPECT_EQ(test::typeOverFocused(*entry, "0800", "0730"), "07:30");
        EXPECT_EQ(entry->time(), QTime(7, 30));
        boxes.clear();
        test::clickNearEnd(*entry);
        // Neither 25 hours nor 61 minutes exist. The field goes back to its last valid time, and
        // the box names both the refused and the kept one.
        QTest::keyClicks(entry, QStringLiteral("2561"));
        EXPECT_EQ(entry->time(), QTime(7, 30));
        EXPECT_EQ(entry->text(), "07:30");
        EXPECT_TRUE(boxes.has("25:61 no es una hora valida; se mantiene 07:30"));
        // Leaves the editor without saving.
        e.reject();
    });
    form.mAgregar();
    EXPECT_TRUE(ran);
}

} // namespace
