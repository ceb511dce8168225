/*
 * Drives the two forms that generate punches, one from the employees' schedules and one from a
 * shift programme. In both, fseleccionar puts the generated punches into a work file and leaves
 * the table asiste alone; fconsolida then writes them to asiste and removes the file. The tests
 * keep to that order, read the questions and notices from the recorded boxes, and count rows in
 * asiste. SetUp gives them a small staff with one day worker, one night worker and one inactive
 * employee.
 */
#include "FormScreenshot.h"
#include "DatabaseSuite.h"
#include "ProcessingForms.h"
#include "PunchWorkFile.h"
#include "SchemaTables.h"
#include "ShownForms.h"
#include "Tprocesoespecial.h"
#include "Tprocesotareos.h"
#include "app/ProgramVariables.h"
#include "mainwindow/FormOpeners.h"
#include "worktables/WorkTables.h"
#include "dialogs/FormLife.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTableView>

using namespace velmor;

namespace {

class TprocesoespecialTest : public test::DatabaseSuite<TprocesoespecialTest> {
public:
    static constexpr const char *kPrefix = "generators";

protected:
    void SetUp() override
    {
        DatabaseSuite::SetUp();
        // A skip in the base set-up only returns from that function, so it has to be tested here
        // before the database is used.
        if (IsSkipped())
            return;
        // Level 5 lets the forms generate; a test below lowers it to 2 to see them refuse.
        globals().NNIVELACCESO = 5;
        globals().COPERADOR = "OPER01  ";
        for (const char *t : {"asiste", "horario", "feriado", "personal"})
            test::createTable(*db, t);
        // Schedule 01 gives four punches a day and rests on Sunday; 03 gives two, the exit on the
        // next morning, and rests on Saturday. The 00:00 pairs stand for unused stretches and give
        // no punches.
        db->exec("INSERT INTO horario (codhorario, ingreso1, salida1, ingreso2, salida2, ingreso3, salida3, descanso,"
                 " thorario, corteds) VALUES"
                 " ('01','08:00','12:00','00:00','00:00','13:00','17:00',' DO_','N','05:00'),"
                 " ('03','22:00','06:00','00:00','00:00','00:00','00:00',' SA_','N','12:00')");
        db->exec("INSERT INTO feriado (fecha, tipo) VALUES ('2014-09-12','Feriado Regional')");
        db->exec("INSERT INTO personal (codperson, nomperson, dniperson, activo, gpempresa, gpgrupo, gpopcional,"
                 " horario) VALUES"
                 " ('00000001','ANA','11111111','S','EMP01','GRU01','OPC01','01'),"
                 " ('00000002','LUIS','22222222','S','EMP01','GRU02','OPC01','03'),"
                 " ('00000003','JOSE','33333333','N','EMP01','GRU01','OPC01','01')");
        // A real punch on Ana's first Monday, and an annulled one that is not read.
        db->exec("INSERT INTO asiste (codpersona, codsoc, fecha, hora, tipo, control) VALUES"
                 " ('00000001','11111111','2014-09-01','08:09:00','01',''),"
                 " ('00000001','11111111','2014-09-02','07:00:00','01','XX')");
    }

    template <class Form>
    void month(Form &form)
    {
        form.oFechaInicio->setDate(QDate(2014, 9, 1));
        form.oFechaFinal->setDate(QDate(2014, 9, 30));
        form.oAsignado->setChecked(true);
    }

    // The condition is pasted into the statement as it stands, so callers write it as SQL with
    // their own quotes.
    int count(const QString &where) const
    {
        return db->scalar("SELECT COUNT(*) FROM asiste WHERE " + where).toInt();
    }

