// The workbook a table is sent to the spreadsheet program in: the input is the title, the
// headers and the rows (UTF-8 texts separated by 0x1F, after two bytes that choose the
// number of columns and the header row). A workbook the writer refuses (a cell it cannot
// hold whole) is fine; one it writes is read back as a spreadsheet program reads it
// (shared strings, "_xHHHH_" escapes) and every cell must hold the text it was given.

#include "FuzzTarget.h"
#include "WorkbookReadBack.h"
#include "exports/Workbook.h"

#include <QFile>
#include <QHash>
#include <QXmlStreamReader>

#include <unzip.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

using Cells = QHash<QString, QString>; // by cell name ("B7")

[[noreturn]] void fault(const QString &what)
{
    std::fprintf(stderr, "%s\n", qPrintable(what));
    std::abort();
}

QString cellName(int row, int column)
{
    QString letters;
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QLatin1Char(char('A' + (c - 1) % 26)));
    return letters + QString::number(row + 1);
}

// A member of the workbook, read whole by the zip reader in this process (an unzip
// program per member cost more than the writing): the book must open as a zip, hold the
// member and give it whole, its checksum matching.
QByteArray member(const QString &book, const QString &name)
{
    const QByteArray path = QFile::encodeName(book);
    const std::unique_ptr<void, int (*)(unzFile)> zip(unzOpen64(path.constData()), unzClose);
    if (!zip)
        fault(QStringLiteral("the workbook is no zip file"));
    if (unzLocateFile(zip.get(), name.toUtf8().constData(), 1) != UNZ_OK)
        fault(name + QStringLiteral(" is not in the workbook"));
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(zip.get(), &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK ||
        unzOpenCurrentFile(zip.get()) != UNZ_OK)
        fault(name + QStringLiteral(" cannot be opened in the workbook"));
    QByteArray bytes;
    char piece[65536];
    int read = 0;
    while ((read = unzReadCurrentFile(zip.get(), piece, sizeof piece)) > 0)
        bytes.append(piece, read);
    const int closed = unzCloseCurrentFile(zip.get()); // checks the checksum of a member read whole
    if (read < 0 || closed != UNZ_OK || static_cast<ZPOS64_T>(bytes.size()) != info.uncompressed_size)
        fault(QStringLiteral("%1 cannot be read from the workbook: read %2, closed %3, %4 of %5 bytes")
                  .arg(name)
                  .arg(read)
                  .arg(closed)
                  .arg(bytes.size())
                  .arg(info.uncompressed_size));
    return bytes;
}

QStringList sharedStrings(const QByteArray &xml)
{
    QString xmlError;
    const QStringList strings = velmor::reports::test::workbookSharedStrings(xml, &xmlError);
    if (!xmlError.isEmpty())
        fault(QStringLiteral("the shared strings are no XML: ") + xmlError);
    return strings;
}

Cells sheetCells(const QByteArray &xml, const QStringList &strings)
{
    Cells cells;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement() || reader.name() != QLatin1String("c"))
            continue;
        const QString name = reader.attributes().value(QLatin1String("r")).toString();
        const QString type = reader.attributes().value(QLatin1String("t")).toString();
        QString value;
        while (!(reader.isEndElement() && reader.name() == QLatin1String("c")) && !reader.atEnd()) {
            reader.readNext();
            if (reader.isStartElement() && (reader.name() == QLatin1String("v") || reader.name() == QLatin1String("t")))
                value += reader.readElementText();
        }
        if (type == QLatin1String("s")) {
            bool ok = false;
            const int index = value.toInt(&ok);
            if (!ok || index < 0 || index >= strings.size())
                fault(QStringLiteral("cell %1 names no shared string").arg(name));
            cells.insert(name, strings.at(index));
        } else {
            cells.insert(name, velmor::reports::test::workbookUnescaped(value));
        }
    }
    if (reader.hasError())
        fault(QStringLiteral("the sheet is no XML: ") + reader.errorString());
    return cells;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace velmor;
    // The writer builds each book in a temporary folder of its own: that folder goes where
    // the book goes, in memory when the machine has it.
    static const bool tempInWorkFolder = qputenv("TMPDIR", QByteArray::fromStdString(fuzz::workFolder()));
    (void)tempInWorkFolder;
    fuzz::FuzzInput input(data, size);
    const int columns = input.byte() % 4 + 1;
    const int headerChoice = input.byte() % 4;
    const int headerRow = headerChoice == 3 ? -1 : headerChoice;
    QStringList texts;
    for (const QByteArray &part : input.restBytes().split('\x1f'))
        texts.append(QString::fromUtf8(part));
    if (texts.size() > 200)
        return 0; // a few rows show what a cell can hold; more only take time
    const QString title = texts.value(0);
    const QStringList headers = texts.mid(1, columns);
    QList<QStringList> rows;
    for (qsizetype at = 1 + columns; at < texts.size(); at += columns)
        rows.append(texts.mid(at, columns));

    const QString book = QString::fromStdString(fuzz::writeInputFile("book.xlsx", nullptr, 0));
    QString why;
    if (!reports::writeWorkbook(book, QStringLiteral("Hoja"), title, headers, rows, &why, headerRow))
        return 0; // refused, with its reason: nothing is claimed of the file

    // What every cell must hold: the writes in their order, an empty text writing nothing.
    Cells expected;
    int row = 0;
    if (!title.trimmed().isEmpty())
        expected.insert(cellName(row++, 0), title);
    if (headerRow >= 0)
        row = headerRow;
    for (int c = 0; c < headers.size(); ++c)
        if (!headers.at(c).isEmpty())
            expected.insert(cellName(row, c), headers.at(c));
    ++row;
    for (const QStringList &r : rows) {
        for (int c = 0; c < r.size(); ++c)
            if (!r.at(c).isEmpty())
                expected.insert(cellName(row, c), r.at(c));
        ++row;
    }
    const QByteArray stringsXml = expected.isEmpty() ? QByteArray() : member(book, QStringLiteral("xl/sharedStrings.xml"));
    const Cells read = sheetCells(member(book, QStringLiteral("xl/worksheets/sheet1.xml")), sharedStrings(stringsXml));
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        if (read.value(it.key()) != it.value())
            fault(QStringLiteral("cell %1: written \"%2\", read \"%3\"").arg(it.key(), it.value(), read.value(it.key())));
    for (auto it = read.cbegin(); it != read.cend(); ++it)
        if (!expected.contains(it.key()))
            fault(QStringLiteral("cell %1 holds \"%2\", never written").arg(it.key(), it.value()));
    QFile::remove(book);
    return 0;
}
