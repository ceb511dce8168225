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

QList<StaffUser> TerminalOpsStore::staff(bool *ok)
{
    const Rows rows = m_db.QuerySELECT(QStringLiteral("SELECT codperson, dniperson, nomperson, activo, gpempresa, gpgrupo,"
                                                      " gpopcional FROM personal ORDER BY codperson"));
    if (ok)
        *ok = !m_db.lastFailed();
    QList<StaffUser> out;
    out.reserve(rows.size());
    for (const QVariantList &r : rows)
        out.append(StaffUser{r.value(0).toString(), r.value(1).toString(), r.value(2).toString(),
                             r.value(3).toString() == QLatin1String("S") ? QStringLiteral("Habilitado")
                                                                         : QStringLiteral("Desabilitado"),
                             r.value(4).toString(), r.value(5).toString(), false, QString(), r.value(6).toString()});
    return out;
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
