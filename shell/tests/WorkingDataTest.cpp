// The loading of the working data after the sign-in against a real database and real
// catalogue and help files: grants, catalogue arrays, report templates, the sign-in log,
// the "INTRO" report and the header files.

#include "PlantedNames.h"
#include "ShellFiles.h"
#include "ShellTables.h"
#include "TestDatabase.h"
#include "TestWorkDir.h"
#include "RecordingMessages.h"

#include "app/ProgramVariables.h"
#include "db/TModulo.h"
#include "dialogs/FormBackground.h"
#include "signin/ReportCatalogue.h"
#include "signin/WorkingData.h"
#include "security/Scramble.h"
#include "security/SecuritySettings.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

using namespace velmor;
using namespace velmor::test;

namespace {

// Tests rely on the order: kTemplates[1] serves as the catalogue without "INTRO", and ADATAREP is
// compared with the whole list.
const QList<ReportTemplateRow> kTemplates = {
    {"INTRO", "Presentacion", "<report title=\"intro\"/>", "S", "1", "", "MENUVELMOR"},
    {"LIS01", "Listado de Ingreso", "<report title=\"ingreso\"/>", "S", "2", "A;B", "TListIngreso"},
};

// Gives each test its own database, installation files and fresh globals(), and collects the
// "INTRO" reports in a list instead of showing them.
class WorkingDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip in SetUp keeps the test body from running, but TearDown still runs, with db null.
        if (!serverConfigured())
            GTEST_SKIP() << "no test database server (run through scripts/test)";
        db = std::make_unique<TestDatabase>(QStringLiteral("work"));
        // Written before a test body makes its TModulo, which is handed no settings of its own.
        db->writeConnectionFile();
        createAllShellTables(*db);
        db->exec("INSERT INTO gpempres(gpempresa,gprazonsoc) VALUES('E1','EMPRESA DE TRANSPORTES DEL NORTE SAC'),('E2','EMPRESA DOS')");
        db->exec("INSERT INTO gpgrupo(gpgrupo,gpdesgrup) VALUES('G1','GRUPO UNO'),('G2','GRUPO DOS')");
        db->exec("INSERT INTO gpopcion(gpopcion,gpdesopc1) VALUES('O1','OPCION UNO')");
        // V goes in before L, and clock 002 before 001 below; the load is expected to give both
        // lists in the order of their codes.
        db->exec("INSERT INTO gconceptos VALUES('V','VACACIONES','VAC','S','V'),('L','LICENCIA','LIC','N','L')");
        db->exec("INSERT INTO zfreloj(zfnumero,zfnombre,zfcom) VALUES('002','PUERTA','ZK'),('001','PLANTA','QN')");
        // globals() is shared by the whole process, so values left by an earlier test would
        // otherwise still be there.
        globals() = ProgramVariables{};
        globals().CVERSION = QStringLiteral("Velmor Duv - 4.0.0.13 ");
        globals().COPERADOR = QStringLiteral("ANA");
        // 25 values: 24 times "S", then the scrambled full name at index 24, which the "INTRO"
        // report must show in plain text.
        globals().AOPERADOR = QVariantList(24, QStringLiteral("S")) << ENCRY("ANA TORRES");
        writeInstallation(kTemplates);
        writeHelpDatabase({{"General", "texto"}, {"Operadores", "texto"}});
        setIntroReportHook([this](QWidget *, const IntroReport &report) { intro.append(report); });
    }
    void TearDown() override
    {
        // The hook holds a pointer to this fixture, so it has to go before the fixture does; a
        // later load would call into a destroyed object.
        setIntroReportHook(nullptr);
        db.reset();
    }

    // Declared first, so it exists before the other members and is destroyed after them.
    TestWorkDir dir;
    RecordingMessages boxes;
    std::unique_ptr<TestDatabase> db;
    QList<IntroReport> intro;
};

