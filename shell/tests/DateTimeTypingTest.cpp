// Dates and times typed key by key into the editors, as an operator types them: from the
// first key, whether the field is full or holds its empty value, and wherever the focus
// came from (a click at the end of the field, Tab, Return from the field before).

#include <QDateEdit>
#include <QLineEdit>
#include <QTest>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

enum class Arrival { Click, ClickAgain, Tab, Program };

void arrive(QWidget &window, QDateTimeEdit *edit, QLineEdit *before, Arrival how)
{
    switch (how) {
    case Arrival::Click:
    case Arrival::ClickAgain: {
        // A click near the right end, in the last part of the field.
        QLineEdit *inner = edit->findChild<QLineEdit *>();
        QTest::mouseClick(inner, Qt::LeftButton, {}, QPoint(inner->width() - 25, inner->height() / 2));
        if (how == Arrival::Click)
            break;
        // ... a digit typed, and a click again into the field that has the focus.
        QTest::keyClick(edit, '1');
        QTest::mouseClick(inner, Qt::LeftButton, {}, QPoint(inner->width() - 25, inner->height() / 2));
        break;
    }
    case Arrival::Tab:
        before->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(before, Qt::Key_Tab);
        break;
    case Arrival::Program:
        edit->setFocus(Qt::OtherFocusReason);
        break;
    }
    window.activateWindow();
}

} // namespace

TEST(DateTimeTyping, ADateOrATimeTypedFromTheFirstKeyIsTaken)
{
    struct Case {
        const char *what;
        bool time;
        bool full;
        Arrival how;
        const char *typed;
        const char *expected;
    };
    const Case cases[] = {
        {"date, full, clicked at its end", false, true, Arrival::Click, "01032024", "01/03/2024"},
        {"date, empty, clicked at its end", false, false, Arrival::Click, "01032024", "01/03/2024"},
        {"date, full, reached by Tab", false, true, Arrival::Tab, "01032024", "01/03/2024"},
        {"date, full, clicked again once focused", false, true, Arrival::ClickAgain, "07032024", "07/03/2024"},
        {"date, full, focus set by the form", false, true, Arrival::Program, "25122023", "25/12/2023"},
        {"time, full, clicked at its end", true, true, Arrival::Click, "0800", "08:00"},
        {"time, empty, clicked at its end", true, false, Arrival::Click, "0800", "08:00"},
        {"time, full, reached by Tab", true, true, Arrival::Tab, "1745", "17:45"},
        {"time, full, clicked again once focused", true, true, Arrival::ClickAgain, "0730", "07:30"},
        {"time, empty, focus set by the form", true, false, Arrival::Program, "0800", "08:00"},
    };
    for (const Case &c : cases) {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *before = new QLineEdit(&window);
        layout->addWidget(before);
        QDateTimeEdit *edit = nullptr;
        if (c.time) {
            auto *t = new QTimeEdit(&window);
            t->setDisplayFormat(QStringLiteral("HH:mm"));
            t->setTime(c.full ? QTime(23, 59) : QTime(0, 0));
            edit = t;
        } else {
            auto *d = new QDateEdit(&window);
            d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
            d->setDate(c.full ? QDate(2026, 12, 16) : QDate(2000, 1, 1));
            edit = d;
        }
        layout->addWidget(edit);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        arrive(window, edit, before, c.how);
        QTest::keyClicks(edit, QString::fromLatin1(c.typed));
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.expected)) << c.what;
    }
}

TEST(DateTimeTyping, APartChosenWithTheKeysKeepsTheTyping)
{
    QDateEdit edit(QDate(2026, 12, 16));
    edit.setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    edit.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
    edit.setFocus(Qt::OtherFocusReason);
    QTest::keyClick(&edit, Qt::Key_End);
    edit.setSelectedSection(QDateTimeEdit::YearSection);
    QTest::keyClicks(&edit, QStringLiteral("2024"));
    EXPECT_EQ(edit.date(), QDate(2024, 12, 16)) << "the year the operator went to";
}
