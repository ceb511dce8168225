/*
 * Looks a picture up among the resources built into the program and lays it behind a form through
 * a style sheet rule that picks the form by its object name.
 */
#include "FormBackground.h"

#include "app/ProgramVariables.h"

#include <QFile>
#include <QWidget>

// Q_INIT_RESOURCE declares a function of its own, so it must stand outside any namespace to link.
static void initShellPictures()
{
    Q_INIT_RESOURCE(shellpictures);
}

namespace velmor {

QString programPicture(const QString &name)
{
    static const bool loaded = (initShellPictures(), true);
    Q_UNUSED(loaded);
    const QString path = QStringLiteral(":/pictures/") + name.trimmed();
    return QFile::exists(path) ? path : QString();
}

void applyFormBackground(QWidget *form, const QString &name)
{
    const QString path = programPicture(name.isEmpty() ? globals().CFONDOVELMOR : name);
    if (path.isEmpty() || !form)
        return;
    // The rule below selects by #objectName, which keeps the picture off the child controls; a
    // form without a name would match nothing.
    if (form->objectName().isEmpty())
        form->setObjectName(QStringLiteral("velmorForm"));
    form->setAttribute(Qt::WA_StyledBackground, true);
    form->setStyleSheet(form->styleSheet()
                        + QStringLiteral("#%1 { border-image: url(%2) 0 0 0 0 stretch stretch; }")
                              .arg(form->objectName(), path));
}

} // namespace velmor
