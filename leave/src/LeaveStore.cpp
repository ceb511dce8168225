#include "LeaveStore.h"

#include "db/TModulo.h"
#include "time/Calendar.h"

namespace velmor {

namespace {
QString placeholders(int count)
{
    QStringList marks;
    marks.reserve(count);
    for (int i = 0; i < count; ++i)
        marks.append(QStringLiteral("?"));
    return QLatin1Char('(') + marks.join(QLatin1Char(',')) + QLatin1Char(')');
}

QVariantList sqlValues(QVariantList values)
{
    for (QVariant &v : values) {
        if (v.typeId() == QMetaType::QDate)
            v = sqlDate(v.toDate());
        else if (v.typeId() == QMetaType::QString && v.toString().isNull())
            v = QString(QLatin1String(""));
    }
    return values;
}
} // namespace

bool LeaveStore::insertRows(const QList<AsisteRow> &rows)
{
    if (rows.isEmpty())
        return true;
    const QStringList columns = AsisteRow::columns();
    QStringList groups;
    QVariantList params;
    for (const AsisteRow &r : rows) {
        groups.append(placeholders(int(columns.size())));
        params.append(sqlValues(r.values()));
    }
    m_db.QueryDATA(QStringLiteral("INSERT INTO asiste (%1) VALUES %2")
                       .arg(columns.join(QStringLiteral(", ")), groups.join(QStringLiteral(", "))),
                   params);
    return !m_db.lastFailed();
}

bool LeaveStore::insertNote(const IncidenciaRow &note)
{
    const QStringList columns = IncidenciaRow::columns();
    m_db.QueryDATA(QStringLiteral("INSERT INTO incidencia (%1) VALUES %2")
                       .arg(columns.join(QStringLiteral(", ")), placeholders(int(columns.size()))),
                   sqlValues(note.values()));
    return !m_db.lastFailed();
}

bool LeaveStore::replaceNoteText(const QString &employee, const QDate &day, const QString &text)
{
    m_db.QueryDATA(QStringLiteral("UPDATE incidencia SET descripcio = ? WHERE codpersona = ? AND fecha = ? AND hora = ?"),
                   {text.left(60), employee, sqlDate(day), kLeaveHour});
    return !m_db.lastFailed();
}

std::optional<bool> LeaveStore::hasNote(const QString &employee, const QDate &day)
{
    const QVariant n = m_db.QueryVALUE(
        QStringLiteral("SELECT COUNT(*) FROM incidencia WHERE codpersona = ? AND fecha = ? AND hora = ?"),
        {employee, sqlDate(day), kLeaveHour});
    if (m_db.lastFailed())
        return std::nullopt;
    return n.toInt() > 0;
}

std::optional<QList<AsisteRow>> LeaveStore::rowsOf(const QString &employee, const QDate &first, const QDate &last)
{
    const Rows rows = m_db.QuerySELECT(
        QStringLiteral("SELECT %1 FROM asiste WHERE codpersona = ? AND fecha >= ? AND fecha <= ? AND control <> ?"
                       " ORDER BY fecha, hora")
            .arg(AsisteRow::columns().join(QStringLiteral(", "))),
        {employee, sqlDate(first), sqlDate(last), kAnnulled});
    if (m_db.lastFailed())
        return std::nullopt;
    QList<AsisteRow> out;
    out.reserve(rows.size());
    for (const QVariantList &r : rows)
        out.append(AsisteRow::fromValues(r));
    return out;
}

} // namespace velmor
