// The remote-station panel: its labels, list lines and orders, and the form against the
// test server with two stations.

#include "CollectionFixture.h"
#include "FormScreenshot.h"
#include "OrderBlock.h"
#include "PunchStore.h"
#include "QtPrinting.h"
#include "RemoteStationPanelSteps.h"
#include "RemoteStations.h"
#include "TManFuncion2.h"
#include "app/ProgramVariables.h"
#include "security/Scramble.h"
#include "signin/WorkingData.h"

#include <QApplication>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTableView>
#include <QThread>

using namespace velmor;

namespace velmor {
// GoogleTest finds this through the namespace of TerminalGroup, so it has to stay in velmor. With
// it, a failed comparison shows the fields in readable form.
void PrintTo(const TerminalGroup &g, std::ostream *os)
{
    *os << '{' << g.family.toStdString() << '|' << g.number.toStdString() << '|' << g.ip.toStdString() << '|'
        << g.name.toStdString() << '|' << g.operatorCode.toStdString() << '}';
}
} // namespace velmor

// An empty state reads the same as "0". Only state "3" uses the message passed in, putting "Error:
// " before it. "Activado " ends in a space that is part of the expected label.
TEST(RemoteStations, LabelsOfTheStates)
{
    struct Case {
        const char *value;
        const char *estado;
        const char *proceso;
    };
    const Case cases[] = {
        {"", "En espera", "En espera"},   {"0", "En espera", "En espera"}, {"1", "Activado ", "En Linea"},
        {"2", "Procesando", "Procesando"}, {"3", "Finalizado", "Error: 001: NO SE PUDO CONECTAR"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(estadoLabel(QString::fromLatin1(c.value)), QString::fromLatin1(c.estado)) << c.value;
        EXPECT_EQ(procesoLabel(QString::fromLatin1(c.value), QStringLiteral("001: NO SE PUDO CONECTAR")),
                  QString::fromUtf8(c.proceso))
            << c.value;
    }
}

TEST(RemoteStations, ListLinesAndTheOrderTheyMake)
{
    // The line has fixed columns: family at 0, number at 5, address at 10 and name at 31. The long
    // name is cut to "PUERTA PRINCIPAL", and the parsed order further down carries the cut name
    // too.
    const QString line = stationListLine("ZK", "001", "192.168.1.201", "PUERTA PRINCIPAL DEL PATIO");
    EXPECT_EQ(line, "ZK   001  192.168.1.201        PUERTA PRINCIPAL");
    const QString list = line + "\r\n" + stationListLine("QN", "002", "10.0.0.2", "PATIO") + "\r\n" +
                         stationListLine("ZK", "003", "10.0.0.3", "OFICINA");
    // The operator's code is passed with spaces around it and must arrive in each group as plain
    // "ADMIN".
    const QString order = downloadOrder(list, "  ADMIN ");
    ASSERT_TRUE(order.startsWith("DESC"));
    // The text after the four-letter verb is encoded. Trimming the decoded block removes its last
    // line break, so one is put back to make the count come out at 3 × 5 = 15.
    const QString block = DECRY(order.mid(4)).trimmed() + "\r\n";
    EXPECT_EQ(block.count("\r\n"), 15) << "three terminals, five lines each";
    const auto parsed = parseStationOrder(order);
    ASSERT_TRUE(parsed);
    ASSERT_EQ(parsed->groups.size(), 3);
    EXPECT_EQ(parsed->groups[0], (TerminalGroup{"ZK", "001", "192.168.1.201", "PUERTA PRINCIPAL", "ADMIN"}));
    EXPECT_EQ(parsed->groups[1].ip, "10.0.0.2");
}

// Takes terminals through the full path of list line, order and parsed groups, and expects the
// same values back. An absent family must survive as an empty field: if it were dropped, the
// number would be read as the family and each later field would move up one.
TEST(RemoteStations, AnOrderIsReadFieldByFieldWhateverItsFirstFamilyHolds)
{
    // A terminal registered but never tested has no family yet; its line still gives an
    // order whose fields stay in their places.
    struct Case {
        const char *name;
        QList<TerminalGroup> terminals;
    };
    // The terminals serve as both input and expected result, so their names must be short enough
    // not to be cut and their operator must be the one given to downloadOrder.
    const Case cases[] = {
        {"first without a family",
         {{"", "001", "10.0.0.1", "PUERTA", "ADMIN"}, {"QN", "002", "10.0.0.2", "PATIO", "ADMIN"}}},
        {"second without a family",
         {{"ZK", "001", "10.0.0.1", "PUERTA", "ADMIN"}, {"", "002", "10.0.0.2", "PATIO", "ADMIN"}}},
        {"the only one without a family", {{"", "007", "10.0.0.7", "ALMACEN", "ADMIN"}}},
    };
    for (const Case &c : cases) {
        QStringList list;
        for (const TerminalGroup &t : c.terminals)
            list << stationListLine(t.family, t.number, t.ip, t.name);
        const auto parsed = parseStationOrder(downloadOrder(list.join("\r\n"), "ADMIN"));
        ASSERT_TRUE(parsed) << c.name;
        EXPECT_EQ(parsed->groups, c.terminals) << c.name;
    }
}

// Follows one station on a made-up clock. The reset at 0 s is answered by 40 s, the one at 50 s is
// not, and at 100 s the station shows as waiting because 50 s have passed, more than the 45 s
// allowed.
TEST(RemoteStations, AStoppedStationShowsWaitingAfterItMissesAPoll)
{
    // The allowance is in milliseconds: 45000 is 45 seconds.
    StationLiveness liveness(45000);
    RemoteStation s;
    // Codfuncion "1" with ctipfuncion "0" describes a station that has answered and has no work in
    // hand.
    s.desmachine = "K";
    s.codfuncion = "1";
    s.ctipfuncion = "0";
    // Later moments are offsets from this one instant, so the test needs no waiting and does not
    // depend on how fast it runs.
    const QDateTime t0 = QDateTime::currentDateTime();
    EXPECT_TRUE(liveness.resetDue(s, t0));
    // StationLiveness only says that a reset is due. Writing the "0" is up to the caller, and the
    // test does it by hand here as the panel would.
    s.codfuncion = "0"; // the panel's reset
    EXPECT_EQ(liveness.estado(s, t0.addSecs(10)), "Activado ") << "its agent has until its next poll";
    // The earlier reset is still open after 20 s, so a second one is not asked for.
    EXPECT_FALSE(liveness.resetDue(s, t0.addSecs(20)));
    // A live agent answered: the next check resets again and it never shows waiting.
    s.codfuncion = "1";
    EXPECT_EQ(liveness.estado(s, t0.addSecs(40)), "Activado ");
    EXPECT_TRUE(liveness.resetDue(s, t0.addSecs(50)));
    s.codfuncion = "0";
    // Only 30 s have passed since the reset at 50 s, so the silence does not count yet.
    EXPECT_EQ(liveness.estado(s, t0.addSecs(80)), "Activado ");
    // This time nobody answers: the station is waiting.
    EXPECT_FALSE(liveness.resetDue(s, t0.addSecs(100)));
    EXPECT_EQ(liveness.estado(s, t0.addSecs(100)), "En espera");
    s.ctipfuncion = "1";
    EXPECT_FALSE(liveness.resetDue(s, t0.addSecs(200))) << "a working station is never reset";
}

namespace {

// Gives each test a gfuncion table with two idle stations, the first with one terminal and the
// second with two, plus helpers that read back what the panel wrote.
class RemoteStationPanelTest : public test::CollectionFixture {
protected:
    void SetUp() override
    {
        CollectionFixture::SetUp();
        // A skip inside the base SetUp only leaves that function, so this one must check for it
        // before it touches the database.
        if (IsSkipped())
            return;
        test::createSchemaTable(*db, "gfuncion");
        addStation("111", "ESTACION-1", stationListLine("ZK", "001", "10.0.0.1", "PUERTA"));
        addStation("222", "ESTACION-2",
                   stationListLine("QN", "002", "10.0.0.2", "PATIO") + "\r\n" + stationListLine("ZK", "003", "10.0.0.3", "OFICINA"));
        // The trailing spaces are deliberate input: the orders are expected to carry "ADMIN"
        // without them.
        globals().COPERADOR = QStringLiteral("ADMIN   ");
    }
    // Serial, name and terminal list are stored encoded, as the panel expects to read them. No
    // order is set, so cparam starts without one.
    void addStation(const QString &serial, const QString &name, const QString &terminals) const
    {
        QSqlQuery q(db->connection());
        q.prepare("INSERT INTO gfuncion (desmachine, cingreso, codfuncion, ctipfuncion, coparam) VALUES (?, ?, '1', '0', ?)");
        q.addBindValue(ENCRY(serial));
        q.addBindValue(ENCRY(name));
        q.addBindValue(ENCRY(terminals));
        ASSERT_TRUE(q.exec());
    }
    // Finds the row by encoding the serial again, which works only because ENCRY gives the same
    // text for the same input. The column name goes straight into the SQL, so pass only fixed
    // names.
    QString column(const QString &serial, const char *name) const
    {
        return db->scalar(QStringLiteral("SELECT %1 FROM gfuncion WHERE desmachine = '%2'").arg(QLatin1String(name), ENCRY(serial)))
            .toString();
    }
    // Empty when cparam does not hold a readable order, which lets a test check that a station was
    // given one.
    std::optional<StationOrder> orderOf(const QString &serial) const { return parseStationOrder(column(serial, "cparam")); }
};

} // namespace

// Covers both ways of ordering a download: for all stations at once, where each order must hold
// that station's terminals and not its neighbour's, and for the selected station alone.
TEST_F(RemoteStationPanelTest, ListsTheStationsAndOrdersEachItsOwnTerminals)
{
    TManFuncion2 form;
    ASSERT_TRUE(form.loaded());
    ASSERT_EQ(form.grid()->rowCount(), 2);
    EXPECT_EQ(form.grid()->item(0, 0)->text(), "ESTACION-1");
    // This column follows codfuncion, "1" here, and the next one follows ctipfuncion, "0" here, so
    // an idle station reads "Activado " and "En espera".
    EXPECT_EQ(form.grid()->item(0, 1)->text(), "Activado ");
    EXPECT_EQ(form.grid()->item(0, 2)->text(), "En espera");
    EXPECT_TRUE(form.view()->isColumnHidden(3));
    // The first station's terminals are on show right after loading, before the test selects a
    // row.
    EXPECT_EQ(form.equipos()->toPlainText(), stationListLine("ZK", "001", "10.0.0.1", "PUERTA").trimmed());

    form.descargarTodos();
    EXPECT_TRUE(boxes.has("todos los equipos activos"));
    const auto first = orderOf("111");
    const auto second = orderOf("222");
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->verb, "DESC");
    ASSERT_EQ(first->groups.size(), 1);
    EXPECT_EQ(first->groups[0], (TerminalGroup{"ZK", "001", "10.0.0.1", "PUERTA", "ADMIN"}));
    ASSERT_EQ(second->groups.size(), 2);
    EXPECT_EQ(second->groups[1].number, "003");

    // One station: answered no, nothing; answered yes, only that one.
    db->exec("UPDATE gfuncion SET cparam = ' '");
    form.view()->selectRow(1);
    // The refusal serves for one question only, so the second descargarSeleccionado is accepted
    // without another answer being set.
    boxes.answer(false);
    form.descargarSeleccionado();
    // The blank written just before is still there, which proves that the refused order wrote
    // nothing.
    EXPECT_EQ(column("222", "cparam"), " ");
    form.descargarSeleccionado();
    EXPECT_TRUE(orderOf("222"));
    EXPECT_EQ(column("111", "cparam"), " ");
}

