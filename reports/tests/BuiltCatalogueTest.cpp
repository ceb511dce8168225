// The catalogues the build left in its bin/ folder, read the way an installation reads
// them: unscrambled with the keys of the folder's velmor.ini, then opened with the sqlite3
// client.
#include "ProgramReportContext.h"
#include "ReportCatalogue.h"
#include "ReportContext.h"
#include "app/ProgramVariables.h"
#include "signin/ReportCatalogue.h"
#include "security/Scramble.h"
#include "security/SecuritySettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace velmor;
using namespace velmor::reports;

namespace {

// Checks the built files against the sources they came from. For a catalogue, the test loads the
// settings, unscrambles the bytes, writes them to a temporary database and queries it through the
// command-line client, so both the set of codes and the text of the templates can be compared with
// the XML folder. Another test loads the normal catalogue through the sign-in's reader and the
// reports' own loader, then follows the result into a report context and the header back into the
// globals. The help database is queried where it lies, with no unscrambling step.
const QString kBin = QStringLiteral(VELMOR_BIN_DIR);
const QString kSources = QStringLiteral(VELMOR_CATALOGUE_SOURCES);

// Runs one statement and returns the raw output, final newline included, so callers trim or split
// it. A client that doesn't start, exceeds 30 seconds or exits non-zero yields a marker string
// with its error output, which then shows up in the failed comparison.
QString sqlite3(const QString &file, const QString &sql)
{
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), file, sql});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("<sqlite3 failed: %1>").arg(QString::fromUtf8(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Sorted by name, because the caller compares this list position by position with an ordered
// query. LTITU001.xml gives the code LTITU001.
QStringList codesInFolder(const QString &folder)
{
    QStringList out;
    for (const QFileInfo &f : QDir(folder).entryInfoList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name))
        out.append(f.completeBaseName());
    return out;
}

// The parameter pairs a catalogue's file name in kBin with its template folder under kSources.
class BuiltCatalogues : public testing::TestWithParam<std::pair<const char *, const char *>> {};

TEST_P(BuiltCatalogues, OpenWithSqlite3AfterUnscramblingAndHoldEveryCodeOfTheirFolder)
{
    QString why;
    const auto settings = loadSecuritySettings(QDir(kBin).filePath(QString::fromLatin1(kSettingsFileName)), &why);
    ASSERT_TRUE(settings) << why.toStdString();
    const auto [fileName, folder] = GetParam();
    QFile scrambled(QDir(kBin).filePath(QString::fromLatin1(fileName)));
    ASSERT_TRUE(scrambled.open(QIODevice::ReadOnly)) << scrambled.fileName().toStdString();
    const auto plain = velmor::DECRYBYTES(scrambled.readAll(), *settings);
    ASSERT_TRUE(plain);

    QTemporaryDir work;
    const QString db = work.filePath(QStringLiteral("catalogue.sqlite"));
    {
        // The inner scope closes the file, flushing its bytes to disk before the separate client
        // process opens it.
        QFile out(db);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(*plain);
    }
    // Output such as "INTRO\nLTITU001\n" splits into two codes; skipping empty parts drops the
    // piece after the last newline. A duplicated row would appear twice and fail the comparison.
    const QStringList codes = sqlite3(db, QStringLiteral("select fsrcod from fasreportes order by fsrcod;"))
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QStringList expected = codesInFolder(kSources + QLatin1Char('/') + QString::fromLatin1(folder));
    EXPECT_EQ(codes, expected);

    // The scrambled columns hold ENCRY text of the template files.
    for (const QString &code : expected) {
        const QString data = sqlite3(db, QStringLiteral("select fsrdata from fasreportes where fsrcod='%1';").arg(code)).trimmed();
        QFile source(kSources + QLatin1Char('/') + QString::fromLatin1(folder) + QLatin1Char('/') + code + QStringLiteral(".xml"));
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        // The decrypted text is expected to carry 16 trailing spaces after the template, so a
        // 100-character file must come back as 116 characters.
        EXPECT_EQ(DECRY(data, *settings), QString::fromUtf8(source.readAll()) + QString(16, QLatin1Char(' '))) << code.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Build, BuiltCatalogues,
                         testing::Values(std::make_pair("velmor.re4", "normal"), std::make_pair("velmor.re5", "extras")));

TEST(BuiltCatalogues, NormalCatalogueHoldsTheIntroAndHeaderPreviewTemplates)
{
    // Looks at the source folder only; the parameterised test ties these codes to the built
    // velmor.re4.
    const QStringList codes = codesInFolder(kSources + QStringLiteral("/normal"));
    EXPECT_TRUE(codes.contains(QStringLiteral("INTRO")));
    EXPECT_TRUE(codes.contains(QStringLiteral("LTITU001")));
}

// The main program's forms take the catalogues from what the sign-in loaded.
TEST(BuiltCatalogues, TheProgramContextHoldsWhatTheSignInLoaded)
{
    const auto settings = loadSecuritySettings(QDir(kBin).filePath(QString::fromLatin1(kSettingsFileName)));
    ASSERT_TRUE(settings);
    // readReportCatalogue is passed no settings below, unlike loadReportCatalogue, so they are
    // made current first.
    setCurrentSecurity(*settings);
    QTemporaryDir work;
    const QString oldFolder = QDir::currentPath();
    // A relative temporary name now resolves inside the work folder.
    QDir::setCurrent(work.path());
    const auto signedIn = velmor::readReportCatalogue(QDir(kBin).filePath(QString::fromLatin1(kNormalCatalogue)),
                                                      QString::fromLatin1(kNormalCatalogueTemp));
    const auto reportsOwn = loadReportCatalogue(QDir(kBin).filePath(QString::fromLatin1(kNormalCatalogue)),
                                                QString::fromLatin1(kNormalCatalogueTemp), *settings);
    // Restored before the assertion, which returns from the test on failure and would otherwise
    // leave later tests in a deleted folder.
    QDir::setCurrent(oldFolder);
    ASSERT_TRUE(signedIn && reportsOwn);

    ProgramVariables program;
    program.ADATAREP = *signedIn;
    program.CDESTITULO2 = QStringLiteral("Planilla Central");
    program.LFIR = true;
    const ReportContext context = reportContextOf(program);
    // Both loaders must produce equal catalogues from the same file.
    EXPECT_EQ(context.ADATAREP, *reportsOwn);
    ASSERT_NE(findReportByCode(context.ADATAREP, QStringLiteral("INTRO")), nullptr);
    EXPECT_EQ(context.CDESTITULO2, program.CDESTITULO2);
    EXPECT_TRUE(context.LFIR);

    ReportContext edited = context;
    edited.CDESTITULO1 = QStringLiteral("Empresa Uno");
    edited.CLOGO = QStringLiteral("otro.jpg");
    // Header edits made on a copy of the context must reach the globals, which keep these values
    // after the test ends.
    keepReportHeader(edited);
    EXPECT_EQ(globals().CDESTITULO1, QStringLiteral("Empresa Uno"));
    EXPECT_EQ(globals().CLOGO, QStringLiteral("otro.jpg"));
}

TEST(BuiltHelpDatabase, HoldsEveryTopicAsHexadecimalDocument)
{
    const QString help = QDir(kBin).filePath(QString::fromLatin1(kHelpDatabase));
    const QStringList keys = sqlite3(help, QStringLiteral("select ccp from ayudas order by ccp;")).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_TRUE(keys.contains(QStringLiteral("General")));
    EXPECT_TRUE(keys.contains(QStringLiteral("Configurar Titulos")));
    // Together with the key checks, the count catches a topic page left out of the database.
    EXPECT_EQ(keys.size(), QDir(kSources + QStringLiteral("/help")).entryList({QStringLiteral("*.html")}, QDir::Files).size());
    const QString hex = sqlite3(help, QStringLiteral("select ccdet from ayudas where ccp='Configurar Titulos';")).trimmed();
    // The document is stored as hex digits, so it is decoded before looking for its title.
    EXPECT_TRUE(QByteArray::fromHex(hex.toLatin1()).contains("<title>Configurar Titulos</title>"));
}

} // namespace
