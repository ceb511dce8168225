/*
 * Tests the form whose corrections rewrite whole tables: one group or one company for everybody,
 * removal of options above a fixed code, and a reset of consolidated punches. Each correction asks
 * first, then changes several tables as one transaction and reports the end; a refusal or a failed
 * statement must leave the rows as they were. SetUp stores a small set of rows in which each rule
 * has an example, and the tests compare columns read back by SQL with what should be left.
 * Failures are forced with a trigger on the group catalogue, also with tables that cannot roll
 * back.
 */
#include "FormScreenshot.h"
#include "DatabaseSuite.h"
#include "SchemaTables.h"
#include "SchemaRegistry.h"
#include "SchemaSql.h"
#include "SchemaUpgrade.h"
#include "Tfuncionesp.h"
#include "ui/Progress.h"
#include "app/ProgramVariables.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QSqlQuery>

using namespace velmor;

namespace {

class TfuncionespTest : public test::DatabaseSuite<TfuncionespTest> {
public:
    static constexpr const char *kPrefix = "fixups";

protected:
    void SetUp() override
    {
        DatabaseSuite::SetUp();
        if (IsSkipped())
            return;
        // The access level is global and one test lowers it, so it is set anew before each test.
        // Level 5 is above the 3 at which corrections are refused.
        globals().NNIVELACCESO = 5;
        for (const char *t : {"asiste", "bpdata", "personal", "gpgrupo", "gpopcion", "nivelpersonal", "fmarcas"})
            test::createTable(*db, t);
        db->exec("INSERT INTO personal (codperson, nomperson, gpempresa, gpgrupo, gpopcional) VALUES"
                 " ('00000001','ANA','EMP01','GRU01','OPC01'), ('00000002','LUIS','EMP02','GRU02','OPC01')");
        // Ana's two rows differ only in the group: giving both the same group makes them equal,
        // while giving both the same company does not.
        db->exec("INSERT INTO nivelpersonal VALUES ('00000001','GRU01','OPC01','EMP01'),"
                 " ('00000001','GRU02','OPC01','EMP01'), ('00000002','GRU02','OPC01','EMP02')");
        db->exec("INSERT INTO gpgrupo (gpgrupo, gpdesgrup) VALUES ('GRU01','Oficina'),('GRU02','Planta')");
        // The codes lie on both sides of the limit 00063 and on it, so a comparison that included
        // the limit would be noticed.
        db->exec("INSERT INTO gpopcion (gpopcion, gpdesopc1) VALUES ('00010','Lima'),('00063','Cusco'),"
                 " ('00064','Puno'),('00100','Tacna')");
        db->exec("INSERT INTO bpdata (codigo, fecha, empresa, grupo) VALUES ('00000001','2014-09-08','EMP01','GRU01'),"
                 " ('00000002','2014-09-08','EMP02','GRU02')");
        // Two consolidated punches, one annulled, a vacation day, an hour permission and a
        // punch typed in by hand.
        db->exec("INSERT INTO fmarcas (codperson, fecha, hora, verificado) VALUES"
                 " ('00000001','2014-09-08','08:00:00','X'), ('00000001','2014-09-08','17:00:00','X'),"
                 " ('00000002','2014-09-08','07:00:00','X')");
        // The last row has no partner in fmarcas, which is how a punch typed in by hand can be
        // told from a consolidated one. The row of 07:00 does have a partner, but its control XX
        // marks it as annulled.
        db->exec("INSERT INTO asiste (codpersona, fecha, hora, aempresa, agrupo, control, estado) VALUES"
                 " ('00000001','2014-09-08','08:00:00','EMP01','GRU01','',''),"
                 " ('00000001','2014-09-08','17:00:00','EMP01','GRU01','OK',''),"
                 " ('00000002','2014-09-08','07:00:00','EMP02','GRU02','XX',''),"
                 " ('00000002','2014-09-09','xx','EMP02','GRU02','','V'),"
                 " ('00000002','2014-09-10','10:00:00','EMP02','GRU02','','P'),"
                 " ('00000002','2014-09-10','08:00:00','EMP02','GRU02','OK','')");
    }

