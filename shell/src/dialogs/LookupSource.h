#pragma once
// What the lookup dialog can list: each keyword's statement and columns, and its rows.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

namespace velmor {

class TModulo;

struct LookupColumn {
    QString header;
    int width;
};

struct LookupDefinition {
    QString keyword;
    QString statement;
    QString orderColumn;
    QList<LookupColumn> columns;
};

// The definition whose keyword is a prefix of `keyword` (taken in capitals).
std::optional<LookupDefinition> lookupDefinition(const QString &keyword);

// The rows of a definition, ordered by its second column.
QList<QVariantList> lookupRows(TModulo &db, const LookupDefinition &definition);

// What choosing a row hands back: its first column, or for the schedule variant
// "fhorarios" the text "Hor: entry-exit (code)".
QString lookupChoice(const QVariantList &row, const QString &variant);

} // namespace velmor
