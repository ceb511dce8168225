#pragma once
// The orders of the command table `gfuncion` between the remote-station panel and the
// remote download agents (`cparam`): a four-letter verb and the scrambled text of a block
// of five-line terminal groups (family, number, IP address, name, operator code, each
// line ended by CR LF). The panel writes them, the agent reads them.

#include <QList>
#include <QString>

#include <optional>

namespace velmor {

// `ctipfuncion` of a station.
namespace stationstate {
inline const QString Idle = QStringLiteral("0");
inline const QString Working = QStringLiteral("1");
inline const QString Finished = QStringLiteral("2");
// A run that could not be done whole; `desfuncion` says why. The panel shows it as a
// failure, never as finished.
inline const QString Failed = QStringLiteral("3");
} // namespace stationstate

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

// Nothing for an empty or blank `cparam` (no order). The block is read as written: only
// the blanks at its end go, so an empty first line (a terminal without a family) keeps
// every field in its place.
std::optional<StationOrder> parseStationOrder(const QString &cparam);
// The block's groups: lines cut to 120 characters and trimmed; a group starts at lines
// 1, 6, 11, ... while its start lies within the block (missing lines read empty).
QList<TerminalGroup> terminalGroups(const QString &block);
// The `cparam` text of an order, as the panel writes it.
QString buildStationOrder(const QString &verb, const QList<TerminalGroup> &groups);

} // namespace velmor
