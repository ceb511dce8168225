#pragma once
// Rights of the signed-in operator: the answer to "may he use this?" for the menu and
// the forms, and the rights that each operator type ticks.

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <array>

namespace velmor {

inline constexpr int kRightCount = 21;
using RightSet = std::array<bool, kRightCount>; // index 0 is op1

// The number of a tag "opN": the numeric value of its characters 3 to 5; 0 when none.
int rightNumber(const QString &tag);

// True when element `tag` of an operator row (op1..op22 first) begins with "S".
bool holdsRight(const QVariantList &operatorRow, const QString &tag);

// True when the signed-in operator (AOPERADOR) holds the first right, or else the second;
// a missing tag counts as not granted.
bool FAPRO(const QString &tag1, const QString &tag2 = QString());

// The openers ask it before opening a form; every form may be opened.
inline bool FAPROBAR() { return true; }

// Operator types and the rights their preset ticks.
QStringList operatorTypes(); // "ADMINISTRADOR", "SISTEMA", "VISOR"
RightSet presetRights(const QString &type);

// The caption of each right's check box, op1 first.
const QStringList &rightCaptions();

// Type of a stored `nivel` letter as the operator list shows it ("Administrador"...).
QString typeName(const QString &nivel);

} // namespace velmor
