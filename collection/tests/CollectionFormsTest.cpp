// The collection's forms on offscreen, over the test database.

#include "CollectionFixture.h"
#include "Timportarusb.h"
#include "Tprocesarmarcas.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>

#include "app/ProgramVariables.h"
#include <QStandardItemModel>

using namespace velmor;

namespace {

class CollectionFormsTest : public test::CollectionFixture {};

TEST_F(CollectionFormsTest, ProcesarTakesTheRangeAndShowsTheTakenPunches)
{
    db->exec("INSERT INTO personal (codperson,nomperson,activo) VALUES ('00000001','ANA','S')");
    db->exec("INSERT INTO fmarcas (codperson,fecha,hora,device) VALUES ('00000001',CURDATE(),'08:00:00','001'),"
             " ('00000001',CURDATE(),'08:03:00','001')");
    Tprocesarmarcas form;
    EXPECT_EQ(form.minutes()->count(), 15);
    EXPECT_EQ(form.minutes()->currentText(), "7 MIN");
    form.procesar();
    EXPECT_EQ(form.grid()->rowCount(), 1);
    EXPECT_EQ(form.lastOutcome().taken, 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM asiste"), 1);
}

TEST_F(CollectionFormsTest, ZeroMinuteWindowNeedsThreeYes)
{
    db->exec("INSERT INTO personal (codperson,nomperson,activo) VALUES ('00000001','ANA','S')");
    db->exec("INSERT INTO fmarcas (codperson,fecha,hora,device) VALUES ('00000001',CURDATE(),'08:00:00','001')");
    TprocesarReloj form;
    EXPECT_EQ(form.minutes()->count(), 16);
    EXPECT_EQ(form.minutes()->currentText(), "6 MIN");
    form.minutes()->setCurrentIndex(0);
    boxes.answer(true);
    boxes.answer(false);
    form.procesar();
    EXPECT_EQ(boxes.count("ask"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM asiste"), 0);
    form.procesar(); // three yes from the empty queue
    EXPECT_EQ(count("SELECT COUNT(*) FROM asiste"), 1);
    EXPECT_TRUE(boxes.has("Se han generado las Marcas de Asistencia"));
}

TEST_F(CollectionFormsTest, UsbImportShowsTheTotals)
{
    db->exec("INSERT INTO zfreloj (zfnumero,zfnombre) VALUES ('003','PUERTA')");
    QFile f(dir.file("3_attlog.dat"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("        15\t2014-08-12 14:05:00\t1\r\nbasura\r\n");
    f.close();
    Timportarusb form;
    const ImportOutcome o = form.importPath(f.fileName());
    EXPECT_TRUE(o.imported);
    EXPECT_EQ(form.collected()->text(), "Total de Marcas Recogidas     2");
    EXPECT_EQ(form.added()->text(), "Total de Marcas Nuevas     1");
    EXPECT_EQ(form.grid()->rowCount(), 1);
}

} // namespace

namespace {

TEST_F(CollectionFormsTest, WebPageImportNeedsTheChosenTerminal)
{
    globals().ARELOJES = {{"001", "PUERTA", "F", "10.0.0.5", "ZK", "", "8080", "S"},
                          {"002", "PATIO", "F", "10.0.0.6", "ZK", "", "", ""}};
    Timportarint form;
    ASSERT_EQ(form.equipos()->count(), 1);
    EXPECT_EQ(form.equipos()->item(0)->text(), "001     PUERTA");
    QFile f(dir.file("attlog.dat"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("       123  2014-08-12 18:30:00  1  0\r\n");
    f.close();
    EXPECT_FALSE(form.importWebFile(f.fileName()).imported);
    EXPECT_TRUE(boxes.has("Debe seleccionar un Dispositivo"));
    form.equipos()->setCurrentRow(0);
    form.ingresarWeb();
    EXPECT_TRUE(boxes.has("http://10.0.0.5:8080/csl/login"));
    EXPECT_FALSE(form.link()->isHidden());
    const ImportOutcome o = form.importWebFile(f.fileName());
    EXPECT_TRUE(o.imported);
    EXPECT_EQ(db->scalar("SELECT device FROM fmarcas WHERE codperson='00000123'").toString(), "001");
    globals().ARELOJES.clear();
}

} // namespace
