#pragma once
// The edit control of the main program's forms: a coloured pane and a two-pixel border
// while it has the focus; Up moves to the previous control, Down and Enter to the next
// (Enter never presses the form's default button).

#include <QColor>
#include <QLineEdit>

namespace velmor {

class TEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TEdit(QWidget *parent = nullptr);

    QColor nClrPaneFocus{255, 255, 192}; // 12648447
    QColor nClrBorder{73, 218, 120};     // 7920201

    // Typed letters become capitals (picture "!!!...").
    void setUpperCase(bool upper);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void applyPane(bool focused);
    bool m_upper = false;
};

} // namespace velmor
