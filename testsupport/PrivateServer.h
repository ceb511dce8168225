#pragma once
// A MariaDB server of one test's own, for the faults of a server that goes away: the test
// may kill it as a crash would, start it again on the same port with the same data, or
// freeze it so that it stops answering. It listens on a free loopback port, keeps its data
// in a temporary folder and takes any user (it has no grant tables).
//
//   test::PrivateServer server;
//   if (!server.running()) GTEST_SKIP() << server.failure().toStdString();
//   test::TestDatabase db(QStringLiteral("fault"), server.address());

#include "TestDatabase.h"
#include "ui/Progress.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <optional>

namespace velmor::test {

class PrivateServer {
public:
    PrivateServer(); // starts it
    ~PrivateServer(); // kills it; the data goes with the folder
    PrivateServer(const PrivateServer &) = delete;
    PrivateServer &operator=(const PrivateServer &) = delete;

    // Starts it again after kill(); true once it answers.
    bool start();
    // Starts it again after kill() and returns at once, while it is still starting (it
    // answers a while later); start() then waits for its answer.
    bool startWithoutWaiting();
    // Ends it at once, as a crash would, and returns when it is gone.
    void kill();
    // The same from another thread, while this thread is busy: kill() still has to
    // follow before start().
    static void killFromAnyThread(qint64 pid);
    // Stops and continues the process: a frozen server accepts connections and answers
    // nothing.
    void freeze();
    void thaw();
    // Runs `call` while the server is frozen; it answers again once `call` returned, or
    // after a minute at the latest (from another thread, so that a call that waits for the
    // server ends).
    void frozenWhile(const std::function<void()> &call);

    // Makes the server read-only, as an operator makes one: from then on it checks its
    // users (address() is its administrator, who may still write), and the user whose
    // address this returns holds every privilege but the one to write on a read-only
    // server. Nothing (with failure()) when it could not. Once only, and not to be
    // followed by kill() and start().
    std::optional<ServerAddress> makeReadOnly();
    // Turns read-only off again (or on) for that user.
    bool setReadOnly(bool on);

    bool running() const { return m_process.state() == QProcess::Running; }
    qint64 pid() const { return m_process.processId(); }
    ServerAddress address() const;
    // Why it did not start.
    QString failure() const { return m_failure; }

private:
    bool answers() const;
    // Runs the statements as the administrator; false (with failure()) at the first that fails.
    bool asAdministrator(const QStringList &statements);
    bool launch();
    bool waitUntilItAnswers();

    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
    QString m_failure;
    bool m_starting = false; // started without waiting for its answer
};

// The progress of a long run that kills `server` in the middle of it: when the stage whose
// text starts with `stage` reaches step `step`.
class KillAtStep : public Progress {
public:
    KillAtStep(PrivateServer &server, QString stage, int step)
        : m_server(server), m_stage(std::move(stage)), m_step(step) {}
    void begin(const QString &text, int) override { m_inStage = text.startsWith(m_stage); }
    void advance(int done) override
    {
        if (m_inStage && done == m_step && m_server.running()) {
            m_server.kill();
            killed = true;
        }
    }
    void setText(const QString &) override {}
    void end() override {}
    bool killed = false;

private:
    PrivateServer &m_server;
    QString m_stage;
    int m_step;
    bool m_inStage = false;
};

// The progress of a long run that does `fault` once, when the stage whose text is `stage`
// reaches step `step` or passes it (a server frozen, a session changed).
class FaultAtStep : public Progress {
public:
    FaultAtStep(QString stage, int step, std::function<void()> fault)
        : m_stage(std::move(stage)), m_step(step), m_fault(std::move(fault)) {}
    void begin(const QString &text, int) override { m_inStage = text == m_stage; }
    void advance(int done) override
    {
        if (m_inStage && done >= m_step && !happened) {
            happened = true;
            m_fault();
        }
    }
    void setText(const QString &) override {}
    void end() override {}
    bool happened = false;

private:
    QString m_stage;
    int m_step;
    std::function<void()> m_fault;
    bool m_inStage = false;
};

} // namespace velmor::test