TEST_F(WorkingDataTest, AnOperatorWithoutGrantsGetsEveryCatalogueRow)
{
    TModulo modulo;
    const GrantLists lists = loadGrantLists(modulo, "ANA");
    // The name is cut to 25 characters, which turns "DEL NORTE SAC" into "DE", then come three
    // blanks, the code and three blanks. A short name is not padded.
    EXPECT_EQ(lists.companies, (QStringList{"EMPRESA DE TRANSPORTES DE   E1   ", "EMPRESA DOS   E2   "}));
    EXPECT_EQ(lists.groups.size(), 2);
    EXPECT_EQ(lists.options, QStringList{"OPCION UNO   O1   "});
    for (const QString &e : lists.companies)
        EXPECT_EQ(e.right(5).trimmed().size(), 2) << "the code is the last five characters";
}

TEST_F(WorkingDataTest, GrantsGiveTheirCatalogueRowsOnceAndPlaceholdersNothing)
{
    // ANA has E2 three times and G1 and O1 twice each, yet each may appear only once in her lists.
    db->exec("INSERT INTO csystem VALUES('ANA','G1','O1','E2'),('ANA','G2','O1','E2'),('ANA','G1','XXXXX','E2')");
    db->exec("INSERT INTO csystem VALUES('LUIS','XXXXX','XXXXX','XXXXX')");
    TModulo modulo;
    const GrantLists ana = loadGrantLists(modulo, "ANA");
    // For granted rows the gap before the code is four blanks, not the three of the full
    // catalogue. The last five characters are the code in both forms.
    EXPECT_EQ(ana.companies, QStringList{"EMPRESA DOS    E2   "});
    EXPECT_EQ(ana.groups, (QStringList{"GRUPO UNO    G1   ", "GRUPO DOS    G2   "}));
    EXPECT_EQ(ana.options, QStringList{"OPCION UNO    O1   "});
    // LUIS has a grant row, though it holds placeholders only. That sets him apart from an
    // operator with no row at all, who gets the whole catalogue.
    const GrantLists luis = loadGrantLists(modulo, "LUIS");
    EXPECT_TRUE(luis.companies.isEmpty() && luis.groups.isEmpty() && luis.options.isEmpty())
        << "placeholder grants never widen to everything";
}

TEST_F(WorkingDataTest, LoadsTheArraysTheTemplatesAndLogsTheSignIn)
{
    TModulo modulo;
    WorkingDataLoader loader(modulo, nullptr);
    ASSERT_TRUE(loader.mCargare());
    EXPECT_TRUE(loader.catalogueOpened());
    const ProgramVariables &g = globals();
    EXPECT_TRUE(g.LFIR);
    ASSERT_EQ(g.ACONCEPTOS.size(), 2);
    EXPECT_EQ(g.ACONCEPTOS[0].value(0).toString(), QStringLiteral("L"));
    ASSERT_EQ(g.ARELOJES.size(), 2);
    EXPECT_EQ(g.ARELOJES[0].value(0).toString(), QStringLiteral("001"));
    // The insert named three columns, but the array carries eight values for each clock.
    EXPECT_EQ(g.ARELOJES[0].size(), 8);
    EXPECT_EQ(g.AAYUDAS, (QStringList{"General", "Operadores"}));
    EXPECT_EQ(g.ADATAREP, kTemplates);
    // Two templates give one entry here. Its "TLIST" matches the first five letters of LIS01's
    // "TListIngreso" in capitals.
    ASSERT_EQ(g.ADATAREPS.size(), 1);
    EXPECT_EQ(g.ADATAREPS[0].fsrform, QStringLiteral("TLIST"));
    EXPECT_FALSE(QFile::exists(kFirstCatalogueWorkFile)) << "the unscrambled catalogue is erased";
    EXPECT_FALSE(QFile::exists(kSecondCatalogueWorkFile));
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM usoperat WHERE operator='ANA' AND fecha=CURDATE()").toInt(), 1);

    // One load shows the report exactly once.
    ASSERT_EQ(intro.size(), 1);
    EXPECT_EQ(intro[0].templatePath, QStringLiteral("reportes/Reporte.fr3"));
    EXPECT_EQ(intro[0].dataSetName, QStringLiteral("oDataSet0"));
    EXPECT_EQ(intro[0].fields.size(), 6);
    // The values in row are checked by index: 2 is the operator's code, 3 the database and 4 the
    // full name.
    EXPECT_EQ(intro[0].row.value(2).toString(), QStringLiteral("ANA"));
    // The database setting of the connection (through ODBC the data source names the database).
    EXPECT_EQ(intro[0].row.value(3).toString(), db->connectionSettings().database);
    EXPECT_EQ(intro[0].row.value(4).toString(), QStringLiteral("ANA TORRES"));
    QFile report(QStringLiteral("reportes/Reporte.fr3"));
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    // The template's text must reach the file byte for byte.
    EXPECT_EQ(report.readAll(), QByteArray("<report title=\"intro\"/>"));
    EXPECT_EQ(boxes.boxes().size(), 0);
}

