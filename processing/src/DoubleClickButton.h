#pragma once

#include <QPushButton>

namespace velmor {

// A button that acts on a double click.
class DoubleClickButton : public QPushButton {
    Q_OBJECT
public:
    using QPushButton::QPushButton;
signals:
    void doubleClicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
};

} // namespace velmor
