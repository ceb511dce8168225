#include "FuzzTarget.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace velmor::fuzz {

std::string writeInputFile(const char *name, const std::uint8_t *data, std::size_t size)
{
    const char *folder = std::getenv("TMPDIR");
    const std::string path = std::string(folder && *folder ? folder : "/tmp") + "/velmor-fuzz-" +
                             std::to_string(::getpid()) + "-" + name;
    if (std::FILE *file = std::fopen(path.c_str(), "wb")) {
        if (size > 0)
            std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    return path;
}

} // namespace velmor::fuzz
