/*
 * Writes the files an installation needs, for tests that start from one: a help database, report
 * catalogues and empty files for the rest. Both kinds of data are SQLite tables filled through
 * withSqlite and run, and the catalogue is then scrambled as a whole. Names without a folder land
 * in the current directory, and ENCRY uses the settings in force, so both must be set up first.
 */
#include "ShellFiles.h"

#include "mainwindow/InstallationCheck.h"
#include "security/Scramble.h"
#include "signin/ReportCatalogue.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace velmor::test {

namespace {
// Qt keeps connections by name for the whole process, and adding a name again replaces the earlier
// connection.
int g_sequence = 0;

void withSqlite(const QString &path, const std::function<void(QSqlQuery &)> &work)
{
    const QString name = QStringLiteral("test-sqlite-%1").arg(++g_sequence);
    {
        // The inner block destroys the query and the connection object before removeDatabase,
        // which Qt requires to release the connection properly.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.open())
            ADD_FAILURE() << db.lastError().text().toStdString();
        QSqlQuery q(db);
        work(q);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

void run(QSqlQuery &q, const QString &sql, const QVariantList &values = {})
{
    q.prepare(sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec())
        ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
}
} // namespace

void writeHelpDatabase(const QList<QPair<QString, QString>> &topics, const QString &path)
{
    // An old file would still hold the table, and CREATE TABLE would fail.
    QFile::remove(path);
    withSqlite(path, [&](QSqlQuery &q) {
        run(q, QStringLiteral("CREATE TABLE ayudas (ccp TEXT, ccad TEXT, ccdet TEXT)"));
        // The topic text is stored as upper-case hexadecimal of its UTF-8 bytes: "<h1>" becomes
        // 3C68313E.
        for (const auto &t : topics)
            run(q, QStringLiteral("INSERT INTO ayudas VALUES(?,?,?)"),
                {t.first, QString(), QString::fromLatin1(t.second.toUtf8().toHex().toUpper())});
    });
}

void writeReportCatalogue(const QString &path, const QList<ReportTemplateRow> &rows)
{
    // The readable database lives only in this folder, which is deleted on return.
    QTemporaryDir work;
    const QString plain = work.filePath(QStringLiteral("catalogue.sqlite"));
    withSqlite(plain, [&](QSqlQuery &q) {
        run(q, QStringLiteral("CREATE TABLE fasreportes (fsrcod TEXT, fsrdesc TEXT, fsrdata TEXT, fsractivo TEXT, "
                              "fsrpriv TEXT, fsrcodv TEXT, fsrform TEXT)"));
        // The code and the two flags stay readable inside the table; the other four columns are
        // scrambled here and again with the whole file.
        for (const ReportTemplateRow &r : rows)
            run(q, QStringLiteral("INSERT INTO fasreportes VALUES(?,?,?,?,?,?,?)"),
                {r.fsrcod, ENCRY(r.fsrdesc), ENCRY(r.fsrdata), r.fsractivo, r.fsrpriv, ENCRY(r.fsrcodv), ENCRY(r.fsrform)});
    });
    QFile in(plain);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(ENCRYBYTES(in.readAll()));
}

void writeInstallation(const QList<ReportTemplateRow> &firstCatalogue)
{
    // The empty files come first, so that they cannot overwrite the filled ones written below.
    for (const QString &name : installationFiles()) {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    writeHelpDatabase({{QStringLiteral("General"), QStringLiteral("<h1>General</h1><p>Uso del sistema</p>")}});
    writeReportCatalogue(QStringLiteral("velmor.re4"), firstCatalogue);
    writeReportCatalogue(QStringLiteral("velmor.re5"), {{"ESP01", "Especial", "<report/>", "S", "2", "", "TLIST"}});
}

} // namespace velmor::test
