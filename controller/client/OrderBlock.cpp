#include "OrderBlock.h"

#include "security/Scramble.h"

#include <QStringList>

namespace velmor {

namespace {
constexpr int kLineWidth = 120;
constexpr int kGroupLines = 5;

// The blanks the scramble pads a text with, and the line break after the last line, go;
// the start stays as written: an order whose first terminal has no family begins with an
// empty line.
QString withoutTrailingBlanks(QString text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    text.truncate(end);
    return text;
}
} // namespace

QList<TerminalGroup> terminalGroups(const QString &block)
{
    QStringList lines = block.split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast(); // the CR LF that ends the last line
    for (QString &line : lines)
        line = line.left(kLineWidth).trimmed();
    const auto line = [&](int i) { return i < lines.size() ? lines[i] : QString(); };
    QList<TerminalGroup> groups;
    for (int start = 0; start < lines.size(); start += kGroupLines)
        groups.append({line(start), line(start + 1), line(start + 2), line(start + 3), line(start + 4)});
    return groups;
}

std::optional<StationOrder> parseStationOrder(const QString &cparam)
{
    if (cparam.trimmed().isEmpty())
        return std::nullopt;
    StationOrder order;
    order.verb = cparam.left(4).toUpper();
    order.groups = terminalGroups(withoutTrailingBlanks(DECRY(cparam.mid(4).trimmed())));
    return order;
}

QString buildStationOrder(const QString &verb, const QList<TerminalGroup> &groups)
{
    QString block;
    for (const TerminalGroup &g : groups)
        for (const QString &line : {g.family, g.number, g.ip, g.name, g.operatorCode})
            block += line + QStringLiteral("\r\n");
    return verb + ENCRY(block);
}

} // namespace velmor
