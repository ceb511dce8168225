#pragma once
// The peak resident memory of a program this process starts once (the controller, say),
// taken from that process itself while it runs: a watching thread finds the child of this
// process that runs the program and reads the kernel's peak mark of it ("VmHWM" of
// /proc/PID/status) every few milliseconds until it ends. The mark only grows, so the last
// reading is its peak but for the last few milliseconds of its life.

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

namespace velmor::bench {

class ChildPeakWatch {
public:
    // `program`: the name the child runs under (its "comm", at most 15 characters).
    explicit ChildPeakWatch(std::string program) : m_program(std::move(program)), m_thread([this] { watch(); }) {}
    ~ChildPeakWatch()
    {
        m_stop = true;
        m_thread.join();
    }
    ChildPeakWatch(const ChildPeakWatch &) = delete;
    ChildPeakWatch &operator=(const ChildPeakWatch &) = delete;

    // The child's peak so far, in MiB (0 when it was not seen).
    double peakMiB() const { return double(m_peakKiB.load()) / 1024.0; }

private:
    // The first such child only: the watch is made around the one start of the program.
    void watch()
    {
        using namespace std::chrono_literals;
        pid_t child = 0;
        while (!m_stop && (child = findChild()) <= 0)
            std::this_thread::sleep_for(1ms);
        for (long kib; !m_stop && (kib = peakOf(child)) > 0;) {
            m_peakKiB = std::max(m_peakKiB.load(), kib);
            std::this_thread::sleep_for(2ms);
        }
    }

    // A child of this process that runs the program (and is not a zombie), or 0.
    pid_t findChild() const
    {
        const pid_t self = getpid();
        pid_t found = 0;
        DIR *proc = opendir("/proc");
        if (!proc)
            return 0;
        while (const dirent *e = readdir(proc)) {
            if (e->d_name[0] < '1' || e->d_name[0] > '9')
                continue;
            char path[300];
            std::snprintf(path, sizeof path, "/proc/%s/stat", e->d_name);
            std::FILE *f = std::fopen(path, "r");
            if (!f)
                continue;
            char line[512] = {};
            const bool read = std::fgets(line, sizeof line, f) != nullptr;
            std::fclose(f);
            // "pid (comm) state ppid ..."; the name may hold spaces, up to the last ')'.
            const char *open = std::strchr(line, '(');
            const char *close = std::strrchr(line, ')');
            if (!read || !open || !close || close < open)
                continue;
            char state = 0;
            int parent = 0;
            if (std::sscanf(close + 1, " %c %d", &state, &parent) != 2 || parent != self || state == 'Z')
                continue;
            if (std::string(open + 1, close) == m_program) {
                found = pid_t(std::atoi(e->d_name));
                break;
            }
        }
        closedir(proc);
        return found;
    }

    // The child's "VmHWM" in KiB; 0 once it ended (a zombie has none).
    static long peakOf(pid_t child)
    {
        char path[64];
        std::snprintf(path, sizeof path, "/proc/%d/status", int(child));
        std::FILE *f = std::fopen(path, "r");
        if (!f)
            return 0;
        char line[256];
        long kib = 0;
        while (std::fgets(line, sizeof line, f))
            if (std::strncmp(line, "VmHWM:", 6) == 0) {
                std::sscanf(line + 6, "%ld", &kib);
                break;
            }
        std::fclose(f);
        return kib;
    }

    const std::string m_program;
    std::atomic<bool> m_stop{false};
    std::atomic<long> m_peakKiB{0};
    std::thread m_thread; // last: starts once the rest is made
};

} // namespace velmor::bench
