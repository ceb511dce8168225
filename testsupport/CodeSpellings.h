#pragma once
// Two spellings of a code for each way the database's own `=` can see them: letter case and
// accents fold, a trailing blank is ignored, a leading blank and a tab count. A reader that
// takes a code as it is stored finds the row the server finds under either spelling.

#include <QList>
#include <QString>

namespace velmor::test {

struct CodeSpelling {
    const char *kind;
    QString kept; // the code of a catalogue or staff row
    QString read; // the same code spelt as another row, a terminal or a file holds it
};

// The five spellings for a code column `width` characters wide (2 to 8); each pair fits it.
inline QList<CodeSpelling> codeSpellings(int width)
{
    const auto code = [width](const char *first, int blanks) {
        return QString::fromUtf8(first) + QString(width - blanks - 1, QLatin1Char('0'));
    };
    const QString lower = code("k", 0), accented = code("É", 0);
    const QString leading = code("L", 1), trailing = code("T", 1), tab = code("B", 1);
    return {
        {"letter case", lower.toUpper(), lower},
        {"accent", accented, code("E", 0)},
        {"leading blank", leading, QLatin1Char(' ') + leading},
        {"trailing blank", trailing, trailing + QLatin1Char(' ')},
        {"tab", tab, tab + QLatin1Char('\t')},
    };
}

} // namespace velmor::test
