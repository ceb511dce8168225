/*
 * Reads a PDF back through the command line tools pdftotext and pdfinfo, so that tests judge the
 * written file itself. A tool that is missing, fails or needs over 60 seconds gives an empty text
 * or -1.
 */
#include "PdfText.h"

#include <QProcess>
#include <QRegularExpression>

namespace velmor::reports::test {

QString pdfText(const QString &path, bool layout)
{
    QProcess p;
    QStringList args;
    if (layout)
        args << QStringLiteral("-layout");
    // The dash sends the text to standard output instead of a file.
    args << path << QStringLiteral("-");
    p.start(QStringLiteral("pdftotext"), args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

int pdfPageCount(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {path});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return -1;
    const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(QString::fromUtf8(p.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

} // namespace velmor::reports::test
