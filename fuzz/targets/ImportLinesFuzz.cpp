// A terminal's log file (USB stick and web page) as the import reads it: its bytes decoded
// by the import's reader, split into the memo's lines, each line taken as a punch of its
// layout. The same text behind each byte-order mark reads back the same, and every punch
// a line gives has a code of 8 digits, a real date and a real time.

#include "FuzzTarget.h"
#include "PunchImport.h"
#include "PunchLines.h"

#include <QStringEncoder>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace velmor;
    fuzz::FuzzInput input(data, size);
    const std::uint8_t choice = input.byte();
    const QString text = logFileText(input.restBytes());
    const FileLayout layouts[] = {FileLayout::UsbDat, FileLayout::Txt, FileLayout::WebDat};
    const FileLayout layout = layouts[choice % 3];
    const QString device = choice & 4 ? QString() : QStringLiteral("001");

    if (text.isValidUtf16()) {
        struct Mark {
            const char *bytes;
            QStringConverter::Encoding encoding;
        };
        for (const Mark &m : {Mark{"\xEF\xBB\xBF", QStringConverter::Utf8}, Mark{"\xFF\xFE", QStringConverter::Utf16LE},
                              Mark{"\xFE\xFF", QStringConverter::Utf16BE}}) {
            QStringEncoder encode(m.encoding, QStringConverter::Flag::Stateless);
            const QByteArray marked = QByteArray(m.bytes) + QByteArray(encode(text));
            if (logFileText(marked) != text)
                std::abort();
        }
    }
    for (const QString &line : fileLines(text)) {
        const std::optional<RawPunch> punch = fileLine(layout, line, device);
        if (!punch)
            continue;
        if (employeeCode8(punch->code) != punch->code || !isRealDate(punch->date) || !isRealTime(punch->time)
            || punch->device != device)
            std::abort();
    }
    return 0;
}
