/*
 * Reads the vacation days of a range and folds them into one display line per employee. The query
 * sorts by employee and then by date, and the grouping leans on that order: it compares
 * neighbouring rows and takes the first and last date of a run as its span.
 */
#include "VacationListing.h"

#include "db/TModulo.h"
#include "time/Calendar.h"
#include "worktables/RowFields.h"
#include "worktables/CodeKey.h"

namespace velmor {

std::optional<QList<VacationDay>> vacationDays(TModulo &db, const reports::ListingQuery &query)
{
    // The inner join drops days whose code has no row in `personal`.
    QString sql = QStringLiteral("SELECT b.codigo, p.nomperson, p.dniperson, b.fecha FROM bpdata b"
                                 " JOIN personal p ON p.codperson = b.codigo"
                                 " WHERE b.vacacion = 'S' AND b.fecha >= ? AND b.fecha <= ? AND TRIM(b.empresa) <> ''");
    QVariantList params{sqlDate(query.start), sqlDate(query.end)};
    const struct {
        const char *column;
        const QString &code;
    } filters[] = {{"p.gpempresa", query.empresa}, {"p.gpgrupo", query.grupo}, {"p.gpopcional", query.opcion}};
    // An empty code means no restriction. Column names come from this fixed table and the codes
    // are bound as parameters.
    for (const auto &f : filters) {
        if (f.code.isEmpty())
            continue;
        sql += QStringLiteral(" AND %1 = ?").arg(QLatin1String(f.column));
        params.append(f.code);
    }
    const Rows rows = db.QuerySELECT(sql + QStringLiteral(" ORDER BY b.codigo, b.fecha"), params);
    // Tells a failed query from one that found no days.
    if (db.lastFailed())
        return std::nullopt;
    QList<VacationDay> out;
    for (const QVariantList &r : rows)
        out.append({codeText(valueText(r.value(0))), valueText(r.value(1)).trimmed(), valueText(r.value(2)).trimmed(),
                    valueDate(r.value(3))});
    return out;
}

QList<QVariantList> vacationLines(const QList<VacationDay> &days, Progress &progress)
{
    QList<QVariantList> lines;
    const QString format = QStringLiteral("dd/MM/yyyy");
    progress.begin(QStringLiteral("Cargando "), int(days.size()));
    for (int i = 0; i < days.size();) {
        int j = i;
        while (j + 1 < days.size() && sameCode(days[j + 1].code, days[i].code))
            ++j;
        // Counts rows, not calendar days: 3, 4, 5, 20, 21 and 22 March give 6.
        const int count = j - i + 1;
        lines.append({days[i].code, days[i].name, days[i].dni,
                      QStringLiteral("Desde el ") + days[i].date.toString(format) + QStringLiteral(" Hasta el ")
                          + days[j].date.toString(format),
                      QStringLiteral("%1").arg(count, 4), QString()});
        i = j + 1;
        progress.advance(i);
    }
    progress.end();
    return lines;
}

} // namespace velmor
