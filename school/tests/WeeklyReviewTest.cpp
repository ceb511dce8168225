// The weekly review against the test server: the review list of a teacher's processed days,
// the review of a processed week in the attendance report, the registered punches report,
// the all-teacher summary (work table, printed report and workbook), and the screenshot.

#include "SchoolFixture.h"

#include "FullDisk.h"
#include "PdfText.h"
#include "TeachingSchedule.h"
#include "ThsPerson.h"
#include "worktables/WorkTables.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardItemModel>
#include <QStandardPaths>

using namespace velmor;
using namespace velmor::school;

namespace {

class WeeklyReview : public school::test::SchoolFixture {
protected:
    void SetUp() override
    {
        SchoolFixture::SetUp();
        if (IsSkipped())
            return;
        seedSchool();
        const QDate today = QDate::currentDate();
        // Three days in a row fall on three different weekdays, so each gets its own timetable
        // row. Being seven to nine days back, they lie inside the review range of the last thirty
        // days whenever the test runs.
        days = {today.addDays(-9), today.addDays(-8), today.addDays(-7)};
        // The teacher's lessons on those weekdays, in a period that covers the review range.
        addLessons(days[0], "'08:00', '10:00', 'MAT01', 'ESC01', 'ESC0112', 'A1'", "");
        // The two lessons meet at 10:00, which lets one pair of punches cover both.
        addLessons(days[1], "'08:00', '10:00', 'MAT01', 'ESC01', 'ESC0101', 'A1'",
                   ", '10:00', '12:00', 'FIS01', 'ESC02', 'ESC0201', 'B1'");
        addLessons(days[2], "'08:00', '10:00', 'FIS01', 'ESC01', 'ESC0101', 'A1'", "");
        // Against a lesson from 08:00 to 10:00 these punches are twenty minutes late and twenty
        // minutes early.
        addDay(days[0], {"08:20", "09:40"}, "08:00", "10:00", "", "", "ASISTIO");
        // There is no punch at 10:00, where one lesson ends and the next begins; the report has to
        // fill that time in.
        addDay(days[1], {"07:58", "12:01"}, "08:00", "10:00", "10:00", "12:00", "ASISTIO");
        // No punches at all: the two hours of this lesson count as missed.
        addDay(days[2], {}, "08:00", "10:00", "", "", "FALTA");
        db->exec("INSERT INTO zfreloj (zfnumero, zfnombre, zfip, zfcom) VALUES ('001', 'PUERTA PRINCIPAL', '10.0.0.5', 'ZK')");
        // The punches differ where the report must tell them apart: 07:58 has an empty verificado,
        // and terminal 002 is not in zfreloj. The first time has seconds, which the report leaves
        // out.
        db->exec(QStringLiteral("INSERT INTO fmarcas (codperson, fecha, hora, device, verificado) VALUES"
                                " ('00000001', '%1', '08:20:11', '001', 'X'), ('00000001', '%1', '09:40:00', '001', 'X'),"
                                " ('00000001', '%2', '07:58:00', '001', ''), ('00000001', '%2', '12:01:00', '002', 'X')")
                     .arg(days[0].toString(Qt::ISODate), days[1].toString(Qt::ISODate)));
    }
    // Qt counts weekdays from 1 for Monday, the list from 0.
    static QString weekday(const QDate &d) { return weekdays().at(d.dayOfWeek() - 1); }
    void addLessons(const QDate &d, const char *first, const char *second) const
    {
        // Columns and values must be added together or the statement does not match. A second
        // lesson therefore starts with its own comma, and an empty string adds neither.
        const QString cols = second[0] ? QStringLiteral(", ing2, sal2, cdmat2, cdesc2, cdcic2, cdsec2") : QString();
        db->exec(QStringLiteral("INSERT INTO hspperson (codperson, cdia, cdperio, finicio, ffinal, ing1, sal1, cdmat1,"
                                " cdesc1, cdcic1, cdsec1%1) VALUES ('00000001', '%2', 'ANUAL', '2026-01-01', '2027-12-31', %3%4)")
                     .arg(cols, weekday(d), QLatin1String(first), QLatin1String(second)));
    }
    void addDay(const QDate &d, const QStringList &marks, const char *i1, const char *s1, const char *i2, const char *s2,
                const char *obs) const
    {
        // value() gives an empty string past the end of the list, so a day without punches needs
        // no special case. The texts go in unescaped, so they must not contain quotes.
        db->exec(QStringLiteral("INSERT INTO bpdata (codigo, dni, nombre, dia, fecha, marca1, marca2, observaci, ing1, sal1,"
                                " ing2, sal2) VALUES ('00000001', '12345678', 'ANA TORRES', '%1', '%2', '%3', '%4', '%5',"
                                " '%6', '%7', '%8', '%9')")
                     .arg(weekday(d), d.toString(Qt::ISODate), marks.value(0), marks.value(1), QLatin1String(obs),
                          QLatin1String(i1), QLatin1String(s1), QLatin1String(i2), QLatin1String(s2)));
    }
    QString dmy(int i) const { return days[i].toString("dd/MM/yyyy"); }

