#pragma once
// Typing into the date and time editors of every form: the operator types a whole date
// ("01032024") or time ("0800") from the first key, wherever the focus came from and
// wherever a click left the cursor, also in a field that already had the focus. The
// first digit after the editor takes the focus or is clicked starts at its first part
// (day, hour); moving inside the field with the arrow keys or Home/End first starts at
// the part the operator chose. The digits replace the field's digits one by one, and the
// editor takes the value they make once it is a date or a time; a typed date that is not
// one (31-02-2024, 25:00) is refused with a message and the field keeps the value it had,
// never another one made of it.

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>

class QDateTimeEdit;

namespace velmor {

class DateTimeTyping : public QObject {
public:
    using QObject::QObject;
    // Installed once on the application, so every editor of every form has it.
    static void install();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The digits typed over a field since its first typed digit.
    struct Run {
        QString shown;   // the field's text when the run began
        QDateTime before; // its value then
        int first = 0;   // the digit of the text the run began at
        QString typed;
    };

    bool typeDigit(QDateTimeEdit &edit, QChar digit);
    bool backspace(QDateTimeEdit &edit);
    // How the operator hears of a refused date: at once, or once the focus or the click
    // that ended the typing has been handled.
    enum class Tell { Now, Later };
    // Ends the run of `edit`; false when what was typed is no date or time, which is
    // then refused (the field is given back its value and the operator is told).
    bool endRun(QDateTimeEdit &edit, Tell tell = Tell::Now);
    void show(QDateTimeEdit &edit, const Run &run);

    QHash<QDateTimeEdit *, Run> m_runs;
};

} // namespace velmor
