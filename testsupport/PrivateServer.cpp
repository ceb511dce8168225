/*
 * Runs a separate mariadbd for a test, with its data, socket, logs and temporary files in its own
 * folder and on its own loopback port. Construction already starts it, changing port after a
 * failed start. start() joins launch(), which creates the process, to waitUntilItAnswers(), which
 * polls answers(); m_starting marks a server launched by startWithoutWaiting() that has not been
 * waited for yet. makeReadOnly() switches a running server from open access to real accounts,
 * while freezing, thawing and killing work by signals to the process. A failed start or statement
 * leaves its reason in m_failure.
 */
#include "PrivateServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

namespace velmor::test {

namespace {

// A loopback port nobody listens on now.
int freePort()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0)
        return 0;
    // The port field stays 0, which asks the kernel to choose a free port; getsockname() then
    // tells which one. The result is 0 if any of the calls fails, and callers treat that as no
    // port.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    int port = 0;
    if (::bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0
        && ::getsockname(s, reinterpret_cast<sockaddr *>(&a), &size) == 0)
        port = ntohs(a.sin_port);
    ::close(s);
    return port;
}

QString serverProgram()
{
    QString found = QStandardPaths::findExecutable(QStringLiteral("mariadbd"));
    // /usr/sbin is often missing from an ordinary user's PATH, so it is searched separately.
    if (found.isEmpty())
        found = QStandardPaths::findExecutable(QStringLiteral("mariadbd"), {QStringLiteral("/usr/sbin")});
    return found;
}

// mariadbd refuses to run as root unless --user says so, hence launch() always passes the current
// account.
QString userName()
{
    const passwd *pw = ::getpwuid(::getuid());
    return pw ? QString::fromLocal8Bit(pw->pw_name) : QString();
}

// Numbers the connections of both answers() and asAdministrator(). Qt replaces a connection when
// its name is added again, so each use needs a new one.
std::atomic<int> g_probe{0};

} // namespace

PrivateServer::PrivateServer() : m_port(freePort())
{
    m_process.setStandardOutputFile(QProcess::nullDevice());
    m_process.setStandardErrorFile(QProcess::nullDevice());
    if (!m_dir.isValid() || m_port == 0) {
        m_failure = QStringLiteral("no folder or port for a private server");
        return;
    }
    // The free port may be taken by another suite's server or a client socket before this
    // server binds it; such a server ends at once, and another port is tried.
    for (int attempt = 0; attempt < 5 && !start(); ++attempt) {
        m_port = freePort();
        if (m_port == 0)
            return;
    }
}

PrivateServer::~PrivateServer()
{
    kill();
}

// While grant tables are skipped the server accepts any account. makeReadOnly() creates this same
// one as administrator, so the address stays valid afterwards.
ServerAddress PrivateServer::address() const
{
    return {QStringLiteral("127.0.0.1"), m_port, QStringLiteral("velmor_test"), QStringLiteral("velmor_test")};
}

