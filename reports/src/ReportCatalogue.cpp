/*
 * Turns folders of XML templates and HTML help topics into SQLite files, reads catalogues back,
 * and finds reports in the loaded rows. Sources are checked while they are read, and the first
 * fault rejects the whole folder; the accepted rows then go to a plain or a scrambled catalogue.
 * The scrambled catalogue and the help database are first built in a temporary folder and reach
 * their destination through writeIfChanged. Failures come back as false or an empty optional, with
 * the reason put into `why`.
 */
#include "ReportCatalogue.h"

#include "FileWrite.h"

#include "ReportError.h"
#include "ReportTemplate.h"
#include "security/Scramble.h"
#include "security/SecuritySettings.h"
#include "signin/ReportCatalogue.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QXmlStreamReader>

namespace velmor::reports {

namespace {

// Callers may pass no `why`, so reasons are reported through here instead of being assigned
// directly.
void say(QString *why, const QString &text)
{
    if (why)
        *why = text;
}

// One SQLite file opened under a connection name of its own, closed and released again.
class SqliteFile {
public:
    explicit SqliteFile(const QString &path)
    {
        // Qt keeps connections in a table by name, and adding one under a used name replaces the
        // earlier one; the counter gives each object its own.
        static QAtomicInt counter;
        m_name = QStringLiteral("velmor_catalogue_%1").arg(counter.fetchAndAddRelaxed(1));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        // A failed open does not throw, so callers must test isOpen before using db().
        m_open = db.open();
        if (!m_open)
            m_error = db.lastError().text();
    }
    ~SqliteFile()
    {
        {
            // The inner scope destroys this handle before removeDatabase, which must not run while
            // a handle to the connection exists. The argument false keeps a closed database from
            // being reopened here.
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    // A copy would close and remove the same connection a second time.
    SqliteFile(const SqliteFile &) = delete;
    SqliteFile &operator=(const SqliteFile &) = delete;

    bool isOpen() const { return m_open; }
    QString error() const { return m_error; }
    // Handles and queries made from this must be gone before the SqliteFile is. Locals declared
    // after it meet that, since they are destroyed first.
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

private:
    QString m_name;
    bool m_open = false;
    QString m_error;
};

// Codes and titles are compared in this form, so " ltard001" matches "LTARD001".
QString trimmedUpper(const QString &s)
{
    return s.trimmed().toUpper();
}

bool createCatalogueTable(QSqlDatabase db, QString *why)
{
    QSqlQuery q(db);
    // The primary key makes the insertion of a repeated code fail. Without IF NOT EXISTS the
    // statement needs a database that lacks the table.
    if (!q.exec(QStringLiteral("CREATE TABLE fasreportes (fsrcod TEXT PRIMARY KEY, fsrdesc TEXT, fsrdata TEXT, "
                               "fsractivo TEXT, fsrpriv TEXT, fsrcodv TEXT, fsrform TEXT)"))) {
        say(why, q.lastError().text());
        return false;
    }
    return true;
}

// Rows with the title, template, variant list and form either as they are or scrambled.
bool writeRows(const QList<ReportRow> &rows, const QString &path, const SecuritySettings *scramble, QString *why)
{
    // An earlier catalogue has to go first, or CREATE TABLE would fail on its existing table.
    QFile::remove(path);
    SqliteFile file(path);
    if (!file.isOpen()) {
        say(why, QStringLiteral("%1: %2").arg(path, file.error()));
        return false;
    }
    QSqlDatabase db = file.db();
    if (!createCatalogueTable(db, why))
        return false;
    // A null `scramble` leaves the values as they are. Code, active flag and level are stored
    // plain in both cases.
    auto text = [scramble](const QString &value) { return scramble ? ENCRY(value, *scramble) : value; };
    // One transaction covers all the rows, so a failed insert leaves none of them behind, and
    // SQLite need not commit row by row.
    db.transaction();
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO fasreportes (fsrcod, fsrdesc, fsrdata, fsractivo, fsrpriv, fsrcodv, fsrform) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?)"));
    for (const ReportRow &r : rows) {
        // Values bind by position, so these calls must follow the column list above; after each
        // exec the binding starts again at the first placeholder.
        q.addBindValue(r.code);
        q.addBindValue(text(r.title));
        q.addBindValue(text(r.templateText));
        q.addBindValue(r.active);
        q.addBindValue(r.level);
        q.addBindValue(text(r.variants));
        q.addBindValue(text(r.form));
        if (!q.exec()) {
            say(why, QStringLiteral("%1: %2").arg(r.code, q.lastError().text()));
            db.rollback();
            return false;
        }
    }
    if (!db.commit()) {
        say(why, db.lastError().text());
        return false;
    }
    return true;
}

ReportRow rowOf(const ReportTemplateRow &r)
{
    return ReportRow{r.fsrcod, r.fsrdesc, r.fsrdata, r.fsractivo, r.fsrpriv, r.fsrcodv, r.fsrform};
}

// Keeps a failed read apart from an empty catalogue: the first stays nullopt, the second becomes
// an empty list.
std::optional<QList<ReportRow>> rowsOf(const std::optional<QList<ReportTemplateRow>> &read)
{
    if (!read)
        return std::nullopt;
    QList<ReportRow> rows;
    rows.reserve(read->size());
    for (const ReportTemplateRow &r : *read)
        rows.append(rowOf(r));
    return rows;
}

// Equal content counts as success without a write, so the file on disk keeps its modification
// time.
bool writeIfChanged(const QString &path, const QByteArray &content, QString *why)
{
    // A regular file only: a FIFO under the name would hang the reading.
    if (const auto existing = readRegularFile(path); existing && *existing == content)
        return true;
    // The earlier file stays until the new one is whole.
    QString reason;
    if (!writeFileWhole(path, content, &reason)) {
        say(why, fileWriteFailure(path, reason));
        return false;
    }
    return true;
}

} // namespace

// The pointer leads into `rows` and holds only while that list lives unchanged. A blank code finds
// nothing, even if some row has a blank code.
const ReportRow *findReportByCode(const QList<ReportRow> &rows, const QString &code)
{
    const QString wanted = trimmedUpper(code);
    if (wanted.isEmpty())
        return nullptr;
    for (const ReportRow &r : rows)
        if (trimmedUpper(r.code) == wanted)
            return &r;
    return nullptr;
}

const ReportRow *findReportByTitle(const QList<ReportRow> &rows, const QString &caption)
{
    const QString wanted = trimmedUpper(caption);
    if (wanted.isEmpty())
        return nullptr;
    for (const ReportRow &r : rows)
        if (trimmedUpper(r.title) == wanted)
            return &r;
    return nullptr;
}

// Returns copies, so the result outlives `rows`. A blank prefix gives an empty list, not the whole
// catalogue.
QList<ReportRow> reportsWithPrefix(const QList<ReportRow> &rows, const QString &prefix)
{
    QList<ReportRow> out;
    const QString p = trimmedUpper(prefix);
    if (p.isEmpty())
        return out;
    for (const ReportRow &r : rows)
        if (trimmedUpper(r.code).startsWith(p))
            out.append(r);
    return out;
}

QString specialReportCode(const QString &prefix, int n)
{
    // Three digits are a minimum: 12 gives "012", but 1000 stays four digits long, and after a
    // seven-letter prefix that makes 11 characters, over the limit of 10 in readTemplateSources.
    return prefix.trimmed().toUpper() + QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
}

std::optional<QList<ReportRow>> loadReportCatalogue(const QString &file, const QString &tempFile,
                                                    const SecuritySettings &settings, QString *why)
{
    return rowsOf(readReportCatalogue(file, tempFile, settings, why));
}

std::optional<QList<ReportRow>> readTemplateSources(const QString &folder, QString *why)
{
    const QDir dir(folder);
    if (!dir.exists()) {
        say(why, QStringLiteral("%1 is missing").arg(folder));
        return std::nullopt;
    }
    QList<ReportRow> rows;
    // Sorting by file name also puts the rows in code order, as file name and code must agree. A
    // folder without templates gives an empty list, not a failure.
    const QStringList files = dir.entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name);
    for (const QString &name : files) {
        const QString path = dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            say(why, QStringLiteral("%1 cannot be read").arg(path));
            return std::nullopt;
        }
        const QString text = QString::fromUtf8(f.readAll());
        std::shared_ptr<ReportTemplate> t;
        // parse reports faults by throwing; they are turned into `why` here, so ReportError does
        // not leave this function.
        try {
            t = ReportTemplate::parse(text);
        } catch (const ReportError &e) {
            say(why, QStringLiteral("%1:%2: %3").arg(path).arg(e.line()).arg(e.message()));
            return std::nullopt;
        }
        // Two tests are needed: equality alone would accept "ltard001.xml" with the code
        // "ltard001", and capitals alone would accept a file named after another report.
        const QString code = QFileInfo(name).completeBaseName();
        // Normal codes have 8 characters ("LVACA001"), special ones 10 ("RELVACA001").
        if (t->code != code || code != code.toUpper() || code.size() > 10) {
            say(why, QStringLiteral("%1: the code \"%2\" must be the file name in capitals, at most 10 characters")
                         .arg(path, t->code));
            return std::nullopt;
        }
        // Converts the text to the legacy code page and back; a character that page lacks returns
        // changed, so the comparison catches it before it is lost in a catalogue.
        if (fromLegacyBytes(toLegacyBytes(text)) != text) {
            say(why, QStringLiteral("%1: holds characters the catalogue's code page cannot keep").arg(path));
            return std::nullopt;
        }
        // A template without an active attribute counts as active, "1".
        rows.append(ReportRow{code, t->title, text, t->active.isEmpty() ? QStringLiteral("1") : t->active, t->level,
                              t->variants, t->form});
    }
    return rows;
}

