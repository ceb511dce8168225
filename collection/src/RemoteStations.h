#pragma once
// The main program's side of the command table `gfuncion`: the registered remote download
// stations with their state, the terminal list each serves, and the download orders the
// panel queues for them.

#include "OrderBlock.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

namespace velmor {

class TModulo;

struct RemoteStation {
    QString name;        // decoded `cingreso`
    QString codfuncion;
    QString ctipfuncion;
    QString cparam;
    QString terminals;   // decoded `coparam`, one line per terminal
    QString desmachine;
    QString why;         // `desfuncion`: why the last run failed
};

// Labels of the grid's "Estado" and "Proceso" columns. A failed run ("3") shows as a
// failure with its reason, never as finished.
QString estadoLabel(const QString &codfuncion);
QString procesoLabel(const QString &ctipfuncion, const QString &why = QString());

// One terminal of a station's list: family, 3 blanks, number, 2 blanks, IP padded to 16,
// 5 blanks, name padded or cut to 16.
QString stationListLine(const QString &family, const QString &number, const QString &ip, const QString &name);
// The terminals a station's list may hold ("Dispositivos de Marcacion"): one line per entry
// of the program-wide terminal list that has a name mode, with the terminal's own family.
QStringList terminalChoices(const QList<QVariantList> &arelojes);
// The order of a station: one group per list line (columns 1-2, 6-8, 11-26, 32-56 and the
// operator's code).
QString downloadOrder(const QString &terminalList, const QString &operatorCode);
QList<TerminalGroup> orderGroups(const QString &terminalList, const QString &operatorCode);

class RemoteStationStore {
public:
    explicit RemoteStationStore(TModulo &db) : m_db(db) {}
    // Nothing when the table cannot be read.
    std::optional<QList<RemoteStation>> stations();
    bool setOrder(const QString &desmachine, const QString &cparam);
    bool setTerminals(const QString &desmachine, const QString &terminalList);
    // `codfuncion` := "0" while the station is idle: its agent sets it back at its next poll.
    bool resetLiveness(const QString &desmachine);

private:
    TModulo &m_db;
};

// When the panel may take a station for stopped: a live agent answers every poll (30 s),
// so a reset is judged only after a whole poll interval and a margin have passed.
class StationLiveness {
public:
    explicit StationLiveness(int windowMs = 45000) : m_windowMs(windowMs) {}
    // True when `station` is due for a new reset at `now` (and notes it): an idle station
    // that says it lives, once its agent has had its poll since the last reset. A station
    // that does not say so is left as it is.
    bool resetDue(const RemoteStation &station, const QDateTime &now);
    // The "Estado" label: a station this panel reset within the window still counts as
    // live until its agent has had its poll.
    QString estado(const RemoteStation &station, const QDateTime &now) const;

private:
    int m_windowMs;
    QHash<QString, QDateTime> m_resets;
};

} // namespace velmor
