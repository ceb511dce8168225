// The report-header logo form: storing a picture in row '01' of ztitulo, "Ver" writing it
// to the logo file (also an older "0x" + hexadecimal value), and the hidden preview layout.

#include "CatalogueFixture.h"
#include "Ttitulos.h"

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
    EXPECT_EQ(db->scalar("SELECT CONCAT('[', destitulo1, destitulo2, destitulo3, destitulo4, post1, posti, ']')"
                         " FROM ztitulo WHERE codtitulo = '01'").toString(), "[]");

    // An existing row keeps its titles; only its picture changes.
    db->exec("UPDATE ztitulo SET destitulo1 = 'EMPRESA' WHERE codtitulo = '01'");
    const QString blue = writePicture("azul.png", Qt::blue);
    ASSERT_TRUE(form.fcargarArchivo(blue));
    EXPECT_EQ(storedPicture(), bytesOf(blue));
    EXPECT_EQ(db->scalar("SELECT destitulo1 FROM ztitulo WHERE codtitulo = '01'").toString(), "EMPRESA");
    EXPECT_EQ(count("SELECT COUNT(*) FROM ztitulo"), 1);

    // Declining stores nothing.
    boxes.answer(false);
    EXPECT_FALSE(form.fcargarArchivo(red));
    EXPECT_EQ(storedPicture(), bytesOf(blue));

    ASSERT_TRUE(form.fver());
    EXPECT_EQ(bytesOf(globals().CLOGO), bytesOf(blue));
    EXPECT_FALSE(form.picture->pixmap().isNull());
    EXPECT_THAT(screenshot(form, "Ttitulos"), testing::IsEmpty());
}

TEST_F(TitulosForm, AnOlderHexadecimalValueAndALargePictureAreWrittenWhole)
{
    QByteArray large(400000, '\0');
    for (int i = 0; i < large.size(); ++i)
        large[i] = char(i * 7);
    struct Case {
        const char *what;
        QByteArray stored;
    };
    for (const Case &c : {Case{"hexadecimal", "0x" + large.toHex().toUpper()}, Case{"bytes", large}}) {
        db->exec("DELETE FROM ztitulo");
        QSqlQuery q(db->connection());
        ASSERT_TRUE(q.prepare("INSERT INTO ztitulo (codtitulo, destitulo1, destitulo2, imagtitulo) VALUES ('01','','',?)"));
        q.addBindValue(c.stored);
        ASSERT_TRUE(q.exec()) << c.what;
        Ttitulos form;
        ASSERT_TRUE(form.fver()) << c.what;
        EXPECT_EQ(bytesOf(globals().CLOGO), large) << c.what;
    }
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
    EXPECT_EQ(FEVALUATEXTO("ABC", HeaderPosition::Centre).indexOf("ABC"), 33);

    Ttitulos form;
    EXPECT_EQ(form.position(0), HeaderPosition::Left);
    EXPECT_EQ(form.position(1), HeaderPosition::Centre);
    EXPECT_EQ(form.position(2), HeaderPosition::Right);
    EXPECT_EQ(form.position(3), HeaderPosition::Centre);
    EXPECT_EQ(form.position(4), HeaderPosition::Left);
    form.textos[0]->setText("TITULO");
    EXPECT_EQ(form.preview[0]->text().trimmed(), "TITULO");
    form.posiciones[0]->button(2)->click();
    EXPECT_EQ(form.preview[0]->x(), 350);
    EXPECT_TRUE(form.logoPanel->isHidden());
    form.mostrar->setChecked(true);
    form.posiciones[4]->button(1)->click();
    EXPECT_FALSE(form.logoPanel->isHidden());
    EXPECT_EQ(form.logoPanel->x(), 305);
}

} // namespace
