#pragma once
// The organisation filters of a listing statement over the personal table aliased `p`.

#include "listing/ListingCore.h"

#include <QString>
#include <QVariantList>

namespace velmor::reports {

// Appends " AND TRIM(column) = ?" for the company, group and option the query names, with
// their trimmed codes as parameters; an empty code filters nothing.
void addOrganisationFilters(const ListingQuery &q, QString &sql, QVariantList &params);

} // namespace velmor::reports
