/*
 * Reads help topics from an SQLite file and shows one in a modal viewer. Each read opens a
 * short-lived connection of its own, runs its query and removes the connection again. The
 * documents are stored as hexadecimal text and decoded before the viewer shows them as rich or
 * plain text. The viewer's cItem must be set before exec(), which loads the topic and shows the
 * window only if it was found.
 */
#include "Tcheckayuda.h"

#include "FormBackground.h"
#include "PrivateFile.h"
#include "app/ProgramVariables.h"

#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

#include <atomic>
#include <functional>

namespace velmor {

namespace {
// Numbers the connections: Qt replaces a connection when its name is used again, so each call
// takes a new one, such as velmohlp-1 and then velmohlp-2.
std::atomic<int> g_connections{0};

// A topic's pictures are read from regular files only: a FIFO under a picture's name would
// hang the program.
class HelpBrowser : public QTextBrowser {
public:
    using QTextBrowser::QTextBrowser;

protected:
    QVariant loadResource(int type, const QUrl &name) override
    {
        // Resources other than pictures, and names with another scheme, keep the base class's
        // handling.
        if (type != QTextDocument::ImageResource || !(name.isLocalFile() || name.isRelative()))
            return QTextBrowser::loadResource(type, name);
        const QString path = name.isLocalFile() ? name.toLocalFile() : name.toString();
        if (const auto bytes = readRegularFile(path))
            return *bytes;
        // An empty value leaves the picture out, and the rest of the topic is still shown.
        return {};
    }
};

// Runs `work` on a read-only connection to the help database; false when it cannot open.
bool withHelpDatabase(const QString &path, const std::function<void(QSqlDatabase &)> &work)
{
    if (!QFile::exists(path))
        return false;
    const QString name = QStringLiteral("velmohlp-%1").arg(++g_connections);
    bool opened = false;
    {
        // The inner block destroys this handle before removeDatabase(), which requires that no
        // handle or query still uses the connection. For the same reason `work` must not keep a
        // query after it returns.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        opened = db.open();
        if (opened)
            work(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    // Tells only whether the file opened; a query that fails inside `work` still gives true.
    return opened;
}

// Turns the stored hexadecimal digits into text, trying UTF-8 first. C3B3 decodes to "ó" at once;
// a lone F3 is not valid UTF-8 and yields a replacement character, so the bytes are read again as
// Latin-1, which also gives "ó".
QString decodeDocument(const QVariant &ccdet)
{
    const QByteArray hex = ccdet.toByteArray().trimmed();
    const QByteArray bytes = QByteArray::fromHex(hex);
    const QString utf8 = QString::fromUtf8(bytes);
    return utf8.contains(QChar::ReplacementCharacter) ? QString::fromLatin1(bytes) : utf8;
}
} // namespace

// Looks in the list of keys in memory, without opening the database; case and surrounding blanks
// do not count.
bool FCAYUDA(const QString &topic)
{
    const QString wanted = topic.trimmed().toUpper();
    for (const QString &key : globals().AAYUDAS)
        if (key.trimmed().toUpper() == wanted)
            return true;
    return false;
}

std::optional<HelpTopic> readHelpTopic(const QString &databasePath, const QString &topic)
{
    std::optional<HelpTopic> found;
    withHelpDatabase(databasePath, [&](QSqlDatabase &db) {
        QSqlQuery q(db);
        // The topic is bound, so quotes in it need no escaping. Unlike in FCAYUDA(), it is neither
        // trimmed nor put in capitals before the comparison.
        q.prepare(QStringLiteral("select ccp, ccad,ccdet from ayudas where ccp=?"));
        q.addBindValue(topic);
        if (q.exec() && q.next())
            found = HelpTopic{q.value(0).toString(), decodeDocument(q.value(2))};
    });
    return found;
}

// An empty list may mean a database that did not open, a query that failed or a table without
// topics.
QStringList readHelpTopicKeys(const QString &databasePath)
{
    QStringList keys;
    withHelpDatabase(databasePath, [&](QSqlDatabase &db) {
        QSqlQuery q(db);
        if (q.exec(QStringLiteral("SELECT ccp FROM ayudas")))
            while (q.next())
                keys << q.value(0).toString();
    });
    return keys;
}

Tcheckayuda::Tcheckayuda(QWidget *owner) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("Ayuda "));
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    setWindowFlags((windowFlags() | Qt::MSWindowsFixedSizeDialogHint) & ~(Qt::WindowMinMaxButtonsHint));
    applyFormBackground(this);
    auto *layout = new QVBoxLayout(this);
    m_title = new QLabel(this);
    QFont titleFont(QStringLiteral("Arial"), 9);
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setStyleSheet(QStringLiteral("color: rgb(128,0,0);"));
    layout->addWidget(m_title);
    auto *group = new QGroupBox(QStringLiteral("Descripción"), this);
    QFont groupFont(QStringLiteral("Comic Sans MS"), 10);
    groupFont.setBold(true);
    group->setFont(groupFont);
    auto *groupLayout = new QVBoxLayout(group);
    m_document = new HelpBrowser(group);
    QFont textFont(QStringLiteral("Century Gothic"), 11);
    textFont.setBold(true);
    m_document->setFont(textFont);
    m_document->setReadOnly(true);
    // A click on a link neither leaves the topic nor opens another program.
    m_document->setOpenLinks(false);
    groupLayout->addWidget(m_document);
    layout->addWidget(group);
    setFixedSize(640, 480);
}

bool Tcheckayuda::loadTopic()
{
    const auto topic = readHelpTopic(QString::fromLatin1(kHelpDatabaseName), cItem);
    if (!topic)
        return false;
    m_title->setText(QStringLiteral("Ayuda general para la opcion de ") + topic->ccp);
    // Plain text goes in by its own call, so that its line breaks survive and characters such as <
    // are shown as written.
    if (Qt::mightBeRichText(topic->document))
        m_document->setHtml(topic->document);
    else
        m_document->setPlainText(topic->document);
    return true;
}

int Tcheckayuda::exec()
{
    // A missing topic or database ends here without a message.
    if (!loadTopic())
        return QDialog::Rejected;
    return QDialog::exec();
}

void HelpViewerService::show(const QString &topic, const QString &caption, QWidget *parent)
{
    showHelp(parent, caption, QString(), topic);
}

void showHelp(QWidget *owner, const QString &caption, const QString &description, const QString &topic)
{
    Tcheckayuda viewer(owner);
    // An empty caption keeps the title set by the constructor.
    if (!caption.isEmpty())
        viewer.setWindowTitle(caption);
    viewer.cItem = topic;
    viewer.cDescripcion = description;
    viewer.exec();
}

} // namespace velmor
