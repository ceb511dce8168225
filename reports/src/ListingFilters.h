#pragma once
// The organisation filters of a listing statement over the personal table aliased `p`.

#include "listing/ListingCore.h"

#include <QString>
#include <QVariantList>

namespace velmor::reports {

// Appends " AND column = ?" for the company, group and option the query names, with their
// codes as the lists hold them (a leading blank counts); an empty code filters nothing.
void addOrganisationFilters(const ListingQuery &q, QString &sql, QVariantList &params);

} // namespace velmor::reports