TEST_F(WorkingDataTest, RefreshingKeepsOneCopyOfEachTemplateAndTwoSignInsInOneSecondDoNotFail)
{
    TModulo modulo;
    WorkingDataLoader loader(modulo, nullptr);
    // The same loader runs three times, and each run must replace the arrays, not add to them:
    // appending would leave 6 templates instead of 2.
    ASSERT_TRUE(loader.mCargare());
    ASSERT_TRUE(loader.mCargare());
    ASSERT_TRUE(loader.mCargare());
    EXPECT_EQ(globals().ADATAREP.size(), 2);
    EXPECT_EQ(globals().ADATAREPS.size(), 1);
    EXPECT_EQ(globals().AEMPRESAG.size(), 2);
    EXPECT_EQ(boxes.count("stop"), 0) << "a sign-in logged twice in one second is no error";
    // Only a lower bound holds, because the number of rows depends on how many different seconds
    // the three loads fall into.
    EXPECT_GE(db->scalar("SELECT COUNT(*) FROM usoperat").toInt(), 1);
}

TEST_F(WorkingDataTest, WithoutIntroTemplateNoReportIsShownAndAnUnreadableCatalogueIsNotOpened)
{
    // Replaces the catalogue that SetUp wrote. A missing "INTRO" is no failure: the load still
    // returns true.
    writeReportCatalogue("velmor.re4", {kTemplates[1]});
    TModulo modulo;
    WorkingDataLoader loader(modulo, nullptr);
    ASSERT_TRUE(loader.mCargare());
    EXPECT_TRUE(intro.isEmpty());
    {
        // The inner block closes the file, so its text is on disk before the next loader reads it.
        QFile f("velmor.re4");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("not scrambled text");
    }
    WorkingDataLoader again(modulo, nullptr);
    // An unreadable catalogue does not stop the sign-in either; catalogueOpened() is what tells.
    // ADATAREP must end up empty, without the row that the first load put there.
    ASSERT_TRUE(again.mCargare());
    EXPECT_FALSE(again.catalogueOpened());
    EXPECT_TRUE(globals().ADATAREP.isEmpty());
}

TEST_F(WorkingDataTest, HeaderFilesComeFromTheTitleRowOrTheBuiltInLogo)
{
    TModulo modulo;
    WorkingDataLoader loader(modulo, nullptr);
    // ztitulo has no row yet, so the built-in picture is used.
    ASSERT_TRUE(loader.writeHeaderFiles());
    QFile builtIn(programPicture("encablogo"));
    ASSERT_TRUE(builtIn.open(QIODevice::ReadOnly));
    QFile logo("encablogo.jpg");
    ASSERT_TRUE(logo.open(QIODevice::ReadOnly));
    EXPECT_EQ(logo.readAll(), builtIn.readAll());
    // The same QFile is opened again after each rewrite, and open() fails on a file that is still
    // open.
    logo.close();
    EXPECT_TRUE(QFile::exists("imagenintro.jpg"));

    db->exec("INSERT INTO ztitulo(codtitulo,destitulo1,destitulo2,destitulo3,imagtitulo) "
             "VALUES('01','EMPRESA','PLANTA NORTE','RRHH','picture-bytes')");
    ASSERT_TRUE(loader.writeHeaderFiles());
    ASSERT_TRUE(logo.open(QIODevice::ReadOnly));
    EXPECT_EQ(logo.readAll(), QByteArray("picture-bytes"));
    // The title texts of the row go to globals() in the same call that writes the picture.
    EXPECT_EQ(globals().CDESTITULO2, QStringLiteral("PLANTA NORTE"));
    logo.close();

    // An older installation's "0x" + hexadecimal value is the picture it encodes.
    db->exec("UPDATE ztitulo SET imagtitulo = CONCAT('0x', HEX('picture-bytes')) WHERE codtitulo = '01'");
    // The stored value is now "0x" and 26 digits, and the 13 bytes of "picture-bytes" must come
    // out again.
    ASSERT_TRUE(loader.writeHeaderFiles());
    ASSERT_TRUE(logo.open(QIODevice::ReadOnly));
    EXPECT_EQ(logo.readAll(), QByteArray("picture-bytes"));
}

