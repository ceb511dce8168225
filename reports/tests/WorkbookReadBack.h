#pragma once
// Reads a written workbook's texts back as a spreadsheet program takes them: the shared
// strings parsed as XML (an error when they are not well formed) and every "_xHHHH_"
// taken as the character U+HHHH. Shared by the workbook tests and its fuzz target.

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

namespace velmor::reports::test {

inline QString workbookUnescaped(const QString &text)
{
    static const QRegularExpression escape(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    QString out;
    qsizetype at = 0;
    for (auto it = escape.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += text.mid(at, m.capturedStart() - at);
        out += QChar(char16_t(m.captured(1).toUShort(nullptr, 16)));
        at = m.capturedEnd();
    }
    return out + text.mid(at);
}

// The texts of "xl/sharedStrings.xml", one per item; `xmlError` gets the parser's error,
// or empty when the XML is well formed.
inline QStringList workbookSharedStrings(const QByteArray &xml, QString *xmlError)
{
    QStringList strings;
    xmlError->clear();
    if (xml.isEmpty())
        return strings; // a sheet without texts
    QXmlStreamReader reader(xml);
    QString current;
    bool inItem = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == QLatin1String("si")) {
            inItem = true;
            current.clear();
        } else if (reader.isStartElement() && reader.name() == QLatin1String("t") && inItem) {
            current += reader.readElementText();
        } else if (reader.isEndElement() && reader.name() == QLatin1String("si")) {
            strings.append(workbookUnescaped(current));
            inItem = false;
        }
    }
    if (reader.hasError())
        *xmlError = reader.errorString();
    return strings;
}

} // namespace velmor::reports::test