TEST_F(RemoteStationPanelTest, EditsAStationsListAndRefreshesTheStates)
{
    TManFuncion2 form;
    ASSERT_TRUE(form.loaded());
    form.view()->selectRow(0);
    // Editing unlocks the list and the save button; guardar stores the list encoded and locks it
    // again.
    form.editarSeleccionado();
    EXPECT_TRUE(form.guardarButton()->isEnabled());
    EXPECT_FALSE(form.equipos()->isReadOnly());
    const QString newList = stationListLine("QN", "009", "10.0.0.9", "ALMACEN");
    form.equipos()->setPlainText(newList);
    form.guardar();
    EXPECT_EQ(DECRY(column("111", "coparam")).trimmed(), newList.trimmed());
    EXPECT_TRUE(form.equipos()->isReadOnly());

    // A failed run of the second station shows why; a working one shows "En Linea".
    db->exec("UPDATE gfuncion SET ctipfuncion = '3', desfuncion = '003: NO SE PUDO CONECTAR' WHERE cingreso = '" +
             ENCRY("ESTACION-2") + "'");
    // The row was changed directly in the database, so the grid shows the new state only after
    // this reload.
    form.refresh();
    EXPECT_EQ(form.grid()->item(1, 2)->text(), "Error: 003: NO SE PUDO CONECTAR");

    // Refreshing: every fourth tick the selected idle station is asked to show it lives.
    form.setRefreshInterval(5);
    form.view()->selectRow(0);
    form.habilitar();
    // The refresh runs on a timer, which fires only while events are processed. The loop stops
    // once the reset is seen and gives up after 100 passes, about a second and a half at most.
    for (int i = 0; i < 100 && column("111", "codfuncion") != "0"; ++i) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    EXPECT_EQ(column("111", "codfuncion"), "0");
    EXPECT_EQ(column("222", "codfuncion"), "1") << "only the selected station";
    EXPECT_EQ(form.grid()->item(0, 1)->text(), "Activado ") << "until its agent has had its poll";

    EXPECT_THAT(test::saveScreenshot(form, "TManFuncion2"), testing::IsEmpty());
}

