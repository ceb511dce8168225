#include "ListingFilters.h"

namespace velmor::reports {

void addOrganisationFilters(const ListingQuery &q, QString &sql, QVariantList &params)
{
    const struct {
        const QString &code;
        const char *column;
    } filters[] = {{q.empresa, "p.gpempresa"}, {q.grupo, "p.gpgrupo"}, {q.opcion, "p.gpopcional"}};
    for (const auto &f : filters) {
        if (f.code.trimmed().isEmpty())
            continue;
        sql += QStringLiteral(" AND TRIM(%1) = ?").arg(QLatin1String(f.column));
        params.append(f.code.trimmed());
    }
}

} // namespace velmor::reports
