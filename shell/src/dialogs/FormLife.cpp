#include "FormLife.h"

#include <QVariant>

namespace velmor {

namespace {

constexpr const char *kEndedWhileBuilt = "velmorEndedWhileBuilt";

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

int execForm(QDialog &form)
{
    if (endedWhileBuilt(form))
        return form.result();
    return form.exec();
}

} // namespace velmor
