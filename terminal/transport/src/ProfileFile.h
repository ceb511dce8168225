#pragma once
// A small profile (INI) file: sections of "key=value" lines, names compared without
// regard to case, written back with its other sections and keys kept in order.

#include <string>
#include <vector>

namespace vemlink {

class ProfileFile {
public:
    // A missing or unreadable file reads as empty.
    explicit ProfileFile(std::string path);

    bool exists() const { return m_exists; }
    // The value, or `fallback` when the key is missing.
    std::string getString(const std::string &section, const std::string &key, const std::string &fallback) const;
    // A profile integer: the leading decimal number of the value (0 when it has none),
    // `fallback` when the key is missing.
    int getInt(const std::string &section, const std::string &key, int fallback) const;
    void setString(const std::string &section, const std::string &key, const std::string &value);
    // Writes the whole file; `privateFile` creates it readable by its owner only.
    bool save(bool privateFile = false) const;

private:
    struct Entry {
        std::string key;
        std::string value;
    };
    struct Section {
        std::string name;
        std::vector<Entry> entries;
    };
    const Entry *find(const std::string &section, const std::string &key) const;

    std::string m_path;
    bool m_exists = false;
    std::vector<Section> m_sections;
};

} // namespace vemlink