// Another user who could write in the installation folder planted a link (to a file the
// operator owns, or to nothing) or a FIFO under a name the sign-in writes: the catalogue
// copies, the "INTRO" template, the header pictures. Nothing goes through it (no target
// touched, the unscrambled catalogue handed to nobody), nothing waits, and the step says why.
TEST_F(WorkingDataTest, ANamePlantedAtTheSignInsFilesIsNeitherFollowedNorWaitedOn)
{
    // Lies outside the installation folder, so whatever is written through a link shows up here.
    QTemporaryDir elsewhere;
    TModulo modulo;
    // Pairs a file name with the action that writes it, so one loop can cover both the load and
    // the header files.
    struct Step {
        const char *name;
        std::function<QString()> run; // what the step said; empty when it went through
    };
    const auto signIn = [&] {
        WorkingDataLoader loader(modulo, nullptr);
        boxes.clear();
        // The boxes are cleared first, so the last one belongs to this run. A failure without a
        // box also gives an empty text, which spares last() an empty list and then fails the check
        // for the file's name.
        return loader.mCargare() || boxes.boxes().isEmpty() ? QString() : boxes.boxes().last().text;
    };
    // writeHeaderFiles gives its reason through a parameter, so no message box is consulted here.
    const auto headers = [&] {
        WorkingDataLoader loader(modulo, nullptr);
        QString why;
        return loader.writeHeaderFiles(&why) ? QString() : why;
    };
    const Step steps[] = {{kFirstCatalogueWorkFile, signIn}, {kSecondCatalogueWorkFile, signIn},
                          {kIntroTemplatePath, signIn},      {kIntroPicture, headers},
                          {kHeaderLogoFile, headers}};
    // The template's path lies in this folder, which must exist before a name can be planted in
    // it.
    ASSERT_TRUE(QDir().mkpath(QStringLiteral("reportes")));
    // Five names and three kinds of plant make 15 rounds.
    for (const Step &step : steps)
        for (const Plant kind : {Plant::LinkToOwnFile, Plant::DanglingLink, Plant::Fifo}) {
            const std::string label = std::string(step.name) + " under a " + plantName(kind);
            PlantedName planted(QString::fromLatin1(step.name), kind, elsewhere.path());
            ASSERT_TRUE(planted.planted()) << label;
            // Taken after planting, so the plant's own target does not count as a change.
            // QDir::System is needed to list FIFOs and broken links as well.
            const QStringList before = QDir(elsewhere.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
            QElapsedTimer clock;
            clock.start();
            const QString said = step.run();
            // Opening a FIFO normally waits until the other end is opened too, so the time shows
            // whether a step got stuck on it.
            EXPECT_LT(clock.elapsed(), 5000) << label;
            EXPECT_TRUE(said.contains(QString::fromLatin1(step.name))) << label << ": " << said.toStdString();
            EXPECT_TRUE(said.contains(QLatin1String("enlace")) || said.contains(QLatin1String("FIFO")))
                << label << ": " << said.toStdString();
            EXPECT_EQ(planted.misuse(), QString()) << label;
            EXPECT_EQ(QDir(elsewhere.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), before)
                << label;
            // isFile() follows links and is true for a planted link to a real file. Only a regular
            // file that is no link counts as a copy left behind.
            EXPECT_FALSE(QFile::exists(kFirstCatalogueWorkFile) && QFileInfo(kFirstCatalogueWorkFile).isFile()
                         && !QFileInfo(kFirstCatalogueWorkFile).isSymLink())
                << label << ": no unscrambled copy stays";
        }
}

// Under an open umask, what the sign-in makes is its operator's alone: the folder
// "reportes" and the files of the working data are neither writable nor readable by others.
TEST_F(WorkingDataTest, UnderAnOpenUmaskWhatTheSignInMakesIsTheOperatorsAlone)
{
    // Taken before the load, so files that SetUp wrote are left out of the check.
    const QStringList before = QDir::current().entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    // With umask 0 nothing is taken away from the mode a file is created with, so the modes found
    // below are those the code asked for.
    const mode_t umaskBefore = ::umask(0);
    TModulo modulo;
    WorkingDataLoader loader(modulo, nullptr);
    // The result is only kept here and checked after the umask is back: the umask belongs to the
    // whole process, and a failing ASSERT returns at once.
    const bool loaded = loader.mCargare() && loader.writeHeaderFiles();
    ::umask(umaskBefore);
    ASSERT_TRUE(loaded);
    QStringList made;
    for (const QString &name : QDir::current().entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
        if (!before.contains(name))
            made << name;
    // entryList() does not go into subfolders, so the contents of "reportes" are added separately.
    for (const QString &name : QDir(QStringLiteral("reportes")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
        made << QStringLiteral("reportes/") + name;
    // Makes sure the list holds a known file; the loop below would pass over an empty list without
    // checking anything.
    EXPECT_TRUE(made.contains(QStringLiteral("reportes/Reporte.fr3"))) << made.join(' ').toStdString();
    for (const QString &name : made) {
        struct stat info {};
        // lstat looks at the name itself, where stat would report on the target of a link.
        ASSERT_EQ(::lstat(QFile::encodeName(name).constData(), &info), 0) << name.toStdString();
        // 0077 keeps the bits of group and others: 0600 and 0700 give 0, while 0644 gives 044 and
        // fails.
        EXPECT_EQ(info.st_mode & 0077, mode_t(0)) << name.toStdString() << " " << std::oct << (info.st_mode & 07777);
    }
}

TEST(ReportCatalogueFile, ScrambledBytesRoundTrip)
{
    TestWorkDir dir;
    // Covers each byte value once, zero and those above 127 included.
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes.append(char(i));
    const QByteArray text = ENCRYBYTES(bytes);
    // Sixteen bytes are added and each byte becomes two characters: 272 * 2 = 544.
    EXPECT_EQ(text.size(), (256 + 16) * 2);
    EXPECT_EQ(DECRYBYTES(text), bytes);
    EXPECT_FALSE(DECRYBYTES("XYZ"));
    EXPECT_FALSE(DECRYBYTES(""));
}

// The reader the sign-in and the reports share: the installation's settings open the file,
// another installation's do not, and each failure says why; the work file never stays.
TEST(ReportCatalogueFile, OneReaderTellsWhyAFileCannotBeRead)
{
    TestWorkDir dir;
    writeReportCatalogue(QStringLiteral("velmor.re4"), kTemplates);
    const SecuritySettings settings = currentSecurity();
    QString why;
    const auto rows = readReportCatalogue(QStringLiteral("velmor.re4"), QStringLiteral("velmorep.sas"), settings, &why);
    // An ASSERT, because *rows is read next.
    ASSERT_TRUE(rows) << why.toStdString();
    EXPECT_EQ(*rows, kTemplates);
    EXPECT_FALSE(QFile::exists(QStringLiteral("velmorep.sas")));

    // Differs in programKey alone, which must be enough to keep the file shut.
    SecuritySettings other = settings;
    other.programKey = QStringLiteral("Zz9-Otra*Clave+1");
    EXPECT_FALSE(readReportCatalogue(QStringLiteral("velmor.re4"), QStringLiteral("velmorep.sas"), other, &why));
    EXPECT_TRUE(why.contains(QStringLiteral("cannot be unscrambled"))) << why.toStdString();
    EXPECT_FALSE(QFile::exists(QStringLiteral("velmorep.sas")));
    EXPECT_FALSE(readReportCatalogue(QStringLiteral("missing.re4"), QStringLiteral("velmorep.sas"), settings, &why));
    EXPECT_TRUE(why.contains(QStringLiteral("missing.re4"))) << why.toStdString();
    // This function expects the database itself, so it must refuse the file while it is still
    // scrambled.
    EXPECT_FALSE(readCatalogueDatabase(QStringLiteral("velmor.re4"), &settings, &why)) << "scrambled text is no database";
}

} // namespace
