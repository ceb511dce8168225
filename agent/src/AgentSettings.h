#pragma once
// The agent's intervals, from "velnremote.ini" in its working folder ([agente] sondeo= ms
// between two polls of the command table, espera= ms after a download).

#include <QString>

#include <optional>

namespace velmor {

struct AgentSettings {
    int pollMs = 30000;    // between two polls of the command table
    int settleMs = 2000;   // after a download, before its punches are stored
    QString folder = QStringLiteral("."); // where "averi.txt", "aver.txt" and "data.vel" go
};

// The settings of the agent working in `folder`; the defaults where the file is silent.
AgentSettings readAgentSettings(const QString &folder);

// The value of `key` in `section` of the settings file `path` as it was written: the text
// after "=" without the blanks at its ends, commas, the blanks after them and quotes kept
// (only one pair of double quotes around the whole value is taken away). Nothing when the
// file or the key is missing; of a key given twice the last one counts.
std::optional<QString> settingAsWritten(const QString &path, const QString &section, const QString &key);

} // namespace velmor
