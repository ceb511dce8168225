#pragma once
// Who decides whether a form is shown. A form whose loading fails while it is being built
// (the database refuses, or there is nothing to work on) tells the operator why and ends
// itself with endWhileBuilt(); its opener then never shows it. Calling reject() or close()
// there is not enough: exec() would show the form anyway, and a form that closes itself
// while it is being shown leaves a modal loop running with no window.

#include <QDialog>

namespace velmor {

// Ends `form`, still being built, with `result` (done() runs, as for any other end).
void endWhileBuilt(QDialog &form, int result = QDialog::Rejected);

// True once endWhileBuilt() ended the form.
bool endedWhileBuilt(const QDialog &form);

// Shows `form` modally, unless it ended while it was built; returns the form's result.
int execForm(QDialog &form);

} // namespace velmor
