/*
 * Drives the report designer through its widgets on template files in a working folder. The first
 * test follows one template through loading, inserting a field, a good edit, a broken edit and
 * saving; the second makes saves fail and checks the message and the file left behind. In both,
 * the template file is written first, the engine is given its name, and the designer is then built
 * from engine.designSource().
 */
#include "FullDisk.h"
#include "ReportDesigner.h"
#include "ReportEngine.h"
#include "TestWorkDir.h"

#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <optional>

using namespace velmor::reports;

namespace {

TEST(Designer, ListsTheFieldsAndLaysOutTheEditedTextLive)
{
    velmor::test::TestWorkDir dir;
    const QString path = dir.file(QStringLiteral("Reporte.fr3"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<report><data dataset=\"DATOS\"><detail height=\"5\">"
                "<text x=\"0\" y=\"0\" w=\"50\" h=\"5\">[DATOS.Codigo]</text></detail></data></report>");
    }
    ReportEngine engine;
    engine.setFileName(path);
    // At 5 mm a row, 120 rows take 600 mm, while A4 with the default margins has 277 mm to print
    // on, so more than one page is needed.
    QList<QVariantList> rows(120, QVariantList{QStringLiteral("Codigo "), QStringLiteral("extra")});
    engine.registerDataSet(QStringLiteral("DATOS"), rows, {QStringLiteral("Codigo"), QStringLiteral("Nombre extra")});
    engine.registerFunction(QStringLiteral("function fcTminuto(cMinutos:Double):String"), QStringLiteral("Formato"),
                            QStringLiteral("Convierte de minutos a hora 22"), [](const QVariantList &) { return QVariant(); });

    ReportDesigner designer(engine.designSource());
    designer.show();
    EXPECT_TRUE(designer.problem().isEmpty()) << designer.problem().toStdString();
    const int pagesBefore = designer.pageCount();
    EXPECT_GE(pagesBefore, 2);

    QTreeWidget *tree = designer.fieldTree();
    // Qt::MatchRecursive alone still compares whole texts, so one hit means the field is listed
    // once, under its full name.
    const auto found = tree->findItems(QStringLiteral("Nombre extra"), Qt::MatchRecursive);
    ASSERT_EQ(found.size(), 1);
    EXPECT_FALSE(tree->findItems(QStringLiteral("function fcTminuto(cMinutos:Double):String"), Qt::MatchRecursive).isEmpty());
    // Emitted by hand in place of a real double click. The field name contains a blank, so the
    // inserted reference must put it in quotes.
    emit tree->itemDoubleClicked(found.first(), 0);
    EXPECT_TRUE(designer.editor()->toPlainText().contains(QStringLiteral("[DATOS.\"Nombre extra\"]")));

    // A taller detail band gives more pages; a broken text names its fault and keeps the
    // last good layout.
    designer.editor()->setPlainText(QStringLiteral(
        "<report><data dataset=\"DATOS\"><detail height=\"20\"><text x=\"0\" y=\"0\" w=\"50\" h=\"5\">[DATOS.Codigo]</text>"
        "</detail></data></report>"));
    designer.refreshNow();
    EXPECT_GT(designer.pageCount(), pagesBefore);
    const int good = designer.pageCount();
    // Fails as a template already in its structure: bare text stands in <detail> and no element is
    // closed.
    designer.editor()->setPlainText(QStringLiteral("<report><data dataset=\"DATOS\"><detail height=\"5\">[DATOS.X]"));
    designer.refreshNow();
    EXPECT_FALSE(designer.problem().isEmpty());
    EXPECT_EQ(designer.pageCount(), good);

    // Saving is expected to work although the text does not parse, so an unfinished template can
    // be kept.
    ASSERT_TRUE(designer.saveTemplate());
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll().contains("[DATOS.X]"));
    const QString device = velmor::reports::test::fullDeviceLink(QFileInfo(path).absolutePath() + QStringLiteral("/device"),
                                                                 QStringLiteral("t.xml"));
    ASSERT_FALSE(device.isEmpty());
    EXPECT_FALSE(designer.saveTemplate(device));
}

// "Guardar" into a full device or past the file-size limit tells the file and the reason,
// and the earlier template stays whole.
TEST(Designer, AFailedSaveSaysWhichFileAndWhy)
{
    using velmor::reports::test::FileSizeLimit;
    velmor::test::TestWorkDir dir;
    QStringList told;
    // The lambda holds `told` by reference, so the handler has to be taken away before `told` goes
    // out of scope.
    setEngineMessageHandler([&told](const QString &text) { told << text; });
    // The designer reads its file first: the full device takes its place afterwards.
    const QString full = dir.file(QStringLiteral("lleno.fr3"));
    const QString earlier = dir.file(QStringLiteral("Reporte.fr3"));
    for (const QString &path : {full, earlier}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<report/>");
    }
    struct Case {
        QString file;
        bool limited;
        const char *reason;
    };
    const Case cases[] = {
        {full, false, "no queda espacio en el disco"},
        {earlier, true, "el archivo supera el tamaño máximo permitido"},
    };
    for (const Case &c : cases) {
        told.clear();
        ReportEngine engine;
        engine.setFileName(c.file);
        ReportDesigner designer(engine.designSource());
        // 4096 blanks and the 9 characters of <report/> make 4105 bytes, well past the limit of
        // 1024 in the second case.
        designer.editor()->setPlainText(QString(4096, QLatin1Char(' ')) + QStringLiteral("<report/>"));
        if (c.file == full) {
            ASSERT_TRUE(QFile::remove(full));
            ASSERT_FALSE(velmor::reports::test::fullDeviceLink(dir.path(), QStringLiteral("lleno.fr3")).isEmpty());
        }
        QPushButton *save = nullptr;
        for (QPushButton *b : designer.findChildren<QPushButton *>())
            if (b->text() == QStringLiteral("Guardar"))
                save = b;
        ASSERT_NE(save, nullptr);
        {
            // The limit exists only around the click, so it does not touch other writes of the
            // test; in the first case the optional stays empty.
            std::optional<FileSizeLimit> limit;
            if (c.limited)
                limit.emplace(1024);
            save->click();
        }
        // Comparing the whole list also checks that one failed save gives exactly one message.
        EXPECT_EQ(told, QStringList{QStringLiteral("Error al guardar el diseño del reporte: No se pudo escribir el archivo ")
                                    + c.file + QStringLiteral(": ") + QString::fromUtf8(c.reason)});
    }
    QFile f(earlier);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Writing straight over the file would have lost these nine bytes, even though the save
    // failed.
    EXPECT_EQ(f.readAll(), QByteArray("<report/>"));
    setEngineMessageHandler(nullptr);
}

} // namespace
