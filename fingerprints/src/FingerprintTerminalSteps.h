#pragma once
// The steps of the one-employee fingerprint forms that need no window: which chosen terminal an
// enrolment or an extraction may use (the operator told why not), and a sending to each chosen
// terminal in turn.

#include "FingerprintStore.h"
#include "FingerprintTransfer.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace velmor {

class TCZKEM;
class TONDRASIL;

// A terminal list item: number, three blanks, name, twenty blanks, family.
QString terminalItemText(const FingerTerminal &row);

class FingerprintTerminalSteps {
public:
    FingerprintTerminalSteps(TCZKEM &zkem, TONDRASIL &tqw, FingerprintStore &store)
        : m_zkem(zkem), m_tqw(tqw), m_store(store)
    {
    }

    // The one chosen terminal, when it is a ZK terminal that answers and takes live
    // enrolment; the connection is closed again. `missingStops`: a terminal gone from the
    // register is told with a stop box, else with an information box.
    std::optional<FingerTerminal> enrolmentTerminal(const QList<int> &chosen, bool missingStops);
    // The one chosen terminal of an extraction, when the register holds it.
    std::optional<FingerTerminal> extractionTerminal(const QList<int> &chosen);

    // Registers the employee on each terminal in turn, adding to the tally; a terminal gone
    // from the register is told with its list line (`itemText`). Hands back the log of each
    // terminal sent to, in order. With `failed` given, a terminal that cannot be read ends
    // the sending and sets it; without, it is told as one gone from the register.
    QList<QStringList> send(const QList<int> &numbers, const TransferEmployee &employee, const SendOptions &options,
                            SendTally &tally, const std::function<QString(int)> &itemText, bool *failed = nullptr);

private:
    TCZKEM &m_zkem;
    TONDRASIL &m_tqw;
    FingerprintStore &m_store;
};

} // namespace velmor
