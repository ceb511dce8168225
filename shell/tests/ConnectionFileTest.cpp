#include "db/ConnectionFile.h"
#include "dbase/DbfTable.h"
#include "security/Scramble.h"
#include "security/SecuritySettings.h"
#include "TestWorkDir.h"

#include <QFile>
#include <functional>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace velmor;

namespace {
ConnectionSettings sample()
{
    return {"velmor", "192.168.10.20", "operador", "clave-secreta", "3306", "mysql", "1000", "lan"};
}
} // namespace

TEST(ConnectionFile, RoundTripsAndKeepsTheLayout)
{
    test::TestWorkDir dir;
    ASSERT_TRUE(writeConnectionFile(kConnectionFileName, sample()));
    const auto back = readConnectionFile(kConnectionFileName);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, sample());

    DbfTable t;
    ASSERT_TRUE(t.open(kConnectionFileName, DbfTable::OpenMode::ReadOnly));
    ASSERT_EQ(t.recordCount(), 1u);
    ASSERT_EQ(t.fields().size(), 8);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(t.fields()[i].name, QStringLiteral("A%1").arg(i + 1));
        EXPECT_EQ(t.fields()[i].length, i < 4 ? 32 : 16);
    }
    // Each field is the hexadecimal text of the scrambled value, cut to the width.
    EXPECT_EQ(t.readRecord(0)[0].toString(), ENCRY("velmor").left(32));
}

// A file scrambled under another installation's keys unscrambles to garbage: it is
// refused as such, while any file of this installation reads as before.
TEST(ConnectionFile, AFileOfAnotherInstallationIsToldApart)
{
    test::TestWorkDir dir;
    const SecuritySettings mine = currentSecurity();
    SecuritySettings other = mine;
    other.programKey = QStringLiteral("OtraClave-16-car");
    other.mixConstant = mine.mixConstant ^ 0x2468ACE1u;
    for (std::uint32_t constant : {other.mixConstant, mine.mixConstant ^ 1u}) {
        other.mixConstant = constant;
        setCurrentSecurity(other);
        const bool written = writeConnectionFile(kConnectionFileName, sample());
        setCurrentSecurity(mine);
        ASSERT_TRUE(written);
        QString why;
        bool otherKeys = false;
        EXPECT_FALSE(readConnectionFile(kConnectionFileName, &why, &otherKeys));
        EXPECT_TRUE(otherKeys);
        EXPECT_TRUE(why.contains(QLatin1String("other keys"))) << why.toStdString();
    }

    const ConnectionSettings typed{QStringLiteral("año€ base"), "servidor", "usuario", QStringLiteral("¡Clave_ñ€@#$%^&*"),
                                   "3306", "mysql", "1000", "wan"};
    for (const auto &write : std::initializer_list<std::function<bool()>>{
             [&] { return writeConnectionFile(kConnectionFileName, typed); },
             [] { QFile::remove(kConnectionFileName); return createConnectionFile(kConnectionFileName); }}) {
        ASSERT_TRUE(write());
        bool otherKeys = true;
        EXPECT_TRUE(readConnectionFile(kConnectionFileName, nullptr, &otherKeys));
        EXPECT_FALSE(otherKeys);
    }
}

// A file whose fields were cut to their widths (as an earlier writer did) reads back the
// first characters of each value.
TEST(ConnectionFile, CutFieldsReadBackTheirFirstCharacters)
{
    test::TestWorkDir dir;
    ConnectionSettings s = sample();
    s.password = "abcdefghijklmnopqrst"; // 20
    s.timeout = "1234567890";           // 10
    ASSERT_TRUE(createConnectionFile(kConnectionFileName));
    {
        DbfTable t;
        ASSERT_TRUE(t.open(kConnectionFileName, DbfTable::OpenMode::Exclusive));
        const QStringList values = {s.database, s.host, s.user, s.password, s.port, s.kind, s.timeout, s.type};
        QVariantList record;
        for (int i = 0; i < 8; ++i)
            record.append(ENCRY(values[i]).left(i < 4 ? 32 : 16));
        ASSERT_TRUE(t.writeRecord(0, record));
    }
    const auto back = readConnectionFile(kConnectionFileName);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->password, "abcdefghijklmnop");
    EXPECT_EQ(back->timeout, "12345678");
}

