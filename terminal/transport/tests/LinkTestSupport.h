/*
 * Gives each test a folder of its own, byte-exact file access, a log fed through a progress
 * callback, a CPU time reading and repeatable data. Lifetimes matter: the folder vanishes with its
 * TempFolder, and a sink points into its ProgressLog, so both must outlive the links using them.
 * The remaining helpers keep no state.
 */
#pragma once
// Shared pieces of the link test suites: a temporary folder, a ports profile pointing
// COM ports at the emulator's lines, progress recording and process CPU time.

#include "vemlink/LinkHooks.h"

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace linktest {

class TempFolder {
public:
    TempFolder()
    {
        // mkdtemp replaces the X characters in place, so this must be a writable array, not a
        // pointer to a literal.
        char pattern[] = "/tmp/vemlink-test-XXXXXX";
        m_path = ::mkdtemp(pattern);
    }
    ~TempFolder()
    {
        std::error_code ignored;
        // The overload with an error code keeps a failed removal from throwing out of the
        // destructor.
        std::filesystem::remove_all(m_path, ignored);
    }
    TempFolder(const TempFolder &) = delete;
    TempFolder &operator=(const TempFolder &) = delete;

    std::string file(const std::string &name) const { return m_path + "/" + name; }
    const std::string &path() const { return m_path; }

private:
    std::string m_path;
};

inline void writeFile(const std::string &path, const std::string &text)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Records the progress messages of a transfer.
struct ProgressLog {
    std::vector<int> percents;
    std::vector<unsigned> messages;
    vemlink::LinkProgress sink()
    {
        vemlink::LinkProgress progress;
        progress.context = this;
        progress.report = [](void *context, unsigned message, int percent) {
            auto *self = static_cast<ProgressLog *>(context);
            self->messages.push_back(message);
            self->percents.push_back(percent);
        };
        return progress;
    }
};

inline double processCpuSeconds()
{
    // Counts all threads of the process; time spent asleep adds nothing.
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

inline std::vector<std::uint8_t> patternBytes(std::size_t n, unsigned seed = 7)
{
    std::vector<std::uint8_t> bytes(n);
    unsigned x = seed;
    for (auto &b : bytes) {
        x = x * 1103515245u + 12345u;
        // Takes bits 16 to 23, because the lowest bits of such a generator repeat after a few
        // steps. The same seed gives the same bytes.
        b = static_cast<std::uint8_t>(x >> 16);
    }
    return bytes;
}

} // namespace linktest
