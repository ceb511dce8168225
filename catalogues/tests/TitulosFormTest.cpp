// The report-header logo form: storing a picture in row '01' of ztitulo, "Ver" writing it
// to the logo file (also an older "0x" + hexadecimal value), and the hidden preview layout.

#include "CatalogueFixture.h"
#include "Ttitulos.h"
#include "FullDisk.h"
#include "ProgramReportContext.h"
#include "db/TModulo.h"
#include "header/TConfigReporte3.h"
#include "signin/WorkingData.h"

#include <QDir>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>
#include <QStatusBar>

using namespace velmor;

namespace {

// Runs the logo form against the fixture's database and folder. The tests compare raw bytes, of
// the picked file, of imagtitulo in row '01' and of the logo file, because a picture must come
// through unchanged and not be decoded and encoded again. The logo files are opened by bare name,
// so they resolve against the current directory.
class TitulosForm : public test::CatalogueFixture {
protected:
    QString writePicture(const QString &name, const QColor &colour, int size = 40) const
    {
        QImage image(size, size, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = dir.file(name);
        EXPECT_TRUE(image.save(path));
        return path;
    }
    // A file that cannot be opened gives an empty array, so a logo file that was not written fails
    // the comparison with a real picture.
    static QByteArray bytesOf(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QByteArray storedPicture() const
    {
        return db->scalar("SELECT imagtitulo FROM ztitulo WHERE codtitulo = '01'").toByteArray();
    }
};

TEST_F(TitulosForm, APictureIsStoredInRowOneAndShownByVer)
{
    Ttitulos form;
    form.show();
    EXPECT_EQ(form.windowTitle(), "\"Encabezado General \"");
    EXPECT_EQ(form.statusBar->currentMessage(), "Configuracion de Cabecera");
    EXPECT_FALSE(form.fver()); // nothing stored yet

    const QString red = writePicture("rojo.png", Qt::red);
    ASSERT_TRUE(form.fcargarArchivo(red));
    EXPECT_EQ(boxes.boxes().last().text, "Desea Almacenar como Encabezado  rojo.png");
    EXPECT_EQ(storedPicture(), bytesOf(red));
    // In MySQL, CONCAT gives NULL as soon as one argument is NULL, so "[]" proves that a new row
    // holds six empty strings and no NULL.
    EXPECT_EQ(db->scalar("SELECT CONCAT('[', destitulo1, destitulo2, destitulo3, destitulo4, post1, posti, ']')"
                         " FROM ztitulo WHERE codtitulo = '01'").toString(), "[]");

    // An existing row keeps its titles; only its picture changes.
    db->exec("UPDATE ztitulo SET destitulo1 = 'EMPRESA' WHERE codtitulo = '01'");
    const QString blue = writePicture("azul.png", Qt::blue);
    ASSERT_TRUE(form.fcargarArchivo(blue));
    EXPECT_EQ(storedPicture(), bytesOf(blue));
    EXPECT_EQ(db->scalar("SELECT destitulo1 FROM ztitulo WHERE codtitulo = '01'").toString(), "EMPRESA");
    // Still one row after two stores: the second call found row '01' and changed it.
    EXPECT_EQ(count("SELECT COUNT(*) FROM ztitulo"), 1);

    // Declining stores nothing.
    boxes.answer(false);
    EXPECT_FALSE(form.fcargarArchivo(red));
    EXPECT_EQ(storedPicture(), bytesOf(blue));

    ASSERT_TRUE(form.fver());
    // The logo file gets the stored bytes as they are: its name ends in jpg, but the content is
    // still the PNG that was picked.
    EXPECT_EQ(bytesOf("Encablogo.jpg"), bytesOf(blue));
    EXPECT_FALSE(form.picture->pixmap().isNull());
    EXPECT_THAT(screenshot(form, "Ttitulos"), testing::IsEmpty());
}

TEST_F(TitulosForm, AnOlderHexadecimalValueAndALargePictureAreWrittenWhole)
{
    // 7 has no common factor with 256, so every byte value occurs, zero and quotes included: i =
    // 36 gives 252 and i = 37 gives 259, kept as 3. A value cut at a zero byte or at a length
    // limit would not compare equal.
    QByteArray large(400000, '\0');
    for (int i = 0; i < large.size(); ++i)
        large[i] = char(i * 7);
    struct Case {
        const char *what;
        QByteArray stored;
    };
    // The hexadecimal case takes two digits a byte after its prefix, 800002 characters in all, and
    // must decode to the same 400000 bytes as the plain case.
    for (const Case &c : {Case{"hexadecimal", "0x" + large.toHex().toUpper()}, Case{"bytes", large}}) {
        db->exec("DELETE FROM ztitulo");
        QSqlQuery q(db->connection());
        ASSERT_TRUE(q.prepare("INSERT INTO ztitulo (codtitulo, destitulo1, destitulo2, imagtitulo) VALUES ('01','','',?)"));
        q.addBindValue(c.stored);
        ASSERT_TRUE(q.exec()) << c.what;
        Ttitulos form;
        ASSERT_TRUE(form.fver()) << c.what;
        EXPECT_EQ(bytesOf("Encablogo.jpg"), large) << c.what;
    }
}

// The operator picks the header logo on a stick, saves, and takes the stick out; another PC
// stores its own logo meanwhile. His picture is never written to, and the sign-in, "Ver"
// and saving the titles go on with the program's own logo files.
TEST_F(TitulosForm, TheLogoChosenFromAFolderThatIsRemovedLeavesThatFolderAlone)
{
    const QString stick = dir.file("usb");
    ASSERT_TRUE(QDir().mkpath(stick));
    const QString chosen = writePicture("usb/logo.png", Qt::green);
    const QByteArray his = bytesOf(chosen);
    globals().LFIR = true;
    {
        reports::ReportContext context = reports::programReportContext();
        reports::TConfigReporte3 form(context);
        form.takePicture(chosen);
        form.mGuardarConfiguracion();
        reports::keepReportHeader(context); // as the menu's opener does
        // The form now shows the program's own file and not the path on the stick, so a later save
        // from this field does not lead back there.
        EXPECT_EQ(form.pathEdit()->text(), "encablogo.jpg");
    }
    EXPECT_EQ(boxes.boxes().last().text, "La configuracion fue guardada satisfactoriamente");
    EXPECT_EQ(globals().CLOGO, "encablogo.jpg");
    EXPECT_EQ(bytesOf("encablogo.jpg"), his);

    // Another PC's logo reaches this one at the next sign-in ("Cambiar Usuario").
    QSqlQuery q(db->connection());
    ASSERT_TRUE(q.prepare("UPDATE ztitulo SET imagtitulo = ? WHERE codtitulo = '01'"));
    const QByteArray other = bytesOf(writePicture("otro.png", Qt::yellow));
    q.addBindValue(other);
    ASSERT_TRUE(q.exec());
    TModulo modulo;
    QString why;
    ASSERT_TRUE(WorkingDataLoader(modulo, nullptr).writeHeaderFiles(&why)) << why.toStdString();
    // The sign-in replaced the program's copy with the row's picture; the file on the stick must
    // keep its old bytes.
    EXPECT_EQ(bytesOf(chosen), his);
    EXPECT_EQ(bytesOf("encablogo.jpg"), other);

    // The stick is gone.
    ASSERT_TRUE(QDir(stick).removeRecursively());
    // The same call again: with the folder removed, it would fail if it still depended on the
    // stick.
    ASSERT_TRUE(WorkingDataLoader(modulo, nullptr).writeHeaderFiles(&why)) << why.toStdString();
    Ttitulos titulos;
    ASSERT_TRUE(titulos.fver());
    EXPECT_EQ(bytesOf("Encablogo.jpg"), other);
    EXPECT_FALSE(QFile::exists(chosen));
    // Both saves end with the same message, so the first one's box must go or it would satisfy the
    // check below.
    boxes.clear();
    {
        reports::ReportContext context = reports::programReportContext();
        reports::TConfigReporte3 form(context);
        form.titleEdit(0)->setText("SOLO LOS TITULOS");
        form.mGuardarConfiguracion();
    }
    // Calling last() on an empty list is undefined, so the test stops here when the save showed no
    // box.
    ASSERT_FALSE(boxes.boxes().isEmpty());
    EXPECT_EQ(boxes.boxes().last().text, "La configuracion fue guardada satisfactoriamente");
    EXPECT_EQ(db->scalar("SELECT destitulo1 FROM ztitulo WHERE codtitulo = '01'").toString(), "SOLO LOS TITULOS");
}

// A logo file that cannot be written is told with the file and the reason.
TEST_F(TitulosForm, AFailedWriteOfTheLogoSaysWhichFileAndWhy)
{
    QSqlQuery q(db->connection());
    ASSERT_TRUE(q.prepare("INSERT INTO ztitulo (codtitulo, destitulo1, destitulo2, imagtitulo) VALUES ('01','','',?)"));
    q.addBindValue(QByteArray(5000, 'x'));
    ASSERT_TRUE(q.exec());
    // "Ver" and the sign-in spell the file name differently, which makes two files where case
    // counts, so each spelling gets its own link to the full device.
    ASSERT_FALSE(reports::test::fullDeviceLink(dir.path(), "Encablogo.jpg").isEmpty());
    ASSERT_FALSE(reports::test::fullDeviceLink(dir.path(), "encablogo.jpg").isEmpty());
    Ttitulos form;
    EXPECT_FALSE(form.fver());
    EXPECT_EQ(boxes.boxes().last().text, "No se pudo escribir el archivo Encablogo.jpg: no queda espacio en el disco");
    TModulo modulo;
    QString why;
    EXPECT_FALSE(WorkingDataLoader(modulo, nullptr).writeHeaderFiles(&why));
    EXPECT_EQ(why, "No se pudo escribir el archivo encablogo.jpg: no queda espacio en el disco");
}

TEST_F(TitulosForm, ThePreviewPlacesTextsAndLogoByPosition)
{
    struct Case {
        HeaderPosition position;
        const char *padded;
        int textX, logoX;
    };
    const Case cases[] = {
        {HeaderPosition::Left, "ABC", 5, 20},
        {HeaderPosition::Centre, "ABC", 190, 305},
        {HeaderPosition::Right, "ABC", 350, 590},
    };
    for (const Case &c : cases) {
        const QString t = FEVALUATEXTO("ABC", c.position);
        EXPECT_EQ(t.size(), 70);
        EXPECT_EQ(t.trimmed(), "ABC");
        EXPECT_EQ(textPreviewX(c.position), c.textX);
        EXPECT_EQ(logoPreviewX(c.position), c.logoX);
    }
    EXPECT_TRUE(FEVALUATEXTO("ABC", HeaderPosition::Left).startsWith("ABC"));
    EXPECT_TRUE(FEVALUATEXTO("ABC", HeaderPosition::Right).endsWith("ABC"));
    // 70 - 3 leaves 67 spaces: 33 go before the text and 34 after it, the odd one at the end.
    EXPECT_EQ(FEVALUATEXTO("ABC", HeaderPosition::Centre).indexOf("ABC"), 33);

    Ttitulos form;
    EXPECT_EQ(form.position(0), HeaderPosition::Left);
    EXPECT_EQ(form.position(1), HeaderPosition::Centre);
    EXPECT_EQ(form.position(2), HeaderPosition::Right);
    EXPECT_EQ(form.position(3), HeaderPosition::Centre);
    EXPECT_EQ(form.position(4), HeaderPosition::Left);
    form.textos[0]->setText("TITULO");
    EXPECT_EQ(form.preview[0]->text().trimmed(), "TITULO");
    // Button id 2 stands for Right, so the line moves to 350, the text value of Right in the table
    // above.
    form.posiciones[0]->button(2)->click();
    EXPECT_EQ(form.preview[0]->x(), 350);
    // This form is never shown, so isVisible() would be false throughout; isHidden() tells whether
    // the panel itself was hidden.
    EXPECT_TRUE(form.logoPanel->isHidden());
    form.mostrar->setChecked(true);
    // Group 4 places the logo, whose centre is 305, while a text line's is 190.
    form.posiciones[4]->button(1)->click();
    EXPECT_FALSE(form.logoPanel->isHidden());
    EXPECT_EQ(form.logoPanel->x(), 305);
}

} // namespace
