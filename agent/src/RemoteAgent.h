#pragma once
// The remote download agent: it keeps its station's row of `gfuncion` alive, and carries
// out the orders the remote-station panel leaves there, bringing the punches of the
// terminals it reaches into `fmarcas`. It never waits on an operator.

#include "AgentSettings.h"
#include "StationIdentity.h"
#include "StationStore.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>

namespace velmor {

class ControllerOperations;
class TModulo;
struct TerminalGroup;

class RemoteAgent : public QObject {
    Q_OBJECT

public:
    RemoteAgent(TModulo &db, ControllerOperations &operations, StationIdentity identity,
                AgentSettings settings = {}, QObject *parent = nullptr);

    // Registers the station (once per run) and starts the polls.
    void factivar();
    // One poll: what an earlier poll could not store first, then the heartbeat and the order.
    void fCheckop();
    void fdesactivar();

    bool registered() const { return m_registered; }
    QTimer &timer() { return m_timer; }
    const QString &cDevice() const { return m_cDevice; }
    // Punches downloaded but not stored yet (the database failed); kept for the next poll.
    int pendingPunches() const { return static_cast<int>(m_pending.size()); }

signals:
    void orderDone(const QString &state);

private:
    struct Outcome {
        bool ok = true;
        QString why;
        // The database could not say whether the group may run: the order waits for it.
        bool databaseFailed = false;
    };
    struct Finish {
        QString order, state, why;
    };
    void factivare(const QString &cparam);
    Outcome runGroup(const QString &verb, const TerminalGroup &group);
    Outcome ManImportareloj(const TerminalGroup &group);
    bool storePending();
    bool writeFinish();
    void refuse(const QString &why);

    TModulo &m_db;
    StationStore m_store;
    ControllerOperations &m_operations;
    AgentSettings m_settings;
    QString m_cDevice;
    QString m_cUser;
    bool m_registered = false;
    bool m_running = false;
    QTimer m_timer;
    QList<RawPunch> m_pending;
    std::optional<Finish> m_finish;
};

} // namespace velmor
