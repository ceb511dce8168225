// The sign-in form on the offscreen platform against a real database: codes and
// passwords, the attempt limits, both generations of stored codes, and what the sign-in
// offers when the connection, the tables or the operator table are missing.

#include "ShellTables.h"
#include "TestDatabase.h"
#include "TestWorkDir.h"
#include "RecordingMessages.h"

#include "app/ProgramVariables.h"
#include "db/ConnectionFile.h"
#include "dbase/DbfTable.h"
#include "dialogs/TEdit.h"
#include "mainwindow/FormOpeners.h"
#include "operators/OperatorCodes.h"
#include "security/Scramble.h"
#include "security/SecuritySettings.h"
#include "signin/Tingreso.h"

#include <QFile>
#include <QLabel>
#include <QValidator>
#include <QTest>
#include <gtest/gtest.h>

using namespace velmor;
using namespace velmor::test;

namespace {

struct OpenedForm {
    QString formClass;
    QString caption;
};

// Gives each test its own database, connection file, program variables and recorded message boxes.
// The two forms the sign-in can open are replaced by recorders, so a test can tell which one was
// asked for and with what caption.
class SignInTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // gtest still calls TearDown after a skip here, so that method has to work with db still
        // null.
        if (!serverConfigured())
            GTEST_SKIP() << "no test database server (run through scripts/test)";
        db = std::make_unique<TestDatabase>(QStringLiteral("sign"));
        db->writeConnectionFile();
        // The program variables are shared by the whole process; without this reset an earlier
        // test's admission or operator would carry over. CVERSION is set because form captions
        // begin with it, and its trailing blank explains the double blank in the expected
        // captions.
        globals() = ProgramVariables{};
        globals().CVERSION = QStringLiteral("Velmor Duv - 4.0.0.13 ");
        // The lambda copies the pointer to a string literal, which lives as long as the program,
        // but it also holds this, so it must not outlast the fixture.
        for (const char *name : {"factualizardatos", "TFrmConectaBD"})
            formOpeners().add(QString::fromLatin1(name), [this, name](QWidget *, const QString &caption) {
                opened.append({QString::fromLatin1(name), caption});
            });
    }
    // Both openers refer to this fixture and have to go before it is destroyed. The database is
    // released while the working folder and the message recorder still exist.
    void TearDown() override
    {
        formOpeners().remove(QStringLiteral("factualizardatos"));
        formOpeners().remove(QStringLiteral("TFrmConectaBD"));
        db.reset();
    }

    // Adds one operator with every right. The name has 29 characters, long enough to show the form
    // cutting it to 23.
    void withOperators()
    {
        createOperatorTables(*db);
        insertOperator(*db, "ANA", "ANA MARIA TORRES DEL CASTILLO", "secreto", "A", allRights());
    }

    // Declared first, so it is set up before the other members and destroyed after them.
    TestWorkDir dir;
    RecordingMessages boxes;
    std::unique_ptr<TestDatabase> db;
    QList<OpenedForm> opened;
};

TEST_F(SignInTest, ARightPasswordAdmitsAndAWrongOneIsRefused)
{
    withOperators();
    Tingreso form;
    form.show();
    // Typed in lower case on purpose: the lookup still finds ANA, and the operator is recorded in
    // capitals at the end.
    form.codigo->setText("ana");
    EXPECT_EQ(form.fvalidaop(), CodeCheck::Accepted);
    EXPECT_EQ(form.nombre->text(), QStringLiteral("ANA MARIA TORRES DEL CA")) << "the first 23 characters";
    EXPECT_EQ(globals().AOPERADOR.size(), 25);

    form.clave->setText("malo");
    EXPECT_EQ(form.fvalclave(), PasswordCheck::Wrong);
    EXPECT_TRUE(boxes.has("Clave Incorrecta "));
    EXPECT_FALSE(globals().LINGRESO);

    form.clave->setText("secreto");
    EXPECT_EQ(form.fvalclave(), PasswordCheck::Accepted);
    // fvalclave sets the admission; fingresar then closes the form with the result that follows
    // from it.
    EXPECT_TRUE(globals().LINGRESO);
    form.fingresar();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(globals().COPERADOR, QStringLiteral("ANA"));
}

// Takes the keyboard path instead of calling fvalclave directly. Return has to run the password
// check and, when it succeeds, close the form in the same step.
TEST_F(SignInTest, ReturnInThePasswordFieldSignsIn)
{
    withOperators();
    Tingreso form;
    form.show();
    form.codigo->setText("ana");
    ASSERT_EQ(form.fvalidaop(), CodeCheck::Accepted);
    QTest::keyClicks(form.clave, "malo");
    QTest::keyClick(form.clave, Qt::Key_Return);
    EXPECT_TRUE(boxes.has("Clave Incorrecta "));
    EXPECT_TRUE(form.isVisible()) << "a wrong password leaves the operator in the field";
    // keyClicks adds to the text already in the field, so the wrong password has to be cleared
    // first.
    form.clave->clear();
    QTest::keyClicks(form.clave, "secreto");
    QTest::keyClick(form.clave, Qt::Key_Return);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(globals().COPERADOR, QStringLiteral("ANA"));
}

