// The texts the spreadsheet exports write: no text adds markup (no tag or entity of its
// own), and every text reads back as it was (a lone UTF-16 half as the replacement
// character), decoded here as a reader of the file would.

#include "FuzzTarget.h"
#include "exports/HtmlExport.h"

#include <cstdlib>

namespace {

// The file's text as a reader takes it: Latin-1 bytes, the four entities, numeric references.
QString readBack(const QByteArray &bytes)
{
    QString out;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        if (c == '<' || c == '>' || c == '"')
            std::abort(); // markup of the text's own
        if (c != '&') {
            out += QChar(char16_t(static_cast<unsigned char>(c)));
            continue;
        }
        const qsizetype end = bytes.indexOf(';', i);
        if (end < 0)
            std::abort();
        const QByteArray entity = bytes.mid(i + 1, end - i - 1);
        if (entity == "amp")
            out += QLatin1Char('&');
        else if (entity == "lt")
            out += QLatin1Char('<');
        else if (entity == "gt")
            out += QLatin1Char('>');
        else if (entity == "quot")
            out += QLatin1Char('"');
        else if (entity.startsWith('#')) {
            bool ok = false;
            const uint code = entity.mid(1).toUInt(&ok);
            if (!ok || code <= 0xFF || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
                std::abort(); // a reference only for what the code page cannot hold, never a UTF-16 half
            // By hand: QString::fromUcs4 would take U+FEFF for a byte order mark and drop it.
            if (QChar::requiresSurrogates(code)) {
                out += QChar(QChar::highSurrogate(code));
                out += QChar(QChar::lowSurrogate(code));
            } else {
                out += QChar(char16_t(code));
            }
        } else {
            std::abort();
        }
        i = end;
    }
    return out;
}

// The text with every UTF-16 half that stands alone as the replacement character.
QString wellFormed(const QString &text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out += c;
            out += text.at(++i);
        } else if (c.isSurrogate()) {
            out += QChar(QChar::ReplacementCharacter);
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    velmor::fuzz::FuzzInput input(data, size);
    const QByteArray raw = input.restBytes();
    // The text as UTF-16 units, so lone halves and every plane come in.
    const QString text(reinterpret_cast<const QChar *>(raw.constData()), raw.size() / 2);
    if (readBack(velmor::reports::htmlEscaped(text)) != wellFormed(text))
        std::abort();
    return 0;
}