bool writePlainCatalogue(const QList<ReportRow> &rows, const QString &path, QString *why)
{
    return writeRows(rows, path, nullptr, why);
}

std::optional<QList<ReportRow>> readPlainCatalogue(const QString &path, QString *why)
{
    // Without settings the columns are taken as stored, matching the null given in
    // writePlainCatalogue.
    return rowsOf(readCatalogueDatabase(path, nullptr, why));
}

// Scrambles twice: writeRows scrambles the text columns, then ENCRYBYTES the bytes of the finished
// database. Reading has to undo the two in reverse order.
bool writeScrambledCatalogue(const QList<ReportRow> &rows, const QString &path, const SecuritySettings &settings,
                             QString *why)
{
    // The intermediate database is deleted with this folder when the function returns, on failure
    // too.
    QTemporaryDir work;
    if (!work.isValid()) {
        say(why, QStringLiteral("no temporary folder"));
        return false;
    }
    const QString db = work.filePath(QStringLiteral("catalogue.sqlite"));
    // The connection is closed by the time writeRows returns, so the file read below is complete.
    if (!writeRows(rows, db, &settings, why))
        return false;
    QFile f(db);
    if (!f.open(QIODevice::ReadOnly)) {
        say(why, QStringLiteral("%1 cannot be read").arg(db));
        return false;
    }
    return writeIfChanged(path, ENCRYBYTES(f.readAll(), settings), why);
}

