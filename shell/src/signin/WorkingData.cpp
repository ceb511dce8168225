/*
 * Fills the program-wide variables for the operator who has signed in and writes the picture and
 * template files that go with them. mCargare runs load and then showIntroReport, in that order,
 * because the second looks for its template in ADATAREP, which the first fills. Helpers throw when
 * a file cannot be written or a picture cannot be read, and the public methods above them turn
 * this into a message or a false result. writeHeaderFiles is a separate step that mCargare does
 * not run.
 */
#include "WorkingData.h"
#include "app/InstallationFiles.h"

#include "FileWrite.h"

#include "ReportCatalogue.h"
#include "app/ProgramVariables.h"
#include "db/ConnectionFile.h"
#include "db/StoredPicture.h"
#include "db/TModulo.h"
#include "dialogs/FormBackground.h"
#include "dialogs/Tcheckayuda.h"
#include "dialogs/WaitWindow.h"
#include "security/Scramble.h"
#include "ui/MessageService.h"
#include "worktables/CodeKey.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <QTime>

#include <stdexcept>

namespace velmor {

namespace {
IntroReportHook &introHook()
{
    static IntroReportHook hook;
    return hook;
}

// The code ends the entry as stored, its leading blanks kept: " GRU1" and "GRU1" are two
// groups for the server, and a list entry gives its code back as its last five characters.
QString entry(const QVariant &description, const QVariant &code, int blanks)
{
    // The description is cut at 25 characters but not padded, so the code's place is fixed only
    // from the right. leftJustified with truncation makes the code exactly five characters: four
    // gain a blank, six lose the last.
    return description.toString().trimmed().left(25) + QString(blanks, ' ')
           + codeText(code.toString()).leftJustified(5, ' ', true);
}

QStringList entries(const Rows &rows, int blanks)
{
    QStringList out;
    for (const QVariantList &row : rows) {
        const QString e = entry(row.value(1), row.value(0), blanks);
        // Duplicates are judged on the finished text: two rows with the same code whose
        // descriptions differ only after the 25th character become one entry. The order of the
        // query is kept.
        if (!out.contains(e))
            out << e;
    }
    return out;
}

// A file of the working data that could not be written (a full disk, a size limit): the
// operator is told which file and why.
class FileNotWritten : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

void writeFile(const QString &path, const QByteArray &bytes)
{
    QString why;
    if (!writeFileWhole(path, bytes, &why))
        throw FileNotWritten(fileWriteFailure(path, why).toStdString());
}

// A report catalogue read through its work file; a work file that could not be written
// stops the loading, since the program cannot go on without its reports.
std::optional<QList<ReportTemplateRow>> catalogue(const char *file, const char *workFile)
{
    QString why;
    bool notWritten = false;
    auto rows = readReportCatalogue(QString::fromLatin1(file), QString::fromLatin1(workFile), &why, &notWritten);
    // Only the unwritten work file is thrown; after another failure the caller gets the reader's
    // result and skips an empty one.
    if (notWritten)
        throw FileNotWritten(why.toStdString());
    return rows;
}

QByteArray programPictureBytes(const QString &name)
{
    // A regular file only: a FIFO under the name would hang the sign-in.
    QString why;
    auto bytes = readRegularFile(programPicture(name), &why);
    if (!bytes)
        throw std::runtime_error(("missing picture " + name + ": " + why).toStdString());
    return *bytes;
}
} // namespace

void setIntroReportHook(IntroReportHook hook)
{
    // An empty function turns the preview off, since showIntroReport tests the hook before calling
    // it.
    introHook() = std::move(hook);
}

GrantLists loadGrantLists(TModulo &db, const QString &operatorCode)
{
    const QString code = operatorCode.trimmed();
    GrantLists lists;
    // Here csystem names both the table and its operator column. The failure test must follow at
    // once, before another query runs: a failed count that came back as 0 would otherwise pass for
    // an operator without restrictions.
    const int grants = db.QueryVALUE(QStringLiteral("SELECT COUNT(*) FROM csystem WHERE csystem=?"), {code}).toInt();
    if (db.lastFailed())
        return lists; // unknown grants give nothing rather than everything
    if (grants == 0) {
        lists.companies = entries(db.QuerySELECT(QStringLiteral("SELECT gpempresa,gprazonsoc FROM gpempres ORDER BY gpempresa")), 3);
        lists.groups = entries(db.QuerySELECT(QStringLiteral("SELECT gpgrupo,gpdesgrup FROM gpgrupo ORDER BY gpgrupo")), 3);
        lists.options = entries(db.QuerySELECT(QStringLiteral("SELECT gpopcion,gpdesopc1 FROM gpopcion ORDER BY gpopcion")), 3);
        return lists;
    }
    // The join drops grants that match no catalogue row, and DISTINCT folds repeats: three grant
    // rows naming one company give one entry. The three lists are drawn separately, so which
    // company was granted with which option is not kept.
    lists.companies = entries(db.QuerySELECT(
        QStringLiteral("SELECT DISTINCT gpempres.gpempresa,gpempres.gprazonsoc FROM csystem,gpempres "
                       "WHERE gpempres.gpempresa=csystem.csysemp AND csystem.csystem=? ORDER BY gpempres.gpempresa"),
        {code}), 4);
    lists.groups = entries(db.QuerySELECT(
        QStringLiteral("SELECT DISTINCT gpgrupo.gpgrupo,gpgrupo.gpdesgrup FROM csystem,gpgrupo "
                       "WHERE gpgrupo.gpgrupo=csystem.csysgrupo AND csystem.csystem=? ORDER BY gpgrupo.gpgrupo"),
        {code}), 4);
    lists.options = entries(db.QuerySELECT(
        QStringLiteral("SELECT DISTINCT gpopcion.gpopcion,gpopcion.gpdesopc1 FROM csystem,gpopcion "
                       "WHERE gpopcion.gpopcion=csystem.csysopcion AND csystem.csystem=? ORDER BY gpopcion.gpopcion"),
        {code}), 4);
    return lists;
}

QList<QVariantList> loadTerminals(TModulo &db)
{
    return db.QuerySELECT(
        QStringLiteral("SELECT zfnumero,zfnombre,zftipo,zfip,zfcom,zfserie,zkpuerto,modo FROM zfreloj ORDER BY ZFNUMERO"));
}

WorkingDataLoader::WorkingDataLoader(TModulo &db, QWidget *owner) : m_db(db), m_owner(owner) {}

bool WorkingDataLoader::mCargare()
{
    try {
        load();
        showIntroReport();
        return true;
    } catch (const FileNotWritten &e) {
        // load opens the wait window and a throw from it skips the WAITOFF in showIntroReport, so
        // it is closed here before the message. This handler must stay above the std::exception
        // one, which would match too. Variables already filled are not rolled back.
        WAITOFF();
        msgStop(QStringLiteral("Error al cargar Datos de Trabajo \n") + QString::fromStdString(e.what()),
                QStringLiteral("Importante"));
        return false;
    } catch (const std::exception &) {
        WAITOFF();
        msgStop(QStringLiteral("Error al cargar Datos de Trabajo "), QStringLiteral("Importante"));
        return false;
    }
}

void WorkingDataLoader::load()
{
    ProgramVariables &g = globals();
    WAITON(QStringLiteral("Cargando Configuracion "));
    // LFIR stays false while the grant lists are being replaced. It turns true afterwards even if
    // the lists came back empty.
    g.LFIR = false;
    g.AEMPRESAG.clear();
    g.AGRUPOG.clear();
    g.AOPCIONG.clear();
    g.ACONCEPTOS.clear();
    g.ARELOJES.clear();
    // The two template lists are assigned below only when their catalogue was read, so without
    // this clearing a reload could leave the old rows in place.
    g.ADATAREP.clear();
    g.ADATAREPS.clear();

    const GrantLists grants = loadGrantLists(m_db, g.COPERADOR);
    g.AEMPRESAG = grants.companies;
    g.AGRUPOG = grants.groups;
    g.AOPCIONG = grants.options;
    g.LFIR = true;

    // Two sign-ins within the same second share the log row's key; the second is not logged again.
    m_db.QueryDATA(QStringLiteral("INSERT IGNORE INTO usoperat(operator,fecha,hora) VALUES(?,?,?)"),
                   {g.COPERADOR.trimmed(), QDate::currentDate(), QTime::currentTime().toString(QStringLiteral("hh:mm:ss"))});

    g.ACONCEPTOS = m_db.QuerySELECT(QStringLiteral("SELECT * FROM gconceptos ORDER BY codconcepto"));
    g.ARELOJES = loadTerminals(m_db);
    g.AAYUDAS = readHelpTopicKeys(QString::fromLatin1(kHelpDatabaseName));

    const auto first = catalogue(kFirstCatalogueName, kFirstCatalogueWorkFile);
    m_firstCatalogue = first.has_value();
    if (first)
        g.ADATAREP = *first;
    const auto second = catalogue(kSecondCatalogueName, kSecondCatalogueWorkFile);
    if (second)
        g.ADATAREPS = *second;
}

void WorkingDataLoader::showIntroReport()
{
    const ProgramVariables &g = globals();
    QString database = QStringLiteral("[BASE DE DATOS NO ASIGNADA]");
    if (QFile::exists(QString::fromLatin1(kConnectionFileName)))
        if (const auto settings = readConnectionFile(QString::fromLatin1(kConnectionFileName)))
            database = settings->database;

    // This points into ADATAREP, so that list must not change while intro is in use. The first row
    // whose trimmed, upper-cased code is INTRO wins.
    const ReportTemplateRow *intro = nullptr;
    for (const ReportTemplateRow &row : g.ADATAREP)
        if (row.fsrcod.trimmed().toUpper() == QLatin1String("INTRO")) {
            intro = &row;
            break;
        }
    IntroReport report;
    if (intro) {
        if (QString why; !prepareOwnFolder(QStringLiteral("reportes"), &why))
            throw FileNotWritten(fileWriteFailure(QString::fromLatin1(kIntroTemplatePath), why).toStdString());
        writeFile(QString::fromLatin1(kIntroTemplatePath), intro->fsrdata.toUtf8());
        report.templatePath = QString::fromLatin1(kIntroTemplatePath);
        // Names and values pair up by position, six of each: the fourth, basedatos, takes
        // database, and the fifth, nombreop, takes the text from element 24 of AOPERADOR. A name
        // added here needs its value at the same place in row.
        report.fields = {QStringLiteral("fechacompilacion"), QStringLiteral("version"), QStringLiteral("operador"),
                         QStringLiteral("basedatos"), QStringLiteral("nombreop"), QStringLiteral("terminal")};
        report.row = {QStringLiteral("12 de Agosto del 2014 - 14:00"), g.CVERSION, g.COPERADOR, database,
                      DECRY(g.AOPERADOR.value(24).toString().trimmed()).trimmed(), QSysInfo::machineHostName()};
    }
    // The wait window is closed before the preview opens, and also when there is no template.
    WAITOFF();
    // Without an "INTRO" template there is nothing to show.
    if (intro && introHook())
        introHook()(m_owner, report);
}

bool WorkingDataLoader::writeHeaderFiles(QString *why)
{
    try {
        writeFile(QString::fromLatin1(kIntroPicture), programPictureBytes(QStringLiteral("imagenintro")));
        const Rows titles = m_db.QuerySELECT(
            QStringLiteral(" SELECT imagtitulo , destitulo1 , destitulo2 , destitulo3 FROM ztitulo WHERE codtitulo='01'"));
        ProgramVariables &g = globals();
        // The logo goes to the program's own file, never to the picture the operator once
        // chose (his file, perhaps on a stick that is gone).
        const QString logo = QString::fromLatin1(kHeaderLogoFile);
        if (!titles.isEmpty()) {
            const QVariantList &row = titles.first();
            const QByteArray picture = storedPictureBytes(row.value(0).toByteArray());
            // The logo is written before the titles are touched, so a failed write leaves the old
            // titles. A row without a picture falls back to the program's own.
            writeFile(logo, picture.isEmpty() ? programPictureBytes(QStringLiteral("encablogo")) : picture);
            g.CDESTITULO1 = row.value(1).toString();
            g.CDESTITULO2 = row.value(2).toString();
            g.CDESTITULO3 = row.value(3).toString();
        } else {
            writeFile(logo, programPictureBytes(QStringLiteral("encablogo")));
        }
        // CLOGO is set last; after an exception it still names what it named before.
        g.CLOGO = logo;
        return true;
    } catch (const std::exception &e) {
        if (why)
            *why = QString::fromStdString(e.what());
        return false;
    }
}

} // namespace velmor
