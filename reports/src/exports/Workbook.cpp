#include "Workbook.h"

#include "FileWrite.h"
#include "WholeFile.h"

#include <QDesktopServices>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

#include <xlsxwriter.h>

#include <cerrno>

namespace velmor::reports {

namespace {
DesktopOpener &opener()
{
    static DesktopOpener o;
    return o;
}

bool fail(QString *why, const QString &text)
{
    if (why)
        *why = text;
    return false;
}

// "B7" for row 6, column 1 (both from 0).
QString cellName(lxw_row_t row, lxw_col_t column)
{
    QString letters;
    for (unsigned c = column + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QLatin1Char(char('A' + (c - 1) % 26)));
    return letters + QString::number(row + 1);
}

// The first character of the text that no XML file can hold, described ("un caracter
// nulo", "el caracter U+FFFF"); empty when there is none. The control characters below
// U+0020 other than NUL are held: the library writes them as "_xHHHH_".
QString unwritableCharacter(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c == 0)
            return QStringLiteral("un caracter nulo");
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            ++i; // a character beyond U+FFFF, whole
            continue;
        }
        if (QChar::isSurrogate(c) || c == 0xFFFE || c == 0xFFFF)
            return QStringLiteral("el caracter U+") + QString::number(c, 16).toUpper().rightJustified(4, QLatin1Char('0'));
    }
    return QString();
}

// A text that holds "_xHHHH_" would read back as the character HHHH: each underscore
// that opens such a sequence is written as the format's own escape of it, "_x005F_". The
// sequence may also end in a control character, which the library writes as "_xHHHH_".
QString escapedUnderscores(const QString &text)
{
    static const QRegularExpression opener(
        QStringLiteral("_(?=x[0-9A-Fa-f]{4}(?:_|[\\x{01}-\\x{08}\\x{0B}-\\x{1F}]))"));
    QString out = text;
    return out.replace(opener, QStringLiteral("_x005F_"));
}

// One sheet being written; the first refused write is kept and ends the work.
class SheetWriter {
public:
    SheetWriter(lxw_workbook *book, const QString &name)
    {
        const QByteArray sheetName = name.toUtf8();
        if (name.isEmpty() || workbook_validate_sheet_name(book, sheetName.constData()) != LXW_NO_ERROR) {
            m_error = QStringLiteral("la hoja no puede llamarse \"%1\" (de 1 a 31 caracteres, sin []:*?/\\)").arg(name);
            return;
        }
        m_sheet = workbook_add_worksheet(book, sheetName.constData());
        m_bold = workbook_add_format(book);
        if (!m_sheet || !m_bold)
            m_error = QStringLiteral("no se pudo crear la hoja");
        else
            format_set_bold(m_bold);
    }

    bool ok() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }

    // An empty text writes no cell. A text the sheet cannot hold (a character XML cannot
    // hold, more than 32,767 characters, a place beyond the sheet) is a failure, never a
    // cut or changed cell.
    void write(lxw_row_t row, lxw_col_t column, const QString &text, bool bold)
    {
        if (!ok() || text.isEmpty())
            return;
        if (const QString refused = unwritableCharacter(text); !refused.isEmpty()) {
            m_error = QStringLiteral("la celda %1 contiene %2").arg(cellName(row, column), refused);
            return;
        }
        const lxw_error e = worksheet_write_string(m_sheet, row, column, escapedUnderscores(text).toUtf8().constData(),
                                                   bold ? m_bold : nullptr);
        if (e != LXW_NO_ERROR)
            m_error = QStringLiteral("la celda %1: %2").arg(cellName(row, column), QString::fromUtf8(lxw_strerror(e)));
    }

private:
    lxw_worksheet *m_sheet = nullptr;
    lxw_format *m_bold = nullptr;
    QString m_error;
};

} // namespace

bool writeWorkbook(const QString &path, const QString &sheetName, const QString &title, const QStringList &headers,
                   const QList<QStringList> &rows, QString *why, int headerRow)
{
    // Built in a folder of its own, then written whole: a refused or failed workbook (the
    // flush at close included) leaves no half workbook, and the earlier one of that name
    // stays as it was until the new one is whole.
    errno = 0;
    QTemporaryDir work;
    if (!work.isValid())
        return fail(why, QStringLiteral("no se pudo crear una carpeta temporal: ") + fileErrorReason(errno));
    const QString built = work.filePath(QStringLiteral("libro.xlsx"));
    const QByteArray file = QFile::encodeName(built);
    errno = 0;
    lxw_workbook *book = workbook_new(file.constData());
    if (!book)
        return fail(why, fileWriteFailure(path, fileErrorReason(errno)));
    SheetWriter sheet(book, sheetName);
    lxw_row_t row = 0;
    if (!title.trimmed().isEmpty())
        sheet.write(row++, 0, title, true);
    if (headerRow >= 0)
        row = static_cast<lxw_row_t>(headerRow);
    for (int c = 0; c < headers.size(); ++c)
        sheet.write(row, static_cast<lxw_col_t>(c), headers.at(c), true);
    ++row;
    for (const QStringList &r : rows) {
        for (int c = 0; c < r.size(); ++c)
            sheet.write(row, static_cast<lxw_col_t>(c), r.at(c), false);
        ++row;
    }
    errno = 0;
    const lxw_error closed = workbook_close(book);
    // The zip library's own text names only its step ("ZIP_ERRNO"); the system's error
    // number, left by the write that failed, says why.
    const int systemError = errno;
    if (!sheet.ok()) // a sheet that lost a cell is not left behind as if whole
        return fail(why, sheet.error());
    if (closed != LXW_NO_ERROR)
        return fail(why, fileWriteFailure(path, systemError != 0 ? fileErrorReason(systemError)
                                                                : QString::fromUtf8(lxw_strerror(closed))));
    QFile workbook(built);
    errno = 0;
    if (!workbook.open(QIODevice::ReadOnly))
        return fail(why, fileWriteFailure(path, fileErrorReason(workbook, errno)));
    QString reason;
    if (!writeWholeFile(path, workbook.readAll(), &reason))
        return fail(why, fileWriteFailure(path, reason));
    return true;
}

void setDesktopOpener(DesktopOpener o)
{
    opener() = std::move(o);
}

bool openWithDesktop(const QString &path)
{
    if (opener())
        return opener()(path);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace velmor::reports
