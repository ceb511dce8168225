// The punch photos: a folder of photos into monitorf, the list of a range with the
// employee's picture, the validated punch and the checked mark.

#include "FullDisk.h"
#include "CollectionFixture.h"
#include "TerminalOpsFixture.h"
#include "terminalops/PunchPhotos.h"
#include "terminalops/fmonitorfotos.h"

#include <QBuffer>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QStandardItemModel>

using namespace velmor;

namespace {

// Returns a square JPEG of the given side. A flat colour compresses to a small file; random pixels
// hardly compress, which is how the tests get a big photo.
QByteArray jpeg(int size, bool noisy)
{
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    if (noisy) {
        // The fixed seed gives the same pixels on each run, so the size of the file does not vary
        // between runs.
        QRandomGenerator random(7);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                image.setPixel(x, y, random.generate());
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 100);
    return bytes;
}

// A name starts with fourteen digits of date and time, then "-" or "_", then the code, which is
// filled to eight digits. Hour 25 and a name that starts with letters are refused, and so is the
// 2010 photo although its date is a real one.
TEST(PunchPhotoNames, DateTimeAndCodeOfTheFileName)
{
    struct Case {
        const char *file;
        bool taken;
        const char *date, *time, *code;
    };
    for (const Case &c : {Case{"20240304081705-00000007.jpg", true, "2024-03-04", "08:17:05", "00000007"},
                          Case{"20240304081705_7.jpg", true, "2024-03-04", "08:17:05", "00000007"},
                          Case{"20100101120000-00000007.jpg", false, "", "", ""},
                          Case{"FOTO0304081705-00000007.jpg", false, "", "", ""},
                          Case{"20240304251705-00000007.jpg", false, "", "", ""}}) {
        const auto name = parsePhotoName(QString::fromLatin1(c.file));
        ASSERT_EQ(name.has_value(), c.taken) << c.file;
        if (!name)
            continue;
        EXPECT_EQ(name->date.toString(Qt::ISODate), QLatin1String(c.date));
        EXPECT_EQ(name->time, QLatin1String(c.time));
        EXPECT_EQ(name->code, QLatin1String(c.code));
    }
    // Pictures are written as "0x" plus upper-case hex digits, and lower-case digits are read back
    // as well. The explicit length 2 sets the byte count without relying on a terminator.
    EXPECT_EQ(pictureText(QByteArray("\x01\xAB", 2)), QStringLiteral("0x01AB"));
    EXPECT_EQ(pictureBytes(QStringLiteral("0x01ab")), QByteArray("\x01\xAB", 2));
}

// Prepares two employees, one punch, one employee picture and a folder of five photos, so each
// test can compare what the form loads with known rows and bytes.
class PunchPhotos : public test::CollectionFixture {
protected:
    void SetUp() override
    {
        CollectionFixture::SetUp();
        // The base setup can end without a database, and everything below needs one.
        if (!db)
            return;
        for (const char *t : {"monitorf", "fpersonal"})
            test::createSchemaTable(*db, t);
        db->exec("INSERT INTO personal (codperson, nomperson, dniperson, activo) VALUES"
                 " ('00000007','ANA TORRES','11111111','S'), ('00000008','LUIS QUISPE','22222222','S')");
        // The only punch matches the first photo's date, time and employee. The other photos
        // therefore have no punch to validate them.
        db->exec("INSERT INTO asiste (codpersona, fecha, hora, tipo) VALUES ('00000007','2024-03-04','08:17:05','01')");
        db->exec(QStringLiteral("INSERT INTO fpersonal (codperson, dniperson, fimagen) VALUES ('00000007','11111111','%1')")
                     .arg(pictureText(jpeg(40, false))));
        QDir().mkpath(dir.file("fotos"));
        large = jpeg(700, true);
        // Three of these names can be loaded. The 2010 photo and the one without a date must be
        // left out, which is where the expected count of 3 comes from.
        const std::pair<const char *, QByteArray> files[] = {
            {"20240304081705-00000007.jpg", large},
            {"20240304120000-00000007.jpg", jpeg(60, false)},
            {"20240305080000-00000008.jpg", jpeg(60, false)},
            {"20100101080000-00000008.jpg", jpeg(60, false)},
            {"revisar-00000008.jpg", jpeg(60, false)},
        };
        for (const auto &[name, bytes] : files) {
            // The file object ends with each pass, which closes it and flushes the bytes before
            // the form reads the folder.
            QFile f(dir.file(QString("fotos/") + name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
    }
    // Kept so that the photo shown by the form can be compared byte for byte with the one put in
    // the folder.
    QByteArray large;
};

TEST_F(PunchPhotos, AFolderLoadsOnceAndTheListShowsTheValidatedPunchWithTheWholePhoto)
{
    // Checks the test's own premise: with a smaller photo, the whole-photo comparison further down
    // would prove less.
    ASSERT_GT(large.size(), 325000);
    fmonitorfotos form;
    form.show();
    EXPECT_EQ(form.hasta()->date(), QDate::currentDate());
    EXPECT_EQ(form.desde()->date(), QDate::currentDate().addDays(-30));
    EXPECT_EQ(form.cargarCarpeta(dir.file("fotos")), 3);
    // A second load of the same folder adds nothing, because its photos are already in monitorf.
    EXPECT_EQ(form.cargarCarpeta(dir.file("fotos")), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM monitorf"), 3);

    form.desde()->setDate(QDate(2024, 3, 1));
    // Ending on March 4 leaves out employee 00000008's photo of March 5, so two rows remain.
    form.hasta()->setDate(QDate(2024, 3, 4));
    form.mProcesar();
    ASSERT_EQ(form.rows()->rowCount(), 2);
    EXPECT_EQ(form.rows()->item(0, 1)->text(), QStringLiteral("ANA TORRES"));
    EXPECT_EQ(form.rows()->item(0, 3)->text(), QStringLiteral("04-03-2024"));
    EXPECT_EQ(form.rows()->item(0, 4)->text(), QStringLiteral("08:17:05"));
    // No row has been chosen yet: mProcesar itself shows the first one, with its label and its
    // work file.
    EXPECT_EQ(form.validada()->text(), QStringLiteral("Marca Validada"));
    QFile shown(QStringLiteral("Imagen1.jpg"));
    ASSERT_TRUE(shown.open(QIODevice::ReadOnly));
    EXPECT_EQ(shown.readAll(), large); // decoded whole
    shown.close();

    // The shown photo's work file on a full disk: the photo is shown all the same, and the
    // operator hears which file could not be written and why.
    ASSERT_TRUE(QFile::remove(QStringLiteral("Imagen1.jpg")));
    // The real file is removed first so that the link to a full device can take its name in the
    // current folder, where the form writes.
    ASSERT_FALSE(reports::test::fullDeviceLink(QDir::currentPath(), QStringLiteral("Imagen1.jpg")).isEmpty());
    boxes.clear();
    form.mostrar(0);
    EXPECT_TRUE(boxes.has(QStringLiteral("No se pudo escribir el archivo Imagen1.jpg: no queda espacio en el disco")));
    EXPECT_FALSE(form.photoPicture()->pixmap().isNull());
    // Removes the link, so the next mostrar writes an ordinary file again and must raise no
    // message.
    ASSERT_TRUE(QFile::remove(QStringLiteral("Imagen1.jpg")));
    boxes.clear();
    form.mostrar(0);
    EXPECT_TRUE(boxes.boxes().isEmpty());
    EXPECT_FALSE(form.photoPicture()->pixmap().isNull());
    EXPECT_FALSE(form.employeePicture()->pixmap().isNull());
    test::screenshot(form, "fmonitorfotos");

    form.mostrar(1); // no such punch
    EXPECT_TRUE(form.validada()->text().isEmpty());
    // Marks the row on show, which is why mostrar(1) has to come first: the 12:00:00 photo gets
    // the X, not the 08:17:05 one.
    form.mSeparar();
    EXPECT_EQ(count("SELECT COUNT(*) FROM monitorf WHERE fcheck='X' AND hora='12:00:00'"), 1);

    // The wider range brings in the March 5 photo. Of three photos one is marked, so separadas
    // lists 1 and sinSeparar lists 2.
    form.hasta()->setDate(QDate(2024, 3, 31));
    form.separadas()->setChecked(true);
    form.mProcesar();
    ASSERT_EQ(form.rows()->rowCount(), 1);
    EXPECT_EQ(form.rows()->item(0, 5)->text(), QStringLiteral("X"));
    form.sinSeparar()->setChecked(true);
    form.mProcesar();
    EXPECT_EQ(form.rows()->rowCount(), 2);
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

} // namespace