// The first three wrong passwords return Wrong and leave the form open; the fourth returns Refused
// and closes it. Each of the four shows a stop box, hence the count of 4.
TEST_F(SignInTest, TheFourthWrongPasswordClosesTheForm)
{
    withOperators();
    Tingreso form;
    form.show();
    form.codigo->setText("ANA");
    form.fvalidaop();
    form.clave->setText("malo");
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(form.fvalclave(), PasswordCheck::Wrong) << i;
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.fvalclave(), PasswordCheck::Refused);
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(globals().LINGRESO);
    EXPECT_EQ(boxes.count("stop"), 4);
}

// Code validations have a limit of their own, counted apart from wrong passwords. Three unknown
// codes use up three; the fourth is still looked up, but reaching it bars admission even when code
// and password are both right.
TEST_F(SignInTest, AfterFourCodeValidationsTheSignInIsRefused)
{
    withOperators();
    Tingreso form;
    form.show();
    for (const char *code : {"NADIE", "OTRO", "TAMPOCO"}) {
        form.codigo->setText(code);
        EXPECT_EQ(form.fvalidaop(), CodeCheck::NotFound) << code;
    }
    EXPECT_EQ(boxes.count("stop"), 3);
    EXPECT_TRUE(boxes.has("Operador No Registrado "));
    form.codigo->setText("ANA");
    EXPECT_EQ(form.fvalidaop(), CodeCheck::Accepted) << "the fourth validation still finds the code";
    form.clave->setText("secreto");
    EXPECT_EQ(form.fvalclave(), PasswordCheck::Accepted);
    EXPECT_FALSE(globals().LINGRESO) << "closing the form now admits nobody";
    // Closing now gives Rejected, although the last password check returned Accepted.
    form.fingresar();
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_FALSE(globals().LINGRESO);
}

// An accepted password belongs to the code it was checked with. Validating another code afterwards
// has to withdraw the admission, otherwise LUIS's password would let someone in as ANA.
TEST_F(SignInTest, APasswordAcceptedForOneCodeDoesNotAdmitAnother)
{
    withOperators();
    insertOperator(*db, "LUIS", "LUIS", "otra", "V", {2});
    Tingreso form;
    form.show();
    form.codigo->setText("LUIS");
    form.fvalidaop();
    form.clave->setText("otra");
    EXPECT_EQ(form.fvalclave(), PasswordCheck::Accepted);
    form.codigo->setText("ANA");
    EXPECT_EQ(form.fvalidaop(), CodeCheck::Accepted);
    form.fingresar();
    EXPECT_FALSE(globals().LINGRESO);
}

// The row starts with a scrambled password and the current form of code. The shortened password
// has to fail, so the comparison covers all ten characters. The successful check then rewrites
// claveop as a hash.
TEST_F(SignInTest, AScrambledPasswordCountsWholeAndIsReplacedByItsHash)
{
    createOperatorTables(*db);
    insertLegacyOperator(*db, "VIEJO", "VIEJO", "ABCDEFGHIJ", false, allRights());
    Tingreso form;
    form.show();
    form.codigo->setText("VIEJO");
    ASSERT_EQ(form.fvalidaop(), CodeCheck::Accepted);
    form.clave->setText("ABCDEFGH");
    EXPECT_EQ(form.fvalclave(), PasswordCheck::Wrong) << "eight characters of ten are not the password";
    form.clave->setText("ABCDEFGHIJ");
    EXPECT_EQ(form.fvalclave(), PasswordCheck::Accepted);
    // Read straight from the table, since the form's answer alone would not show that the row
    // changed. There is one row, so no condition is needed.
    const QString claveop = db->scalar("SELECT claveop FROM aoperador").toString();
    EXPECT_TRUE(isPasswordHash(claveop));
    EXPECT_TRUE(verifyPassword(claveop, "ABCDEFGHIJ"));
}

