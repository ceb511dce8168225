#pragma once
// The code page in which terminals store names and messages (Windows-1252 for the Western
// terminals, a double-byte code page such as CP936 for East Asian ones), converted with iconv.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmor::glyphs {

inline constexpr const char *kDefaultCodePage = "WINDOWS-1252";

class LegacyCodePage {
public:
    // Nothing when iconv does not know the name.
    static std::optional<LegacyCodePage> open(const std::string &name);

    const std::string &name() const { return m_name; }

    // UTF-8 text into code-page bytes; a character the code page lacks, or a byte that is
    // not UTF-8, becomes '?'.
    std::string fromUtf8(std::string_view utf8) const;
    // Code-page bytes into UTF-8; a byte or pair the code page does not define becomes '?'.
    std::string toUtf8(std::string_view legacy) const;

    // True when the byte starts a two-byte character of this code page. Single-byte code
    // pages have no such bytes.
    bool isLeadByte(std::uint8_t byte) const { return m_leadBytes[byte]; }
    bool hasDoubleByteCharacters() const;
    // The character of a two-byte code, or nothing when the code page does not define it.
    std::optional<char32_t> character(std::uint8_t lead, std::uint8_t trail) const;

private:
    explicit LegacyCodePage(std::string name) : m_name(std::move(name)) {}

    std::string m_name;
    std::array<bool, 256> m_leadBytes{};
};

} // namespace velmor::glyphs
