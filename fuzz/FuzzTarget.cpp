#include "FuzzTarget.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>
#include <unistd.h>

namespace velmor::fuzz {

namespace {

// The files this process wrote, removed when it ends.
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
        m_paths.insert(path);
    }
    void removeAll()
    {
        std::lock_guard lock(m_mutex);
        for (const std::string &path : m_paths)
            std::remove(path.c_str());
        m_paths.clear();
    }

private:
    std::mutex m_mutex;
    std::set<std::string> m_paths;
};

} // namespace

std::string writeInputFile(const char *name, const std::uint8_t *data, std::size_t size)
{
    const char *folder = std::getenv("TMPDIR");
    const std::string path = std::string(folder && *folder ? folder : "/tmp") + "/velmor-fuzz-" +
                             std::to_string(::getpid()) + "-" + name;
    InputFiles::instance().add(path);
    if (std::FILE *file = std::fopen(path.c_str(), "wb")) {
        if (size > 0)
            std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    return path;
}

} // namespace velmor::fuzz
