// The staff reports printed from the staff browse: the staff card, the lists (with photos)
// and the revision reports, their data sets and the text of the laid-out PDF.

#include "PdfText.h"
#include "PersonnelFixture.h"
#include "StaffReports.h"
#include "TPERSONAL.h"

#include "ReportPrinter.h"

#include <QDateEdit>
#include <QFile>
#include <QSqlQuery>

using namespace velmor;
using reports::test::RecordingPresenter;

namespace {

// The tests never hand the presenter to a form, yet the runs of mFicha, mListar and mRevisar are
// read back from it. It is a member so that it lives as long as the test, and since runs add up
// within a test, the second report is checked through runs.last().
class StaffReportsTest : public test::PersonnelFixture {
protected:
    void SetUp() override
    {
        // The base set-up can skip the test, and a skip only returns from the function that raised
        // it. Without the IsSkipped check the templates would be loaded for a test that is not
        // going to run.
        PersonnelFixture::SetUp();
        if (IsSkipped())
            return;
        loadStaffTemplates();
    }
    // The PDF text is extracted once for the whole list. EXPECT rather than ASSERT lets one run
    // report all the missing strings, each with the full text beside it.
    void expectText(const RecordingPresenter::Run &run, const QStringList &expected)
    {
        const QString text = reports::test::pdfText(run.pdf);
        for (const QString &e : expected)
            EXPECT_TRUE(text.contains(e)) << e.toStdString() << "\n" << text.toStdString();
    }
    // Adds one day for employee 00000001 on a fixed 08:00 to 17:00 shift. tardanza and horas are
    // stored as given, not worked out from the punches, so callers must pass figures that suit
    // their totals. The placeholders go by number, not position: %5 and %6 are m1 and m2 although
    // they stand before %3. Values are pasted between quotes, so they must not contain one.
    void addDay(const QString &date, const QString &dia, const QString &tardanza, const QString &horas,
                const QString &m1 = "08:00", const QString &m2 = "17:00")
    {
        db->exec(QStringLiteral("INSERT INTO bpdata (codigo, nombre, fecha, dia, entrada, salida, marca1, marca2,"
                                " tardanza, horalab, horas, observaci) VALUES"
                                " ('00000001','ANA','%1','%2','08:00','17:00','%5','%6','%3','08:00','%4','')")
                     .arg(date, dia, tardanza, horas, m1, m2));
    }
    RecordingPresenter presenter;
};

TEST_F(StaffReportsTest, TheStaffCard)
{
    addEmployee("00000001", "ANA TORRES");
    db->exec("INSERT INTO gpempres (gpempresa, gprazonsoc) VALUES ('EMP01','EMPRESA UNO SAC')");
    TPERSONAL form;
    form.mFicha();
    ASSERT_EQ(presenter.runs.size(), 1);
    const auto &run = presenter.runs.first();
    const auto *person = run.dataSet("DATASETPERSONAL2");
    ASSERT_NE(person, nullptr);
    EXPECT_EQ(person->fields.size(), 27);
    // The card writes the birth date in full; the general list shows the same date as "5 de
    // Marzo", without the year.
    EXPECT_EQ(person->value(0, person->fieldIndex("fechanac")), "05/03/1980");
    EXPECT_EQ(run.dataSet("DSIMAGEN")->rows.first().first(), "sinfoto.jpg");
    EXPECT_EQ(run.dataSet("DATASETEMPRESA2")->rows.first().first(), "EMPRESA UNO SAC");
    expectText(run, {"FICHA DEL PERSONAL", "ANA TORRES", "EMPRESA UNO SAC", "05/03/1980"});
    // A picture is stored as text, "0x" followed by hex digits. Once this row exists the same open
    // form must switch from sinfoto.jpg to cimagen.jpg, which it writes to the working folder, so
    // the photo is looked up at each print.
    db->exec("INSERT INTO fpersonal (codperson, fimagen) VALUES ('00000001', '0x" +
             QString::fromLatin1(placeholderPicture().toHex()) + "')");
    form.mFicha();
    ASSERT_EQ(presenter.runs.size(), 2);
    EXPECT_EQ(presenter.runs.last().dataSet("DSIMAGEN")->rows.first().first(), "cimagen.jpg");
    EXPECT_TRUE(QFile::exists("cimagen.jpg"));
}

TEST_F(StaffReportsTest, TheListsOfTheStaffShown)
{
    addEmployee("00000001", "ANA TORRES");
    addEmployee("00000002", "BETO RUIZ");
    addEmployee("00000003", "CARLA DIAZ", "EMP01", "GRU01", "OPC01", "N"); // not listed
    // The second row belongs to the employee who is left out: a photo alone must not bring her
    // into the photo list, which still has to hold two rows.
    db->exec("INSERT INTO fpersonal (codperson, fimagen) VALUES ('00000001', '0x" +
             QString::fromLatin1(placeholderPicture().toHex()) + "'), ('00000003','0x00')");
    TPERSONAL form;
    form.mListar("Listado General de Personal");
    ASSERT_EQ(presenter.runs.size(), 1);
    const auto *person = presenter.runs.first().dataSet("DATASETPERSONAL");
    ASSERT_NE(person, nullptr);
    ASSERT_EQ(person->rows.size(), 2);
    EXPECT_EQ(person->fields.size(), 27);
    EXPECT_EQ(person->value(0, person->fieldIndex("fechanac")), "5 de Marzo");
    EXPECT_EQ(presenter.runs.first().dataSet("TITULO")->rows.first().first(), "LISTADO GENERAL DE PERSONAL");
    expectText(presenter.runs.first(), {"LISTADO GENERAL DE PERSONAL", "ANA TORRES", "BETO RUIZ", "Total de Personal: 2"});

    form.mListar("listado de personal con fotografia ");
    ASSERT_EQ(presenter.runs.size(), 2);
    const auto *photos = presenter.runs.last().dataSet("CONFOTO");
    ASSERT_NE(photos, nullptr);
    ASSERT_EQ(photos->rows.size(), 2);
    // The hex is stored in lower case but expected in upper case, so the comparison fails if the
    // stored text is passed on unchanged.
    const QString placeholder = "0x" + QString::fromLatin1(placeholderPicture().toHex().toUpper());
    EXPECT_EQ(photos->value(0, photos->fieldIndex("fimg")), placeholder); // his own photo
    EXPECT_EQ(photos->value(1, photos->fieldIndex("fimg")), placeholder); // no photo row
    EXPECT_EQ(photos->value(1, photos->fieldIndex("nom")), "BETO RUIZ");
    expectText(presenter.runs.last(), {"ANA TORRES", "BETO RUIZ", "Total de Personal: 2"});
}

TEST_F(StaffReportsTest, TheRevisionReportsAddTheWeekTotals)
{
    addEmployee("00000001", "ANA");
    // Saturday, Sunday and Monday, so the week turns between the second and third rows and the
    // report has a closed week as well as a general total.
    addDay("2014-03-01", "SAB", "00:10", "08:00");
    addDay("2014-03-02", "DOM", "00:00", "04:00");
    addDay("2014-03-03", "LUN", "00:05", "08:00", "07:50", "18:30");
    TPERSONAL form;
    form.fechaInicio()->setDate(QDate(2014, 3, 1));
    form.fechaFinal()->setDate(QDate(2014, 3, 3));
    form.mRevisar("Revision de Asistencia del Periodo");
    ASSERT_EQ(presenter.runs.size(), 1);
    const auto *rev = presenter.runs.first().dataSet("dsrev");
    ASSERT_NE(rev, nullptr);
    ASSERT_EQ(rev->rows.size(), 3);
    EXPECT_EQ(rev->fields.size(), 151);
    // Row 1 is the Sunday that closes the first week: 00:10 + 00:00 of tardiness. Row 2 carries
    // the general totals: tardiness 00:10 + 00:00 + 00:05 = 00:15, and hours 08:00 + 04:00 + 08:00
    // = 20:00.
    EXPECT_EQ(rev->value(1, rev->fieldIndex("total1")), "00:10");
    EXPECT_EQ(rev->value(2, rev->fieldIndex("total8")), "00:15");
    EXPECT_EQ(rev->value(2, rev->fieldIndex("total10")), "20:00");
    EXPECT_EQ(presenter.runs.first().dataSet("fech")->rows.first().at(8), "REVISION DE ASISTENCIA DEL PERIODO");
    expectText(presenter.runs.first(), {"REVISION DE ASISTENCIA DEL PERIODO", "Del 01/03/2014 al 03/03/2014",
                                        "Semana 1", "Total General", "20:00"});
    EXPECT_TRUE(QFile::exists("breportep.dbf"));

    form.mRevisar("Revision Ajustada al Horario");
    ASSERT_EQ(presenter.runs.size(), 2);
    const auto *b = presenter.runs.last().dataSet("dsrev");
    // The adjusted report pulls Monday's punches back to the shift, 07:50 to 08:00 and 18:30 to
    // 17:00, and counts the hours again between them: 09:00, not the stored 08:00.
    EXPECT_EQ(b->value(2, b->fieldIndex("marca1")), "08:00");
    EXPECT_EQ(b->value(2, b->fieldIndex("marca2")), "17:00");
    EXPECT_EQ(b->value(2, b->fieldIndex("horas")), "09:00");

    form.fechaFinal()->setDate(QDate(2014, 2, 20)); // the end before the start prints nothing
    form.mRevisar("Revision de Asistencia del Periodo");
    EXPECT_EQ(presenter.runs.size(), 2);
}

TEST_F(StaffReportsTest, ARevisionReportOfAnotherCodeSaysSo)
{
    addEmployee("00000001", "ANA");
    addDay("2014-03-01", "SAB", "00:10", "08:00");
    // The title is registered so that mRevisar can find it; it is then the code MPERR099 that
    // leads to the message instead of a report.
    globals().ADATAREP.append({"MPERR099", "Revision Desconocida", "<report/>", "1", "4", "", ""});
    TPERSONAL form;
    form.fechaInicio()->setDate(QDate(2014, 3, 1));
    form.mRevisar("Revision Desconocida");
    EXPECT_TRUE(presenter.runs.isEmpty());
    EXPECT_TRUE(boxes.has("Error al cargar periodo"));
}

} // namespace
