// The support tool against the test server: both connection files side by side, the
// operator accounts of both tables with masked passwords, the logo text, a second run, the
// failures, the connection form and the screenshot.

#include "FormScreenshot.h"
#include "DatabaseSuite.h"
#include "SupportData.h"
#include "TForm1.h"

#include "SchemaRegistry.h"
#include "SchemaSql.h"
#include "app/ProgramProfile.h"
#include "db/TModulo.h"
#include "dbase/DbfTable.h"
#include "mainwindow/FormOpeners.h"
#include "security/Scramble.h"
#include "security/SecuritySettings.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QSqlQuery>
#include <QStandardItemModel>

using namespace velmor;
using namespace velmor::support;

namespace {

// One account stores this argon2id text and the other a scrambled password, so masking is checked
// for both forms.
const char *const kHash = "$argon2id$v=19$m=65536,t=2,p=1$c2FsdHNhbHQ$aGFzaGhhc2hoYXNo";

// Gives each test newly made operator tables, two accounts in aoperador and one in operator, plus
// helpers that write older-style data and read grid rows back.
class Vorevu : public test::DatabaseSuite<Vorevu> {
public:
    static constexpr const char *kPrefix = "vorevu";

protected:
    void SetUp() override
    {
        DatabaseSuite::SetUp();
        // A skip raised in the base SetUp only returns from that function, so without this check
        // the statements below would still run.
        if (IsSkipped())
            return;
        // The program kind is shared by the whole process; TearDown sets it back to Main so that
        // later tests do not run as the support tool.
        setCurrentProgram(ProgramKind::Support);
        const schema::TableSpec *spec = schema::findTable(QStringLiteral("aoperador"));
        ASSERT_NE(spec, nullptr);
        db->exec("DROP TABLE IF EXISTS aoperador");
        db->exec(schema::createTableStatement(*spec, schema::Shape::Current));
        // All six values go into a single arg call, which substitutes in one pass, so a scrambled
        // value holding something like "%2" is not replaced in turn.
        db->exec(QStringLiteral("INSERT INTO aoperador (operator, coperator, claveop, nivel) VALUES ('%1', '%2', '%3', '5'),"
                                " ('%4', '%5', '%6', '3')")
                     .arg(ENCRY("ANA"), ENCRY("Ana Torres"), QLatin1String(kHash), ENCRY("LUIS"), ENCRY("Luis Perez"),
                          ENCRY("secreto-viejo")));
        db->exec("DROP TABLE IF EXISTS operator");
        // VARBINARY keeps the scrambled bytes as they are, with no character set conversion. The
        // password is the middle column, so the values below are bound as code, password, name.
        db->exec("CREATE TABLE operator (operator VARBINARY(20), claveop VARBINARY(20), coperator VARBINARY(40))");
        QSqlQuery q(db->connection());
        q.prepare("INSERT INTO operator VALUES (?, ?, ?)");
        q.addBindValue(legacy("PEDRO"));
        q.addBindValue(legacy("clave-vieja"));
        q.addBindValue(legacy("Pedro Ruiz"));
        ASSERT_TRUE(q.exec());
    }
    void TearDown() override { setCurrentProgram(ProgramKind::Main); }

