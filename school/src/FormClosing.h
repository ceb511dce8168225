#pragma once
// How a school form closes after a failure: at once when it is on screen, else as soon as
// the event loop runs (a failure while it is being built or loaded).

#include <QDialog>
#include <QTimer>

namespace velmor::school {

inline void rejectNowOrSoon(QDialog *form)
{
    if (form->isVisible())
        form->reject();
    else
        QTimer::singleShot(0, form, [form] { form->reject(); });
}

} // namespace velmor::school
