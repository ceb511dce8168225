#pragma once
// The grant lists of the operators form: what each list shows, and the `csystem` rows
// that the choices in the three lists give.

#include "OperatorStore.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace velmor {

inline constexpr const char *kGrantSeparator = "---------------";

// "[NINGUNA EMPRESA AGREGADA]", "[NINGUN GRUPO AGREGADO]", "[NINGUNA OPCION AGREGADA]".
QString grantPlaceholder(GrantKind kind);

// An entry of a grant list: the 5-character code, three blanks and the description.
QString grantEntry(const CatalogueEntry &entry);
// The code an entry stands for: its first five characters, "XXXXX" for a placeholder,
// empty for the separator.
QString entryCode(const QString &entry);

// The granted codes of one kind, each once, in the order of the grant rows.
QStringList grantedCodes(const QList<Grant> &grants, GrantKind kind);

struct GrantListItem {
    QString text;
    bool selected = false;
};

// The list shown for an operator: every catalogue entry for the master operator or when he
// has no grant of that kind, the placeholder when he was granted none of it ("XXXXX"),
// else the catalogue entries of his granted codes.
QList<GrantListItem> shownGrantList(GrantKind kind, const QList<CatalogueEntry> &catalogue,
                                    const QList<Grant> &grants, bool master);
// The list while editing: the shown entries, all selected, then (when any of them is in
// the catalogue) the separator and every catalogue entry not granted.
QList<GrantListItem> editGrantList(GrantKind kind, const QList<CatalogueEntry> &catalogue,
                                   const QList<Grant> &grants, bool master);
// The list while adding: every catalogue entry, or the placeholder when there is none.
QList<GrantListItem> fullGrantList(GrantKind kind, const QList<CatalogueEntry> &catalogue);

struct GrantChoice {
    bool todos = true;
    QStringList selected; // entry texts
    QList<CatalogueEntry> catalogue;
};

// The rows to store: none when all three kinds are "Todos" (the operator may use
// everything); otherwise one row per company x group x option. A kind left without any
// code is stored as "XXXXX", so an operator never gains everything by being granted less.
QList<Grant> grantRows(const GrantChoice &companies, const GrantChoice &groups, const GrantChoice &options);

} // namespace velmor
