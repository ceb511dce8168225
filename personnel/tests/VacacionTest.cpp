// The earlier staff maintenance form: the period analysis text against its expected file,
// the name of its copy, the rights, deleting, and the prints and the export.

#include "FullDisk.h"
#include "OpenRegistered.h"
#include "PdfText.h"
#include "PeriodAnalysis.h"
#include "PersonnelFixture.h"
#include "PersonnelForms.h"
#include "PersonnelStore.h"
#include "RecordingMessages.h"
#include "SchemaTables.h"
#include "ShownForms.h"
#include "StaffListModel.h"
#include "TVacacion.h"
#include "app/QtTranslations.h"
#include "mainwindow/FormOpeners.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QPdfWriter>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>

#include <optional>

using namespace velmor;

namespace {

// Builds eight days, Monday 3 to Monday 10 March 2014, so the text covers a full week and the
// start of the next. Each row begins with an empty string in every column, and only the named ones
// are filled.
QList<QVariantList> fixedWeek(const QStringList &columns)
{
    const char *days[] = {"LUN", "MAR", "MIE", "JUE", "VIE", "SAB", "DOM", "LUN"};
    QList<QVariantList> rows;
    for (int i = 0; i < 8; ++i) {
        QVariantList r(columns.size(), QString());
        // The name must be one of the columns: indexOf gives -1 for an unknown one, which is no
        // valid position in the row.
        auto set = [&](const char *name, const QVariant &v) { r[columns.indexOf(QLatin1String(name))] = v; };
        set("dia", days[i]);
        set("fecha", QDate(2014, 3, 3).addDays(i));
        // Saturday and Sunday have no punches. Index 1, Tuesday, is the late day: 08:12 to 12:00
        // is 03:48 and 13:00 to 17:30 is 04:30, together the 08:18 in horas. The other working
        // days punch in at 07:58 but count from 08:00, giving 04:00 + 04:30 = 08:30.
        const bool rest = i == 5 || i == 6;
        set("ho", "01");
        set("entrada", rest ? "" : "08:00");
        set("tardanza", i == 1 ? "00:12" : "00:00");
        set("marca1", rest ? "" : (i == 1 ? "08:12" : "07:58"));
        set("marca2", rest ? "" : "12:00");
        set("marca3", rest ? "" : "13:00");
        set("marca4", rest ? "" : "17:30");
        set("horalab", rest ? "" : "08:00");
        set("horas", rest ? "" : (i == 1 ? "08:18" : "08:30"));
        set("horasextra", rest ? "" : "00:30");
        set("hed25", rest ? "" : "00:30");
        set("observaci", rest ? "DESCANSO" : (i == 1 ? "TARDANZA" : ""));
        rows.append(r);
    }
    return rows;
}

// All the values are constants and nothing comes from the database or the clock, so the resulting
// text can be compared character by character. marcas and detailed keep their defaults here; the
// layout test changes them on its own copy.
AnalysisInput fixedInput()
{
    AnalysisInput in;
    in.start = QDate(2014, 3, 3);
    in.end = QDate(2014, 3, 10);
    in.dni = "40506070";
    in.name = "ANA TORRES";
    in.code = "00000001";
    in.company = {"EMPRESA UNO SAC", "20100200300", "AV. PRINCIPAL 123"};
    // The columns must be set before the days, because fixedWeek places its values by looking them
    // up in this list.
    in.columns = PersonnelStore::revisionColumns();
    in.days = fixedWeek(in.columns);
    // The note falls on the Tuesday, at the minute of the late punch, so the text has a note to
    // tie to a day with tardiness.
    in.notes = {{QDate(2014, 3, 4), "08:12:00", "LLEGO TARDE POR TRAFICO", "ADMIN"}};
    return in;
}

TEST(PeriodAnalysis, AFixedWeekGivesItsExpectedText)
{
    // The file is read without text translation and compared whole, so spacing and line ends count
    // too. A deliberate change of the layout needs the expected file changed with it; on failure
    // the new text is printed in full.
    QFile expected(QStringLiteral(PERSONNEL_GOLDEN "/analisis-4marcas.txt"));
    ASSERT_TRUE(expected.open(QIODevice::ReadOnly));
    const QString text = periodAnalysisText(fixedInput());
    EXPECT_EQ(text, QString::fromUtf8(expected.readAll())) << text.toStdString();
}

TEST(PeriodAnalysis, LayoutsAndWidths)
{
    // Going from four to six punches widens the line by 14 characters, and from six to eight by
    // 12. The detailed layout adds 50 to the four-punch width.
    EXPECT_EQ(analysisWidth(4, false), 128);
    EXPECT_EQ(analysisWidth(6, false), 142);
    EXPECT_EQ(analysisWidth(8, false), 154);
    EXPECT_EQ(analysisWidth(4, true), 178);
    AnalysisInput in = fixedInput();
    in.marcas = 6;
    EXPECT_TRUE(periodAnalysisText(in).contains("Ingre  Salid   Ingr.  Salid  Ho/la"));
    in.detailed = true;
    EXPECT_TRUE(periodAnalysisText(in).contains("H/in1  H/Sa1  Tard.  Ingr.  Salid  H/in1"));
    EXPECT_TRUE(periodAnalysisText(in).contains(QString(178, '-')));
}

TEST(PeriodAnalysis, TheCopyNameKeepsToSafeCharacters)
{
    const QDateTime when(QDate(2014, 3, 3), QTime(8, 5, 9));
    EXPECT_EQ(analysisFileName("ANA TORRES", when), "ANA TORRES-20140303-08-05-09.txt");
    // Dots, slashes and the asterisk each become one underscore, so "../../" gives six of them and
    // the name cannot point to another folder. Spaces and accented letters stay, a blank name
    // falls back to "personal", and the time parts are padded to two digits.
    EXPECT_EQ(analysisFileName("../../etc/JOSÉ*", when), "______etc_JOSÉ_-20140303-08-05-09.txt");
    EXPECT_EQ(analysisFileName("   ", when), "personal-20140303-08-05-09.txt");
}

class VacacionFormTest : public test::PersonnelFixture {
protected:
    // Finds an action by its exact visible text among all the children of the form. Null means the
    // entry was never created, which is how the rights test tells a missing entry from a disabled
    // one.
    static QAction *menuAction(QWidget &form, const QString &text)
    {
        for (QAction *a : form.findChildren<QAction *>())
            if (a->text() == text)
                return a;
        return nullptr;
    }
};

TEST_F(VacacionFormTest, WithoutTheDatabaseTheFormSaysSoAndIsNeverShown)
{
    addEmployee("00000001", "ANA");
    registerPersonnelForms();
    // The opener still returns true when the database cannot be reached; the failure shows only in
    // the message and in the count of shown forms. The inner scope ends the first watcher before
    // the second one starts counting.
    db->writeConnectionFileToNoDatabase();
    {
        test::ShownForms shown(QStringLiteral("TVacacion"));
        ASSERT_TRUE(formOpeners().open(QStringLiteral("TVacacion"), nullptr, QStringLiteral("Vacaciones")));
        EXPECT_EQ(shown.shown(), 0);
        EXPECT_TRUE(boxes.has(QStringLiteral("Error al Conectar con la Base de Datos")));
    }
    db->writeConnectionFile();
    test::ShownForms shown(QStringLiteral("TVacacion"));
    ASSERT_TRUE(formOpeners().open(QStringLiteral("TVacacion"), nullptr, QStringLiteral("Vacaciones")));
    EXPECT_EQ(shown.shown(), 1);
    // The openers are shared by the whole program. Left registered, they would reach later tests
    // such as RightsDecideTheActions, which expects Ajustar to be disabled because its form is not
    // registered.
    formOpeners().clear();
}

TEST_F(VacacionFormTest, RightsDecideTheActions)
{
    addEmployee("00000001", "ANA");
    // The index is one less than the number of the right. A blank denies and "S" grants. The
    // rights must be in place before the form is built, as its actions are created or left out
    // then; that is why the second half needs a new form.
    globals().AOPERADOR[2] = " "; // no op3
    globals().AOPERADOR[3] = " "; // no op4
    {
        TVacacion form;
        EXPECT_EQ(form.action("Agregar"), nullptr);
        EXPECT_EQ(form.action("Anular"), nullptr);
        EXPECT_EQ(form.action("Ajustar"), nullptr);
        EXPECT_EQ(menuAction(form, "Nuevo"), nullptr);
        EXPECT_NE(form.action("Editar"), nullptr);
    }
    globals().AOPERADOR = QVariantList(22, QStringLiteral("S"));
    TVacacion form;
    EXPECT_NE(form.action("Agregar"), nullptr);
    EXPECT_NE(menuAction(form, "Nuevo"), nullptr);
    EXPECT_NE(form.action("Ajustar"), nullptr);
    EXPECT_FALSE(form.action("Ajustar")->isEnabled()); // the punch review is not registered here
}

// A revision list that cannot be read says so with the form's own message, and the list
// stays empty.
TEST_F(VacacionFormTest, ARevisionListThatCannotBeReadSaysSo)
{
    addEmployee("00000001", "ANA TORRES");
    registerPersonnelForms();
    // Moving the table away makes the read itself fail, which an empty table would not do. It has
    // to be moved back before the test ends.
    db->exec("RENAME TABLE bpdata TO bpdata_aparte");
    const bool opened = test::openRegistered<TVacacion>("TVacacion", [this](TVacacion &form) {
        form.grid()->setCurrentIndex(form.grid()->model()->index(0, 0));
        // Messages from opening the form are dropped, so the count of one below belongs to the
        // check box alone.
        boxes.clear();
        form.revision()->setChecked(true);
        EXPECT_EQ(boxes.boxes().size(), 1u);
        EXPECT_TRUE(boxes.has(QStringLiteral("A ocurrido un error en el proceso , No habilite Revision \r\n Sobre un"
                                             " Filtrado Vacio o Revision sin Marcas ")));
        EXPECT_EQ(boxes.boxes().value(0).title, QStringLiteral("Precaucion  "));
        EXPECT_TRUE(form.revisionModel()->days().isEmpty());
    });
    db->exec("RENAME TABLE bpdata_aparte TO bpdata");
    formOpeners().clear();
    // Checked after the table and the openers are restored. If the form had not opened, the
    // expectations inside the callback would never have run, and this is what reports it.
    EXPECT_TRUE(opened);
}

TEST_F(VacacionFormTest, TheFilterBarAndTheSelectedRow)
{
    addEmployee("00000001", "ANA TORRES");
    addEmployee("00000002", "BETO RUIZ");
    db->exec("UPDATE personal SET dirperson = 'JR. LUNA 5' WHERE codperson = '00000002'");
    TVacacion form;
    form.show();
    form.filtro()->setChecked(true);
    // The text is in lower case and the name in capitals, so the match must ignore case.
    form.filterEdit()->setText("beto");
    ASSERT_EQ(form.grid()->model()->rowCount(), 1);
    // Row 0 is now a row of the filtered grid. currentRow has to translate it to the staff list
    // behind it, otherwise it could return the first employee, 00000001, instead of 00000002.
    form.grid()->setCurrentIndex(form.grid()->model()->index(0, 0));
    EXPECT_EQ(form.currentRow().value(0), "00000002");
    // The signal is emitted by hand in place of a mouse click; section 1 is the name column.
    form.grid()->horizontalHeader()->sectionClicked(1);
    EXPECT_EQ(form.orderLabel()->text(), "Ordenado por Nombre ");
}

TEST_F(VacacionFormTest, NoToTheMovementsQuestionStopsTheDelete)
{
    addEmployee("00000001", "ANA");
    // An attendance record is what brings up the extra question before the delete. The photo row
    // is there to show that it goes along with the employee.
    db->exec("INSERT INTO asiste (codpersona, fecha, hora) VALUES ('00000001','2014-03-01','08:00:00')");
    db->exec("INSERT INTO fpersonal (codperson, fimagen) VALUES ('00000001','0x00')");
    TVacacion form;
    form.show();
    // The "no" serves one question only. The count of one ask shows that the delete stopped there
    // without reaching its second question, and the next mAnular gets "yes" to both.
    boxes.answer(false);
    form.mAnular();
    EXPECT_TRUE(boxes.has("No se puede anular por tener registros "));
    EXPECT_EQ(boxes.count("ask"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM personal"), 1);
    form.mAnular(); // yes, yes
    EXPECT_EQ(count("SELECT COUNT(*) FROM personal"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM fpersonal"), 0);
    // Deleting takes the employee and the photo but keeps the attendance records, even after the
    // user agreed to go on.
    EXPECT_EQ(count("SELECT COUNT(*) FROM asiste"), 1);
    EXPECT_TRUE(form.staffModel()->rows().isEmpty());
}

// The period reads day, month and year with the century, as every date of the program does,
// on a machine whose locale is C.UTF-8 and under the programs' Spanish alike.
TEST_F(VacacionFormTest, ThePeriodReadsDayMonthYearInEitherLocale)
{
    addEmployee("00000001", "ANA TORRES");
    registerPersonnelForms();
    // A default-built QLocale copies the current default, which is put back after the loop so that
    // later tests do not run under Spanish.
    const QLocale machine;
    QLocale cUtf8 = QLocale::c(); // what LANG=C.UTF-8 gives: the C locale, digits grouped
    cUtf8.setNumberOptions(QLocale::DefaultNumberOptions);
    for (const QLocale &locale : {cUtf8, programLocale()}) {
        SCOPED_TRACE(locale.name().toStdString());
        // Widgets take the default locale when they are created, so it is set before the form
        // opens, and each round opens a new one.
        QLocale::setDefault(locale);
        const bool opened = test::openRegistered<TVacacion>("TVacacion", [](TVacacion &form) {
            form.fechaInicio()->setDate(QDate(2014, 3, 1));
            EXPECT_EQ(form.fechaInicio()->text(), "01/03/2014");
            EXPECT_EQ(form.fechaFinal()->text(), QDate::currentDate().toString("dd/MM/yyyy"));
        });
        EXPECT_TRUE(opened);
    }
    QLocale::setDefault(machine);
    formOpeners().clear();
}

TEST_F(VacacionFormTest, RevisarPrintsTheAnalysisAndKeepsACopy)
{
    // The notes of the analysis are read from incidencia, so the table is created before the form
    // runs.
    test::createTable(*db, "incidencia");
    // The slash is deliberate: it cannot be part of a file name, and the copy below is looked for
    // as ANA_TORRES.
    addEmployee("00000001", "ANA/TORRES");
    db->exec("INSERT INTO gpempres (gpempresa, gprazonsoc, gperuc) VALUES ('EMP01','EMPRESA UNO SAC','20100200300')");
    db->exec("INSERT INTO bpdata (codigo, fecha, dia, entrada, marca1, marca2, horas, observaci) VALUES"
             " ('00000001','2014-03-03','LUN','08:00','08:01','17:00','09:00','')");
    db->exec("INSERT INTO incidencia (codpersona, fecha, hora, descripcio, operador) VALUES"
             " ('00000001','2014-03-03','08:01:00','PERMISO MEDICO','ADMIN')");
    TVacacion form;
    form.show();
    form.fechaInicio()->setDate(QDate(2014, 3, 1));
    form.fechaFinal()->setDate(QDate(2014, 3, 7));
    QPdfWriter pdf(dir.file("analisis.pdf"));
    // The form is given a plain pointer to the writer, which therefore has to exist until mRevisar
    // has finished printing.
    form.setPrintTarget(&pdf);
    form.mRevisar();
    EXPECT_TRUE(form.analysisText().contains("REPORTE DE CONTROL DE ASISTENCIA  DEL PERIODO : 01/03/2014 AL  07/03/2014"));
    EXPECT_TRUE(form.analysisText().contains("PERMISO MEDICO Ingresado por :  ADMIN"));
    EXPECT_TRUE(QFile::exists("breportep.dbf"));
    EXPECT_TRUE(boxes.has("Desea Mantener Una Copia del Reporte "));
    // The date and time in the name depend on when the test runs, so a wildcard stands for them.
    // Exactly one match shows that one report leaves one copy.
    const QStringList copies = QDir("export").entryList({"ANA_TORRES-*.txt"});
    ASSERT_EQ(copies.size(), 1);
    QFile copy(QDir("export").filePath(copies.first()));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(copy.readAll()), form.analysisText());
}

// The disk fills up once the report is printed: the copy says so and leaves nothing.
TEST_F(VacacionFormTest, ACopyThatCannotBeWrittenWholeIsToldAndLeftOut)
{
    test::createTable(*db, "incidencia");
    addEmployee("00000001", "ANA TORRES");
    db->exec("INSERT INTO bpdata (codigo, fecha, dia, entrada, marca1, marca2, horas, observaci) VALUES"
             " ('00000001','2014-03-03','LUN','08:00','08:01','17:00','09:00','')");
    // Answers like the usual recorder but sets a limit of 16 bytes on file sizes the moment the
    // copy is offered. Any earlier, the limit would also hit the files written before the
    // question, such as the PDF. The optional lets the limit start and end at chosen points.
    struct FillingDisk : test::RecordingMessages {
        std::optional<reports::test::FileSizeLimit> full;
        bool ask(const QString &title, const QString &text) override
        {
            if (text.startsWith(QLatin1String("Desea Mantener Una Copia")))
                full.emplace(16);
            return RecordingMessages::ask(title, text);
        }
    } disk;
    TVacacion form;
    form.show();
    form.fechaInicio()->setDate(QDate(2014, 3, 1));
    form.fechaFinal()->setDate(QDate(2014, 3, 7));
    QPdfWriter pdf(dir.file("analisis.pdf"));
    form.setPrintTarget(&pdf);
    form.mRevisar();
    // The limit is lifted before the checks, so that it cannot cut short other files, such as the
    // PDF that is still open.
    disk.full.reset();
    // Makes sure that the text really exceeds the limit; a shorter one would have been written
    // whole and the test would prove nothing.
    ASSERT_GT(form.analysisText().size(), 16);
    EXPECT_TRUE(disk.has("Error al grabar copia del reporte: "));
    // The folder must be empty, with neither a cut-off copy nor a temporary file left behind.
    EXPECT_EQ(reports::test::folderEntries("export"), QStringList{});
}

TEST_F(VacacionFormTest, TheCardTheListAndTheExport)
{
    addEmployee("00000001", "ANA TORRES");
    addEmployee("00000002", "BETO RUIZ");
    db->exec("INSERT INTO gpempres (gpempresa, gprazonsoc, gperuc) VALUES ('EMP01','EMPRESA UNO SAC','20100200300')");
    TVacacion form;
    form.show();
    {
        // The scope destroys the writer, so the PDF is complete and closed before its text is
        // read. The form is given a new target before it prints again.
        QPdfWriter pdf(dir.file("ficha.pdf"));
        form.setPrintTarget(&pdf);
        form.mFicha();
    }
    const QString card = reports::test::pdfText(dir.file("ficha.pdf"));
    for (const char *e : {"FICHA DE PERSONAL", "DATOS PRINCIPALES", "ANA TORRES", "EMPRESA UNO SAC", "20100200300"})
        EXPECT_TRUE(card.contains(QLatin1String(e))) << e << "\n" << card.toStdString();
    {
        QPdfWriter pdf(dir.file("lista.pdf"));
        pdf.setResolution(300);
        form.setPrintTarget(&pdf);
        form.mListado();
    }
    const QString list = reports::test::pdfText(dir.file("lista.pdf"));
    for (const char *e : {"Reporte de Datos Personal", "BETO RUIZ", "FNacimiento"})
        EXPECT_TRUE(list.contains(QLatin1String(e))) << e << "\n" << list.toStdString();
    // The export folder is set before mExportar, which returns the path of the file it wrote.
    globals().CEXPORT = dir.file("export");
    const QString path = form.mExportar();
    ASSERT_TRUE(path.endsWith("Listado de Personal.xls"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file is named .xls but holds an HTML table. The strings searched for span two
    // neighbouring cells, so they check the order of the columns as well as the values.
    const QByteArray html = f.readAll();
    EXPECT_TRUE(html.contains("<TR><TH><p align='left'>Codigo<TH><p align='left'>Nombre"));
    EXPECT_TRUE(html.contains("00000002<TH><p align='left'>BETO RUIZ"));
    EXPECT_TRUE(boxes.has("Proceso finalizado "));
    EXPECT_THAT(screenshot(form, "TVacacion"), testing::IsEmpty());
}

TEST_F(VacacionFormTest, TheListAndTheExportHoldTheStaffTheFilterBarShows)
{
    addEmployee("00000001", "ANA TORRES");
    addEmployee("00000002", "BETO RUIZ");
    addEmployee("00000003", "CARLA BETANCOURT");
    TVacacion form;
    form.show();
    form.filtro()->setChecked(true);
    // "beta" occurs only inside the surname BETANCOURT, so the filter has to look past the start
    // of the name. BETO RUIZ shares three letters with it and must still drop out.
    form.filterEdit()->setText("beta");
    ASSERT_EQ(form.grid()->model()->rowCount(), 1);
    {
        QPdfWriter pdf(dir.file("filtrada.pdf"));
        pdf.setResolution(300);
        form.setPrintTarget(&pdf);
        form.mListado();
    }
    const QString list = reports::test::pdfText(dir.file("filtrada.pdf"));
    EXPECT_TRUE(list.contains("CARLA BETANCOURT")) << list.toStdString();
    for (const char *hidden : {"ANA TORRES", "BETO RUIZ"})
        EXPECT_FALSE(list.contains(QLatin1String(hidden))) << hidden;
    globals().CEXPORT = dir.file("export");
    const QString path = form.mExportar();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray html = f.readAll();
    EXPECT_TRUE(html.contains("CARLA BETANCOURT"));
    EXPECT_FALSE(html.contains("ANA TORRES"));
    EXPECT_FALSE(html.contains("BETO RUIZ"));

    // The rows go in the order the grid shows them.
    form.filterEdit()->clear();
    // Descending by name gives CARLA, BETO, ANA, the reverse of the order in which they were
    // added, so an export that ignored the sorting would fail.
    form.grid()->sortByColumn(1, Qt::DescendingOrder);
    // If the file cannot be opened the result is empty, each indexOf gives -1, and the comparisons
    // below fail because -1 is not less than -1.
    const QByteArray sorted = [&] {
        QFile all(form.mExportar());
        return all.open(QIODevice::ReadOnly) ? all.readAll() : QByteArray();
    }();
    EXPECT_LT(sorted.indexOf("CARLA BETANCOURT"), sorted.indexOf("BETO RUIZ"));
    EXPECT_LT(sorted.indexOf("BETO RUIZ"), sorted.indexOf("ANA TORRES"));
}

} // namespace
