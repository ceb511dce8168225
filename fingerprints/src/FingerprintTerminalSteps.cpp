/*
 * Checks the terminals chosen on a form against the register before an operation starts, and runs
 * a sending over several of them. The enrolment check goes on to connect and test the machine
 * type, while the extraction check stops at the register because FingerprintTransfer opens its own
 * session later. An empty optional tells the caller to stop. The sending shares one tally across
 * the terminals.
 */
#include "FingerprintTerminalSteps.h"

#include "TCZKEM.h"
#include "ui/MessageService.h"

namespace velmor {

// The number has to stay first: the list helpers read the terminal number back from the first
// three characters of this text.
QString terminalItemText(const FingerTerminal &row)
{
    return row.numero + QString(3, QLatin1Char(' ')) + row.nombre + QString(20, QLatin1Char(' ')) + row.com;
}

std::optional<FingerTerminal> FingerprintTerminalSteps::enrolmentTerminal(const QList<int> &chosen, bool missingStops)
{
    // An empty choice is refused here too, with the same box, so first() below has exactly one
    // entry to read.
    if (chosen.size() != 1) {
        msgStop(QStringLiteral("No se puede seleccionar varios relojes para enrolar Usuario"),
                QStringLiteral("Seleccione un solo Reloj"));
        return std::nullopt;
    }
    const auto terminal = m_store.terminal(chosen.first());
    if (!terminal) {
        if (missingStops)
            msgStop(QStringLiteral("No se encontro Dispositivo"), QStringLiteral("Agrege Uno"));
        else
            msgInfo(QStringLiteral("No se encontro Dispositivo"), QStringLiteral("Agrege Uno"));
        return std::nullopt;
    }
    if (terminal->com == QLatin1String("QN")) {
        msgInfo(QStringLiteral("No esta disponible esta funcion"), QStringLiteral("Aviso"));
        return std::nullopt;
    }
    // A family other than ZK or QN ends here without a box.
    if (terminal->com != QLatin1String("ZK"))
        return std::nullopt;
    if (!m_zkem.CONNECT_NET(terminal->ip, kZkTerminalPort)) {
        msgStop(QStringLiteral("Fallo de Conexion "), QStringLiteral("Importante "));
        return std::nullopt;
    }
    // Closed before any box, so the terminal is free while the operator reads it.
    const bool tft = m_zkem.ISTFTMACHINE(terminal->number());
    m_zkem.DISCONNECT();
    if (!tft) {
        msgStop(QStringLiteral("Equipo no Compatible con el Sistema"), QStringLiteral("Importante"));
        return std::nullopt;
    }
    return terminal;
}

std::optional<FingerTerminal> FingerprintTerminalSteps::extractionTerminal(const QList<int> &chosen)
{
    if (chosen.isEmpty()) {
        msgInfo(QStringLiteral("Seleccione solo un Reloj para extraer huellas"), QStringLiteral("Aviso"));
        return std::nullopt;
    }
    if (chosen.size() > 1) {
        msgStop(QStringLiteral("Seleccione solo 1 Reloj de donde se extraerá la Huella"), QStringLiteral("Importante"));
        return std::nullopt;
    }
    const auto terminal = m_store.terminal(chosen.first());
    if (!terminal)
        msgStop(QStringLiteral("ERROR: No encuentra Dispositivo(s) "), QStringLiteral("Agregue uno "));
    return terminal;
}

QList<QStringList> FingerprintTerminalSteps::send(const QList<int> &numbers, const TransferEmployee &employee,
                                                  const SendOptions &options, SendTally &tally,
                                                  const std::function<QString(int)> &itemText, bool *failed)
{
    FingerprintTransfer transfer(m_zkem, m_tqw, m_store);
    QList<QStringList> logs;
    if (failed)
        *failed = false;
    for (int number : numbers) {
        bool read = true;
        const auto terminal = m_store.terminal(number, &read);
        // The logs of the terminals already served are still handed back.
        if (!read && failed) {
            *failed = true;
            return logs;
        }
        if (!terminal) {
            msgStop(QStringLiteral("ERROR: No encuentra Dispositivo ") + itemText(number), QStringLiteral("Importante"));
            continue;
        }
        transfer.send(*terminal, employee, options, tally);
        // The log is copied now because the next sending clears tally.log. A terminal missing from
        // the register adds no entry, so the result can be shorter than `numbers`.
        logs << tally.log;
    }
    return logs;
}

} // namespace velmor
