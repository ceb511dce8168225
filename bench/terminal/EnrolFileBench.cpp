// The USB-stick enrolment file through the command library: building a full image of 3000
// named users (double-byte names, so every name looks up and shares glyphs) with 10000
// cards and writing it, and reading such a file back record by record with the names.

#include "ondrasil/OndrasilText.h"
#include "ondrasil/OndrasilTuning.h"
#include "ondrasil/ondrasil.h"

#include <benchmark/benchmark.h>
#include <iconv.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kUsers = 3000;
constexpr int kCards = 10000;

// The names as callers give them: UTF-8.
std::string toUtf8(const std::string &legacy)
{
    iconv_t cd = iconv_open("UTF-8", "CP936");
    std::string out(legacy.size() * 3 + 1, '\0');
    char *in = const_cast<char *>(legacy.data());
    char *to = out.data();
    std::size_t inLeft = legacy.size(), outLeft = out.size();
    iconv(cd, &in, &inLeft, &to, &outLeft);
    iconv_close(cd);
    out.resize(out.size() - outLeft);
    return out;
}

// Five characters of CP936 out of 1500 (lead 0xB0 to 0xBE, trail 0xA1 to 0xFE), in UTF-8.
std::vector<std::string> names()
{
    std::vector<std::string> list;
    for (int user = 0; user < kUsers; ++user) {
        std::string legacy;
        for (int k = 0; k < 5; ++k) {
            const int character = (user * 7 + k * 311) % 1500;
            legacy += static_cast<char>(0xB0 + character / 94);
            legacy += static_cast<char>(0xA1 + character % 94);
        }
        list.push_back(toUtf8(legacy));
    }
    return list;
}

std::string temporaryFile()
{
    char pattern[] = "/tmp/enrol-bench-XXXXXX";
    const int fd = ::mkstemp(pattern);
    if (fd >= 0)
        ::close(fd);
    return std::string(pattern) + ".dat";
}

void buildImage(const std::vector<std::string> &userNames, const std::string &path)
{
    for (int card = 0; card < kCards; ++card) {
        const int user = card % kUsers;
        QW_USBSetOneEnrollData(0, user + 1, 11, 0, nullptr, card, 1,
                               card < kUsers ? userNames[static_cast<std::size_t>(user)].c_str() : nullptr);
    }
    QW_USBWriteAllEnrollDataToFile(0, path.c_str());
}

void BM_BuildAndWriteFullImage(benchmark::State &state)
{
    ondrasil::setLegacyCodePage("CP936");
    const auto userNames = names();
    const std::string path = temporaryFile();
    for (auto _ : state)
        buildImage(userNames, path);
    state.SetItemsProcessed(state.iterations() * kCards);
    std::remove(path.c_str());
}
BENCHMARK(BM_BuildAndWriteFullImage)->Unit(benchmark::kMillisecond);

void BM_ReadFullImageWithNames(benchmark::State &state)
{
    ondrasil::setLegacyCodePage("CP936");
    const std::string path = temporaryFile();
    buildImage(names(), path);
    std::vector<char> name(ondrasil::kUserNameTextLength + 1);
    for (auto _ : state) {
        QW_USBReadAllEnrollDataFromFile(0, path.c_str());
        int32_t enrol, backup, privilege, value, enabled;
        char *pointer = name.data();
        int records = 0;
        while (QW_USBGetOneEnrollData(0, &enrol, &backup, &privilege, nullptr, &value, &enabled, &pointer) == QW_OK)
            ++records;
        benchmark::DoNotOptimize(records);
    }
    state.SetItemsProcessed(state.iterations() * kCards);
    std::remove(path.c_str());
}
BENCHMARK(BM_ReadFullImageWithNames)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
