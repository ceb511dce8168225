/*
 * Follows the report titles and logo from the settings into the ztitulo table, the logo file and
 * the shared context, and from there to the preview, the form and the drawn page. Most tests load
 * the settings from the context, change a title or picture, save or preview, and then compare the
 * table, the context and the message boxes. The fixture gives each test an empty table, a fresh
 * context and a small logo file. The last test draws straight onto a PDF and needs no database.
 */
#include "DatabaseSuite.h"
#include "ErrorRecords.h"
#include "PdfText.h"
#include "RecordingPresenter.h"
#include "SchemaTables.h"
#include "TestWorkDir.h"
#include "db/TModulo.h"
#include "header/FCABECERA.h"
#include "header/ReportHeaderSettings.h"
#include "header/ReportHeaderStore.h"
#include "header/TConfigReporte3.h"
#include "ui/OpeningSize.h"
#include <QApplication>
#include <QTimer>

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QPainter>
#include <QPdfWriter>
#include <QTimer>
#include <gtest/gtest.h>

using namespace velmor::reports;
using velmor::reports::test::pdfText;
using velmor::reports::test::RecordingPresenter;

namespace {

const QString kSources = QStringLiteral(VELMOR_CATALOGUE_SOURCES);

// The code serves as the title too, since these tests never look up a report by its title. The
// files come from the same folder of catalogue sources that the program's templates are kept in.
ReportRow catalogueRow(const QString &code)
{
    QFile f(kSources + QStringLiteral("/normal/") + code + QStringLiteral(".xml"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << code.toStdString();
    return ReportRow{code, code, QString::fromUtf8(f.readAll()), QStringLiteral("1"), QStringLiteral("0"), {}, {}};
}

// Fills the file with the values 0 to 250 over and over. The result is no real picture, which is
// enough here because the tests compare sizes only. A failed open returns from this helper alone,
// not from the calling test.
void writeBytes(const QString &path, qint64 size)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    QByteArray bytes(size, '\0');
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(i % 251);
    f.write(bytes);
}

class ReportHeader : public velmor::test::DatabaseSuite<ReportHeader> {
public:
    static constexpr const char *kPrefix = "rephdr";

protected:
    void SetUp() override
    {
        DatabaseSuite::SetUp();
        if (IsSkipped())
            return;
        velmor::test::createTable(*db, QStringLiteral("ztitulo")); // empty again for each test
        modulo = std::make_unique<velmor::TModulo>(); // reaches the suite's database
        ctx.CDESTITULO1 = QStringLiteral("TITULO UNO");
        ctx.CDESTITULO2 = QStringLiteral("TITULO DOS");
        ctx.CDESTITULO3 = QStringLiteral("TITULO TRES");
        ctx.CVERSION = QStringLiteral("Velmor Duv - 4.0.0.13 ");
        ctx.COPERADOR = QStringLiteral("ADMIN");
        ctx.ADATAREP = {catalogueRow(QStringLiteral("INTRO")), catalogueRow(QStringLiteral("LTITU001"))};
        // The settings offer this relative path as the picture until a test chooses another, so
        // its 1000 bytes are what a plain save stores.
        writeBytes(QStringLiteral("encablogo.jpg"), 1000);
    }

    // Reads one column of row '01', the row the header is kept in. The column name is put into the
    // SQL text because a bound value can't stand for an identifier.
    QVariant stored(const char *column) const
    {
        return db->scalar(QStringLiteral("SELECT %1 FROM ztitulo WHERE codtitulo='01'").arg(QLatin1String(column)));
    }

    std::unique_ptr<velmor::TModulo> modulo;
    ReportContext ctx;
};

// Checks both sides of the size limit with the same settings object, so a refusal must also leave
// it fit for another save. The picture is measured in bytes: 29998 passes and 29999 doesn't.
TEST_F(ReportHeader, APictureOf29998BytesIsStoredAndOneOf29999IsRefused)
{
    ReportHeaderStore store(*modulo);
    ReportHeaderSettings s(ctx);
    s.mCargarFrmReporte();
    writeBytes(dir.file(QStringLiteral("grande.jpg")), 29999);
    s.picturePath = dir.file(QStringLiteral("grande.jpg"));
    EXPECT_EQ(s.mGuardarConfiguracion(store), ReportHeaderSettings::SaveResult::TooLarge);
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes().first().text, QStringLiteral("La imagen es muy grande , no puede ser mayor de 30k"));
    EXPECT_EQ(boxes.boxes().first().title, QStringLiteral("Aviso"));
    // The refusal comes before any write, so not even the titles reach the table.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM ztitulo")).toInt(), 0);

    boxes.clear();
    writeBytes(dir.file(QStringLiteral("justo.jpg")), 29998);
    s.picturePath = dir.file(QStringLiteral("justo.jpg"));
    EXPECT_EQ(s.mGuardarConfiguracion(store), ReportHeaderSettings::SaveResult::Saved);
    EXPECT_EQ(stored("imagtitulo").toByteArray().size(), 29998);
    QFile logo(QStringLiteral("encablogo.jpg"));
    // Saving also copies the chosen picture over the working logo file, which grows from 1000 to
    // 29998 bytes.
    EXPECT_EQ(logo.size(), 29998);
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes().first().text, QStringLiteral("La configuracion fue guardada satisfactoriamente"));
    EXPECT_EQ(boxes.boxes().first().title, QStringLiteral("Resultado"));
    EXPECT_EQ(ctx.CLOGO, QStringLiteral("encablogo.jpg")); // the program's file, not the chosen one
}

