#pragma once
// What a value bound to a statement becomes. Text in this system is never NULL: an unset
// QString (a field never typed into, a member left as it was made) is the empty text, as
// every column that holds text expects; the server refuses NULL for a NOT NULL column in
// a single-row insert and turns it silently into its empty value elsewhere. Every other
// value, an invalid QVariant (SQL NULL on purpose) included, is bound as it is.

#include <QVariant>

namespace velmor {

QVariant boundValue(const QVariant &value);

} // namespace velmor
