/*
 * Keeps the fixed table of lookups and turns a keyword into a definition, a definition into rows
 * and a chosen row into its result text. The column order of each statement matters to
 * lookupChoice(), which picks values by position.
 */
#include "LookupSource.h"

#include "db/TModulo.h"
#include "worktables/CodeKey.h"

namespace velmor {

namespace {
const QList<LookupDefinition> &definitions()
{
    static const QList<LookupDefinition> all = {
        {QStringLiteral("PERSONAL"), QStringLiteral("select codperson,nomperson,dniperson from personal"),
         QStringLiteral("nomperson"),
         {{QStringLiteral("Codigo"), 90}, {QStringLiteral("Nombre"), 200}, {QStringLiteral("DNI"), 150}}},
        {QStringLiteral("HORARIOS"),
         QStringLiteral("SELECT codhorario, CASE thorario WHEN 'V' THEN 'Variado' WHEN 'N' THEN 'Normal' END , "
                        "ingreso1,salida1,ingreso3,salida3,toleranci1 FROM horario WHERE thorario='N'"),
         // The second column is the type, which only sorts the schedules by their type letter.
         QStringLiteral("thorario"),
         {{QStringLiteral("Cod"), 50}, {QStringLiteral("Tipo"), 70}, {QStringLiteral("Entrada"), 70},
          {QStringLiteral("Sal/Ref"), 70}, {QStringLiteral("Ing/Ref"), 70}, {QStringLiteral("Salida"), 70},
          {QStringLiteral("Tolerancia"), 70}}},
    };
    return all;
}
} // namespace

std::optional<LookupDefinition> lookupDefinition(const QString &keyword)
{
    const QString upper = keyword.trimmed().toUpper();
    if (upper.isEmpty())
        return std::nullopt;
    // The keyword may carry a suffix: "personal2" becomes "PERSONAL2" and finds PERSONAL. The
    // first match wins, so a keyword that begins with another one must come before it.
    for (const LookupDefinition &d : definitions())
        if (upper.startsWith(d.keyword))
            return d;
    return std::nullopt;
}

QList<QVariantList> lookupRows(TModulo &db, const LookupDefinition &definition)
{
    // The order is appended here, so a definition's statement must not end in an ORDER BY of its
    // own.
    return db.QuerySELECT(definition.statement + QStringLiteral(" ORDER BY ") + definition.orderColumn
                          + QStringLiteral(" ASC"));
}

QString lookupChoice(const QVariantList &row, const QString &variant)
{
    // Positions 2, 5 and 0 are ingreso1, salida3 and codhorario of HORARIOS: entry 08:00, exit
    // 17:00 and code 01 give "Hor: 08:00-17:00 (01)".
    if (variant.trimmed() == QLatin1String("fhorarios"))
        return QStringLiteral("Hor: %1-%2 (%3)")
            .arg(row.value(2).toString().trimmed(), row.value(5).toString().trimmed(), row.value(0).toString().trimmed());
    return codeText(row.value(0).toString());
}

} // namespace velmor
