#pragma once
// The text of a PDF file as pdftotext (poppler-utils) extracts it.

#include <QString>

namespace velmor::reports::test {

// Empty text when the tool fails; `layout` keeps the columns side by side.
QString pdfText(const QString &path, bool layout = false);
int pdfPageCount(const QString &path);

} // namespace velmor::reports::test
