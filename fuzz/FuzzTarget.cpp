/*
 * Gives each process a private folder for the files that targets pass to parsers, and removes it
 * at exit. writeInputFile notes each path in a process-wide registry before writing it, and an
 * exit handler deletes the noted files. Folder choice and creation are kept in local statics.
 */
#include "FuzzTarget.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace velmor::fuzz {

namespace {

// The files this process wrote, removed with their folder when it ends.
class InputFiles {
public:
    static InputFiles &instance()
    {
        static InputFiles *files = [] {
            auto *made = new InputFiles; // left to the end of the process, past static destruction
            std::atexit([] { InputFiles::instance().removeAll(); });
            return made;
        }();
        return *files;
    }
    void add(const std::string &path)
    {
        std::lock_guard lock(m_mutex);
        // A set, so a name rewritten for every input stays one entry.
        m_paths.insert(path);
    }
    void removeAll()
    {
        std::lock_guard lock(m_mutex);
        // Files go first, because rmdir removes only an empty folder.
        for (const std::string &path : m_paths)
            std::remove(path.c_str());
        m_paths.clear();
        ::rmdir(inputFolder().c_str());
    }

private:
    std::mutex m_mutex;
    std::set<std::string> m_paths;
};

} // namespace

std::string workFolder()
{
    static const std::string folder = [] {
        const char *given = std::getenv("TMPDIR");
        if (given && *given)
            return std::string(given);
        if (::access("/dev/shm", W_OK | X_OK) == 0)
            return std::string("/dev/shm");
        return std::string("/tmp");
    }();
    return folder;
}

std::string inputFolder()
{
    static const std::string folder = [] {
        const std::string made = workFolder() + "/velmor-fuzz-" + std::to_string(::getpid());
        ::mkdir(made.c_str(), 0700);
        return made;
    }();
    return folder;
}

std::string writeInputFile(const char *name, const std::uint8_t *data, std::size_t size)
{
    // inputFolder() must run before the registry's first use: exit work runs in reverse order, so
    // removeAll() still finds the folder's static string alive.
    const std::string path = inputFolder() + "/" + name;
    InputFiles::instance().add(path);
    if (std::FILE *file = std::fopen(path.c_str(), "wb")) {
        if (size > 0)
            std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    return path;
}

} // namespace velmor::fuzz
