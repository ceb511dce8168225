#pragma once
// The orders the remote-station panel leaves in `gfuncion`.`cparam`: a four-letter verb
// and the scrambled text of a block of five-line terminal groups (family, number, IP
// address, name, operator code, each line ended by CR LF).

#include <QList>
#include <QString>

#include <optional>

namespace velmor {

struct TerminalGroup {
    QString family;       // "ZK" or "QN"
    QString number;       // 3 digits
    QString ip;
    QString name;
    QString operatorCode;
    bool operator==(const TerminalGroup &) const = default;
};

struct StationOrder {
    QString verb; // "DESC", "RELO", "TARJ" or "SINC"
    QList<TerminalGroup> groups;
};

// Nothing for an empty or blank `cparam` (no order).
std::optional<StationOrder> parseStationOrder(const QString &cparam);
// The block's groups: lines cut to 120 characters and trimmed; a group starts at lines
// 1, 6, 11, ... while its start lies within the block (missing lines read empty).
QList<TerminalGroup> terminalGroups(const QString &block);
// The `cparam` text of an order, as the panel writes it.
QString buildStationOrder(const QString &verb, const QList<TerminalGroup> &groups);

} // namespace velmor