// A value the file cannot keep whole is refused, naming it, and the file stays as it was:
// a cut connection text or password would be saved only to fail at the next connect.
// Blanks around a value are not kept, so they do not count.
TEST(ConnectionFile, AValueLongerThanItsFieldIsRefusedAndNothingWritten)
{
    test::TestWorkDir dir;
    ASSERT_TRUE(writeConnectionFile(kConnectionFileName, sample()));
    const struct {
        QString ConnectionSettings::*field;
        QString value;
        const char *named;
    } cases[] = {
        {&ConnectionSettings::database, "DRIVER=MariaDB Unicode;SERVER=db", "\"Base de Datos\" admite como maximo 16"},
        {&ConnectionSettings::host, "servidor-central.oficina", "\"Host\""},
        {&ConnectionSettings::user, "operador-de-planilla", "\"Usuario\""},
        {&ConnectionSettings::password, "abcdefghijklmnopq", "\"Clave\" admite como maximo 16"},
        {&ConnectionSettings::port, "123456789", "\"N. Puerto\" admite como maximo 8"},
        {&ConnectionSettings::kind, "mysqlodbc", "\"Tipo de Servidor\""},
        {&ConnectionSettings::timeout, "1234567890", "\"Tiempo de Espera\""},
        {&ConnectionSettings::type, "lan-local", "\"Tipo de Conexion\""},
    };
    for (const auto &c : cases) {
        ConnectionSettings s = sample();
        s.*c.field = c.value;
        QString error;
        EXPECT_FALSE(writeConnectionFile(kConnectionFileName, s, &error)) << c.value.toStdString();
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.named))) << error.toStdString();
        EXPECT_EQ(readConnectionFile(kConnectionFileName).value_or(ConnectionSettings{}), sample());
    }
    ConnectionSettings s = sample();
    s.password = "  abcdefghijklmnop "; // 16 without the blanks
    s.host = " 192.168.10.20";
    ASSERT_TRUE(writeConnectionFile(kConnectionFileName, s));
    EXPECT_EQ(readConnectionFile(kConnectionFileName)->password, "abcdefghijklmnop");
    EXPECT_EQ(readConnectionFile(kConnectionFileName)->host, "192.168.10.20");
}

TEST(ConnectionFile, ADamagedFileIsWrittenAnew)
{
    test::TestWorkDir dir;
    QFile f(kConnectionFileName);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("garbage");
    f.close();
    EXPECT_FALSE(readConnectionFile(kConnectionFileName));
    ASSERT_TRUE(writeConnectionFile(kConnectionFileName, sample()));
    EXPECT_EQ(readConnectionFile(kConnectionFileName).value_or(ConnectionSettings{}), sample());
}

TEST(ConnectionFile, IndependentReaderShowsTheFields)
{
    const QString dbview = QStandardPaths::findExecutable("dbview");
    if (dbview.isEmpty())
        GTEST_SKIP() << "dbview is not installed";
    test::TestWorkDir dir;
    ASSERT_TRUE(writeConnectionFile(kConnectionFileName, sample()));
    QProcess p;
    p.start(dbview, {"-i", kConnectionFileName}); // the field list
    ASSERT_TRUE(p.waitForFinished());
    const QString info = QString::fromLatin1(p.readAllStandardOutput());
    for (int i = 1; i <= 8; ++i)
        EXPECT_TRUE(info.contains(QStringLiteral("A%1").arg(i), Qt::CaseInsensitive)) << info.toStdString();
    p.start(dbview, {"-b", "-t", "-d", "|", kConnectionFileName});
    ASSERT_TRUE(p.waitForFinished());
    const QStringList fields = QString::fromLatin1(p.readAllStandardOutput()).trimmed().split('|');
    ASSERT_GE(fields.size(), 8) << fields.join('|').toStdString();
    const QStringList expected = {"velmor", "192.168.10.20", "operador", "clave-secreta", "3306", "mysql", "1000", "lan"};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(DECRY(fields[i].trimmed()).trimmed(), expected[i]) << i;
}

TEST(ConnectionFile, OlderFileIsConvertedOnce)
{
    test::TestWorkDir dir;
    QList<DbfField> fields;
    for (int i = 1; i <= 8; ++i)
        fields.append({QStringLiteral("a%1").arg(i), 'C', i <= 4 ? 32 : 16});
    ASSERT_TRUE(DbfTable::create(kOlderConnectionFileName, fields, 1));
    {
        // The older layout: raw scrambled bytes, "lan"/"wan" in a6 and the kind in a8;
        // one value scrambled with its padding blanks, as some writers stored it.
        DbfTable t;
        ASSERT_TRUE(t.open(kOlderConnectionFileName, DbfTable::OpenMode::ReadWrite));
        const QByteArray key = currentSecurity().legacyKey.toLatin1();
        const QStringList older = {"velmor", "srv-planta", "operador", "vieja", "3306", "wan", "1000", "mysql"};
        for (int i = 0; i < 8; ++i) {
            QByteArray plain = toLegacyBytes(older[i]);
            if (i == 2)
                plain = plain.leftJustified(32, ' ');
            ASSERT_TRUE(t.writeRawField(0, i, ENCRYPT(plain, key)));
        }
    }
    // As an earlier version left it: readable by everyone, with the database password.
    ASSERT_TRUE(QFile::setPermissions(kOlderConnectionFileName, QFile::ReadOwner | QFile::WriteOwner
                                                                    | QFile::ReadGroup | QFile::ReadOther));
    QString error;
    ASSERT_TRUE(convertOlderConnectionFile(dir.path(), &error)) << error.toStdString();
    EXPECT_TRUE(QFile::exists(kOlderConnectionFileName)) << "the older file stays";
    EXPECT_FALSE(readableByOthers(kOlderConnectionFileName)) << "it holds the same password as the new one";
    const auto converted = readConnectionFile(kConnectionFileName);
    ASSERT_TRUE(converted);
    EXPECT_EQ(*converted, (ConnectionSettings{"velmor", "srv-planta", "operador", "vieja", "3306", "mysql", "1000", "wan"}));
    EXPECT_FALSE(convertOlderConnectionFile(dir.path())) << "an existing new file is kept";
}

