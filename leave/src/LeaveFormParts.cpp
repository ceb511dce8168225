/*
 * Builds and fills widgets for the leave forms; the date field belongs to its `owner`, which
 * deletes it as its Qt parent.
 */
#include "LeaveFormParts.h"

#include "StaffList.h"

#include "ui/MessageService.h"

#include <QAction>
#include <QDateEdit>

namespace velmor {

QDateEdit *leaveDateField(QWidget *owner)
{
    auto *d = new QDateEdit(owner);
    d->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    d->setCalendarPopup(true);
    return d;
}

// The match is exact, including capitals and any "&" of a shortcut, and the first hit wins.
QAction *actionWithText(const QList<QAction *> &actions, const QString &text)
{
    for (QAction *a : actions)
        if (a->text() == text)
            return a;
    return nullptr;
}

bool showVisibleStaff(const std::optional<QList<StaffRow>> &staff, StaffList *list, StaffList *authorisers)
{
    // A failed read and an empty staff get the same message, and both lists keep what they held.
    if (!staff || staff->isEmpty()) {
        msgInfo(QStringLiteral("No Hay Datos de Personal a su Cargo "), QStringLiteral("Agregue Uno "));
        return false;
    }
    list->setRows(*staff);
    authorisers->setRows(*staff);
    list->selectFirst();
    return true;
}

} // namespace velmor