    void screenshot(QWidget &form, const char *name)
    {
        EXPECT_THAT(velmor::test::saveScreenshot(form, QString::fromLatin1(name)), testing::IsEmpty()) << name;
    }
};

TEST_F(TprocesoespecialTest, AMonthForTwoEmployeesFromTheirSchedulesAndARerun)
{
    Tprocesoespecial form;
    // A form can end while it is being built, so this comes before any use of its widgets.
    ASSERT_FALSE(endedWhileBuilt(form));
    ASSERT_EQ(form.oLista->model()->rowCount(), 3);
    // The inactive employee is listed too, with an empty state column where the others show
    // "Activo".
    EXPECT_EQ(form.oLista->model()->index(2, 7).data().toString(), "");
    EXPECT_EQ(form.oLista->model()->index(0, 7).data().toString(), "Activo");
    EXPECT_EQ(form.oLista->model()->headerData(0, Qt::Horizontal).toString(), "Codigo ");
    month(form);
    EXPECT_FALSE(form.oFeriados->isChecked());
    for (QCheckBox *day : form.oDias)
        EXPECT_TRUE(day->isChecked());
    form.oSoloTardanzas->setChecked(true);
    // Ana's real entry at 08:09 is nine minutes after 08:00, above this minimum of five.
    form.oMinTardanza->setCurrentText("5");
    // The two minutes here are the 120 seconds that the check on the generated times allows.
    form.oVariacion->setCurrentText("2");
    screenshot(form, "Tprocesoespecial");

    // The second run starts with the first run's punches already in asiste. Equal counts both
    // times show that a rerun replaces the generated punches instead of adding to them.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        // The checks below pick boxes by position, so each run has to start with an empty list.
        boxes.clear();
        form.selectEmployees({"00000001", "00000002"});
        form.fseleccionar();
        EXPECT_EQ(boxes.boxes().last().title, "Velmorlite ");
        EXPECT_EQ(boxes.boxes().last().text, "Proceso Finalizado ");
        EXPECT_TRUE(PunchWorkFile::exists());
        form.fconsolida();
        // The consolidation question is box 1, so generating left only box 0, its closing notice.
        // All three questions therefore belong to fconsolida.
        ASSERT_EQ(boxes.count("ask"), 3);
        EXPECT_EQ(boxes.boxes()[1].text, "Esta seguro de Consolidar el Archivo de Proceso Temporal  ? ");
        EXPECT_TRUE(boxes.boxes()[3].text.startsWith("Hay "));
        EXPECT_EQ(boxes.boxes().last().text, "El proceso ha finalizado ");
        EXPECT_FALSE(PunchWorkFile::exists());

        // Ana: 30 days less 4 Sundays and the holiday, four punches a day, except that the
        // real entry nine minutes late on the 1st is kept instead of a generated one.
        EXPECT_EQ(count("codpersona='00000001' AND control='OK'"), 25 * 4 - 1);
        EXPECT_EQ(count("codpersona='00000001' AND fecha='2014-09-01' AND hora='08:09:00' AND control=''"), 1);
        EXPECT_EQ(count("codpersona='00000001' AND fecha='2014-09-07'"), 0);
        EXPECT_EQ(count("codpersona='00000001' AND fecha='2014-09-12'"), 0);
        // Luis: 30 days less 4 Saturdays and the holiday; each exit the morning after.
        EXPECT_EQ(count("codpersona='00000002'"), 25 * 2);
        EXPECT_EQ(count("codpersona='00000002' AND hora<'12:00'"), 25);
        // The night of 30 September ends on 1 October, so an exit may fall after the last day
        // chosen.
        EXPECT_EQ(count("codpersona='00000002' AND fecha='2014-10-01' AND hora<'12:00'"), 1);
        EXPECT_EQ(count("codpersona='00000002' AND fecha='2014-09-07' AND hora<'12:00'"), 0); // after a Saturday
        EXPECT_EQ(count("codpersona='00000003'"), 0);
        // 99 for Ana and 50 for Luis, 149 in all, under the operator's code.
        EXPECT_EQ(count("apellidos='OPER01' AND control='OK'"), 25 * 4 - 1 + 50);
        // Counts generated punches more than two minutes away from every scheduled hour: 08:01:30
        // is near enough to 08:00, while 08:03:00 would be counted.
        EXPECT_EQ(count("control='OK' AND (ABS(TIME_TO_SEC(TIMEDIFF(hora,'08:00:00')))>120"
                        " AND ABS(TIME_TO_SEC(TIMEDIFF(hora,'12:00:00')))>120"
                        " AND ABS(TIME_TO_SEC(TIMEDIFF(hora,'13:00:00')))>120"
                        " AND ABS(TIME_TO_SEC(TIMEDIFF(hora,'17:00:00')))>120"
                        " AND ABS(TIME_TO_SEC(TIMEDIFF(hora,'22:00:00')))>120"
                        " AND ABS(TIME_TO_SEC(TIMEDIFF(hora,'06:00:00')))>120)"),
                  0);
        // The document number, schedule, company and group on each punch are those of Luis's row
        // in personal.
        EXPECT_EQ(count("codsoc='22222222' AND tipo='03' AND aempresa='EMP01' AND agrupo='GRU02'"), 50);
    }
    // The annulled punch outlives both runs, and it did not stop a generated entry on its day, or
    // Ana's count would be 98.
    EXPECT_EQ(count("control='XX'"), 1);
}