namespace {
// "Conexvelf.da1" in the older layout, each value scrambled raw under `legacyKey`.
void writeOlderFile(const QStringList &values, const QString &legacyKey)
{
    QList<DbfField> fields;
    for (int i = 1; i <= 8; ++i)
        fields.append({QStringLiteral("a%1").arg(i), 'C', i <= 4 ? 32 : 16});
    ASSERT_TRUE(DbfTable::create(kOlderConnectionFileName, fields, 1));
    DbfTable t;
    ASSERT_TRUE(t.open(kOlderConnectionFileName, DbfTable::OpenMode::ReadWrite));
    for (int i = 0; i < 8; ++i)
        ASSERT_TRUE(t.writeRawField(0, i, ENCRYPT(toLegacyBytes(values[i]), legacyKey.toLatin1())));
}
} // namespace

// Only what reads as a connection file is converted: an older file under other keys, a
// damaged one or a newer file under the older name writes no "Conexvelf.da2" (so the
// sign-in tries again once the right file is there) and is named in the reason.
TEST(ConnectionFile, AnOlderFileThatIsNoConnectionFileIsNotConverted)
{
    const QStringList older = {"velmor", "srv-planta", "operador", "vieja", "3306", "wan", "1000", "mysql"};
    const QString mine = currentSecurity().legacyKey;
    struct Case {
        const char *what;
        std::function<void()> write;
    };
    const Case cases[] = {
        {"other keys", [&] { writeOlderFile(older, mine == "QzW9" ? "Kx7p" : "QzW9"); }},
        {"a newer file under the older name", [] { ASSERT_TRUE(writeConnectionFile(kOlderConnectionFileName, sample())); }},
        {"not a table", [] {
             QFile f(kOlderConnectionFileName);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write("damaged");
         }},
    };
    for (const Case &c : cases) {
        test::TestWorkDir dir;
        c.write();
        QString error;
        EXPECT_FALSE(convertOlderConnectionFile(dir.path(), &error)) << c.what;
        EXPECT_EQ(error, QString::fromLatin1(kOlderNotConnectionMessage)) << c.what;
        EXPECT_TRUE(error.contains("Conexvelf.da1")) << c.what;
        EXPECT_FALSE(QFile::exists(kConnectionFileName)) << c.what;
        EXPECT_FALSE(readOlderConnectionFile(kOlderConnectionFileName)) << c.what;

        // The right older file converts afterwards.
        QFile::remove(kOlderConnectionFileName);
        writeOlderFile(older, mine);
        EXPECT_TRUE(convertOlderConnectionFile(dir.path(), &error)) << c.what << ": " << error.toStdString();
        const auto converted = readConnectionFile(kConnectionFileName);
        ASSERT_TRUE(converted) << c.what;
        EXPECT_EQ(converted->kind, "mysql");
        EXPECT_EQ(converted->type, "wan");
    }
}

// Of many files written under other keys, a few unscramble to printable letters by chance
// (three of the first 6000 mixing constants below: 115, 2008 and 2776); their kind and type
// tell them apart all the same.
TEST(ConnectionFile, FilesOfOtherKeysThatUnscrambleToLettersAreToldApart)
{
    test::TestWorkDir dir;
    const SecuritySettings mine = currentSecurity();
    SecuritySettings other = mine;
    other.programKey = QStringLiteral("OtraClave-16-car");
    for (const std::uint32_t i : {115u, 2008u, 2776u, 1u, 2u}) {
        other.mixConstant = mine.mixConstant ^ (i * 0x9E3779B1u);
        setCurrentSecurity(other);
        const bool written = writeConnectionFile(kConnectionFileName, sample());
        setCurrentSecurity(mine);
        ASSERT_TRUE(written);
        bool otherKeys = false;
        QString why;
        EXPECT_FALSE(readConnectionFile(kConnectionFileName, &why, &otherKeys)) << i;
        EXPECT_TRUE(otherKeys) << i;
    }
}
