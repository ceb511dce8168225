#pragma once
// An operator typing over a date or time field of a shown form: a first click puts the
// focus in the field and types a value; a second click, into the field that already has
// the focus, puts the caret in its last part, and the digits are typed over it from there.

#include <QApplication>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace velmor::test {

// Clicks `edit` near its right end (its last part), as the mouse does.
inline void clickNearEnd(QDateTimeEdit &edit)
{
    QLineEdit *text = edit.findChild<QLineEdit *>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(text, nullptr);
    QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(text->width() - 30, text->height() / 2));
}

// Types `first` into the field it clicks, then clicks into it again, focused, and types
// `digits`; what the field shows at the end.
inline QString typeOverFocused(QDateTimeEdit &edit, const QString &first, const QString &digits)
{
    QWidget *window = edit.window();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    clickNearEnd(edit);
    QTest::keyClicks(&edit, first);
    EXPECT_TRUE(edit.hasFocus()) << "the field keeps the focus for the second click";
    clickNearEnd(edit);
    QTest::keyClicks(&edit, digits);
    return edit.text();
}

} // namespace velmor::test