TEST_F(SignInTest, BothGenerationsOfStoredCodesAreFound)
{
    // The first lookup runs while the table holds nothing but an old-generation row. Adding NUEVO
    // mixes both kinds, and the second form has to find either one, whichever it is asked for
    // first.
    createOperatorTables(*db);
    insertLegacyOperator(*db, "VIEJO", "VIEJO", "v", true, allRights());
    {
        Tingreso form;
        form.show();
        form.codigo->setText("VIEJO");
        EXPECT_EQ(form.fvalidaop(), CodeCheck::Accepted) << "a table of 32-character codes";
    }
    insertOperator(*db, "NUEVO", "NUEVO", "n", "A", allRights());
    Tingreso form;
    form.show();
    form.codigo->setText("NUEVO");
    EXPECT_EQ(form.fvalidaop(), CodeCheck::Accepted);
    form.codigo->setText("VIEJO");
    EXPECT_EQ(form.fvalidaop(), CodeCheck::Accepted) << "an older code is still found beside newer ones";
    form.clave->setText("v");
    EXPECT_EQ(form.fvalclave(), PasswordCheck::Accepted);
}

// An earlier version stored "ŁUK" as "?UK": another code with a character outside the
// code page is not taken for it.
TEST_F(SignInTest, ACodeTheStoredFormCannotHoldFindsNoOperator)
{
    createOperatorTables(*db);
    insertOperator(*db, QStringLiteral("ŁUK"), "LUKASZ", "l", "A", allRights());
    Tingreso form;
    form.show();
    // QLineEdit does not run its validator on setText, so this reaches fvalidaop with a character
    // that typing would not allow. The lookup and the validator are thus checked separately.
    form.codigo->setText(QStringLiteral("ĆUK"));
    EXPECT_EQ(form.fvalidaop(), CodeCheck::NotFound);
    EXPECT_TRUE(boxes.has("Operador No Registrado "));
    // validate takes both arguments by non-const reference, so they have to be variables.
    QString typed = QStringLiteral("Ć");
    int cursor = 0;
    ASSERT_NE(form.codigo->validator(), nullptr);
    EXPECT_EQ(form.codigo->validator()->validate(typed, cursor), QValidator::Invalid) << "the field does not take it";
}

TEST_F(SignInTest, WithoutAConnectionTheOlderFileIsConvertedAndTheConnectionFormOffered)
{
    withOperators();
    QFile::remove(kConnectionFileName);
    // Eight character columns, a1 to a8: the first four are 32 wide and the rest 16. The padding
    // of the values below has to use the same widths.
    QList<DbfField> fields;
    for (int i = 1; i <= 8; ++i)
        fields.append({QStringLiteral("a%1").arg(i), 'C', i <= 4 ? 32 : 16});
    ASSERT_TRUE(DbfTable::create(kOlderConnectionFileName, fields, 1));
    {
        DbfTable t;
        ASSERT_TRUE(t.open(kOlderConnectionFileName, DbfTable::OpenMode::ReadWrite));
        const ConnectionSettings s = db->connectionSettings();
        // Position decides the column: the port is entry 4 and lands in a5, padded to 16.
        // Reordering the list would put values into the wrong columns.
        const QStringList older = {s.database, s.host, s.user, s.password, s.port, s.type, s.timeout, s.kind};
        // Each value scrambled with its padding blanks, one of the forms older writers used.
        for (int i = 0; i < 8; ++i)
            ASSERT_TRUE(t.writeRawField(0, i, ENCRYPT(toLegacyBytes(older[i]).leftJustified(i < 4 ? 32 : 16, ' '),
                                                      currentSecurity().legacyKey.toLatin1())));
    }
    Tingreso form;
    form.show();
    form.codigo->setText("ANA");
    boxes.answer(true);
    EXPECT_EQ(form.fvalidaop(), CodeCheck::NoConnection);
    EXPECT_TRUE(boxes.has("Error al Conectar, Revise su Conexion"));
    EXPECT_TRUE(boxes.has("Lo Sentimos Velmor No ha Podido Conectarse al Servidor "));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].caption, QStringLiteral("Velmor Duv - 4.0.0.13  - Configuracion de Conexion a  Base de datos"));
    EXPECT_TRUE(QFile::exists(kConnectionFileName)) << "the older file was converted";
    EXPECT_EQ(form.fvalidaop(), CodeCheck::Accepted) << "leaving the field again connects";
}

// The database exists but has no tables. The recorder creates none either, so the validation ends
// with EmptyDatabase and the form stays open for another try.
TEST_F(SignInTest, AnEmptyDatabaseOpensTheSchemaCheck)
{
    Tingreso form;
    form.show();
    form.codigo->setText("ANA");
    EXPECT_EQ(form.fvalidaop(), CodeCheck::EmptyDatabase);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].formClass, QStringLiteral("factualizardatos"));
    EXPECT_EQ(opened[0].caption, QStringLiteral("Velmor Duv - 4.0.0.13  - Generacion de Tablas de Datos "));
    EXPECT_TRUE(form.isVisible()) << "the operator leaves the field again afterwards";
}

