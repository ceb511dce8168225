/*
 * A line edit that turns typed text into capitals on request, moves the focus with the keyboard
 * and marks itself while focused. The focus events change the palette and paintEvent() adds the
 * border over the normal drawing.
 */
#include "TEdit.h"

#include <QKeyEvent>
#include <QPainter>

namespace velmor {

TEdit::TEdit(QWidget *parent) : QLineEdit(parent)
{
    connect(this, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (!m_upper)
            return;
        const QString upper = text.toUpper();
        if (upper == text)
            return;
        // setText() moves the cursor to the end, so its place is put back for typing in the
        // middle. It does not emit textEdited, so this handler is not entered again.
        const int cursor = cursorPosition();
        setText(upper);
        setCursorPosition(cursor);
    });
}

void TEdit::setUpperCase(bool upper)
{
    m_upper = upper;
    if (upper)
        setText(text().toUpper());
}

void TEdit::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Up:
        focusNextPrevChild(false);
        event->accept();
        return;
    case Qt::Key_Down:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The base class does not see these keys, so the signal is emitted by hand for Enter.
        if (event->key() != Qt::Key_Down)
            emit returnPressed();
        focusNextPrevChild(true);
        event->accept(); // handled here, so the dialog's default button is not pressed
        return;
    default:
        QLineEdit::keyPressEvent(event);
    }
}

void TEdit::applyPane(bool focused)
{
    QPalette p = palette();
    p.setColor(QPalette::Base, focused ? nClrPaneFocus : QPalette().color(QPalette::Base));
    setPalette(p);
}

void TEdit::focusInEvent(QFocusEvent *event)
{
    applyPane(true);
    QLineEdit::focusInEvent(event);
}

void TEdit::focusOutEvent(QFocusEvent *event)
{
    applyPane(false);
    QLineEdit::focusOutEvent(event);
}

void TEdit::paintEvent(QPaintEvent *event)
{
    QLineEdit::paintEvent(event);
    if (!hasFocus())
        return;
    QPainter painter(this);
    painter.setPen(nClrBorder);
    painter.setBrush(Qt::NoBrush);
    // drawRect() covers one pixel more than the given width: in a control 100 wide the frames span
    // columns 0 to 99 and 1 to 98.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    painter.drawRect(rect().adjusted(1, 1, -2, -2));
}

} // namespace velmor
