#pragma once
// A table sent to the spreadsheet program: written as a real workbook (".xlsx") and opened
// with the desktop's default program for it.

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace velmor::reports {

// Writes one sheet, named `sheetName` (the listing's name: the operator reads it on the
// sheet's tab): the title in the first row (when given), the headers in bold (in the next
// row, or in row `headerRow` counted from 0), then the rows. Numbers stay texts, as
// the grids show them, and read back as typed (also a text holding "_xHHHH_"). Every write
// is checked: a cell the sheet cannot hold whole (a character XML cannot hold, such as NUL
// or U+FFFF, more than 32,767 characters) or a failed write of the file (the flush at close
// included) fails the whole file, and an earlier file at the path stays as it was; false,
// with the reason (naming the cell, for a cell at fault; the system's, in Spanish, for a
// failed write), on any fault.
bool writeWorkbook(const QString &path, const QString &sheetName, const QString &title, const QStringList &headers,
                   const QList<QStringList> &rows, QString *why = nullptr, int headerRow = -1);

// Opens a file with the desktop's default program; tests install their own opener.
using DesktopOpener = std::function<bool(const QString &path)>;
void setDesktopOpener(DesktopOpener opener);
bool openWithDesktop(const QString &path);

} // namespace velmor::reports
