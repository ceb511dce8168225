#include "TerminalOpsStore.h"

#include "db/TModulo.h"

namespace velmor {

QList<TerminalRow> TerminalOpsStore::terminals(bool *ok)
{
    return PunchStore(m_db).terminals(ok);
}

std::optional<MonitoredEmployee> TerminalOpsStore::employee(const QString &code)
{
    const Rows rows = m_db.QuerySELECT(QStringLiteral("SELECT dniperson, nomperson FROM personal WHERE codperson = ?"), {code});
    if (rows.isEmpty())
        return std::nullopt;
    return MonitoredEmployee{rows.first().value(0).toString(), rows.first().value(1).toString()};
}

QString terminalEntry(const TerminalRow &t)
{
    return t.zfnumero + QStringLiteral("   ") + t.zfnombre;
}

QString terminalNumberOf(const QString &entry)
{
    return entry.left(3);
}

} // namespace velmor
