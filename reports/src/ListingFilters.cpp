#include "ListingFilters.h"

#include "worktables/CodeKey.h"

namespace velmor::reports {

void addOrganisationFilters(const ListingQuery &q, QString &sql, QVariantList &params)
{
    const struct {
        const QString &code;
        const char *column;
    } filters[] = {{q.empresa, "p.gpempresa"}, {q.grupo, "p.gpgrupo"}, {q.opcion, "p.gpopcional"}};
    for (const auto &f : filters) {
        // The code as the filter's list holds it, compared as the server compares codes.
        if (codeKey(f.code).isEmpty())
            continue;
        sql += QStringLiteral(" AND %1 = ?").arg(QLatin1String(f.column));
        params.append(codeText(f.code));
    }
}

} // namespace velmor::reports
