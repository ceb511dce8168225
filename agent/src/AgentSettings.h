#pragma once
// The agent's intervals, from "velnremote.ini" in its working folder ([agente] sondeo= ms
// between two polls of the command table, espera= ms after a download).

#include <QString>

class QSettings;

namespace velmor {

struct AgentSettings {
    int pollMs = 30000;    // between two polls of the command table
    int settleMs = 2000;   // after a download, before its punches are stored
    QString folder = QStringLiteral("."); // where "averi.txt", "aver.txt" and "data.vel" go
};

// The settings of the agent working in `folder`; the defaults where the file is silent.
AgentSettings readAgentSettings(const QString &folder);

// The text of `key` in "velnremote.ini" as it was written: a value with a comma, which the
// file format reads as a list, comes back whole (the blanks beside its commas are dropped
// unless the value is quoted).
QString settingText(const QSettings &ini, const QString &key, const QString &fallback = {});

} // namespace velmor
