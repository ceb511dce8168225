/*
 * Keeps the concepts in a list beside a hash from normalised code to list position. fromRows and
 * fromWorkTable both end in the constructor that builds the hash, and VTIP looks up through find.
 */
#include "time/Concepts.h"

#include "worktables/RowFields.h"
#include "worktables/WorkTables.h"

namespace velmor {

ConceptList::ConceptList(const QList<Concept> &concepts) : m_concepts(concepts)
{
    for (int i = 0; i < m_concepts.size(); ++i) {
        const QString key = codeKey(m_concepts[i].code);
        // The first row with a code wins; rows with a blank code stay in all() but cannot be
        // found.
        if (!key.isEmpty() && !m_byCode.contains(key))
            m_byCode.insert(key, i);
    }
}

ConceptList ConceptList::fromRows(const QList<QVariantList> &rows)
{
    QList<Concept> list;
    list.reserve(rows.size());
    for (const QVariantList &row : rows)
        list.append({valueText(row.value(0)), valueText(row.value(1)), valueText(row.value(2)),
                     valueText(row.value(3)), valueText(row.value(4))});
    return ConceptList(list);
}

std::optional<ConceptList> ConceptList::fromWorkTable(const QString &tableName, QString *error)
{
    const auto data = readWorkTable(tableName, error);
    if (!data)
        return std::nullopt;
    return fromRows(data->rows);
}

const Concept *ConceptList::find(const QString &code) const
{
    const auto it = m_byCode.constFind(codeKey(code));
    // The pointer leads into this list's own storage, so it must not outlive the list.
    return it == m_byCode.constEnd() ? nullptr : &m_concepts[*it];
}

QString VTIP(const ConceptList &concepts, const QString &code)
{
    const Concept *c = concepts.find(code);
    return c ? c->abbreviation : QString();
}

} // namespace velmor
