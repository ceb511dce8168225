#pragma once
// The week subtotals and grand totals of the revision reports over one employee's
// processed days: each row carries 15 working fields after its 136 columns, which receive
// the week number and, on each Sunday and on the last row, the sums of the rule the report
// uses.

#include <QList>
#include <QStringList>
#include <QVariantList>

namespace velmor {

// 136 revision columns + 15 working fields.
inline constexpr int kRevisionColumns = 136;
inline constexpr int kRevisionWorkFields = 15;

enum class RevisionRule {
    A, // tardanza, horalab, horas, horasextra, hed25, hed35, hed100
    B, // the day's first and last punch cut to its schedule; tardanza, antes, horas
    C, // tar1 + tar2 + tar3, horalab, horas
};

// The rule of a revision report's code ("MPERR001"-"MPERR003" A, "MPERRE01" B,
// "MPERR004" C); false for any other code.
bool revisionRuleOf(const QString &code, RevisionRule *rule);

// Rows of `columns` (the 136 revision column names) extended by the working fields, each
// a copy of `marca20`.
QList<QVariantList> withWorkFields(const QList<QVariantList> &rows, const QStringList &columns);

// Rule B's rewrite of one day: the first punch not before the entry, the last punch of
// marca2-marca4 not after the exit, and the lateness and worked hours of those punches.
void cutDayToSchedule(QVariantList &row, const QStringList &columns);

// Fills the working fields of the rows (in date order) by the rule; rule B rewrites the
// days first.
void applyRevisionTotals(QList<QVariantList> &rows, const QStringList &columns, RevisionRule rule);

} // namespace velmor
