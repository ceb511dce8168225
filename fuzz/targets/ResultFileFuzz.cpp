// The controller's result file as the main program reads it back: decoded from its code
// page, cleaned, and each line taken as a punch of the download; read again in pieces of
// a size the input chooses, small enough that lines run over several of them.

#include "FuzzTarget.h"
#include "PunchLines.h"
#include "ResultFile.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace velmor;
    fuzz::FuzzInput input(data, size);
    const qint64 piece = 1 + input.byte() % 64;
    const QByteArray bytes = input.restBytes();
    const QString path = QString::fromStdString(
        fuzz::writeInputFile("result.txt", reinterpret_cast<const std::uint8_t *>(bytes.constData()),
                             static_cast<std::size_t>(bytes.size())));
    const std::optional<QString> text = readResultFile(path);
    const QString decoded = decodeResultText(bytes);
    cleanTerminalText(decoded);
    if (text)
        for (const QString &line : text->split(QStringLiteral("\r\n")))
            downloadLine(line, QStringLiteral("007"));
    // Read in pieces, as a download reads it, the file gives the same lines.
    if (const auto file = ResultFileText::open(path); file && text) {
        const QStringList whole = text->split(QStringLiteral("\r\n"));
        ResultLines lines(*file, 0, piece);
        QStringView line;
        qsizetype i = 0;
        while (lines.next(line))
            if (i >= whole.size() || line != whole[i++])
                std::abort();
        if (i != whole.size() || lines.failed())
            std::abort();
    }
    return 0;
}
