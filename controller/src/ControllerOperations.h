#pragma once
// The four terminal operations of the controller and the agent. Each returns the result
// text that goes into "data.vel" (the agent keeps the download text instead); terminal
// failures become the failure texts the main program reads, never a message box.

#include "ResultLines.h"
#include "ui/Progress.h"

#include <QString>

#include <optional>

namespace velmor {

class TCZKEM;
class TONDRASIL;

struct TerminalTarget {
    int number = 0;  // zfnumero, also the machine number of the terminal objects
    QString ip;
    QString family;  // "ZK" or "QN"
    QString name;
};

namespace resulttext {
inline const QString NoConnection = QStringLiteral("NO SE PUDO CONECTAR");
inline const QString NotCompatible = QStringLiteral("NO COMPATIBLE");
// A download that connected but could not read the log: never an empty log.
inline const QString DownloadFailed = QStringLiteral("NO SE PUDO DESCARGAR");
// A user list that could not be read: never an empty list.
inline const QString UsersFailed = QStringLiteral("NO SE PUDO LEER");
inline const QString TestNoConnection = QStringLiteral("NOCONEX ");
inline const QString TestNotCompatible = QStringLiteral("NO");
} // namespace resulttext

class ResultText;
// Whether `text` is how the operation of the verb says it failed: one of the failure texts,
// or for "SINC" the empty text (the main program reads each of them as a failure).
bool isFailureResult(const QString &verbName, const ResultText &text);

inline constexpr int kZkPort = 4370;
inline constexpr int kQnPort = 5005;
inline constexpr int kQnCardSlot = 11; // the enrolment slot of a QN user's card

class ControllerOperations {
public:
    ControllerOperations(TCZKEM &zkem, TONDRASIL &tqw, Progress &progress);

    ResultText ManImportareloj(const TerminalTarget &t); // "DESC"
    ResultText ManregTarjeta(const TerminalTarget &t);   // "TARJ"
    ResultText TSincHora(const TerminalTarget &t);       // "SINC"
    ResultText TManRelojes(const TerminalTarget &t);     // "RELO"

    // The lines of a download go into the result file at `path` as they are read (the text
    // returned then writes along, see ResultText).
    void setDownloadFile(const QString &path) { m_downloadFile = path; }

    // The operation of a verb; nothing for a verb that has none.
    std::optional<ResultText> run(const QString &verbName, const TerminalTarget &t);

private:
    ResultText zkDownload(const TerminalTarget &t);
    ResultText zkUsers(const TerminalTarget &t);
    ResultText zkClock(const TerminalTarget &t);
    ResultText zkTest(const TerminalTarget &t);
    ResultText qnDownload(const TerminalTarget &t);
    ResultText qnUsers(const TerminalTarget &t);
    ResultText qnUserLines();
    ResultText qnClock(const TerminalTarget &t);
    ResultText qnTest(const TerminalTarget &t);
    bool qnConnect(const TerminalTarget &t);
    ResultText downloadText() const;

    TCZKEM &m_zkem;
    TONDRASIL &m_tqw;
    Progress &m_progress;
    QString m_downloadFile;
};

} // namespace velmor