    // Returns the first column of each row, trimmed; NULL comes back as empty text. A failed query
    // is recorded as a test failure and gives an empty list, because an ASSERT cannot be used in a
    // function that returns a value.
    QStringList column(const QString &sql) const
    {
        QSqlQuery q(db->connection());
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
        QStringList out;
        while (q.next())
            out << q.value(0).toString().trimmed();
        return out;
    }
};

TEST_F(TfuncionespTest, GroupGoesToEveryRowAndLeavesOneGroup)
{
    Tfuncionesp form;
    form.oCodGrupo->setText("GEN01");
    form.fajustargrupo();
    ASSERT_EQ(boxes.count("ask"), 1);
    EXPECT_EQ(boxes.boxes()[0].title, "Confirme para aceptar ");
    EXPECT_TRUE(boxes.boxes()[0].text.startsWith(
        "Esta seguro de proceder : Se cambiaran todos los Grupos a : GEN01"));
    EXPECT_EQ(boxes.boxes().last().text, "Proceso Terminado ");
    // DISTINCT reduces the table to its different values: a single one equal to the new code
    // proves that no row was missed.
    EXPECT_EQ(column("SELECT DISTINCT agrupo FROM asiste"), QStringList{"GEN01"});
    EXPECT_EQ(column("SELECT DISTINCT grupo FROM bpdata"), QStringList{"GEN01"});
    EXPECT_EQ(column("SELECT DISTINCT gpgrupo FROM personal"), QStringList{"GEN01"});
    // Ana's two memberships became one.
    EXPECT_EQ(column("SELECT CONCAT(codperson,gpgrupo) FROM nivelpersonal ORDER BY codperson"),
              (QStringList{"00000001GEN01", "00000002GEN01"}));
    // The catalogue is replaced, not added to: Oficina and Planta are gone and one row with a
    // fixed description remains.
    EXPECT_EQ(column("SELECT CONCAT(gpgrupo,'|',gpdesgrup) FROM gpgrupo"),
              QStringList{"GEN01|GRUPO GENERAL UNICO"});
    // Companies stay.
    EXPECT_EQ(column("SELECT gpempresa FROM personal ORDER BY codperson"), (QStringList{"EMP01", "EMP02"}));
}

TEST_F(TfuncionespTest, CompanyGoesToEveryRow)
{
    Tfuncionesp form;
    form.oCodEmpresa->setText("EMP09");
    form.fajustarempresa();
    EXPECT_EQ(boxes.boxes().last().text, "Proceso Terminado ");
    EXPECT_EQ(column("SELECT DISTINCT aempresa FROM asiste"), QStringList{"EMP09"});
    EXPECT_EQ(column("SELECT DISTINCT empresa FROM bpdata"), QStringList{"EMP09"});
    EXPECT_EQ(column("SELECT DISTINCT gpempresa FROM personal"), QStringList{"EMP09"});
    EXPECT_EQ(column("SELECT DISTINCT gpempresa FROM nivelpersonal"), QStringList{"EMP09"});
    // Still three memberships, because Ana's two keep their different groups GRU01 and GRU02 under
    // the new company.
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM nivelpersonal").toInt(), 3);
    EXPECT_EQ(column("SELECT gpgrupo FROM personal ORDER BY codperson"), (QStringList{"GRU01", "GRU02"}));
}

// Whatever is typed, the options above "00063" go and the others stay.
TEST_F(TfuncionespTest, TheOptionsAbove00063AreDeletedWhateverIsTyped)
{
    // If the typed code were the limit, 0 would delete all four options, 00010 would delete 00063
    // as well, and ZZZZZ would delete none.
    for (const char *typed : {"00063", "0", "00010", "ZZZZZ"}) {
        SCOPED_TRACE(typed);
        boxes.clear();
        // The first round finds both rows from SetUp and ignores the insert; later rounds need
        // them back, because the round before deleted them.
        db->exec("INSERT IGNORE INTO gpopcion (gpopcion, gpdesopc1) VALUES ('00064','Puno'),('00100','Tacna')");
        Tfuncionesp form;
        form.oTextoOpcion->setText(typed);
        form.fajustaropcion();
        EXPECT_TRUE(boxes.boxes()[0].text.startsWith(
            QStringLiteral("Esta seguro de proceder : Se cambiaran todos las Opciones a : ") + typed));
        // The question repeats what was typed but ends with the limit that is really applied, so
        // the user can see it before agreeing.
        EXPECT_TRUE(boxes.boxes()[0].text.endsWith("00063")) << boxes.boxes()[0].text.toStdString();
        EXPECT_EQ(boxes.boxes().last().text, "Proceso Terminado ");
        EXPECT_EQ(column("SELECT gpopcion FROM gpopcion ORDER BY gpopcion"), (QStringList{"00010", "00063"}));
    }
}

TEST_F(TfuncionespTest, TheResetKeepsLeaveAnnulledAndHandEnteredRows)
{
    Tfuncionesp form;
    form.fajustarfmarcas();
    EXPECT_EQ(boxes.boxes().last().text, "Proceso Terminado ");
    // The mark is cleared on all three punches, including the one whose asiste row is annulled and
    // stays.
    EXPECT_EQ(column("SELECT DISTINCT verificado FROM fmarcas"), QStringList{""});
    // Only Ana's two punches go: they have partners in fmarcas and are neither annulled nor leave.
    // Luis's four rows each break one of these conditions.
    EXPECT_EQ(column("SELECT CONCAT(codpersona,' ',fecha,' ',hora) FROM asiste ORDER BY codpersona, fecha, hora"),
              (QStringList{"00000002 2014-09-08 07:00:00", "00000002 2014-09-09 xx", "00000002 2014-09-10 08:00:00",
                           "00000002 2014-09-10 10:00:00"}));
}

TEST_F(TfuncionespTest, RefusalsChangeNothing)
{
    struct Case {
        const char *name;
        int level;
        const char *group;
        bool answer;
        const char *message; // nullptr: no box besides the question
    };
    const Case cases[] = {
        {"answered no", 5, "GEN01", false, nullptr},
        {"without the delete level", 3, "GEN01", true, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        globals().NNIVELACCESO = c.level;
        Tfuncionesp form;
        // The level is read while the form is built, so it has to be set before that.
        EXPECT_EQ(form.oGrupo->isEnabled(), c.level > 3);
        form.oCodGrupo->setText(c.group);
        if (!c.answer)
            boxes.answer(false); // otherwise every question is answered yes
        // Called directly, past the disabled button: the method must refuse by itself.
        form.fajustargrupo();
        if (c.message) {
            EXPECT_TRUE(boxes.has(c.message));
        }
        EXPECT_FALSE(boxes.has("Proceso Terminado "));
        // Two catalogue rows mean that the correction did not even begin to replace them with one.
        EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM gpgrupo").toInt(), 2);
        EXPECT_EQ(column("SELECT agrupo FROM asiste WHERE codpersona='00000001' LIMIT 1"), QStringList{"GRU01"});
    }
    globals().NNIVELACCESO = 5;
    Tfuncionesp form;
    // With level 5 and a yes to any question, only the blank text is left to stop this one; blanks
    // count as nothing typed.
    form.oTextoOpcion->setText("  ");
    form.fajustaropcion();
    EXPECT_TRUE(boxes.has("Ingrese el codigo de Opcion "));
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM gpopcion").toInt(), 4);
}

// An empty code empties every group and leaves one group with an empty code, as an empty
// company code empties every company.
TEST_F(TfuncionespTest, AnEmptyGroupOrCompanyCodeEmptiesThemEverywhere)
{
    Tfuncionesp form;
    form.oCodGrupo->setText("");
    form.fajustargrupo();
    EXPECT_EQ(boxes.boxes().last().text, "Proceso Terminado ");
    EXPECT_EQ(column("SELECT DISTINCT agrupo FROM asiste"), QStringList{""});
    EXPECT_EQ(column("SELECT DISTINCT gpgrupo FROM personal"), QStringList{""});
    // The helper trims its values, so the brackets show that the code is empty and not made of
    // blanks, and that exactly one row is left.
    EXPECT_EQ(column("SELECT CONCAT('[',gpgrupo,']') FROM gpgrupo"), QStringList{"[]"});
    form.oCodEmpresa->setText("");
    form.fajustarempresa();
    EXPECT_EQ(boxes.boxes().last().text, "Proceso Terminado ");
    EXPECT_EQ(column("SELECT DISTINCT gpempresa FROM personal"), QStringList{""});
    EXPECT_EQ(column("SELECT DISTINCT aempresa FROM asiste"), QStringList{""});
}

// A table without transactions (an older database's MyISAM table that stayed so) keeps
// what a failed correction changed in it: the message says which, never that nothing
// changed.
TEST_F(TfuncionespTest, AFailedCorrectionNamesTheTablesWithoutTransactionsItChanged)
{
    // MyISAM ignores transactions, so what is written to this table stays when the others are
    // rolled back.
    db->exec("ALTER TABLE personal ENGINE=MyISAM");
    // The insert of the single new group is refused, and by then personal has already been
    // rewritten.
    db->exec("CREATE TRIGGER gpgrupo_fails BEFORE INSERT ON gpgrupo FOR EACH ROW"
             " SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'");
    Tfuncionesp form;
    form.oCodGrupo->setText("GEN01");
    form.fajustargrupo();
    db->exec("DROP TRIGGER gpgrupo_fails");
    EXPECT_FALSE(boxes.has("no se cambio ningun dato"));
    EXPECT_FALSE(boxes.has("Proceso Terminado "));
    // What the tables hold: personal was rewritten, the others rolled back.
    EXPECT_EQ(column("SELECT DISTINCT gpgrupo FROM personal"), QStringList{"GEN01"});
    // Both old groups are back in asiste, while personal keeps GEN01: the mixed state that the
    // message has to describe.
    EXPECT_EQ(column("SELECT DISTINCT agrupo FROM asiste ORDER BY agrupo"), (QStringList{"GRU01", "GRU02"}));
    ASSERT_EQ(boxes.count("stop"), 2) << "the statement's own box and the correction's";
    // Only personal is named, although the correction touches other tables too: those are
    // transactional and were restored.
    EXPECT_EQ(boxes.boxes().last().text.toStdString(),
              "El proceso no pudo completarse; los datos de personal (tablas sin transacciones) ya se cambiaron y"
              " quedan asi; las demas tablas no se cambiaron. Corrija la causa y repita el proceso.");
    // Back to an engine with transactions, so that personal can be rolled back again.
    db->exec("ALTER TABLE personal ENGINE=InnoDB");
}

TEST_F(TfuncionespTest, AFailedStatementRollsTheWholeCorrectionBack)
{
    // The group catalogue refuses the new row, after every other statement has run.
    db->exec("CREATE TRIGGER gpgrupo_fails BEFORE INSERT ON gpgrupo FOR EACH ROW"
             " SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'");
    Tfuncionesp form;
    form.oCodGrupo->setText("GEN01");
    form.fajustargrupo();
    db->exec("DROP TRIGGER gpgrupo_fails");
    EXPECT_FALSE(boxes.has("Proceso Terminado "));
    // Here each table can be rolled back, so the message may promise that nothing changed.
    EXPECT_TRUE(boxes.has("no se cambio ningun dato"));
    EXPECT_EQ(column("SELECT DISTINCT agrupo FROM asiste ORDER BY agrupo"), (QStringList{"GRU01", "GRU02"}));
    // Three again and not two: the merging of Ana's memberships was undone along with the new
    // codes.
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM nivelpersonal").toInt(), 3);
    // The old groups had to be removed before the insert failed, so finding both shows that
    // deletions are rolled back as well.
    EXPECT_EQ(column("SELECT gpgrupo FROM gpgrupo ORDER BY gpgrupo"), (QStringList{"GRU01", "GRU02"}));
}

// An older database (MyISAM tables, the first column types) brought up to date by the
// structure check: a correction that fails half way still changes nothing.
TEST_F(TfuncionespTest, AFailedCorrectionOnAnUpgradedOlderDatabaseChangesNothing)
{
    // The test needs tables of the old engine, which a cluster does not carry to its other nodes.
    if (db->clusterWithOtherNodes())
        GTEST_SKIP() << test::kOlderTablesStayOnANode;
    // Drops the tables SetUp made, with their rows, and builds each in its first form; the rows
    // needed are therefore inserted again below.
    for (const schema::TableSpec &t : schema::schemaTables()) {
        db->exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(t.tableName()));
        db->exec(schema::createTableStatement(t, schema::Shape::Original));
    }
    db->exec("INSERT INTO personal (codperson, nomperson, gpempresa, gpgrupo, gpopcional) VALUES"
             " ('00000001','ANA','EMP01','GRU01','OPC01')");
    db->exec("INSERT INTO asiste (codpersona, fecha, hora, agrupo) VALUES ('00000001','2014-09-08','08:00:00','GRU01')");
    db->exec("INSERT INTO gpgrupo (gpgrupo, gpdesgrup) VALUES ('GRU01','Oficina')");
    {
        // The block ends the upgrade and its objects before the form is opened. The bars are
        // declared first and so outlive the upgrade that is given them.
        TModulo modulo;
        NoProgress bars[3];
        schema::SchemaUpgrade upgrade(modulo, {bars[0], bars[1], bars[2]});
        upgrade.procesar();
    }
    // Boxes from the upgrade must not be mistaken for those of the correction.
    boxes.clear();
    db->exec("CREATE TRIGGER gpgrupo_fails BEFORE INSERT ON gpgrupo FOR EACH ROW"
             " SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'");
    Tfuncionesp form;
    form.oCodGrupo->setText("GEN01");
    form.fajustargrupo();
    // This message appears only if the upgrade moved the changed tables to an engine with
    // transactions; otherwise the box would name the tables that kept their changes.
    EXPECT_TRUE(boxes.has("no se cambio ningun dato"));
    EXPECT_EQ(column("SELECT agrupo FROM asiste"), QStringList{"GRU01"});
    EXPECT_EQ(column("SELECT gpgrupo FROM personal"), QStringList{"GRU01"});
    // The test inserts no membership itself, so this check also relies on one having been made for
    // Ana before the correction began.
    EXPECT_EQ(column("SELECT gpgrupo FROM nivelpersonal"), QStringList{"GRU01"});
    EXPECT_EQ(column("SELECT gpgrupo FROM gpgrupo"), QStringList{"GRU01"});
}

TEST_F(TfuncionespTest, Screenshot)
{
    Tfuncionesp form;
    // The call returns a text that must be empty; with this matcher a failure prints what it says.
    EXPECT_THAT(velmor::test::saveScreenshot(form, QStringLiteral("Tfuncionesp")), testing::IsEmpty());
}

} // namespace
