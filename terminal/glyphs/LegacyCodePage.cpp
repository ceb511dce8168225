/*
 * Converts text between UTF-8 and a terminal's code page through iconv. Opening a page checks that
 * both directions exist and probes which bytes start a two-byte character; that table then steers
 * the splitting of text and the skipping of bad pairs. A page keeps only its name and the table,
 * and each conversion opens its own iconv descriptor, so no conversion state passes from one call
 * to the next.
 */
#include "LegacyCodePage.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>

namespace velmor::glyphs {

namespace {

// One iconv conversion, closed again when it goes out of scope.
class Converter {
public:
    Converter(const char *to, const char *from) : m_cd(iconv_open(to, from)) {}
    ~Converter()
    {
        if (isOpen())
            iconv_close(m_cd);
    }
    // A copy would close the same descriptor twice.
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;

    bool isOpen() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

    // Converts the whole input; at every sequence it cannot convert, skip(in, left) tells how
    // many input bytes to pass over and a '?' is written in their place.
    template <typename Skip>
    std::string convert(std::string_view input, Skip skip) const
    {
        std::string output;
        char buffer[256];
        char *in = const_cast<char *>(input.data());
        std::size_t inLeft = input.size();
        while (inLeft > 0) {
            char *out = buffer;
            std::size_t outLeft = sizeof buffer;
            const std::size_t done = iconv(m_cd, &in, &inLeft, &out, &outLeft);
            // iconv may have converted part of the input before it stopped, so the output is kept
            // before the error is looked at.
            output.append(buffer, static_cast<std::size_t>(out - buffer));
            // E2BIG only means the 256-byte buffer is full; in and inLeft have moved on, and the
            // next round continues from there.
            if (done != static_cast<std::size_t>(-1) || errno == E2BIG)
                continue;
            // At least one byte is passed over, or the loop would never end, and never more than
            // remain.
            const std::size_t passOver = std::min(inLeft, std::max<std::size_t>(1, skip(in, inLeft)));
            in += passOver;
            inLeft -= passOver;
            output.push_back('?');
            // Returns the descriptor to its initial state, so the bad sequence does not affect
            // what follows.
            iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        }
        return output;
    }

    // The result of converting exactly these bytes: the error number, 0 when they converted.
    int probe(std::string_view input, std::string *output) const
    {
        char buffer[16];
        char *in = const_cast<char *>(input.data());
        std::size_t inLeft = input.size();
        char *out = buffer;
        std::size_t outLeft = sizeof buffer;
        // The same descriptor probes many bytes in turn, so each probe starts from the initial
        // state.
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        const std::size_t done = iconv(m_cd, &in, &inLeft, &out, &outLeft);
        // EINVAL is iconv's error for input that ends inside a character, which open relies on to
        // find lead bytes; EILSEQ means an invalid sequence.
        const int error = done == static_cast<std::size_t>(-1) ? errno : (inLeft > 0 ? EINVAL : 0);
        if (output)
            output->assign(buffer, static_cast<std::size_t>(out - buffer));
        return error;
    }

private:
    iconv_t m_cd;
};

// Length of the UTF-8 sequence starting at p, 1 for a byte that starts none.
std::size_t utf8SequenceLength(const char *p, std::size_t left)
{
    const auto lead = static_cast<unsigned char>(*p);
    // Used as the skip rule for UTF-8 input: a whole valid sequence the code page lacks, such as
    // E2 80 9C, becomes one '?' and not three. Continuation bytes and values from 0xF8 count as
    // one byte.
    const std::size_t length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF8 ? 4 : 1;
    if (length > left)
        return 1;
    // A sequence broken by another character skips only its first byte, so the character after it
    // survives.
    for (std::size_t i = 1; i < length; ++i)
        if ((static_cast<unsigned char>(p[i]) & 0xC0) != 0x80)
            return 1;
    return length;
}

} // namespace

std::optional<LegacyCodePage> LegacyCodePage::open(const std::string &name)
{
    // Naming the byte order keeps iconv from writing a byte order mark, which would spoil the
    // four-byte check in character.
    const Converter toUtf32(("UTF-32LE"), name.c_str());
    const Converter fromUtf8(name.c_str(), "UTF-8");
    if (!toUtf32.isOpen() || !fromUtf8.isOpen())
        return std::nullopt;
    LegacyCodePage page(name);
    // A byte that the converter finds incomplete on its own opens a two-byte character.
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        const char single = static_cast<char>(byte);
        // Bytes below 0x80 are not probed and stay false, so ASCII is treated as single-byte in
        // every page.
        page.m_leadBytes[byte] = toUtf32.probe(std::string_view(&single, 1), nullptr) == EINVAL;
    }
    return page;
}

bool LegacyCodePage::hasDoubleByteCharacters() const
{
    return std::find(m_leadBytes.begin(), m_leadBytes.end(), true) != m_leadBytes.end();
}

std::string LegacyCodePage::fromUtf8(std::string_view utf8) const
{
    const Converter converter(m_name.c_str(), "UTF-8");
    return converter.convert(utf8, utf8SequenceLength);
}

std::string LegacyCodePage::toUtf8(std::string_view legacy) const
{
    const Converter converter("UTF-8", m_name.c_str());
    return converter.convert(legacy, [this](const char *p, std::size_t left) -> std::size_t {
        // Passing over a whole bad pair keeps its trail byte from being read as a character of its
        // own. A lead byte at the very end is skipped alone.
        return isLeadByte(static_cast<std::uint8_t>(*p)) && left >= 2 ? 2 : 1;
    });
}

std::optional<char32_t> LegacyCodePage::character(std::uint8_t lead, std::uint8_t trail) const
{
    if (!isLeadByte(lead))
        return std::nullopt;
    const Converter converter("UTF-32LE", m_name.c_str());
    const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
    std::string utf32;
    // Four bytes are exactly one UTF-32 character; a pair that converts to more than one is
    // refused.
    if (converter.probe(std::string_view(pair, 2), &utf32) != 0 || utf32.size() != 4)
        return std::nullopt;
    const auto *b = reinterpret_cast<const unsigned char *>(utf32.data());
    // Putting the bytes together by hand works on hosts of either byte order: 14 04 00 00 gives
    // 0x0414. The cast of the top byte avoids shifting into the sign bit of an int.
    return static_cast<char32_t>(b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<char32_t>(b[3]) << 24));
}

} // namespace velmor::glyphs
