/*
 * Turns the rows of `gfuncion` into what the panel shows and writes its changes back. A terminal
 * list travels as fixed-width lines: built here, stored encoded in `coparam`, decoded on reading,
 * then cut at the same columns into the groups of a download order. Liveness is a handshake:
 * `codfuncion` is set to "0" for the station's agent to set back, and the time of that reset, kept
 * in memory by `desmachine`, tells a fresh "0" from a stopped station.
 */
#include "RemoteStations.h"

#include "PunchDownload.h"
#include "db/TModulo.h"
#include "security/Scramble.h"

#include <QRegularExpression>
#include <QStringList>

namespace velmor {

QString estadoLabel(const QString &codfuncion)
{
    const QString v = codfuncion.trimmed();
    if (v == QLatin1String("1"))
        return QStringLiteral("Activado ");
    if (v == QLatin1String("2"))
        return QStringLiteral("Procesando");
    if (v == QLatin1String("3"))
        return QStringLiteral("Finalizado");
    return QStringLiteral("En espera");
}

QString procesoLabel(const QString &ctipfuncion, const QString &why)
{
    const QString v = ctipfuncion.trimmed();
    if (v == QLatin1String("1"))
        return QStringLiteral("En Linea");
    if (v == QLatin1String("2"))
        return QStringLiteral("Procesando");
    if (v == stationstate::Failed)
        return QStringLiteral("Error: ") + why.trimmed();
    return QStringLiteral("En espera");
}

// Fields are cut as well as padded, because orderGroups reads them by position: the number starts
// at offset 5, the IP at 10 and the name at 31. Number "7" becomes "7" and two blanks.
QString stationListLine(const QString &family, const QString &number, const QString &ip, const QString &name)
{
    return family.left(2).leftJustified(2) + QString(3, QLatin1Char(' ')) + number.left(3).leftJustified(3) +
           QString(2, QLatin1Char(' ')) + ip.leftJustified(16, QLatin1Char(' '), true) + QString(5, QLatin1Char(' ')) +
           name.leftJustified(16, QLatin1Char(' '), true);
}

QStringList terminalChoices(const QList<QVariantList> &arelojes)
{
    QStringList lines;
    for (const QVariantList &row : arelojes) {
        if (row.value(2).toString().trimmed().isEmpty())
            continue; // `zftipo`: no name mode
        const TerminalEntry t = TerminalEntry::fromArelojes(row);
        lines << stationListLine(t.family, t.number, t.ip, t.name);
    }
    return lines;
}

QList<TerminalGroup> orderGroups(const QString &terminalList, const QString &operatorCode)
{
    QList<TerminalGroup> groups;
    for (const QString &line : terminalList.split(QRegularExpression(QStringLiteral("\r\n|\n")))) {
        if (line.trimmed().isEmpty())
            continue;
        // A line shorter than these columns gives shorter or empty fields, since mid stops at its
        // end; a name from stationListLine fills only 16 of the 25.
        groups.append({line.mid(0, 2).trimmed(), line.mid(5, 3).trimmed(), line.mid(10, 16).trimmed(),
                       line.mid(31, 25).trimmed(), operatorCode.trimmed()});
    }
    return groups;
}

QString downloadOrder(const QString &terminalList, const QString &operatorCode)
{
    return buildStationOrder(QStringLiteral("DESC"), orderGroups(terminalList, operatorCode));
}

std::optional<QList<RemoteStation>> RemoteStationStore::stations()
{
    const auto rows = m_db.QuerySELECT(QStringLiteral(
        "SELECT cingreso, ctipfuncion, codfuncion, cparam, coparam, desmachine, desfuncion FROM gfuncion"));
    // An empty table also gives no rows; only this check tells it from a failed read.
    if (m_db.lastFailed())
        return std::nullopt;
    QList<RemoteStation> list;
    for (const QVariantList &r : rows) {
        const QString coparam = r.value(4).toString().trimmed();
        // The values follow the field order of RemoteStation, not that of the SELECT: column 2
        // (`codfuncion`) comes before column 1 (`ctipfuncion`).
        list.append({DECRY(r.value(0).toString().trimmed()).trimmed(), r.value(2).toString(), r.value(1).toString(),
                     r.value(3).toString(), coparam.isEmpty() ? QString() : DECRY(coparam).trimmed(),
                     r.value(5).toString(), r.value(6).toString()});
    }
    return list;
}

bool RemoteStationStore::setOrder(const QString &desmachine, const QString &cparam)
{
    m_db.QueryDATA(QStringLiteral("UPDATE gfuncion SET cparam = ? WHERE desmachine = ?"), {cparam, desmachine});
    return !m_db.lastFailed();
}

bool RemoteStationStore::setTerminals(const QString &desmachine, const QString &terminalList)
{
    m_db.QueryDATA(QStringLiteral("UPDATE gfuncion SET coparam = ? WHERE desmachine = ?"),
                   {ENCRY(terminalList), desmachine});
    return !m_db.lastFailed();
}

bool RemoteStationStore::resetLiveness(const QString &desmachine)
{
    // The idle test sits in the WHERE so that a station that began work after the list was read
    // keeps its state.
    m_db.QueryDATA(QStringLiteral("UPDATE gfuncion SET codfuncion = '0' WHERE desmachine = ? AND ctipfuncion = '0'"),
                   {desmachine});
    return !m_db.lastFailed();
}

// Notes the time but writes nothing to the table; that is resetLiveness's part. With the default
// window and a reset at 0 s, a call at 40 s gives false; at 50 s a "1" starts a new reset, while a
// "0" drops the note.
bool StationLiveness::resetDue(const RemoteStation &station, const QDateTime &now)
{
    if (station.ctipfuncion.trimmed() != stationstate::Idle)
        return false;
    const auto last = m_resets.constFind(station.desmachine);
    if (last != m_resets.constEnd() && last->msecsTo(now) < m_windowMs)
        return false; // its agent has not had its poll yet
    if (station.codfuncion.trimmed() != QLatin1String("1")) {
        // It missed its poll, or nobody has said it lives: stopped, and shown so until its
        // agent sets it back. Another reset would only count it as live again.
        m_resets.remove(station.desmachine);
        return false;
    }
    m_resets.insert(station.desmachine, now);
    return true;
}

QString StationLiveness::estado(const RemoteStation &station, const QDateTime &now) const
{
    const QString v = station.codfuncion.trimmed();
    // Inside the window a "0" may be just this panel's reset, so it shows as "1" would; later, or
    // once resetDue has dropped the note, it reads "En espera".
    if (v.isEmpty() || v == QLatin1String("0")) {
        const auto last = m_resets.constFind(station.desmachine);
        if (last != m_resets.constEnd() && last->msecsTo(now) < m_windowMs)
            return estadoLabel(QStringLiteral("1"));
    }
    return estadoLabel(v);
}

} // namespace velmor
