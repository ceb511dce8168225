// Lines of the terminals' log files (USB stick and web page) as the import reads them.

#include "FuzzTarget.h"
#include "PunchLines.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace velmor;
    fuzz::FuzzInput input(data, size);
    const std::uint8_t choice = input.byte();
    const QString text = input.restLatin1();
    const FileLayout layouts[] = {FileLayout::UsbDat, FileLayout::Txt, FileLayout::WebDat};
    const FileLayout layout = layouts[choice % 3];
    const QString device = choice & 4 ? QString() : QStringLiteral("001");
    for (const QString &line : text.split(QStringLiteral("\r\n")))
        fileLine(layout, line, device);
    fileLines(text);
    return 0;
}
