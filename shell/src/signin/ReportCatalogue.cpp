/*
 * Turns a scrambled report catalogue into a list of template rows. The file is unscrambled in
 * memory and written to a work file, since SQLite opens a database by its path; that copy is read
 * over a read-only connection and then removed. A plain catalogue can skip the first steps and go
 * straight to the database reader. A file that cannot be read, unscrambled, written or queried
 * gives no list, and the reason goes to `why` when the caller passed one.
 */
#include "ReportCatalogue.h"

#include "FileWrite.h"

#include "security/Scramble.h"
#include "security/SecuritySettings.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <atomic>

namespace velmor {

namespace {

// Numbers the connections, as Qt keeps them in one table by name; atomic, so two threads reading
// at once do not get the same name.
std::atomic<int> g_stores{0};

// The order of the columns matters: the reader takes them by position, 0 to 6.
const char *const kCatalogueSelect =
    "select fsrcod,fsrdesc,fsrdata,fsractivo,fsrpriv , fsrcodv , fsrform from fasreportes order by fsrcod asc";

void say(QString *why, const QString &text)
{
    if (why)
        *why = text;
}

// A scrambled column: its text without the 16 blanks the scrambling appended.
QString decryColumn(const QVariant &value, const SecuritySettings &settings)
{
    QString text = DECRY(value.toString().trimmed(), settings);
    // Drops exactly one run of 16 blanks: a text ending in 20 keeps 4 of its own.
    if (text.endsWith(QString(16, QLatin1Char(' '))))
        text.chop(16);
    return text;
}

} // namespace

std::optional<QList<ReportTemplateRow>> readCatalogueDatabase(const QString &path, const SecuritySettings *scrambled,
                                                              QString *why)
{
    if (!QFile::exists(path)) {
        say(why, QStringLiteral("%1 is missing").arg(path));
        return std::nullopt;
    }
    auto text = [scrambled](const QVariant &v) { return scrambled ? decryColumn(v, *scrambled) : v.toString(); };
    std::optional<QList<ReportTemplateRow>> rows;
    const QString name = QStringLiteral("catalogue-%1").arg(++g_stores);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open()) {
            say(why, QStringLiteral("%1: %2").arg(path, db.lastError().text()));
        } else {
            QSqlQuery q(db);
            if (q.exec(QString::fromLatin1(kCatalogueSelect))) {
                // Set before the first row, so an empty table gives an empty list and not the
                // "nothing" of a failure.
                rows.emplace();
                while (q.next())
                    rows->append({q.value(0).toString(), text(q.value(1)), text(q.value(2)), q.value(3).toString(),
                                  q.value(4).toString(), text(q.value(5)), text(q.value(6))});
            } else {
                say(why, QStringLiteral("%1: %2").arg(path, q.lastError().text()));
            }
            q.finish();
        }
        db.close();
    }
    // Qt wants no QSqlDatabase or QSqlQuery left on a connection when it is removed; the block
    // above ends their lives first.
    QSqlDatabase::removeDatabase(name);
    return rows;
}

std::optional<QList<ReportTemplateRow>> readReportCatalogue(const QString &catalogueFile, const QString &workFile,
                                                            const SecuritySettings &settings, QString *why, int pauseMs,
                                                            bool *workFileFailed)
{
    // Cleared first, so the failures before the write report false.
    if (workFileFailed)
        *workFileFailed = false;
    const auto scrambled = readRegularFile(catalogueFile);
    if (!scrambled) {
        say(why, QStringLiteral("%1 cannot be read").arg(catalogueFile));
        return std::nullopt;
    }
    const auto content = DECRYBYTES(*scrambled, settings);
    if (!content) {
        say(why, QStringLiteral("%1 cannot be unscrambled with the settings of this installation").arg(catalogueFile));
        return std::nullopt;
    }
    if (pauseMs > 0)
        QThread::msleep(static_cast<unsigned long>(pauseMs));
    {
        QString reason;
        if (!writeFileWhole(workFile, *content, &reason)) {
            if (workFileFailed)
                *workFileFailed = true;
            say(why, fileWriteFailure(workFile, reason));
            return std::nullopt;
        }
    }
    auto rows = readCatalogueDatabase(workFile, &settings, why);
    // The work file holds the unscrambled database, so it goes whether or not its rows could be
    // read.
    QFile::remove(workFile);
    return rows;
}

std::optional<QList<ReportTemplateRow>> readReportCatalogue(const QString &catalogueFile, const QString &workFile,
                                                            QString *why, bool *workFileFailed)
{
    return readReportCatalogue(catalogueFile, workFile, currentSecurity(), why, kCataloguePauseMs, workFileFailed);
}

} // namespace velmor
