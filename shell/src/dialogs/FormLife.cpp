/*
 * Tracks one loading step per opened form and decides from it whether the form is shown. Steps
 * nest through a thread-local pointer: each keeps the one it found there and puts it back when it
 * ends.
 */
#include "FormLife.h"

#include "ui/MessageService.h"

#include <QVariant>

namespace velmor {

namespace {

constexpr const char *kEndedWhileBuilt = "velmorEndedWhileBuilt";
thread_local FormLoading *g_loading = nullptr;

} // namespace

void endWhileBuilt(QDialog &form, int result)
{
    form.setProperty(kEndedWhileBuilt, true);
    form.done(result);
}

bool endedWhileBuilt(const QDialog &form)
{
    return form.property(kEndedWhileBuilt).toBool();
}

FormLoading::FormLoading() : m_outer(g_loading)
{
    m_quiet.emplace();
    m_quiet->setStep();
    g_loading = this;
}

FormLoading::~FormLoading()
{
    end();
}

FormLoading *FormLoading::current()
{
    return g_loading;
}

bool FormLoading::end()
{
    // The destructor calls this again after execForm(); by then m_quiet is empty, so the stored
    // result answers.
    if (m_ended)
        return m_failed;
    m_ended = true;
    if (g_loading == this)
        g_loading = m_outer;
    // Taken out first, because the batch is gone before the box is shown.
    const int failures = m_quiet->failures();
    const QString message = m_quiet->lastMessage();
    const QString reason = m_quiet->lastReason();
    m_failed = failures > 0 || m_quiet->said();
    m_quiet->forget();
    m_quiet.reset(); // the batches of the form's own steps ended with its construction
    if (failures > 0)
        msgStop(withReason(message, reason));
    return m_failed;
}

int execForm(QDialog &form)
{
    // The step ends before either return, so a failure is told even when the form ended itself.
    FormLoading *loading = FormLoading::current();
    const bool loadFailed = loading && loading->end();
    if (endedWhileBuilt(form))
        return form.result();
    if (loadFailed) {
        form.setResult(QDialog::Rejected);
        return QDialog::Rejected;
    }
    return form.exec();
}

} // namespace velmor
