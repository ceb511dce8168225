#pragma once
// Reads a spreadsheet export back the way a spreadsheet reads its table: the header
// line's texts and each data line's cells, entities and character references decoded, so
// a test can ask for the value under a header.

#include <QAction>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QStringList>
#include <QToolBar>

namespace velmor::reports::test {

inline QString unescapedHtml(const QByteArray &bytes)
{
    QString text = QString::fromLatin1(bytes);
    static const QRegularExpression reference(QStringLiteral("&#(\\d+);"));
    QString out;
    qsizetype at = 0;
    for (auto it = reference.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += text.mid(at, m.capturedStart() - at);
        const char32_t code = m.captured(1).toUInt();
        if (QChar::requiresSurrogates(code)) // not fromUcs4, which drops U+FEFF as a byte order mark
        {
            out += QChar(QChar::highSurrogate(code));
            out += QChar(QChar::lowSurrogate(code));
        }
        else
            out += QChar(char16_t(code));
        at = m.capturedEnd();
    }
    out += text.mid(at);
    out.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    out.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    out.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    out.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return out;
}

struct ExportTable {
    QByteArray text;
    QStringList headers;
    QList<QStringList> rows;

    // The cells of a data line under their headers; a header that stands more than once
    // ("Ingreso") is "Ingreso", "Ingreso#2", ...
    QMap<QString, QString> row(int index) const
    {
        QMap<QString, QString> out;
        const QStringList cells = rows.value(index);
        for (int i = 0; i < headers.size(); ++i) {
            QString key = headers.at(i);
            for (int n = 2; out.contains(key); ++n)
                key = headers.at(i) + QLatin1Char('#') + QString::number(n);
            out.insert(key, cells.value(i));
        }
        return out;
    }
    // The data line whose cell under `header` is `value`; -1 when none.
    int find(const QString &header, const QString &value) const
    {
        const int column = static_cast<int>(headers.indexOf(header));
        for (int r = 0; r < rows.size(); ++r)
            if (rows.at(r).value(column) == value)
                return r;
        return -1;
    }
};

inline ExportTable readExport(const QString &path)
{
    ExportTable t;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return t;
    t.text = file.readAll();
    const QByteArray opener = t.text.contains("<TH><p align='left'>") ? QByteArray("<TH><p align='left'>")
                                                                     : QByteArray("<TH><p align=\"left\">");
    bool header = true;
    for (const QByteArray &line : t.text.split('\n')) {
        QByteArray l = line;
        if (l.startsWith('\r'))
            l.remove(0, 1);
        if (!l.contains(opener))
            continue;
        QList<QByteArray> parts;
        qsizetype from = l.indexOf(opener);
        while (from >= 0) {
            const qsizetype next = l.indexOf(opener, from + opener.size());
            parts.append(l.mid(from + opener.size(), next < 0 ? -1 : next - from - opener.size()));
            from = next;
        }
        if (!parts.isEmpty() && parts.last() == "<TR>")
            parts.removeLast();
        else if (!parts.isEmpty() && parts.last().endsWith("<TR>"))
            parts.last().chop(4);
        QStringList cells;
        for (const QByteArray &p : parts)
            cells.append(unescapedHtml(p));
        if (header)
            t.headers = cells;
        else
            t.rows.append(cells);
        header = false;
    }
    return t;
}

// Whether a toolbar offers an export.
inline bool offersExport(const QToolBar *bar)
{
    if (!bar)
        return false;
    for (const QAction *a : bar->actions())
        if (a->text().contains(QStringLiteral("Export"), Qt::CaseInsensitive))
            return true;
    return false;
}

} // namespace velmor::reports::test
