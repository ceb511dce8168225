#pragma once
// The command line between the main program and the device-controller program: one
// argument made of a four-letter verb and, directly after it, the ENCRY text of a block
// of lines joined by CR LF.

#include <QString>
#include <QStringList>

#include <optional>

namespace velmor {

inline constexpr int kBlockLineWidth = 120;
inline constexpr int kBlockLineCount = 12;

// The verbs; any other verb ends the controller without a result file.
namespace verb {
inline const QString RELO = QStringLiteral("RELO"); // terminal test
inline const QString DESC = QStringLiteral("DESC"); // punch download
inline const QString TARJ = QStringLiteral("TARJ"); // users and cards
inline const QString SINC = QStringLiteral("SINC"); // terminal clock
inline const QString HUEL = QStringLiteral("HUEL"); // fingerprint administration
} // namespace verb

// The exit status of a controller that ends at once because another one (or the remote
// agent) holds the single-instance lock.
inline constexpr int kControllerBusyExitCode = 3;
// The exit status of a controller whose operation failed: the result file holds the
// failure text (for "SINC" the empty text), or could not be written at all.
inline constexpr int kControllerFailedExitCode = 4;
// The exit status of a controller asked to end (SIGTERM) during a terminal operation: the
// operation is dropped and no result file is written.
inline constexpr int kControllerEndedExitCode = 128 + 15;

// The lines of the block, in order.
struct ControllerBlock {
    QString version;   // 1: CVERSION of the main program
    QString title1;    // 2-4: CDESTITULO1 to CDESTITULO3
    QString title2;
    QString title3;
    QString background; // 5: CFONDOVELMOR
    QString shortText;  // 6: not used by the controller
    QString family;     // 7: "ZK" or "QN"
    QString number;     // 8: terminal number, 3 digits
    QString ip;         // 9
    QString name;       // 10
    QString operatorCode; // 11: "HUEL" only
    QString accessLevel;  // 12: "HUEL" only, the operator's NNIVELACCESO; sent only when set

    QStringList lines() const;
    static ControllerBlock fromLines(const QStringList &lines);
    // A block whose lines 1 to 5 are the running program's own (version, titles, background).
    static ControllerBlock ofProgram();
};

// The access level the controller's fingerprint forms apply: the handed-over level when it
// is a whole number from 1 to 5, else the lowest (1).
int controllerAccessLevel(const QString &line);

// The argument for `verb` and the block, or nothing (and why, in the operator's words)
// when a line does not fit: longer than 120 characters or holding a line break.
std::optional<QString> buildControllerArgument(const QString &verb, const ControllerBlock &block,
                                               QString *why = nullptr);

// What the controller takes from its argument.
struct ControllerRequest {
    QString verb; // upper case
    ControllerBlock block; // lines as sent, trailing blanks of the block removed
};

// The verb is the first four characters of the trimmed argument in upper case; the rest of
// the argument, all of it, is the ENCRY text of the block.
ControllerRequest parseControllerArgument(const QString &argument);

} // namespace velmor
