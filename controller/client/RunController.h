#pragma once
// How the main program runs the device-controller program for one operation and collects
// its result file.

#include "ControllerCommand.h"
#include "ResultFile.h"

#include <QString>

#include <functional>
#include <memory>

namespace velmor {

struct ControllerRunOptions {
    // The program to start; empty: "velcontroler" in the current directory, else beside the
    // running program, else on the search path.
    QString program;
    // Pause after the controller ended (0.5 s in the user check and the clock form).
    int pauseMs = 100;
    // Work of the caller that needs no result (a database connection made ready, say): it
    // runs at the start of the pause, which lasts whatever of pauseMs is left after it.
    std::function<void()> duringPause;
    // How long to look for "data.vel" after that, in steps of 0.1 s.
    int resultWaitMs = 3000;
    // False: "data.vel" is opened and left to the caller to read piece by piece (file),
    // instead of read whole into text.
    bool readWhole = true;
};

struct ControllerResult {
    bool ok = false; // false: nothing to read (the operator has been told)
    QString text;    // "data.vel" without its end-of-file byte
    std::shared_ptr<const ResultFileText> file; // the same, opened, where it is not read whole
};

// Erases "data.vel" (not for "HUEL"), starts the controller with its one argument, waits
// until it has ended, then waits a bounded time for "data.vel" and reads it whole (or opens it). Every
// failure shows one stop box and gives ok = false.
ControllerResult runController(const QString &verbName, const ControllerBlock &block,
                               const ControllerRunOptions &options = {});

// The controller program runController starts when no program is given.
QString controllerProgram();

inline constexpr const char *kControllerProgramName = "velcontroler";

} // namespace velmor