// The schema check creates the tables; the sign-in then goes on with the typed code and
// admits the operator without the code field being left again.
TEST_F(SignInTest, AfterTheSchemaCheckOfAnEmptyDatabaseTheSignInGoesOn)
{
    // Takes the place of the recorder from SetUp under the same name and also creates the operator
    // tables, as the real check would. The validation has to look again after the opener returns,
    // so a single fvalidaop call ends in Accepted.
    formOpeners().add(QStringLiteral("factualizardatos"), [this](QWidget *, const QString &caption) {
        opened.append({QStringLiteral("factualizardatos"), caption});
        withOperators();
    });
    Tingreso form;
    form.show();
    form.codigo->setText("ANA");
    EXPECT_EQ(form.fvalidaop(), CodeCheck::Accepted);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(form.nombre->text(), QStringLiteral("ANA MARIA TORRES DEL CA"));
    form.clave->setText("secreto");
    EXPECT_EQ(form.fvalclave(), PasswordCheck::Accepted);
    form.fingresar();
    EXPECT_TRUE(globals().LINGRESO);
    EXPECT_FALSE(boxes.has("Lo sentimos no puede ingresar"));
}

TEST_F(SignInTest, WithoutOperatorTableOnlyTheMasterOperatorGetsIn)
{
    // With these tables present the database is not empty, so the sign-in takes the branch for an
    // absent operator table instead of the schema check.
    createOrganisationTables(*db);
    {
        Tingreso form;
        form.show();
        form.codigo->setText("ANA");
        EXPECT_EQ(form.fvalidaop(), CodeCheck::Refused);
        EXPECT_TRUE(boxes.has("Necesita Ingresar con el Codigo de Administrador General "));
        // The refusal closes this form, which is why the master operator signs in through a new
        // one.
        EXPECT_FALSE(form.isVisible());
    }
    Tingreso form;
    form.show();
    form.codigo->setText("MASTER");
    EXPECT_EQ(form.fvalidaop(), CodeCheck::Accepted);
    EXPECT_TRUE(boxes.has("Se va a Proceder a Revisar el Registro de Operadores"));
    // Accepting MASTER has created aoperador and put exactly one row in it. The name is stored
    // scrambled, so it is decoded before the comparison.
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM aoperador").toInt(), 1);
    EXPECT_EQ(DECRY(db->scalar("SELECT coperator FROM aoperador").toString()).trimmed(), QStringLiteral("ADMINISTRADOR"));
    form.clave->setText("master-pass");
    EXPECT_EQ(form.fvalclave(), PasswordCheck::Accepted);
    form.fingresar();
    EXPECT_TRUE(globals().LINGRESO);
}

// Builds the older table by hand: code, pass, nivel, r1 to r21 and nombre, 25 columns in all. The
// first validation carries its rows over to the current table, after which ROSA signs in with her
// old password.
TEST_F(SignInTest, TheOlderOperatorTableIsCarriedOver)
{
    createOrganisationTables(*db);
    QString cols = "code char(30), pass char(30), nivel char(1)";
    for (int i = 1; i <= 21; ++i)
        cols += QStringLiteral(", r%1 char(1)").arg(i);
    cols += ", nombre char(40)";
    db->exec(QStringLiteral("CREATE TABLE operator (%1) DEFAULT CHARSET=latin1").arg(cols));
    const QByteArray key = currentSecurity().legacyKey.toLatin1();
    // Scrambled bytes can hold quotes or unprintable values. Sending them as hex through UNHEX
    // keeps them unchanged inside the SQL text.
    auto scrambled = [&key](const char *text) { return QString::fromLatin1(ENCRYPT(QByteArray(text), key).toHex()); };
    // The INSERT names no columns, so the values have to follow the order of the CREATE statement.
    QString values = QStringLiteral("UNHEX('%1'),UNHEX('%2'),'S'").arg(scrambled("ROSA"), scrambled("flor"));
    for (int i = 1; i <= 21; ++i)
        values += i == 19 ? ",'S'" : ",' '";
    values += QStringLiteral(",UNHEX('%1')").arg(scrambled("ROSA PEREZ"));
    db->exec(QStringLiteral("INSERT INTO operator VALUES(%1)").arg(values));

    Tingreso form;
    form.show();
    form.codigo->setText("MASTER");
    // Carrying operators over adds no master row, unlike the case where no operator table exists
    // at all.
    EXPECT_EQ(form.fvalidaop(), CodeCheck::NotFound) << "the master operator is not among the carried operators";
    form.codigo->setText("ROSA");
    ASSERT_EQ(form.fvalidaop(), CodeCheck::Accepted);
    EXPECT_EQ(globals().CNOMBRE, QStringLiteral("ROSA PEREZ"));
    // Right 19 was the one ticked; the list counts from zero, so it is found at index 18.
    EXPECT_EQ(globals().AOPERADOR.value(18).toString(), QStringLiteral("S"));
    form.clave->setText("flor");
    EXPECT_EQ(form.fvalclave(), PasswordCheck::Accepted);
}

} // namespace
