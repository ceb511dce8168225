/*
 * Emits doubleClicked for the left button only, after QPushButton has handled the event.
 */
#include "DoubleClickButton.h"

#include <QMouseEvent>

namespace velmor {

void DoubleClickButton::mouseDoubleClickEvent(QMouseEvent *event)
{
    QPushButton::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        emit doubleClicked();
}

} // namespace velmor
