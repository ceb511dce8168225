#pragma once
// One employee's templates between the database and a terminal of either family: the
// extraction into `hphuella` and the registration of the user with his stored templates.
// The operator's boxes go through the message service; the log lines are collected for
// the forms to write.

#include "FingerprintStore.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace velmor {

class TCZKEM;
class TONDRASIL;

inline constexpr int kZkTerminalPort = 4370;
inline constexpr int kQnTerminalPort = 5005;
inline constexpr const char *kExtractLogName = "ExtraeHuellas.log";
inline constexpr const char *kRegisterLogName = "RegistraUsuario.log";

struct TransferEmployee {
    QString code; // as stored, eight digits
    QString dni;
    QString name;
    QString card;
    bool enabled = true; // QW families: the enabled flag of the written slots
};

// What a terminal told about the user ("Datos Reloj").
struct TerminalUserData {
    QString id;
    QString name;
    QString card;
    bool administrator = false;
};

struct ExtractResult {
    bool asked = false;      // the operator said no
    bool reached = false;    // a session with the terminal got past the connection
    bool userFound = false;
    bool clearFields = false; // the terminal gave nothing to show
    std::optional<TerminalUserData> user;
    bool storeFailed = false; // a template or card read from the terminal could not be stored
    int templatesRead = 0;    // templates read and stored in this run (success is told only when
                              // every template read and the card were stored)
    QStringList log;
};

// The variants of registering a user on a terminal the forms use.
struct SendOptions {
    bool nameByTerminalMode = true; // the name (20 characters) on "F" terminals, else the DNI
    bool sendCard = false;          // ZK: the card number; QW: the card slot 11
    bool rewriteStored = false;     // QW: a slot the terminal already holds is deleted and written again
    bool enableSlots = false;       // QW: ENABLEUSER with the employee's enabled flag
    bool pushTexts = false;         // the push form's texts
};

struct SendTally {
    int stored = 0;
    int failed = 0;
    bool reached = false;
    QStringList log; // lines of the last terminal
};

class FingerprintTransfer {
public:
    FingerprintTransfer(TCZKEM &zkem, TONDRASIL &tqw, FingerprintStore &store)
        : m_zkem(zkem), m_tqw(tqw), m_store(store)
    {
    }

    // ZK asks first; `hasPrints` chooses the question.
    ExtractResult extract(const FingerTerminal &terminal, const TransferEmployee &employee, bool hasPrints);
    // Registers the employee with his stored templates; adds to the tally and replaces its
    // log with this terminal's lines.
    void send(const FingerTerminal &terminal, const TransferEmployee &employee, const SendOptions &options,
              SendTally &tally);
    // The same for several employees on one terminal in one session.
    void sendMany(const FingerTerminal &terminal, const QList<TransferEmployee> &employees, const SendOptions &options,
                  SendTally &tally);

    // The closing box of a sending.
    static void tellSendResult(const SendTally &tally);
    // Writes the lines, each ended by CR LF, to the file in the working folder.
    static bool writeLog(const QString &fileName, const QStringList &lines);

private:
    ExtractResult extractZk(const FingerTerminal &terminal, const TransferEmployee &employee, bool hasPrints);
    // The user's template from slot 15, else from the first finger the terminal holds.
    std::optional<QString> readZkTemplate(int machine, const QString &user);
    ExtractResult extractQn(const FingerTerminal &terminal, const TransferEmployee &employee);
    bool connectZk(const FingerTerminal &terminal, const QString &connectFailure, const QString &notTft);
    void sendZk(const FingerTerminal &terminal, const TransferEmployee &employee, const SendOptions &options,
                SendTally &tally);
    void sendQn(const FingerTerminal &terminal, const TransferEmployee &employee, const SendOptions &options,
                SendTally &tally, bool &wrote);

    TCZKEM &m_zkem;
    TONDRASIL &m_tqw;
    FingerprintStore &m_store;
};

} // namespace velmor
