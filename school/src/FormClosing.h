#pragma once
// How a school form closes after a failure: at once when it is on screen; while it is being
// built or loaded, it ends there and its opener never shows it.

#include "dialogs/FormLife.h"

#include <QDialog>

namespace velmor::school {

inline void endAfterFailure(QDialog *form)
{
    if (form->isVisible())
        form->reject();
    else
        endWhileBuilt(*form);
}

} // namespace velmor::school
