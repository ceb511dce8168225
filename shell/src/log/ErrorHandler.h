#pragma once
// The program-wide handler of run-time errors that no form caught: soft failures go on,
// anything else leaves the report "Error.log", closes every data source and lets the
// program start over the way it does (a new main window, a new run of its verb, or the end).

#include "RuntimeError.h"

#include <QApplication>
#include <functional>

namespace velmor {

inline constexpr const char *kErrorReportName = "Error.log";

// Writes the report of `error` whole into `path`; false, with the file and the reason in
// `why`, when it cannot.
bool LOGERROR(const RuntimeError &error, const QString &path = QString::fromLatin1(kErrorReportName),
              QString *why = nullptr);

class ErrorHandler {
public:
    // What the program does after a hard error, once the report is written and the data
    // sources are closed: show a new main window, run again, or nothing (the program ends).
    using Restart = std::function<void()>;

    static ErrorHandler &instance();

    void setRestart(Restart restart) { m_restart = std::move(restart); }
    // Set by an open that failed on a file in use, or an append that found a lock.
    bool networkError() const { return m_networkError; }
    void clearNetworkError() { m_networkError = false; }
    // 1 once a hard error was handled; the program's exit code.
    int exitCode() const { return m_exitCode; }
    int handledErrors() const { return m_handled; }

    // True when the error was defaulted (the program goes on as if nothing happened).
    bool XSERROR(const RuntimeError &error);

private:
    Restart m_restart;
    bool m_networkError = false;
    int m_exitCode = 0;
    int m_handled = 0;
};

// Installs the handler for the application (called once at start).
void ERRORSYS(ErrorHandler::Restart restart);

// The application of every GUI program: errors escaping an event handler reach XSERROR,
// and a write past the file-size limit fails instead of ending the program.
class VelmorApplication : public QApplication {
public:
    VelmorApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
    // app.exec(), or 1 when a hard error was handled during the run.
    int run();
};

} // namespace velmor
