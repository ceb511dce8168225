#pragma once
// The picture of a form as it opens, and the texts it does not show whole.
//
// A form test saves its screenshot through saveScreenshot(), which shows the form at
// the size it opens with (the test must not resize it first) on the suites' 1366x768
// offscreen screen, writes screenshots/<name>.png and returns what cutTexts() finds:
//     EXPECT_THAT(saveScreenshot(form, "TPERSONAL"), testing::IsEmpty());

#include <QString>

#include <gmock/gmock.h>

#include <string>
#include <vector>

class QWidget;

namespace velmor::test {

// One line per cut text: the widget's kind and name, the text, the width it needs and the
// width it has ("QLabel cargo "Direccion": needs 58 px, has 40").
using CutTexts = std::vector<std::string>;

// Captions (labels, buttons, check boxes, group box titles, tool box tabs, status bar
// messages), values shown in
// boxes the operator does not type in (totals, names, the item chosen in a list box) and
// column headers of the visible
// widgets of `form` whose text is wider than its widget, or whose widget is clipped by the
// edge of the window or of its parent; and a column the grid's edge cuts where all of the
// grid's columns could be shown whole.
CutTexts cutTexts(const QWidget &form);

// Makes each list box of `form` show the widest of its entries, as the operator may choose
// it, so that cutTexts() measures that one.
void showWidestItems(QWidget &form);

// Shows `form` if it is hidden (at its opening size), lets it lay out, saves its picture
// under the screenshots folder as <name>.png and returns its cut texts. A picture that
// cannot be written is reported as one of them.
CutTexts saveScreenshot(QWidget &form, const QString &name);

// The screenshots folder of the build.
QString screenshotFolder();

} // namespace velmor::test
