#pragma once
// Codes (employees, schedules, concepts, companies, groups, options, terminals) are equal
// as the database holds them equal: its text columns compare with utf8mb3_general_ci, so
// letter case and accents fold ('m0007' = 'M0007', 'é' = 'e'), trailing blanks are ignored
// ('ab ' = 'ab') and leading ones count (' ab' <> 'ab'). Every comparison, hash and sort of
// codes made in memory goes through the key below, so a row the server joins is one the
// program matches. What is shown and written stays the code as it was typed.

#include <QString>
#include <QStringList>

namespace velmor {

// The key of a code: each character folded to the capital of its base letter, the
// trailing blanks cut. Two codes are the same code when their keys are equal; keys sort
// as the server sorts the codes. An empty key matches no catalogue row.
QString codeKey(const QString &code);
// The code as stored, without the trailing blanks the database ignores (the leading ones
// are part of the code).
QString codeText(const QString &code);
bool sameCode(const QString &a, const QString &b);
// Order of codes as the server orders them.
bool codeLess(const QString &a, const QString &b);
// Whether the list holds the same code.
bool containsCode(const QStringList &codes, const QString &code);

} // namespace velmor