    QList<QDate> days;
};

TEST_F(WeeklyReview, TheReviewListHoldsTheTeachersProcessedDaysOfTheRange)
{
    ThsPerson form;
    ASSERT_FALSE(form.closing());
    EXPECT_EQ(form.reviewList()->rowCount(), 0) << "filled only with Revision Marcas";
    // Exporting without the review box ticked is refused with a message, and the list stays empty.
    form.mExportar();
    EXPECT_TRUE(boxes.has("Debe Activar la Casilla de Revision de Marcas"));
    // Ticking the box changes the range to the last thirty days, locks the period and fills the
    // list.
    form.revisionMarcas()->setChecked(true);
    EXPECT_EQ(form.fechaInicio()->date(), QDate::currentDate().addDays(-30));
    EXPECT_EQ(form.fechaFinal()->date(), QDate::currentDate());
    EXPECT_FALSE(form.periodos()->isEnabled());
    ASSERT_EQ(form.reviewList()->rowCount(), 3);
    // The rows run from the oldest day to the newest, so row 0 is the day with the 08:20 punch and
    // row 2 the absence.
    EXPECT_EQ(form.reviewList()->item(0, 2)->text(), "08:20");
    EXPECT_EQ(form.reviewList()->item(2, 10)->text(), "FALTA");
    // The colour tells the days apart at a glance: red for an absence, dark green for a day
    // attended.
    EXPECT_EQ(form.reviewList()->item(2, 0)->foreground().color(), QColor(Qt::red));
    EXPECT_EQ(form.reviewList()->item(0, 0)->foreground().color(), QColor(Qt::darkGreen));
    screenshot(form, "ThsPerson");
    form.revisionMarcas()->setChecked(false);
    EXPECT_EQ(form.fechaInicio()->date(), QDate(2026, 3, 1)) << "the period's dates come back";
}

TEST_F(WeeklyReview, TheAttendanceReportReviewsEachLessonOfTheWeek)
{
    ThsPerson form;
    form.revisionMarcas()->setChecked(true);
    form.salida()->setCurrentIndex(ThsPerson::Asistencia);
    form.mExportar();
    ASSERT_EQ(presenter.runs.size(), 1) << boxes.boxes().size();
    const auto &run = presenter.runs.first();
    EXPECT_EQ(run.title, "REPORTE DE ASISTENCIA DOCENTES");
    const auto *lines = run.dataSet("oDataSet");
    ASSERT_NE(lines, nullptr);
    // The report has a line for each lesson, not for each day: 1 + 2 + 1.
    ASSERT_EQ(lines->rows.size(), 4);
    // 08:00 to 08:20 and 09:40 to 10:00 give the two values of 00:20. The last value, 12, is the
    // number part of cycle ESC0112.
    EXPECT_EQ(lines->rows[0], (QVariantList{dmy(0), "MATEMATICA", "08:00", "10:00", "08:20", "09:40", "AH", "--:--",
                                            "00:20", "00:20", "--:--", weekday(days[0]), "INGENIERIA", "12"}));
    // The punches 07:58 and 12:01 enclose both lessons. The junction is put in brackets as the end
    // of the first and the start of the second, so neither line shows time lost.
    EXPECT_EQ(lines->rows[1].mid(4, 3), (QVariantList{"07:58", "(10:00)", ""}));
    EXPECT_EQ(lines->rows[2].mid(1, 6), (QVariantList{"FISICA", "10:00", "12:00", "(10:00)", "12:01", ""}));
    EXPECT_EQ(lines->rows[2].at(12), "LETRAS");
    // An absence has dashes instead of times, and the full length of the lesson, 02:00, in the
    // last value compared.
    EXPECT_EQ(lines->rows[3].mid(4, 7), (QVariantList{"--:--", "--:--", " F", "--:--", "--:--", "--:--", "02:00"}));
    ASSERT_NE(run.dataSet("oTotales"), nullptr);
    // Four lessons of two hours make 08:00. Taking off the 02:00 of the absence and twice 00:20
    // leaves 05:20, the same as 1:20 + 2:00 + 2:00 from the lessons attended.
    EXPECT_EQ(run.dataSet("oTotales")->rows.first(),
              (QVariantList{"08:00", "05:20", 0, 0, 1, "00:00", "00:20", "00:20", "02:00"}));
    // The data sets can be right while the layout drops a field, so the text of the printed page
    // is checked as well.
    const QString text = reports::test::pdfText(run.pdf);
    for (const QString &expected : {QStringLiteral("Universidad Quenavira"), QStringLiteral("Ruc :20583016749"),
                                    QStringLiteral("Control de Asistencia de Docentes"), QStringLiteral("ANA TORRES"),
                                    QStringLiteral("MATEMATICA"), QStringLiteral("(10:00)"), QStringLiteral("Omisiones"),
                                    QStringLiteral("05:20"), QStringLiteral("Operador : ADMIN")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
}

TEST_F(WeeklyReview, TheRegisteredPunchesReportListsTheConsolidatedPunchesByDate)
{
    ThsPerson form;
    form.revisionMarcas()->setChecked(true);
    form.salida()->setCurrentIndex(ThsPerson::Marcaciones);
    form.mExportar();
    ASSERT_EQ(presenter.runs.size(), 1);
    const auto &run = presenter.runs.first();
    EXPECT_EQ(run.title, "REPORTE DE MARCACIONES");
    const auto *lines = run.dataSet("oDataSet");
    ASSERT_NE(lines, nullptr);
    // The days are taken from the punches, so the third day, which has none, gets no line.
    ASSERT_EQ(lines->rows.size(), 2);
    // The punches of a day are joined into one text, and the terminal name is cut to twelve
    // characters: PUERTA PRINCIPAL becomes PUERTA PRINC.
    EXPECT_EQ(lines->rows[0].at(2), "08:20 PUERTA PRINC   09:40 PUERTA PRINC");
    EXPECT_EQ(lines->rows[1].at(2), "12:01 ") << "an unconsolidated punch is left out; an unknown terminal has no name";
    const QString text = reports::test::pdfText(run.pdf);
    for (const QString &expected : {QStringLiteral("MARCACIONES REGISTRADAS"), QStringLiteral("Marcaciones"),
                                    QStringLiteral("PUERTA PRINC"), dmy(0)})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
}

TEST_F(WeeklyReview, TheSummaryOfAllTeachersGoesToTheWorkTableTheReportAndTheWorkbook)
{
    ThsPerson form;
    QString opened;
    // The opener is replaced so that no spreadsheet program starts; it keeps the path for the
    // checks below.
    form.setWorkbookOpener([&](const QString &path) {
        opened = path;
        return true;
    });
    form.revisionMarcas()->setChecked(true);
    form.salida()->setCurrentIndex(ThsPerson::Resumen);
    form.mExportar();
    ASSERT_EQ(presenter.runs.size(), 1) << (boxes.boxes().isEmpty() ? "" : boxes.boxes().first().text.toStdString());
    // The table is read back from disk, so this checks what was written and not what the form
    // holds in memory.
    const auto table = readWorkTable(kSummaryTable);
    ASSERT_TRUE(table.has_value());
    ASSERT_EQ(table->rows.size(), 2);
    EXPECT_EQ(table->names.first().toUpper(), "CODIGO");
    EXPECT_EQ(table->rows[0].mid(0, 3), (QVariantList{"00000001", "12345678", "ANA TORRES"}));
    EXPECT_EQ(table->rows[0].at(4).toInt(), 1);
    // 00:20 + 00:20 = 00:40, and with the 02:00 of the absence 02:40. From 08:00 of lessons that
    // leaves 05:20, the same figure as in the attendance report.
    EXPECT_EQ(table->rows[0].mid(5), (QVariantList{"00:00", "00:20", "00:20", "00:40", "02:00", "02:40", "08:00", "05:20"}));
    // The second teacher has neither lessons nor processed days and still gets a row. One of the
    // values is empty instead of 00:00, so code that reads the table must accept both.
    EXPECT_EQ(table->rows[1].mid(5), (QVariantList{"00:00", "", "00:00", "00:00", "00:00", "00:00", "00:00", "00:00"}));
    const auto &run = presenter.runs.first();
    EXPECT_TRUE(run.title.startsWith("ASISTENCIA DEL "));
    const QString text = reports::test::pdfText(run.pdf);
    for (const char *expected : {"ASISTENCIA DEL", "TOT/H/DESC", "ANA TORRES", "LUIS PEREZ", "02:40"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(expected))) << expected << "\n" << text.toStdString();
    EXPECT_TRUE(opened.endsWith("aBprep.xlsx"));
    EXPECT_TRUE(QFile::exists(opened));
    EXPECT_GT(QFile(opened).size(), 0);
    // A workbook is a zip archive, so its sheet name can be read with unzip. Where that program is
    // not installed this part is passed over and the other checks still count.
    if (!QStandardPaths::findExecutable("unzip").isEmpty()) {
        QProcess unzip;
        unzip.start("unzip", {"-p", opened, "xl/workbook.xml"});
        ASSERT_TRUE(unzip.waitForFinished());
        const QString book = QString::fromUtf8(unzip.readAllStandardOutput());
        EXPECT_TRUE(book.contains("<sheet name=\"Resumen de Asistencia\"")) << book.toStdString();
    }
}

TEST_F(WeeklyReview, TheSummaryWorkbookSaysWhereItIsOrWhyItCouldNotBeWritten)
{
    // The messages name the workbook by its full path but the work table by its bare file name, so
    // the two texts are built differently.
    const QString workbook = QDir::current().filePath(kSummaryTable + QStringLiteral(".xlsx"));
    const QString workTable = kSummaryTable + QStringLiteral(".dbf");
    struct Case {
        const char *name;
        QString fullDisk; // the file on the full device, if any
        bool opens;
        QString box;
    };
    // In the first case the file is written but cannot be opened, so the message says where it is.
    // In the other two the opener would succeed, which shows that it is the failed write that
    // keeps it from being called.
    const Case cases[] = {
        {"no spreadsheet program", QString(), false, QStringLiteral("el resumen esta en ") + workbook},
        {"a full disk", kSummaryTable + QStringLiteral(".xlsx"), true,
         QStringLiteral("Error al Generar el Resumen de Asistencia: No se pudo escribir el archivo ") + workbook
             + QStringLiteral(": no queda espacio en el disco")},
        {"the work table on a full disk", workTable, true,
         QStringLiteral("Error al Generar el Resumen de Asistencia: No se pudo escribir el archivo ") + workTable
             + QStringLiteral(": no queda espacio en el disco")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both files go before each case. A link left by a full-disk case would make the next one
        // fail for the wrong reason, and an old workbook could hide a write that never took place.
        QFile::remove(workbook);
        QFile::remove(workTable);
        if (!c.fullDisk.isEmpty()) {
            // The link to the full device must bear the name of the output file and exist before
            // the export, so that the form's own write runs out of space.
            ASSERT_FALSE(reports::test::fullDeviceLink(QDir::currentPath(), c.fullDisk).isEmpty());
        }
        boxes.clear();
        ThsPerson form;
        bool asked = false;
        // Records whether the form got as far as opening the workbook, and answers as the case
        // demands.
        form.setWorkbookOpener([&](const QString &) {
            asked = true;
            return c.opens;
        });
        form.revisionMarcas()->setChecked(true);
        form.salida()->setCurrentIndex(ThsPerson::Resumen);
        form.mExportar();
        EXPECT_TRUE(boxes.has(c.box)) << (boxes.boxes().isEmpty() ? "" : boxes.boxes().last().text.toStdString());
        EXPECT_EQ(asked, c.fullDisk.isEmpty()) << "a workbook that was not written is not opened";
        // One outcome gives one message: a failed write must not be reported a second time by the
        // steps after it.
        EXPECT_EQ(boxes.boxes().size(), 1);
    }
    // The last case leaves a link to the full device in the working directory, where a later
    // export would write into it.
    QFile::remove(workbook);
    QFile::remove(workTable);
}

TEST_F(WeeklyReview, ExportarNeedsATeacherAndDaysToReport)
{
    // The teacher and the lessons stay; with the processed days gone there is nothing to review,
    // and no report may be started.
    db->exec("DELETE FROM bpdata");
    ThsPerson form;
    form.revisionMarcas()->setChecked(true);
    form.mExportar();
    EXPECT_TRUE(boxes.has("No Hay marcas en el Periodo"));
    EXPECT_TRUE(presenter.runs.isEmpty());
    db->exec("DELETE FROM personal");
    boxes.clear();
    ThsPerson empty;
    // A form without staff says so while it is being built, but it can still be used, so the
    // export has to deal with having no teacher.
    EXPECT_TRUE(boxes.has("No Hay Datos de Personal a su Cargo "));
    empty.revisionMarcas()->setChecked(true);
    empty.mExportar();
    // The table of processed days is still empty too, yet the message is about the teacher that
    // was not chosen.
    EXPECT_TRUE(boxes.has("Seleccione un Personal"));
}

} // namespace
