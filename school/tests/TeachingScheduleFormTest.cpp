// The teaching-schedule form against the test server: a teacher's week entered through the
// grid, the slot check, the stored codes, the order after a save, deleting, leaving an edit
// unsaved, and the screenshot.

#include "SchoolFixture.h"

#include "OpenRegistered.h"
#include "SchoolForms.h"
#include "TFrmBusquedasP.h"
#include "ThsPerson.h"
#include "frmManLectivo.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimeEdit>

using namespace velmor;
using namespace velmor::school;

namespace {

class TeachingScheduleForm : public school::test::SchoolFixture {
protected:
    void SetUp() override
    {
        // The base set-up has to come first because it creates the tables. The rows must be in
        // place before a test builds its form, since the form shows a period and a teacher as soon
        // as it is constructed.
        SchoolFixture::SetUp();
        if (IsSkipped())
            return;
        seedSchool();
    }

    static void startEdit(frmManLectivo &form, int day, int slot)
    {
        // mEditar works on the current cell, so the cell is selected first. Slots count from 0 and
        // begin at column kFirstSlotColumn; rows are weekdays from Monday as 0.
        form.gridView()->setCurrentIndex(form.grid()->index(day, kFirstSlotColumn + slot));
        form.mEditar();
    }
    // Enters a lesson in a slot and saves it, typing the codes and leaving each field.
    static void enter(frmManLectivo &form, int day, int slot, const char *start, const char *end,
                      const char *escuela = "ESC01", const char *ciclo = "ESC0101", const char *materia = "MAT01",
                      const char *seccion = "A1")
    {
        startEdit(form, day, slot);
        // A fatal check returns from this helper alone; the calling test goes on and its own
        // checks then fail.
        ASSERT_TRUE(form.editing());
        form.inicio()->setTime(QTime::fromString(start, "HH:mm"));
        form.final_()->setTime(QTime::fromString(end, "HH:mm"));
        // setText does not count as typing or leaving a field, so the handler for leaving it is
        // called by hand after each code. The school goes before the cycle because the cycles on
        // offer are those of the slot's school.
        form.escuelaCode()->setText(escuela);
        form.moeEscuela();
        form.cicloCode()->setText(ciclo);
        form.moeCiclo();
        form.materiaCode()->setText(materia);
        form.moeMateria();
        form.seccionCode()->setText(seccion);
        form.moeSeccion();
        // Saving asks for confirmation. The recorder agrees unless a test has called
        // answer(false).
        form.mGuardar();
    }
    QString stored(const char *column, const char *cdia = "Lun") const
    {
        // The column is pasted into the statement, so an expression such as DATE_FORMAT(...) works
        // too. An empty result can mean a blank, a NULL or no row at all; tests that need to tell
        // these apart count the rows.
        return value(QStringLiteral("SELECT %1 FROM hspperson WHERE codperson = '00000001' AND cdia = '%2' AND cdperio = '2026A'")
                         .arg(QLatin1String(column), QLatin1String(cdia)));
    }
};

TEST_F(TeachingScheduleForm, AWeekEnteredThroughTheGridIsStoredDayByDay)
{
    frmManLectivo form;
    ASSERT_FALSE(form.closing());
    EXPECT_EQ(form.periodos()->currentText(), "2026A");
    EXPECT_EQ(form.fechaInicio()->date(), QDate(2026, 3, 1));
    ASSERT_NE(form.teacher(), nullptr);
    EXPECT_EQ(form.teacher()->codigo, "00000001");

    // The row is Monday, stored as 'Lun', which is also the default day of stored().
    enter(form, 0, 0, "08:00", "09:30");
    EXPECT_TRUE(boxes.has("¿Esta seguro que desea guardar este horario?"));
    EXPECT_TRUE(boxes.has("Horario fue guardado correctamente"));
    // This lesson starts at the minute the first one ends, which is allowed, and its subject is
    // given by description in lower case instead of by code.
    enter(form, 0, 1, "09:30", "11:00", "ESC02", "ESC0201", "fisica", "B1");
    enter(form, 2, 0, "14:00", "16:00");

    // Three lessons make two rows because a row holds a whole day: Monday has two of its slots
    // filled and Wednesday one.
    EXPECT_EQ(count("SELECT COUNT(*) FROM hspperson"), 2);
    EXPECT_EQ(stored("ing1"), "08:00");
    EXPECT_EQ(stored("sal1"), "09:30");
    EXPECT_EQ(stored("cdesc1"), "ESC01");
    EXPECT_EQ(stored("cdcic1"), "ESC0101");
    EXPECT_EQ(stored("cdmat1"), "MAT01");
    EXPECT_EQ(stored("cdsec1"), "A1");
    EXPECT_EQ(stored("ing2"), "09:30");
    EXPECT_EQ(stored("cdmat2"), "FIS01") << "a description typed stores the code of its row";
    // 08:00-09:30 and 09:30-11:00 give 1:30 + 1:30 = 03:00.
    EXPECT_EQ(stored("horas"), "03:00");
    EXPECT_EQ(stored("cdope1"), "ADMIN");
    // The row carries its own copy of the start and end dates of the chosen period.
    EXPECT_EQ(stored("DATE_FORMAT(finicio, '%Y-%m-%d')"), "2026-03-01");
    EXPECT_EQ(stored("DATE_FORMAT(ffinal, '%Y-%m-%d')"), "2026-07-31");
    EXPECT_EQ(stored("ing3"), "");
    EXPECT_EQ(stored("horas", "Mie"), "02:00");
    EXPECT_EQ(form.grid()->item(0, kTotalColumn)->text(), "03:00");

    // Overlapping lessons are refused; the cell gets its former text back.
    for (const auto &[start, end] : {std::pair{"09:00", "10:00"}, std::pair{"08:00", "11:00"}}) {
        boxes.clear();
        // 09:00-10:00 crosses the junction at 09:30, and 08:00-11:00 covers both lessons exactly.
        // The second pair has no boundary inside a lesson, so comparing just its start and end
        // times with each lesson's inside would miss it.
        enter(form, 0, 2, start, end);
        EXPECT_TRUE(boxes.has("no se puedo guardar , la hora es incorrecta")) << start << "-" << end;
        // The slot was empty before the edit, so its former text is the single space of an empty
        // slot.
        EXPECT_EQ(form.grid()->item(0, kFirstSlotColumn + 2)->text(), " ");
    }
    EXPECT_EQ(stored("ing3"), "");

    // The week reads back for the teacher.
    frmManLectivo again;
    // A second form has nothing in memory from the first, so these texts come from the stored
    // rows.
    EXPECT_EQ(again.grid()->item(0, kFirstSlotColumn)->text(), "08:0009:30-MAT01-ESC01-ESC0101-A1");
    EXPECT_EQ(again.grid()->item(0, kFirstSlotColumn + 1)->text(), "09:3011:00-FIS01-ESC02-ESC0201-B1");
    EXPECT_EQ(again.grid()->item(2, kTotalColumn)->text(), "02:00");
    EXPECT_EQ(again.grid()->item(1, kTotalColumn)->text(), "");
    // Moving to a cell fills the detail fields with the descriptions that belong to its codes, and
    // with the length of the lesson: 09:30 to 11:00 is 01:30.
    again.gridView()->setCurrentIndex(again.grid()->index(0, kFirstSlotColumn + 1));
    EXPECT_EQ(again.detail(0)->text(), "FISICA");
    EXPECT_EQ(again.detail(1)->text(), "LETRAS");
    EXPECT_EQ(again.detail(4)->text(), "01:30");
    screenshot(again, "frmManLectivo");
}

TEST_F(TeachingScheduleForm, UnknownCodesOpenThePickListAndAreNeverStored)
{
    frmManLectivo form;
    QList<QStringList> offered;
    // The runner takes the place of the modal dialog, which would otherwise wait for a user. It
    // notes the codes on offer, replacing those of an earlier opening, and takes the first row.
    form.setPickListRunner([&](QDialog &d) {
        auto &pick = static_cast<TFrmBusquedasP &>(d);
        offered.clear();
        for (int r = 0; r < pick.rowCount(); ++r)
            offered.append({pick.grid()->model()->index(r, 0).data().toString()});
        // mAgregar leaves the choice in the globals, where the form picks it up after the dialog
        // returns Accepted.
        pick.mAgregar();
        return int(QDialog::Accepted);
    });
    startEdit(form, 1, 0);
    form.inicio()->setTime(QTime(8, 0));
    form.final_()->setTime(QTime(10, 0));
    form.escuelaCode()->setText("ESC01");
    form.moeEscuela();
    // NADA matches no cycle, so leaving the field reports it and opens the pick list.
    form.cicloCode()->setText("NADA");
    form.moeCiclo();
    EXPECT_TRUE(boxes.has("Codigo de Ciclo no es valido"));
    EXPECT_EQ(offered, (QList<QStringList>{{"ESC0101"}, {"ESC0112"}})) << "only the cycles of the slot's school";
    // The first row taken by the runner replaces the unknown code, and its description is shown
    // beside it.
    EXPECT_EQ(form.cicloCode()->text(), "ESC0101");
    EXPECT_EQ(form.codeDescription(1)->text(), "Ciclo 01 INGENIERIA");

    // A code typed after the pick list and never matched refuses the save.
    form.materiaCode()->setText("QUIMICA");
    form.seccionCode()->setText("A1");
    form.mocMECS(); // as typing does
    boxes.clear();
    // School and cycle are valid by now, yet the unmatched subject alone stops the save and no row
    // is written.
    form.mGuardar();
    EXPECT_TRUE(boxes.has("Codigo de Materia no es valido"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM hspperson"), 0);
    EXPECT_TRUE(form.grid()->item(1, kFirstSlotColumn)->text().contains("QUIMICA")) << "the cell shows what is typed";
}

TEST_F(TeachingScheduleForm, AnEarlierLessonSavedLaterMovesToTheFrontAfterTheNextClick)
{
    frmManLectivo form;
    enter(form, 0, 0, "08:00", "09:00");
    enter(form, 0, 1, "09:00", "10:00");
    // 07:00-08:00 touches the start of the first lesson, so it is accepted, but it is entered in
    // the third slot.
    enter(form, 0, 2, "07:00", "08:00", "ESC01", "ESC0101", "FIS01", "A1");
    // Saving leaves the lesson in the slot where it was entered, so the stored day is out of order
    // for the moment.
    EXPECT_EQ(stored("ing3"), "07:00");
    // Showing the detail of a cell also puts the day in order and stores it again. The starts
    // 08:00, 09:00, 07:00 become 07:00, 08:00, 09:00, and each lesson's codes move with its times.
    form.mVerDetalleLectivo(0, kFirstSlotColumn);
    EXPECT_TRUE(form.grid()->item(0, kFirstSlotColumn)->text().startsWith("07:0008:00"));
    EXPECT_EQ(stored("ing1"), "07:00");
    EXPECT_EQ(stored("cdmat1"), "FIS01");
    EXPECT_EQ(stored("ing3"), "09:00");
}

TEST_F(TeachingScheduleForm, DeletingALessonClearsItsSlotOrTheWholeDay)
{
    frmManLectivo form;
    enter(form, 0, 0, "08:00", "09:00");
    enter(form, 0, 1, "09:00", "10:00");
    enter(form, 0, 2, "10:00", "12:00");
    enter(form, 1, 0, "08:00", "10:00");
    boxes.clear();
    form.gridView()->setCurrentIndex(form.grid()->index(0, kFirstSlotColumn + 1));
    form.mEliminar();
    EXPECT_TRUE(boxes.has("¿Esta Ud. seguro de eliminar este horario de 09:00 a 10:00? "));
    EXPECT_TRUE(boxes.has("El horario se elimino correctamente"));
    // The middle slot is emptied where it stands, so right after a deletion a day can have a gap
    // between two lessons.
    EXPECT_EQ(stored("ing2"), "");
    EXPECT_EQ(stored("cdmat2"), "");
    // The two lessons left are 1:00 + 2:00 = 03:00, both in the row and in the grid.
    EXPECT_EQ(stored("horas"), "03:00");
    EXPECT_EQ(form.grid()->item(0, kTotalColumn)->text(), "03:00");

    form.gridView()->setCurrentIndex(form.grid()->index(1, kFirstSlotColumn));
    form.mEliminar();
    // This was Tuesday's one lesson. With no lesson left the row itself is deleted, so the table
    // holds no empty days.
    EXPECT_EQ(count("SELECT COUNT(*) FROM hspperson WHERE cdia = 'Mar'"), 0);
    EXPECT_EQ(form.grid()->item(1, kTotalColumn)->text(), "");

    // "No" keeps the lesson.
    boxes.answer(false);
    form.gridView()->setCurrentIndex(form.grid()->index(0, kFirstSlotColumn));
    form.mEliminar();
    // The answer must be set before mEliminar asks; a refusal leaves the stored row as it was.
    EXPECT_EQ(stored("ing1"), "08:00");
}

TEST_F(TeachingScheduleForm, LeavingAnEditUnsavedRestoresTheCell)
{
    frmManLectivo form;
    enter(form, 3, 0, "08:00", "09:00");
    startEdit(form, 3, 0);
    // The cell follows the editor before anything is saved, so its text during an edit is not what
    // the table holds.
    form.inicio()->setTime(QTime(7, 30));
    EXPECT_TRUE(form.grid()->item(3, kFirstSlotColumn)->text().startsWith("07:30"));
    // Selecting another cell ends the edit without saving, and the text the cell had before the
    // edit comes back.
    form.gridView()->setCurrentIndex(form.grid()->index(3, kFirstSlotColumn + 3));
    EXPECT_FALSE(form.editing());
    EXPECT_TRUE(form.grid()->item(3, kFirstSlotColumn)->text().startsWith("08:0009:00"));
    startEdit(form, 4, 0);
    // An empty slot shows the placeholders of a new lesson while it is edited; leaving it brings
    // back the single space, so no placeholder stays in the grid.
    EXPECT_TRUE(form.grid()->item(4, kFirstSlotColumn)->text().startsWith("00:0000:00-mmmmmmmmmm"));
    form.gridView()->setCurrentIndex(form.grid()->index(5, kFirstSlotColumn));
    EXPECT_EQ(form.grid()->item(4, kFirstSlotColumn)->text(), " ");
    EXPECT_EQ(stored("ing1", "Jue"), "08:00");
}

TEST_F(TeachingScheduleForm, ATeacherWithoutRowsShowsAnEmptyWeekAndTheToolsFollowTheLevel)
{
    // The level is set before the form is built. At 3 the edit tool is shown but not the delete
    // tool; at 2 editing is gone as well.
    globals().NNIVELACCESO = 3;
    frmManLectivo form;
    for (int d = 0; d < kWeekdays; ++d) {
        EXPECT_EQ(form.grid()->item(d, 0)->text(), weekdays().at(d));
        EXPECT_EQ(form.grid()->item(d, kFirstSlotColumn)->text(), " ");
        EXPECT_EQ(form.grid()->item(d, kTotalColumn)->text(), "");
    }
    EXPECT_TRUE(form.toolAction(" Editar ")->isVisible());
    EXPECT_FALSE(form.toolAction(" Eliminar ")->isVisible());
    globals().NNIVELACCESO = 2;
    frmManLectivo viewer;
    EXPECT_FALSE(viewer.toolAction(" Editar ")->isVisible());
    // Hiding the tool is not enough, since mEditar can be reached without it: the call itself must
    // refuse to start an edit at this level.
    startEdit(viewer, 0, 0);
    EXPECT_FALSE(viewer.editing());
}

// Choosing a period reads its dates as stored, in both timetable forms as the program opens
// them: dates another station changed are shown, and a read that fails says so in one box
// with the server's reason while the form stays open with the dates it showed.
TEST_F(TeachingScheduleForm, ChoosingAPeriodReadsItsDatesAndAFailedReadKeepsTheFormOpen)
{
    // openRegistered finds a form through the registered openers, so they must be in place first.
    // They are cleared at the end so that later tests do not find them.
    registerSchoolForms();
    const auto choosePeriod = [&](TimetableForm &form) {
        // The date is changed after the form was opened, so showing 15 August proves that choosing
        // the period reads the table again.
        db->exec("UPDATE cdperiodo SET ffinal = '2026-08-15' WHERE cdperio = '2026A'");
        // Selecting an entry from code does not make a combo box send activated, so the signal is
        // sent by hand.
        emit form.periodos()->activated(0);
        EXPECT_EQ(form.fechaFinal()->date(), QDate(2026, 8, 15));
        // The stored date goes back to 31 July while the form still shows 15 August. After the
        // failed read this tells kept dates from newly read ones, and the next form starts from
        // the seeded date.
        db->exec("UPDATE cdperiodo SET ffinal = '2026-07-31' WHERE cdperio = '2026A'");
        // Without the table the query fails on the server, which brings out a real error text
        // naming cdperiodo.
        db->exec("RENAME TABLE cdperiodo TO cdperiodo_aparte");
        boxes.clear();
        emit form.periodos()->activated(0);
        // The table gets its name back before the first fatal check. A failure there leaves the
        // lambda at once, and the second form would find no periods.
        db->exec("RENAME TABLE cdperiodo_aparte TO cdperiodo");
        ASSERT_EQ(boxes.count("stop"), 1) << "one box, not the error table's as well";
        const velmor::test::RecordedMessage &box = boxes.boxes().first();
        EXPECT_TRUE(box.text.startsWith(QLatin1String("Error al Cargar las fechas del Periodo"))) << box.text.toStdString();
        // The first line is the form's own message; the server's text starts after the line break.
        EXPECT_TRUE(box.text.section(QLatin1Char('\n'), 1).contains(QLatin1String("cdperiodo"))) << "the server's reason";
        EXPECT_EQ(box.title, "Importante");
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(form.fechaFinal()->date(), QDate(2026, 8, 15));
    };
    EXPECT_TRUE(velmor::test::openRegistered<frmManLectivo>(QStringLiteral("frmManLectivo"), choosePeriod));
    EXPECT_TRUE(velmor::test::openRegistered<ThsPerson>(QStringLiteral("ThsPerson"), choosePeriod));
    formOpeners().clear();
}

} // namespace