// Four saves in a row on one table: the first inserts row '01', the second finds a foreign row
// '02' beside it, the third brings trailing blanks and the fourth repeats the third's values once
// trimmed. Choosing between insert and update by whether the table is empty, or by the number of
// changed rows, would not hold in all four.
TEST_F(ReportHeader, SavingInsertsRowZeroOneOrUpdatesItWhateverOtherRowsTheTableHolds)
{
    ReportHeaderStore store(*modulo);
    ReportHeaderSettings s(ctx);
    s.mCargarFrmReporte(); // no picture chosen: "encablogo.jpg" is stored again
    struct Case {
        const char *before;
        const char *title;
    };
    for (const Case &c : {Case{nullptr, "PRIMERO"},
                          Case{"INSERT INTO ztitulo (codtitulo, destitulo1, destitulo2) VALUES ('02', 'x', 'y')", "CON OTRA FILA"},
                          Case{nullptr, "SEGUNDA VEZ   "},
                          Case{nullptr, "SEGUNDA VEZ"}}) { // the same values again change no row and still save
        if (c.before)
            db->exec(QString::fromLatin1(c.before));
        s.titulo[0] = QString::fromLatin1(c.title);
        ASSERT_EQ(s.mGuardarConfiguracion(store), ReportHeaderSettings::SaveResult::Saved) << c.title;
        // Titles are trimmed on the way in, so "SEGUNDA VEZ   " is stored without its blanks. The
        // second title and the picture are checked each time because a save writes them along with
        // the first.
        EXPECT_EQ(stored("destitulo1").toString(), QString::fromLatin1(c.title).trimmed());
        EXPECT_EQ(stored("destitulo2").toString(), QStringLiteral("TITULO DOS"));
        EXPECT_EQ(stored("imagtitulo").toByteArray().size(), 1000);
    }
    // One insert and three updates leave a single row '01', and row '02' keeps its own title.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM ztitulo WHERE codtitulo='01'")).toInt(), 1);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT destitulo1 FROM ztitulo WHERE codtitulo='02'")).toString(), QStringLiteral("x"));
    // A successful save also brings the context up to date, with the trimmed title, so reports
    // printed afterwards use it without reloading.
    EXPECT_EQ(ctx.CDESTITULO1, QStringLiteral("SEGUNDA VEZ"));
    EXPECT_EQ(ctx.CLOGO, QStringLiteral("encablogo.jpg"));
    const auto header = store.loadHeader();
    ASSERT_TRUE(header);
    EXPECT_EQ(header->titulo1, QStringLiteral("SEGUNDA VEZ"));
    EXPECT_EQ(header->titulo3, QStringLiteral("TITULO TRES"));
    EXPECT_EQ(header->picture.size(), 1000);
}

TEST_F(ReportHeader, AnOlderHexadecimalLogoIsReadAsItsPicture)
{
    ReportHeaderStore store(*modulo);
    // The column then holds text instead of the bytes themselves: "0x" followed by two digits for
    // each of the ten bytes, 22 characters beginning 0x6C6F676F.
    db->exec(QStringLiteral("INSERT INTO ztitulo (codtitulo, destitulo1, destitulo2, imagtitulo)"
                            " VALUES ('01', 'T1', 'T2', CONCAT('0x', HEX('logo-bytes')))"));
    const auto header = store.loadHeader();
    ASSERT_TRUE(header);
    EXPECT_EQ(header->picture, QByteArray("logo-bytes"));
    EXPECT_EQ(store.loadLogo(), QByteArray("logo-bytes"));
    // Storing the logo alone keeps the titles.
    ASSERT_TRUE(store.saveLogo("other-bytes"));
    EXPECT_EQ(store.loadHeader()->titulo1, QStringLiteral("T1"));
    // Bytes without the 0x prefix come back as they were stored.
    EXPECT_EQ(store.loadLogo(), QByteArray("other-bytes"));
}

