#include "worktables/CodeKey.h"

namespace velmor {

namespace {
// The general collation weighs a character as the capital of its base letter: a canonical
// decomposition into a letter and its marks drops the accent ("é" is "e" and a combining
// acute), the capital folds the case. Its table predates later additions to Unicode, so a
// capital added since (Unicode 3.2 on) is not one for it; its few other weights that
// follow neither are listed here.
char16_t foldedChar(char16_t c)
{
    if (c < 0x80)
        return c >= u'a' && c <= u'z' ? char16_t(c - 0x20) : c;
    if (c == 0x00DF) // sharp s weighs as "S"
        return u'S';
    if (c == 0x0419 || c == 0x0439) // the short i keeps its breve
        return 0x0419;
    char32_t u = c;
    while (QChar::decompositionTag(u) == QChar::Canonical) {
        const QString d = QChar::decomposition(u);
        if (d.size() < 2 || d.at(0).isSurrogate())
            break;
        u = d.at(0).unicode();
    }
    const char32_t upper = QChar::toUpper(u);
    if (upper > 0xFFFF || (upper != u && QChar::unicodeVersion(upper) > QChar::Unicode_3_1))
        return char16_t(u);
    return char16_t(upper);
}
} // namespace

QString codeText(const QString &code)
{
    qsizetype n = code.size();
    while (n > 0 && code.at(n - 1) == QLatin1Char(' '))
        --n;
    return code.left(n);
}

QString codeKey(const QString &code)
{
    // Most codes are their own key (digits and capitals): they are shared, not copied.
    qsizetype n = code.size();
    while (n > 0 && code.at(n - 1) == QLatin1Char(' '))
        --n;
    qsizetype first = 0;
    while (first < n && foldedChar(code.at(first).unicode()) == code.at(first).unicode())
        ++first;
    if (first == n)
        return n == code.size() ? code : code.left(n);
    QString k = code.left(n);
    for (qsizetype i = first; i < n; ++i)
        k[i] = QChar(foldedChar(k.at(i).unicode()));
    return k;
}

bool sameCode(const QString &a, const QString &b)
{
    return codeKey(a) == codeKey(b);
}

bool codeLess(const QString &a, const QString &b)
{
    return codeKey(a) < codeKey(b);
}

bool containsCode(const QStringList &codes, const QString &code)
{
    const QString k = codeKey(code);
    for (const QString &c : codes)
        if (codeKey(c) == k)
            return true;
    return false;
}

} // namespace velmor