std::optional<QList<HelpTopic>> readHelpSources(const QString &folder, QString *why)
{
    const QDir dir(folder);
    if (!dir.exists()) {
        say(why, QStringLiteral("%1 is missing").arg(folder));
        return std::nullopt;
    }
    QList<HelpTopic> topics;
    for (const QString &name : dir.entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name)) {
        const QString path = dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            say(why, QStringLiteral("%1 cannot be read").arg(path));
            return std::nullopt;
        }
        HelpTopic topic;
        topic.document = f.readAll();
        const QString text = QString::fromUtf8(topic.document);
        // Takes the first title, in any letter case; one containing a tag does not match, because
        // the text may not include "<".
        const auto title = QRegularExpression(QStringLiteral("<title>([^<]*)</title>"),
                                              QRegularExpression::CaseInsensitiveOption)
                               .match(text);
        topic.key = title.hasMatch() ? title.captured(1).trimmed() : QString();
        if (topic.key.isEmpty()) {
            say(why, QStringLiteral("%1: the topic key goes in <title>").arg(path));
            return std::nullopt;
        }
        // Matches only with name directly before content and both in double quotes; otherwise the
        // description stays empty.
        const auto meta = QRegularExpression(QStringLiteral("<meta\\s+name=\"descripcion\"\\s+content=\"([^\"]*)\""),
                                             QRegularExpression::CaseInsensitiveOption)
                              .match(text);
        topic.description = meta.hasMatch() ? meta.captured(1) : QString();
        for (const HelpTopic &t : topics) {
            // Compared here without regard to case because the table's primary key is
            // case-sensitive and would accept both "Intro" and "INTRO".
            if (t.key.compare(topic.key, Qt::CaseInsensitive) == 0) {
                say(why, QStringLiteral("%1: the topic \"%2\" is given twice").arg(path, topic.key));
                return std::nullopt;
            }
        }
        topics.append(topic);
    }
    return topics;
}

bool writeHelpDatabase(const QList<HelpTopic> &topics, const QString &path, QString *why)
{
    QTemporaryDir work;
    const QString db = work.filePath(QStringLiteral("help.sqlite"));
    {
        // The block ends the connection before the file is read back below; the query and handle
        // declared after it go first.
        SqliteFile file(db);
        if (!file.isOpen()) {
            say(why, file.error());
            return false;
        }
        QSqlDatabase d = file.db();
        QSqlQuery q(d);
        if (!q.exec(QStringLiteral("CREATE TABLE ayudas (ccp TEXT PRIMARY KEY, ccad TEXT, ccdet TEXT)"))) {
            say(why, q.lastError().text());
            return false;
        }
        d.transaction();
        q.prepare(QStringLiteral("INSERT INTO ayudas (ccp, ccad, ccdet) VALUES (?, ?, ?)"));
        for (const HelpTopic &t : topics) {
            q.addBindValue(t.key);
            q.addBindValue(t.description);
            // Two hexadecimal digits per byte, "<p>" becoming "3C703E", so the document's exact
            // bytes survive in a text column whatever their encoding.
            q.addBindValue(QString::fromLatin1(t.document.toHex().toUpper()));
            if (!q.exec()) {
                say(why, q.lastError().text());
                d.rollback();
                return false;
            }
        }
        if (!d.commit()) {
            say(why, d.lastError().text());
            return false;
        }
    }
    QFile f(db);
    if (!f.open(QIODevice::ReadOnly)) {
        say(why, QStringLiteral("%1 cannot be read").arg(db));
        return false;
    }
    // Unlike the scrambled catalogue, the database goes out as it is.
    return writeIfChanged(path, f.readAll(), why);
}

} // namespace velmor::reports
