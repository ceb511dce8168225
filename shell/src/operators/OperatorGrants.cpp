/*
 * Translates between the grant rows of an operator and the texts in the three grant lists. For
 * display, the rows give distinct codes, which pick catalogue entries; for saving, the selected
 * texts give codes again, and grantRows combines the three kinds into rows. Two special cases run
 * through it: no rows means everything is allowed, while XXXXX in a kind means none of it, shown
 * as a bracketed placeholder.
 */
#include "OperatorGrants.h"

#include "worktables/CodeKey.h"

namespace velmor {

namespace {
QString codeOf(const Grant &g, GrantKind kind)
{
    switch (kind) {
    case GrantKind::Company: return g.empresa;
    case GrantKind::Group: return g.grupo;
    case GrantKind::Option: return g.opcion;
    }
    return {};
}

QList<GrantListItem> entries(const QList<CatalogueEntry> &catalogue, bool selected)
{
    QList<GrantListItem> out;
    for (const CatalogueEntry &e : catalogue)
        out.append({grantEntry(e), selected});
    return out;
}

QStringList codesOf(const GrantChoice &choice)
{
    QStringList codes;
    if (choice.todos) {
        for (const CatalogueEntry &e : choice.catalogue)
            codes << e.code;
    } else {
        // The separator can be selected like an entry; it gives an empty code and is dropped here.
        // Repeated codes are dropped too, since each would multiply the rows.
        for (const QString &entry : choice.selected) {
            const QString code = entryCode(entry);
            if (!code.isEmpty() && !containsCode(codes, code))
                codes << code;
        }
    }
    // Must not stay empty: grantRows would then produce no row at all, which reads as everything
    // allowed.
    if (codes.isEmpty())
        codes << QString::fromLatin1(kNoGrant);
    return codes;
}
} // namespace

QString grantPlaceholder(GrantKind kind)
{
    switch (kind) {
    case GrantKind::Company: return QStringLiteral("[NINGUNA EMPRESA AGREGADA]");
    case GrantKind::Group: return QStringLiteral("[NINGUN GRUPO AGREGADO]");
    case GrantKind::Option: return QStringLiteral("[NINGUNA OPCION AGREGADA]");
    }
    return {};
}

QString grantEntry(const CatalogueEntry &entry)
{
    // Code 12 becomes 12, three blanks of padding, three more blanks and the description. A longer
    // code is cut to five characters, because entryCode reads back exactly that many.
    return entry.code.leftJustified(5, ' ', true) + QStringLiteral("   ") + entry.description;
}

QString entryCode(const QString &entry)
{
    if (entry == QLatin1String(kGrantSeparator) || entry.trimmed().isEmpty())
        return {};
    if (entry.startsWith('['))
        return QString::fromLatin1(kNoGrant);
    return codeText(entry.left(5));
}

QStringList grantedCodes(const QList<Grant> &grants, GrantKind kind)
{
    QStringList codes;
    for (const Grant &g : grants) {
        const QString code = codeText(codeOf(g, kind));
        if (!containsCode(codes, code))
            codes << code;
    }
    return codes;
}

QList<GrantListItem> fullGrantList(GrantKind kind, const QList<CatalogueEntry> &catalogue)
{
    if (catalogue.isEmpty())
        return {{grantPlaceholder(kind), false}};
    return entries(catalogue, false);
}

QList<GrantListItem> shownGrantList(GrantKind kind, const QList<CatalogueEntry> &catalogue,
                                    const QList<Grant> &grants, bool master)
{
    const QStringList codes = grantedCodes(grants, kind);
    if (master || codes.isEmpty())
        return fullGrantList(kind, catalogue);
    QList<GrantListItem> out;
    // The order is that of the granted codes, not of the catalogue.
    for (const QString &code : codes)
        for (const CatalogueEntry &e : catalogue)
            if (sameCode(e.code, code))
                out.append({grantEntry(e), false});
    // XXXXX, or a code that is not in the catalogue, matches nothing above and can leave the list
    // empty.
    if (out.isEmpty())
        out.append({grantPlaceholder(kind), false});
    return out;
}

QList<GrantListItem> editGrantList(GrantKind kind, const QList<CatalogueEntry> &catalogue,
                                   const QList<Grant> &grants, bool master)
{
    QList<GrantListItem> out = shownGrantList(kind, catalogue, grants, master);
    bool anyInCatalogue = false;
    for (GrantListItem &item : out) {
        item.selected = true;
        // A leading bracket marks the placeholder, which is no catalogue entry.
        anyInCatalogue = anyInCatalogue || !item.text.startsWith('[');
    }
    if (!anyInCatalogue)
        return out;
    QList<GrantListItem> rest;
    for (const CatalogueEntry &e : catalogue) {
        const QString text = grantEntry(e);
        bool shown = false;
        for (const GrantListItem &item : out)
            shown = shown || item.text == text;
        if (!shown)
            rest.append({text, false});
    }
    if (rest.isEmpty())
        return out;
    out.append({QString::fromLatin1(kGrantSeparator), false});
    out.append(rest);
    return out;
}

QList<Grant> grantRows(const GrantChoice &companies, const GrantChoice &groups, const GrantChoice &options)
{
    if (companies.todos && groups.todos && options.todos)
        return {};
    QList<Grant> rows;
    for (const QString &e : codesOf(companies))
        for (const QString &g : codesOf(groups))
            for (const QString &o : codesOf(options))
                rows.append({e, g, o});
    return rows;
}

} // namespace velmor
