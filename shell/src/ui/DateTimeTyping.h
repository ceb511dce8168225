#pragma once
// Typing into the date and time editors of every form: the operator types a whole date
// ("01032024") or time ("0800") from the first key, wherever the click left the cursor,
// into an empty or a full field. The first digit after the editor takes the focus starts
// at its first part (day, hour); moving inside the field with the arrow keys or Home/End
// first keeps the part the operator chose.

#include <QObject>

namespace velmor {

class DateTimeTyping : public QObject {
public:
    using QObject::QObject;
    // Installed once on the application, so every editor of every form has it.
    static void install();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace velmor