TEST_F(ReportHeader, AFailedSaveSaysSoAndChangesNothing)
{
    ReportHeaderStore store(*modulo);
    ReportHeaderSettings s(ctx);
    s.mCargarFrmReporte();
    s.titulo[0] = QStringLiteral("NUEVO");
    // Dropped only after the settings are loaded, so the failure happens in the save itself.
    db->exec(QStringLiteral("DROP TABLE ztitulo"));
    EXPECT_EQ(s.mGuardarConfiguracion(store), ReportHeaderSettings::SaveResult::Failed);
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes().first().kind, QStringLiteral("stop"));
    EXPECT_EQ(boxes.boxes().first().text, QStringLiteral("No se puedo guardar los cambios en la\nconfiguracion del reporte"));
    // The context takes new titles only from a save that worked; otherwise reports would print a
    // title the table doesn't have.
    EXPECT_EQ(ctx.CDESTITULO1, QStringLiteral("TITULO UNO"));
    const QStringList records = velmor::reports::test::errorRecords(); // the database object's record
    ASSERT_EQ(records.size(), 1);
    EXPECT_TRUE(records.first().contains(QStringLiteral("ztitulo"))) << records.first().toStdString();

    // Cleared so that the count below concerns the second attempt alone, where the chosen picture
    // doesn't exist.
    boxes.clear();
    s.picturePath = dir.file(QStringLiteral("no-existe.jpg"));
    EXPECT_EQ(s.mGuardarConfiguracion(store), ReportHeaderSettings::SaveResult::Failed);
    EXPECT_EQ(boxes.count(QStringLiteral("stop")), 1);
}

TEST_F(ReportHeader, ThePreviewShowsTheEditedTitlesBeforeTheyAreSaved)
{
    RecordingPresenter presenter;
    ReportHeaderSettings s(ctx);
    s.mCargarFrmReporte();
    s.FormShow();
    // The blanks around the title show that the preview trims it as a save would, though it reads
    // the edited value and not the context's.
    s.titulo[1] = QStringLiteral("  SIN GUARDAR  ");
    ASSERT_TRUE(s.mVistaPreviaConfig());
    ASSERT_EQ(presenter.runs.size(), 1);
    const auto &run = presenter.runs.first();
    EXPECT_EQ(run.buttons, 1);
    ASSERT_NE(run.dataSet(QStringLiteral("DATOS")), nullptr);
    // The 120 sample rows are what makes the preview run past one page, as checked below.
    EXPECT_EQ(run.dataSet(QStringLiteral("DATOS"))->rows.size(), 120);
    EXPECT_EQ(run.dataSet(QStringLiteral("TITULO"))->rows.first().at(1), QVariant(QStringLiteral("SIN GUARDAR")));
    EXPECT_EQ(run.dataSet(QStringLiteral("OPCIONES"))->fields,
              (QStringList{QStringLiteral("fecha"), QStringLiteral("version"), QStringLiteral("operador"), QStringLiteral("hora")}));
    const QString text = pdfText(run.pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("SIN GUARDAR"))) << text.left(500).toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("TITULO UNO")));
    EXPECT_TRUE(text.contains(QStringLiteral("Alternativas detalladas de la explicacion")));
    EXPECT_TRUE(text.contains(QStringLiteral("1,000,000.00")));
    EXPECT_GT(run.pages, 1);
    // Previewing must leave the table untouched.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM ztitulo")).toInt(), 0);
}

TEST_F(ReportHeader, APreviewWithoutCatalogueSaysSoAndWithoutItsCodeDoesNothing)
{
    RecordingPresenter presenter;
    // Each case works on its own copy, so emptying the catalogue doesn't reach the fixture's
    // context.
    ReportContext empty = ctx;
    empty.ADATAREP.clear();
    ReportHeaderSettings none(empty);
    none.FormShow();
    EXPECT_TRUE(none.mVistaPreviaConfig());
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes().first().text, QStringLiteral("No hay reporte disponible para la vista previa"));

    boxes.clear();
    ReportContext other = ctx;
    // The fixture's catalogue holds INTRO and LTITU001; without the second, the preview has no
    // template and ends quietly. Both cases return true, so the return value alone doesn't tell a
    // caller that something was shown.
    other.ADATAREP = {catalogueRow(QStringLiteral("INTRO"))};
    ReportHeaderSettings missing(other);
    missing.FormShow();
    EXPECT_TRUE(missing.mVistaPreviaConfig());
    EXPECT_TRUE(boxes.boxes().isEmpty());
    EXPECT_TRUE(presenter.runs.isEmpty());
}

