#include "Workbook.h"

#include <QDesktopServices>
#include <QFile>
#include <QUrl>

#include <xlsxwriter.h>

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

// One sheet being written; the first refused write is kept and ends the work.
class SheetWriter {
public:
    explicit SheetWriter(lxw_workbook *book)
    {
        m_sheet = workbook_add_worksheet(book, nullptr);
        m_bold = workbook_add_format(book);
        if (!m_sheet || !m_bold)
            m_error = QStringLiteral("no se pudo crear la hoja");
        else
            format_set_bold(m_bold);
    }

    bool ok() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }

    // An empty text writes no cell. A text the sheet cannot hold (a NUL character, more
    // than 32,767 characters, a place beyond the sheet) is a failure, never a cut cell.
    void write(lxw_row_t row, lxw_col_t column, const QString &text, bool bold)
    {
        if (!ok() || text.isEmpty())
            return;
        if (text.contains(QChar(0))) {
            m_error = QStringLiteral("la celda %1 contiene un caracter nulo").arg(cellName(row, column));
            return;
        }
        const lxw_error e = worksheet_write_string(m_sheet, row, column, text.toUtf8().constData(), bold ? m_bold : nullptr);
        if (e != LXW_NO_ERROR)
            m_error = QStringLiteral("la celda %1: %2").arg(cellName(row, column), QString::fromUtf8(lxw_strerror(e)));
    }

private:
    lxw_worksheet *m_sheet = nullptr;
    lxw_format *m_bold = nullptr;
    QString m_error;
};

} // namespace

bool writeWorkbook(const QString &path, const QString &title, const QStringList &headers,
                   const QList<QStringList> &rows, QString *why, int headerRow)
{
    QFile::remove(path);
    const QByteArray file = QFile::encodeName(path);
    lxw_workbook *book = workbook_new(file.constData());
    if (!book)
        return fail(why, QStringLiteral("no se pudo crear ") + path);
    SheetWriter sheet(book);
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
    const lxw_error closed = workbook_close(book);
    if (!sheet.ok()) {
        QFile::remove(path); // a sheet that lost a cell is not left behind as if whole
        return fail(why, sheet.error());
    }
    if (closed != LXW_NO_ERROR)
        return fail(why, QString::fromUtf8(lxw_strerror(closed)));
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
