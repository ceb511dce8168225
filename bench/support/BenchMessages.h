#pragma once
// The message service of the benchmarks: nobody answers a box on a benchmark's screen, so
// a stop box (a statement that failed, a file that could not be read) ends the benchmark
// at once with its message on standard error instead of waiting for an answer that never
// comes. Information goes to standard error too; questions are answered yes. Installed
// for as long as it lives.

#include "ui/MessageService.h"

#include <cstdio>
#include <cstdlib>

namespace velmor::bench {

class EndOnStop : public MessageService {
public:
    EndOnStop() { setMessageService(this); }
    ~EndOnStop() override { setMessageService(nullptr); }
    EndOnStop(const EndOnStop &) = delete;
    EndOnStop &operator=(const EndOnStop &) = delete;

    void stop(const QString &title, const QString &text) override
    {
        std::fflush(stdout);
        std::fprintf(stderr, "stop (%s): %s\nthe benchmark ends here: its figures would not be the path's\n",
                     qPrintable(title.trimmed()), qPrintable(text));
        std::fflush(stderr);
        // From whichever thread showed it, at once: the rest of the run would wait on it.
        std::_Exit(1);
    }
    void info(const QString &title, const QString &text) override
    {
        std::fprintf(stderr, "info (%s): %s\n", qPrintable(title.trimmed()), qPrintable(text));
    }
    bool ask(const QString &, const QString &) override { return true; }
};

} // namespace velmor::bench