TEST_F(TprocesoespecialTest, AnUnconsolidatedFileIsKeptOrReplacedAsAnswered)
{
    Tprocesoespecial form;
    ASSERT_FALSE(endedWhileBuilt(form));
    month(form);
    form.selectEmployees({"00000001"});
    form.fseleccionar();
    ASSERT_TRUE(PunchWorkFile::exists());
    const auto first = PunchWorkFile::load();
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->size(), 25 * 4 + 1); // with the real punch, which replace mode does not keep as an entry
    boxes.clear();
    // Answers no to deleting the unconsolidated file. The form still reports that it has finished,
    // but the file keeps its 101 punches.
    boxes.answer(false);
    form.fseleccionar();
    ASSERT_EQ(boxes.boxes().size(), 2);
    EXPECT_EQ(boxes.boxes()[0].title, "Desea Eliminarlo y generar un Nuevo ");
    EXPECT_EQ(boxes.boxes()[0].text, "Existe un Archivo de Proceso no Consolidado ");
    EXPECT_EQ(boxes.boxes()[1].text, "Proceso Finalizado ");
    EXPECT_EQ(PunchWorkFile::load()->size(), first->size());
    // The two rows are the real and the annulled punch from SetUp.
    EXPECT_EQ(count("1=1"), 2); // nothing written yet
}

TEST_F(TprocesoespecialTest, AFailedConsolidationWritesNothingAndKeepsTheFile)
{
    Tprocesoespecial form;
    ASSERT_FALSE(endedWhileBuilt(form));
    month(form);
    form.selectEmployees({"00000001", "00000002"});
    form.fseleccionar();
    // Only Luis's rows are refused; Ana's would be accepted. The count of 2 below thus shows that
    // the punches are written all together or not at all.
    db->exec("CREATE TRIGGER asiste_fails BEFORE INSERT ON asiste FOR EACH ROW"
             " BEGIN IF NEW.codpersona='00000002' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT='refused'; END IF; END");
    boxes.clear();
    form.fconsolida();
    db->exec("DROP TRIGGER asiste_fails");
    EXPECT_FALSE(boxes.has("El proceso ha finalizado "));
    EXPECT_TRUE(boxes.has("no se grabo ninguna marca"));
    EXPECT_EQ(count("1=1"), 2);
    // With the file still there, the generated punches are not lost and can be consolidated later.
    EXPECT_TRUE(PunchWorkFile::exists());
}