    // Scrambles with the older key of the security settings in force, the form used for both the
    // older table and the older connection file.
    static QByteArray legacy(const char *text)
    {
        return ENCRYPT(QByteArray(text), currentSecurity().legacyKey.toLatin1());
    }
    // Creates a one-record table with character fields a1 to a8, the first four 32 wide and the
    // others 16, then fills record 0 with scrambled bytes.
    static void writeOlderConnectionFile()
    {
        QList<DbfField> fields;
        for (int i = 1; i <= 8; ++i)
            fields.append({QStringLiteral("a%1").arg(i), 'C', i <= 4 ? 32 : 16});
        ASSERT_TRUE(DbfTable::create(kOlderConnectionFileName, fields, 1));
        DbfTable t;
        ASSERT_TRUE(t.open(kOlderConnectionFileName, DbfTable::OpenMode::ReadWrite));
        // In field order a1 to a8. The window leaves out a7, here "1000", so eight stored values
        // become seven lines ending in "wan" and "mysql".
        const char *older[] = {"velmor", "srv-planta", "operador", "clave-vieja", "3306", "wan", "1000", "mysql"};
        for (int i = 0; i < 8; ++i)
            ASSERT_TRUE(t.writeRawField(0, i, legacy(older[i])));
    }
    static QStringList row(const QStandardItemModel *m, int r)
    {
        QStringList out;
        for (int c = 0; c < m->columnCount(); ++c)
            out.append(m->item(r, c)->text());
        return out;
    }
};

TEST_F(Vorevu, ShowsBothConnectionFilesAndBothOperatorTablesWithMaskedPasswords)
{
    writeOlderConnectionFile();
    // The expected lines come from the same file the window reads, so the test holds for whatever
    // server the suite is set up with.
    const auto settings = readConnectionFile(kConnectionFileName);
    ASSERT_TRUE(settings.has_value());
    QFile logo(kLogoFile);
    ASSERT_TRUE(logo.open(QIODevice::WriteOnly));
    // The length is given because these are raw bytes, not text. 0x01 checks that a small byte
    // keeps its leading zero: FF D8 01 AB must become "FFD801AB".
    logo.write(QByteArray("\xFF\xD8\x01\xAB", 4));
    // Closing flushes the bytes to disk before the form reads the file.
    logo.close();

    TForm1 form;
    EXPECT_EQ(form.windowTitle(), "Form1");
    form.Cargardatos();
    EXPECT_EQ(form.currentBox()->toPlainText().split('\n'),
              (QStringList{settings->database, settings->host, settings->user, kPasswordMask, settings->port,
                           settings->kind, settings->type}));
    // The older box puts "wan" before the server kind, while the current box above shows the kind
    // first.
    EXPECT_EQ(form.olderBox()->toPlainText().split('\n'),
              (QStringList{"velmor", "srv-planta", "operador", kPasswordMask, "3306", "wan", "mysql"}));
    // Two rows from aoperador plus one from operator, in that order.
    ASSERT_EQ(form.operators()->rowCount(), 3);
    EXPECT_EQ(row(form.operators(), 0), (QStringList{"aOperador", "ANA", kPasswordMask, "Ana Torres"}));
    EXPECT_EQ(row(form.operators(), 1), (QStringList{"aOperador", "LUIS", kPasswordMask, "Luis Perez"}));
    EXPECT_EQ(row(form.operators(), 2), (QStringList{"Operator", "PEDRO", kPasswordMask, "Pedro Ruiz"}));
    const QString shown = form.currentBox()->toPlainText() + form.olderBox()->toPlainText();
    // The test server's password may equal its user name, which is shown.
    EXPECT_EQ(form.currentBox()->toPlainText().split('\n').count(settings->password),
              settings->password == settings->user ? 1 : 0);
    EXPECT_FALSE(shown.contains("clave-vieja"));

    QFile hex(kLogoHexFile);
    ASSERT_TRUE(hex.open(QIODevice::ReadOnly));
    EXPECT_EQ(hex.readAll(), "FFD801AB");

    // A second run shows the same rows once.
    form.Cargardatos();
    EXPECT_EQ(form.operators()->rowCount(), 3);
    // Covers both runs: no message box means that no step reported a failure.
    EXPECT_TRUE(boxes.boxes().isEmpty());

    EXPECT_THAT(velmor::test::saveScreenshot(form, QStringLiteral("TForm1")), testing::IsEmpty());
}

TEST_F(Vorevu, ThePasswordColumnIsNeverRead)
{
    TModulo modulo;
    bool ok = false;
    const auto lines = currentOperators(modulo, &ok);
    ASSERT_TRUE(ok);
    // Checked after each query, because lastColumns is expected to describe the latest one.
    // Joining the names and ignoring case also finds the column inside a longer expression.
    EXPECT_FALSE(modulo.lastColumns().join(',').contains("claveop", Qt::CaseInsensitive));
    olderOperators(modulo, &ok);
    ASSERT_TRUE(ok);
    EXPECT_FALSE(modulo.lastColumns().join(',').contains("claveop", Qt::CaseInsensitive));
    for (const OperatorLine &l : lines)
        EXPECT_EQ(l.clave, kPasswordMask);
}

TEST_F(Vorevu, WithoutTheOlderFileTableAndLogoTheRestIsFilled)
{
    // SetUp has created this table, so it is dropped here; the older connection file and the logo
    // are simply not written by this test.
    db->exec("DROP TABLE operator");
    TForm1 form;
    form.Cargardatos();
    EXPECT_TRUE(form.olderBox()->toPlainText().isEmpty());
    EXPECT_FALSE(form.currentBox()->toPlainText().isEmpty());
    EXPECT_EQ(form.operators()->rowCount(), 2) << "no rows of the missing older table";
    // Exactly one box: the missing table is reported, whereas the missing logo counts as no
    // failure and gives an empty text file, as checked below.
    EXPECT_EQ(boxes.count("stop"), 1) << "the failed statement is shown";
    EXPECT_TRUE(QFile::exists("RuskelError.log")) << "the support tool's error table";
    QFile hex(kLogoHexFile);
    ASSERT_TRUE(hex.open(QIODevice::ReadOnly));
    EXPECT_TRUE(hex.readAll().isEmpty());
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM aoperador").toInt(), 2) << "nothing is written to the database";
}

TEST_F(Vorevu, ConecionOpensTheConnectionForm)
{
    QString caption;
    formOpeners().add("TFrmConectaBD", [&](QWidget *, const QString &c) { caption = c; });
    TForm1 form;
    form.ediconexion();
    formOpeners().remove("TFrmConectaBD");
    EXPECT_EQ(caption, " Configuracion de Conexion a Base de datos");
}

} // namespace
