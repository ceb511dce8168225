#pragma once
// The size a form opens with. Forms are drawn for a 1366x768 screen, the smallest one they
// must be readable on: there a form opens at the size its captions, column headers and
// first rows need; on a larger screen it keeps the same share of the screen.

#include <QSize>

class QTableView;
class QWidget;

namespace velmor {

// The screen forms are drawn for.
inline constexpr QSize kReferenceScreen{1366, 768};

// The size `onReference` (the form's size on the reference screen) takes on a screen whose
// free area is `available`: scaled by the smaller of the two ratios, never below `least`
// (what the form's layout needs) and never beyond the free area.
QSize openingSize(QSize onReference, QSize available, QSize least);

// Resizes `form` to its opening size on the screen it opens on.
void openAt(QWidget &form, QSize onReference);

// Widens `form`, when it is narrower, so that the window frame shows its caption whole
// (beside the text the frame takes room for its icon and buttons); never beyond the screen.
void fitCaption(QWidget &form);

// The width the frame needs to show `caption` whole.
int captionWidth(const QString &caption);

// Widens the columns of `grid` to their captions and the widest of its first rows; with
// `stretchLast`, the last column takes up the room the others leave.
void fitColumns(QTableView &grid, bool stretchLast = false);

} // namespace velmor
