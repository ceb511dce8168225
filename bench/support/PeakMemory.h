#pragma once
// The growth of this process's peak resident memory over a piece of work: the kernel's
// peak mark is reset before the work (Linux "clear_refs"), and the peak after it is taken
// less the resident memory before it. Where the mark cannot be reset, the growth counts
// from the resident memory before the work to the peak of the whole process so far.

#include <cstdio>
#include <cstring>

namespace velmor::bench {

// A "VmRSS" or "VmHWM" line of /proc/self/status, in KiB; 0 when not found.
inline long statusKiB(const char *field)
{
    std::FILE *f = std::fopen("/proc/self/status", "r");
    if (!f)
        return 0;
    char line[256];
    long kib = 0;
    const std::size_t n = std::strlen(field);
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, field, n) == 0 && line[n] == ':') {
            std::sscanf(line + n + 1, "%ld", &kib);
            break;
        }
    std::fclose(f);
    return kib;
}

class PeakMemory {
public:
    // Call just before the work.
    void start()
    {
        if (std::FILE *f = std::fopen("/proc/self/clear_refs", "w")) {
            std::fputs("5", f);
            std::fclose(f);
        }
        m_before = statusKiB("VmRSS");
    }
    // Call just after it: the MiB the peak rose above the resident memory at start().
    double growthMiB() const
    {
        const long peak = statusKiB("VmHWM");
        return peak > m_before ? double(peak - m_before) / 1024.0 : 0.0;
    }

private:
    long m_before = 0;
};

} // namespace velmor::bench
