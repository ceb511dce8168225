/*
 * Reads and updates the staff table for the terminal forms, and passes terminal reads on to
 * PunchStore. Each call runs its statement on the TModulo held by reference, which must outlive
 * the store. The list readers map columns by position into row structures, so the SELECT order and
 * the initialiser order must change together. The writers report only whether their statement
 * failed.
 */
#include "TerminalOpsStore.h"

#include "db/TModulo.h"
#include "operators/StaffVisibility.h"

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
    // Read straight after the SELECT, because lastFailed speaks of the last statement. An empty
    // list with ok true means that the table has no rows.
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

QList<CardRow> TerminalOpsStore::visibleStaff(bool *ok)
{
    // Built before the SELECT because it is given m_db too; lastFailed below then refers to the
    // staff statement.
    const StaffVisibility visibility = StaffVisibility::forSignedInOperator(m_db);
    const Rows rows = m_db.QuerySELECT(QStringLiteral("SELECT codperson, nomperson, dniperson, fotocheck, rfnumero, gpempresa,"
                                                      " gpgrupo, activo, gpopcional FROM personal ORDER BY codperson"));
    if (ok)
        *ok = !m_db.lastFailed();
    QList<CardRow> out;
    for (const QVariantList &r : rows) {
        // Columns 5, 6 and 8 are gpempresa, gpgrupo and gpopcional. Rows the operator may not see
        // are left out here, not by the SQL, so the result can be shorter than the table.
        if (!visibility.isVisible(r.value(5).toString(), r.value(6).toString(), r.value(8).toString()))
            continue;
        out.append(CardRow{r.value(0).toString(), r.value(1).toString(), r.value(2).toString(), r.value(3).toString(),
                           r.value(4).toString(), r.value(5).toString(), r.value(6).toString(),
                           r.value(7).toString() == QLatin1String("S") ? QStringLiteral("Ok") : QStringLiteral("xx"),
                           QString(), QString(), r.value(8).toString()});
    }
    return out;
}

bool TerminalOpsStore::setCard(const QString &code, const QString &card)
{
    m_db.QueryDATA(QStringLiteral("UPDATE personal SET rfnumero=? WHERE codperson=?"), {card, code});
    // True means that the statement ran without failure. It does not tell whether a row with that
    // codperson existed.
    return !m_db.lastFailed();
}

bool TerminalOpsStore::saveCardRow(const CardRow &row, bool active)
{
    // The active flag is stored as "S" or "N"; staff and visibleStaff test for exactly "S", so
    // another letter would read as inactive.
    m_db.QueryDATA(QStringLiteral("UPDATE personal SET dniperson=?, nomperson=?, fotocheck=?, rfnumero=?, activo=?"
                                  " WHERE codperson=?"),
                   {row.dni, row.name, row.badge, row.card, active ? QStringLiteral("S") : QStringLiteral("N"), row.code});
    return !m_db.lastFailed();
}

QString terminalEntry(const TerminalRow &t)
{
    return t.zfnumero + QStringLiteral("   ") + t.zfnombre;
}

QString terminalNumberOf(const QString &entry)
{
    // Relies on the number filling the first three characters, ahead of the blanks that
    // terminalEntry puts before the name.
    return entry.left(3);
}

} // namespace velmor
