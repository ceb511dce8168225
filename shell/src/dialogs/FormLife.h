#pragma once
// Who decides whether a form is shown. A form whose loading fails while it is being built
// (the database refuses, or there is nothing to work on) tells the operator why and ends
// itself with endWhileBuilt(); its opener then never shows it. Calling reject() or close()
// there is not enough: exec() would show the form anyway, and a form that closes itself
// while it is being shown leaves a modal loop running with no window.

#include "log/ErrorLog.h"

#include <QDialog>

#include <optional>

namespace velmor {

// The loading step of a form opened through its opener, from the opener's start until the
// form is to be shown: the database object's failures show no box of their own; the box
// the form shows for its step carries their reason. A failure the form did not say is said
// once, with the database object's message and reason, when the step ends; a form whose
// loading failed is not shown (a list that could not be read is never shown empty).
class FormLoading {
public:
    FormLoading();
    ~FormLoading(); // ends the step when the form never came to be shown
    FormLoading(const FormLoading &) = delete;
    FormLoading &operator=(const FormLoading &) = delete;

    // Ends the step; true when it failed (said by the form or here).
    bool end();
    // The innermost step of this thread still loading, nullptr for none.
    static FormLoading *current();

private:
    std::optional<ErrorBoxBatch> m_quiet;
    FormLoading *m_outer;
    bool m_ended = false;
    bool m_failed = false;
};

// Ends `form`, still being built, with `result` (done() runs, as for any other end).
void endWhileBuilt(QDialog &form, int result = QDialog::Rejected);

// True once endWhileBuilt() ended the form.
bool endedWhileBuilt(const QDialog &form);

// Shows `form` modally, unless it ended while it was built or its loading step failed;
// returns the form's result.
int execForm(QDialog &form);

} // namespace velmor