// Checks which registered terminals the panel offers and that each one's family lasts through to
// the order. Name modes "T" and "F" are both offered, a blank one is not, and terminal 002 shows
// that an empty last field does not matter.
TEST_F(RemoteStationPanelTest, OffersTheTerminalsWithANameModeEachWithItsFamily)
{
    // Terminals as the register writes them, and one from an older installation that was
    // never given a name mode.
    struct Case {
        TerminalRow row;
        bool offered;
    };
    const Case cases[] = {
        {{"001", "PUERTA", "T", "10.0.0.1", "ZK", "", "", "4370", "S"}, true},
        {{"002", "PATIO", "F", "10.0.0.2", "QN", "", "", "5005", ""}, true},
        {{"003", "COMEDOR", "T", "10.0.0.3", "QN", "", "", "5005", "S"}, true},
        {{"004", "ALMACEN", " ", "10.0.0.4", "ZK", "", "", "4370", "S"}, false},
    };
    PunchStore terminals(*modulo);
    QStringList expected;
    for (const Case &c : cases) {
        ASSERT_TRUE(terminals.insertTerminal(c.row)) << c.row.zfnumero.toStdString();
        // Built with stationListLine in the order of insertion, so the comparison also checks the
        // order and the layout of the offered lines.
        if (c.offered)
            expected << stationListLine(c.row.zfcom, c.row.zfnumero, c.row.zfip, c.row.zfnombre);
    }
    // The panel takes its terminals from this global list, so it must be filled before the form is
    // created.
    globals().ARELOJES = loadTerminals(*modulo);

    TManFuncion2 form;
    ASSERT_TRUE(form.loaded());
    QStringList offered;
    for (int i = 0; i < form.dispositivos()->count(); ++i)
        offered << form.dispositivos()->item(i)->text();
    EXPECT_EQ(offered, expected);

    // The chosen terminals become the station's list, and its order keeps each family.
    test::orderEveryOfferedTerminal(form, 0);
    const auto ordered = orderOf("111");
    ASSERT_TRUE(ordered);
    QStringList families;
    for (const TerminalGroup &g : ordered->groups)
        families << g.number + " " + g.family;
    EXPECT_EQ(families, (QStringList{"001 ZK", "002 QN", "003 QN"}));
    // The list is global and would otherwise carry these terminals into the tests that follow.
    globals().ARELOJES.clear();
}

TEST_F(RemoteStationPanelTest, ALoadFailureClosesTheForm)
{
    // The table has to go before the form is built, because loading happens in the constructor and
    // loaded() reports how it went.
    db->exec("DROP TABLE gfuncion");
    TManFuncion2 form;
    EXPECT_FALSE(form.loaded());
    EXPECT_TRUE(boxes.has("Error al cargar funciones"));
}
