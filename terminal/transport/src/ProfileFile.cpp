/*
 * Reads an INI file into ordered sections and entries, answers lookups from memory and writes the
 * text anew on saving. `setString` changes memory only, so a change is lost without `save`.
 * Comments, blank lines, lines without "=" and entries ahead of the first section are not loaded,
 * and saving therefore drops them.
 */
#include "ProfileFile.h"

#include "vemlink/FileReplace.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace vemlink {

namespace {

std::string trim(const std::string &s)
{
    // Also removes the '\r' that CRLF files keep in binary mode.
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

bool sameName(const std::string &a, const std::string &b)
{
    // Sizes are compared first because this form of `std::equal` would otherwise read past a
    // shorter `b`.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

ProfileFile::ProfileFile(std::string path) : m_path(std::move(path))
{
    std::ifstream in(m_path, std::ios::binary);
    if (!in)
        return;
    m_exists = true;
    std::string line;
    while (std::getline(in, line)) {
        line = trim(line);
        if (line.empty() || line[0] == ';')
            continue;
        if (line.front() == '[') {
            const auto close = line.find(']');
            // Without a closing bracket the rest of the line is the name, so "[Ports" still opens
            // "Ports".
            m_sections.push_back({trim(line.substr(1, close == std::string::npos ? std::string::npos : close - 1)), {}});
            continue;
        }
        const auto eq = line.find('=');
        if (eq == std::string::npos || m_sections.empty())
            continue;
        // Splits at the first "=", so "a = b=c" gives key "a" and value "b=c".
        m_sections.back().entries.push_back({trim(line.substr(0, eq)), trim(line.substr(eq + 1))});
    }
}

const ProfileFile::Entry *ProfileFile::find(const std::string &section, const std::string &key) const
{
    // When a section name occurs twice, the search goes on into the later one, and the first
    // matching key wins.
    for (const auto &s : m_sections) {
        if (!sameName(s.name, section))
            continue;
        for (const auto &e : s.entries)
            if (sameName(e.key, key))
                return &e;
    }
    return nullptr;
}

std::string ProfileFile::getString(const std::string &section, const std::string &key,
                                   const std::string &fallback) const
{
    const Entry *e = find(section, key);
    return e ? e->value : fallback;
}

int ProfileFile::getInt(const std::string &section, const std::string &key, int fallback) const
{
    const Entry *e = find(section, key);
    if (!e)
        return fallback;
    return static_cast<int>(std::strtol(e->value.c_str(), nullptr, 10));
}

void ProfileFile::setString(const std::string &section, const std::string &key, const std::string &value)
{
    auto s = std::find_if(m_sections.begin(), m_sections.end(),
                          [&](const Section &x) { return sameName(x.name, section); });
    if (s == m_sections.end()) {
        m_sections.push_back({section, {}});
        // Fetched again because `push_back` can move the sections and invalidate `s`.
        s = std::prev(m_sections.end());
    }
    for (auto &e : s->entries) {
        if (sameName(e.key, key)) {
            e.value = value;
            return;
        }
    }
    s->entries.push_back({key, value});
}

bool ProfileFile::save(bool privateFile) const
{
    std::ostringstream text;
    for (const auto &s : m_sections) {
        text << '[' << s.name << "]\n";
        for (const auto &e : s.entries)
            text << e.key << '=' << e.value << '\n';
    }
    // Written beside its place and renamed over it, never through a link.
    return replaceFileWhole(m_path, text.str(), privateFile ? 0600 : 0644);
}

} // namespace vemlink