TEST_F(ReportHeader, TheFormShowsTheHeaderAndSavesWhatIsTyped)
{
    // The form has a help action only when the context lists this entry, as the second form, built
    // with an empty list, shows.
    ctx.AAYUDAS = {QStringLiteral("Configurar Titulos")};
    TConfigReporte3 form(ctx);
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Configuracion de Reporte"));
    EXPECT_EQ(form.titleEdit(0)->text(), QStringLiteral("TITULO UNO"));
    EXPECT_EQ(form.titleEdit(2)->maxLength(), 38);
    EXPECT_EQ(form.pathEdit()->text(), QStringLiteral("encablogo.jpg"));
    EXPECT_NE(form.helpAction(), nullptr);
    form.titleEdit(2)->setText(QStringLiteral("SEDE NORTE"));
    form.mGuardarConfiguracion();
    EXPECT_EQ(stored("destitulo3").toString(), QStringLiteral("SEDE NORTE"));
    EXPECT_EQ(ctx.CDESTITULO3, QStringLiteral("SEDE NORTE"));
    EXPECT_TRUE(form.oSqlopciones.lConnected); // the form's own database object did the save
    form.mSalir();
    // Leaving the form hides it and also closes its own database connection.
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(form.oSqlopciones.lConnected);

    ReportContext noHelp = ctx;
    noHelp.AAYUDAS.clear();
    TConfigReporte3 plain(noHelp);
    EXPECT_EQ(plain.helpAction(), nullptr);

    // Opened from the menu, its caption shows whole.
    ctx.CVERSION = QStringLiteral("Velmor Duv - 4.0.0.13 ");
    ctx.LFIR = true;
    int width = 0, wanted = 0;
    // The call below opens a modal dialog and doesn't return until it closes, so this has to be
    // queued first; it runs inside the dialog's event loop. It measures the window while it exists
    // and then rejects it, without which the test would wait forever. The locals captured by
    // reference are still alive then.
    QTimer::singleShot(0, [&] {
        if (auto *shown = qobject_cast<TConfigReporte3 *>(QApplication::activeModalWidget())) {
            width = shown->width();
            wanted = velmor::captionWidth(shown->windowTitle());
            EXPECT_TRUE(shown->windowTitle().endsWith(QLatin1String("Encabezados Reportes ")));
            shown->reject();
        }
    });
    EXPECT_TRUE(TConfigReporte3::fproctitulo(ctx, nullptr));
    // Proves that the timer found the dialog: had it not, both numbers would be zero and the next
    // check would pass on nothing.
    EXPECT_GT(wanted, 0);
    EXPECT_GE(width, wanted) << "the caption is cut";

    noHelp.LFIR = false; // the working data are not loaded: the menu opens nothing
    EXPECT_FALSE(TConfigReporte3::fproctitulo(noHelp, nullptr));
}

TEST(Fcabecera, DrawsTheThreeTitlesOnThePage)
{
    velmor::test::TestWorkDir dir;
    ReportContext c;
    c.CDESTITULO1 = QStringLiteral("IZQUIERDA");
    c.CDESTITULO2 = QStringLiteral("CENTRO");
    c.CDESTITULO3 = QStringLiteral("DERECHA");
    QImage logo(30, 15, QImage::Format_RGB32);
    logo.fill(Qt::blue);
    // The inner block ends the painter and then the writer, in reverse order of declaration, so
    // the PDF is finished before its text is read.
    const QString pdf = dir.file(QStringLiteral("cab.pdf"));
    {
        QPdfWriter writer(pdf);
        writer.setResolution(300);
        QPainter painter(&writer);
        FCABECERA(painter, logo, writer.width(), c);
    }
    const QString text = pdfText(pdf, true);
    const int left = text.indexOf(QStringLiteral("IZQUIERDA"));
    const int centre = text.indexOf(QStringLiteral("CENTRO"));
    const int right = text.indexOf(QStringLiteral("DERECHA"));
    // Must hold before the order is compared, because a missing title gives -1 and any position
    // found would count as being to its right.
    ASSERT_GE(left, 0) << text.toStdString();
    EXPECT_GT(centre, left);
    EXPECT_GT(right, centre);
}

} // namespace