// No password is sent, which is enough only while the server skips its grant tables, as it does
// after each launch.
bool PrivateServer::answers() const
{
    const QString name = QStringLiteral("private-server-probe-%1").arg(g_probe++);
    bool open;
    {
        // The inner block destroys the query and the connection handle before removeDatabase(),
        // which otherwise warns that the connection is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
        db.setHostName(QStringLiteral("127.0.0.1"));
        db.setPort(m_port);
        db.setUserName(address().user);
        db.setConnectOptions(QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=2"));
        open = db.open();
        // Only this server's own answer counts, not another server's on the same port.
        if (open) {
            QSqlQuery q(db);
            open = q.exec(QStringLiteral("SELECT @@pid_file")) && q.next()
                && q.value(0).toString() == m_dir.filePath(QStringLiteral("server.pid"));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return open;
}

bool PrivateServer::start()
{
    // A running process is not enough: one left by startWithoutWaiting() may not accept
    // connections yet, so it goes on to the wait without a second launch.
    if (running() && !m_starting)
        return true;
    if (!running() && !launch())
        return false;
    m_starting = false;
    return waitUntilItAnswers();
}

bool PrivateServer::startWithoutWaiting()
{
    if (running())
        return true;
    m_starting = launch();
    return m_starting;
}

bool PrivateServer::launch()
{
    const QString program = serverProgram();
    if (program.isEmpty()) {
        m_failure = QStringLiteral("mariadbd is not installed");
        return false;
    }
    const QString data = m_dir.filePath(QStringLiteral("data"));
    QDir().mkpath(data);
    // A server that starts removes the temporary tables in its folder for them: the default
    // one, /tmp, is also that of the test server and of every other private server.
    const QString temporary = m_dir.filePath(QStringLiteral("tmp"));
    QDir().mkpath(temporary);
    // --no-defaults has to be the first option. It keeps the machine's own configuration files
    // from changing this server's paths or port.
    m_process.start(program, {
        QStringLiteral("--no-defaults"),
        QStringLiteral("--user=") + userName(),
        QStringLiteral("--datadir=") + data,
        QStringLiteral("--tmpdir=") + temporary,
        QStringLiteral("--socket=") + m_dir.filePath(QStringLiteral("s.sock")),
        QStringLiteral("--pid-file=") + m_dir.filePath(QStringLiteral("server.pid")),
        QStringLiteral("--log-error=") + m_dir.filePath(QStringLiteral("error.log")),
        QStringLiteral("--bind-address=127.0.0.1"),
        QStringLiteral("--port=%1").arg(m_port),
        QStringLiteral("--skip-grant-tables"),
        QStringLiteral("--skip-name-resolve"),
        QStringLiteral("--skip-log-bin"),
        QStringLiteral("--lower-case-table-names=1"),
        QStringLiteral("--innodb-buffer-pool-size=16M"),
        QStringLiteral("--innodb-log-file-size=8M"),
        QStringLiteral("--innodb-use-native-aio=0"),
    });
    // A process that does not start is found out by the wait for its answer.
    m_process.waitForStarted(30000);
    return true;
}

bool PrivateServer::waitUntilItAnswers()
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 60000) {
        // A server that could not bind its port exits at once; noticing it here saves the rest of
        // the 60 seconds before the constructor tries the next port.
        if (m_process.state() == QProcess::NotRunning)
            break;
        if (answers())
            return true;
        QThread::msleep(100);
    }
    QFile log(m_dir.filePath(QStringLiteral("error.log")));
    m_failure = QStringLiteral("the private server did not start: ");
    if (log.open(QIODevice::ReadOnly))
        m_failure += QString::fromLocal8Bit(log.readAll().right(2000));
    // m_starting is already false here, so a process left alive would make the next start() return
    // true without any answer.
    kill();
    return false;
}

// Call it once per data folder, since creating the same users again fails. A later launch skips
// the grant tables again and starts without read_only, so neither effect outlives a restart.
std::optional<ServerAddress> PrivateServer::makeReadOnly()
{
    // The server runs without grant tables: they are made with the server's own script,
    // with its administrator, and loaded; then the other user is made through him.
    QFile tables(QStringLiteral("/usr/share/mysql/mysql_system_tables.sql"));
    const QString client = QStandardPaths::findExecutable(QStringLiteral("mariadb"));
    if (client.isEmpty() || !tables.open(QIODevice::ReadOnly)) {
        m_failure = QStringLiteral("no mariadb client or no mysql_system_tables.sql");
        return std::nullopt;
    }
    const ServerAddress admin = address();
    QByteArray script = "CREATE DATABASE IF NOT EXISTS mysql;\nUSE mysql;\n" + tables.readAll();
    // The administrator's row is inserted directly, with the hash computed by the server's
    // PASSWORD(). FLUSH PRIVILEGES comes last because accounts are checked from then on, and this
    // client logged in without a password.
    script += QStringLiteral("\nINSERT INTO mysql.global_priv (Host, User, Priv) VALUES ('%', '%1', CONCAT("
                             "'{\"access\":18446744073709551615,\"plugin\":\"mysql_native_password\","
                             "\"authentication_string\":\"', PASSWORD('%2'), '\"}'));\nFLUSH PRIVILEGES;\n")
                  .arg(admin.user, admin.password)
                  .toUtf8();
    QProcess run;
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(client, {QStringLiteral("--host=127.0.0.1"), QStringLiteral("--port=%1").arg(m_port),
                       QStringLiteral("--user=") + admin.user});
    run.write(script);
    // The client reads statements until its input ends, so without this it would wait until the
    // timeout. In batch mode it stops at the first error with a nonzero exit code.
    run.closeWriteChannel();
    if (!run.waitForFinished(60000) || run.exitCode() != 0) {
        m_failure = QStringLiteral("the grant tables were not made: ") + QString::fromLocal8Bit(run.readAll());
        return std::nullopt;
    }
    const ServerAddress clerk{admin.host, m_port, QStringLiteral("velmor_clerk"), QStringLiteral("velmor_clerk")};
    // GRANT ALL includes READ_ONLY ADMIN, whose holders may write despite read_only, so it is
    // revoked after the grant. read_only is set only if all three statements succeeded.
    const bool made = asAdministrator({QStringLiteral("CREATE USER '%1'@'%' IDENTIFIED BY '%2'").arg(clerk.user, clerk.password),
                                       QStringLiteral("GRANT ALL PRIVILEGES ON *.* TO '%1'@'%'").arg(clerk.user),
                                       QStringLiteral("REVOKE READ_ONLY ADMIN ON *.* FROM '%1'@'%'").arg(clerk.user)})
                      && setReadOnly(true);
    if (!made)
        return std::nullopt;
    return clerk;
}

bool PrivateServer::setReadOnly(bool on)
{
    return asAdministrator({QStringLiteral("SET GLOBAL read_only = %1").arg(on ? 1 : 0)});
}

// Runs the statements in order and stops at the first failure; those before it keep their effect.
// If the connection fails, none runs and m_failure keeps the connection's error.
bool PrivateServer::asAdministrator(const QStringList &statements)
{
    const QString name = QStringLiteral("private-server-admin-%1").arg(g_probe++);
    bool ok;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
        db.setHostName(QStringLiteral("127.0.0.1"));
        db.setPort(m_port);
        db.setUserName(address().user);
        db.setPassword(address().password);
        ok = db.open();
        if (!ok)
            m_failure = db.lastError().text();
        QSqlQuery q(db);
        for (const QString &statement : statements) {
            if (!ok)
                break;
            ok = q.exec(statement);
            if (!ok)
                m_failure = statement + QStringLiteral(": ") + q.lastError().text();
        }
        // Releases the query's hold on the connection before it is closed and removed.
        q = QSqlQuery();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

void PrivateServer::kill()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // SIGKILL gives the server no orderly shutdown and also ends a frozen one. The data folder
    // stays, so a later start() finds the same data; the wait lets the process end first.
    m_process.kill();
    m_process.waitForFinished(30000);
}

// Takes a plain pid because a QProcess may only be used from its own thread. The check matters:
// kill() with 0 or a negative pid would signal whole groups of processes.
void PrivateServer::killFromAnyThread(qint64 pid)
{
    if (pid > 0)
        ::kill(pid_t(pid), SIGKILL);
}

namespace {
// Whether every thread of process `pid` is stopped. A stop signal reaches one thread, which
// then stops the others: until it has run, another thread may still answer a statement.
bool everyThreadStopped(qint64 pid)
{
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    const QStringList threads = tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // A process that has ended lists no threads, which does not count as stopped.
    if (threads.isEmpty())
        return false;
    for (const QString &thread : threads) {
        QFile stat(tasks.filePath(thread + QStringLiteral("/stat")));
        if (!stat.open(QIODevice::ReadOnly))
            continue; // a thread that has ended
        // "pid (name) S ...": the state follows the name's closing bracket.
        const QByteArray line = stat.readAll();
        // A thread name may itself contain a bracket, so the last one is used: in "71 (a)b) T" it
        // is at index 7 and the state at 9.
        const qsizetype name = line.lastIndexOf(')');
        if (name < 0 || name + 2 >= line.size() || line.at(name + 2) != 'T')
            return false;
    }
    return true;
}
} // namespace

void PrivateServer::freeze()
{
    if (!running())
        return;
    ::kill(pid_t(pid()), SIGSTOP);
    // Returning right after the signal could let a thread finish one more statement. The wait ends
    // after 10 seconds even if some thread has not stopped.
    QElapsedTimer waited;
    waited.start();
    while (!everyThreadStopped(pid()) && waited.elapsed() < 10000)
        QThread::msleep(5);
}

void PrivateServer::thaw()
{
    if (running())
        ::kill(pid_t(pid()), SIGCONT);
}

void PrivateServer::frozenWhile(const std::function<void()> &call)
{
    freeze();
    std::atomic<bool> returned{false};
    const qint64 process = pid();
    // Thaws the server when the call returns, or after 600 x 100 ms = 60 seconds if it is still
    // waiting on the frozen server, so the test cannot hang on it. The pid is read beforehand to
    // keep QProcess out of this thread.
    std::thread thawing([&returned, process] {
        for (int i = 0; i < 600 && !returned; ++i)
            QThread::msleep(100);
        ::kill(pid_t(process), SIGCONT);
    });
    call();
    returned = true;
    // Joining ensures that SIGCONT has been sent before the caller goes on.
    thawing.join();
}

} // namespace velmor::test
