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
} // namespace

bool writeWorkbook(const QString &path, const QString &title, const QStringList &headers,
                   const QList<QStringList> &rows, QString *why)
{
    QFile::remove(path);
    const QByteArray file = QFile::encodeName(path);
    lxw_workbook *book = workbook_new(file.constData());
    if (!book)
        return fail(why, QStringLiteral("no se pudo crear ") + path);
    lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
    lxw_format *bold = workbook_add_format(book);
    format_set_bold(bold);
    lxw_row_t row = 0;
    if (!title.trimmed().isEmpty())
        worksheet_write_string(sheet, row++, 0, title.toUtf8().constData(), bold);
    for (int c = 0; c < headers.size(); ++c)
        worksheet_write_string(sheet, row, static_cast<lxw_col_t>(c), headers.at(c).toUtf8().constData(), bold);
    ++row;
    for (const QStringList &r : rows) {
        for (int c = 0; c < r.size(); ++c)
            if (!r.at(c).isEmpty())
                worksheet_write_string(sheet, row, static_cast<lxw_col_t>(c), r.at(c).toUtf8().constData(), nullptr);
        ++row;
    }
    const lxw_error error = workbook_close(book);
    if (error != LXW_NO_ERROR)
        return fail(why, QString::fromUtf8(lxw_strerror(error)));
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