TEST_F(TprocesoespecialTest, WithoutTheEditLevelNothingIsGenerated)
{
    // Set before the form is built, because the state of its buttons is checked right after.
    globals().NNIVELACCESO = 2;
    Tprocesoespecial form;
    ASSERT_FALSE(endedWhileBuilt(form));
    EXPECT_FALSE(form.oProcesar->isEnabled());
    EXPECT_FALSE(form.oConsolidar->isEnabled());
    month(form);
    // A direct call goes past the disabled button, and even so no file may appear.
    form.fseleccionar();
    EXPECT_FALSE(PunchWorkFile::exists());
}

TEST_F(TprocesoespecialTest, TheRosterFormGeneratesFromTheShiftProgramme)
{
    const QStringList names{"codperson", "fecha", "ing1", "sal1", "ing2", "sal2", "ing3", "sal3", "Horario"};
    QList<QVariantList> programme;
    for (int d = 1; d <= 5; ++d)
        programme.append({"00000002", QDate(2014, 9, d), "08:00", "12:00", "13:00", "17:00", "00:00", "00:00", "01"});
    programme.append({"00000003", QDate(2014, 9, 6), "08:00", "12:00", "", "", "", "", "01"}); // not active
    // The programme has to be in place before the form is built, since the form takes its staff
    // and its dates from it.
    ASSERT_TRUE(FCARGADATA(programme, "TAREOS", "temptareo", names));
    // Luis has a leave day on the 3rd.
    db->exec("INSERT INTO asiste (codpersona, fecha, hora, estado) VALUES ('00000002','2014-09-03','xx','V')");

    Tprocesotareos form;
    EXPECT_EQ(form.windowTitle(), "Procesamiento Especial Tareos ");
    ASSERT_FALSE(endedWhileBuilt(form));
    ASSERT_EQ(form.oLista->model()->rowCount(), 1);
    EXPECT_EQ(form.oLista->model()->index(0, 0).data().toString(), "00000002");
    EXPECT_EQ(form.oFechaInicio->date(), QDate(2014, 9, 1));
    // The 6th comes from the inactive employee's row: he is left out of the list, but his day
    // still counts for the period.
    EXPECT_EQ(form.oFechaFinal->date(), QDate(2014, 9, 6));
    form.oFechaInicio->setDate(QDate(2014, 9, 2));
    form.ffecha();
    // ffecha puts a changed start date back to the programme's first day.
    EXPECT_EQ(form.oFechaInicio->date(), QDate(2014, 9, 1));
    screenshot(form, "Tprocesotareos");

    form.fseleccionar();
    EXPECT_TRUE(boxes.has("Desea Generar datos al Personal Seleccionado?"));
    // Five days of four punches give 20 lines; the third pair, 00:00, gives none. The four of the
    // leave day are refused, which leaves the 16 counted below.
    EXPECT_EQ(form.cMemo.size(), 20);
    EXPECT_EQ(form.cMemo.filter("no se registro por ser Dia con Evento").size(), 4);
    boxes.clear();
    form.fconsolida();
    EXPECT_EQ(boxes.count("ask"), 2);
    EXPECT_EQ(boxes.boxes().last().text, "El proceso ha finalizado ");
    EXPECT_EQ(count("codpersona='00000002' AND control='OK'"), 16);
    EXPECT_EQ(count("codpersona='00000002' AND fecha='2014-09-03'"), 1);
    // The generated punches carry their operator, which a later run knows them by.
    EXPECT_EQ(count("apellidos='OPER01' AND control='OK'"), 16);
    EXPECT_EQ(count("codpersona='00000002' AND apellidos=''"), 1); // the leave day
}

TEST_F(TprocesoespecialTest, TheRosterFormWithoutAShiftProgrammeIsNeverShown)
{
    registerProcessingForms();
    // The form ends while it is being built, so the opener must not show it even once.
    EXPECT_EQ(test::timesShownByOpener(QStringLiteral("Tprocesotareos")), 0);
    EXPECT_TRUE(boxes.has("No existe archivo a procesar "));
    EXPECT_EQ(boxes.boxes().first().title, "Aviso ");
    // The openers are shared by the whole program, so they are emptied for the tests that follow.
    formOpeners().clear();
}

} // namespace
