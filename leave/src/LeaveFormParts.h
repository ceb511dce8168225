#pragma once
// The pieces the leave forms share: their date fields, their tool bar look-up, and the
// staff lists filled from the employees the operator may see.

#include "LeaveStore.h"

#include <QList>
#include <QString>

#include <optional>

class QAction;
class QDateEdit;
class QWidget;

namespace velmor {

class StaffList;

// A date field shown as dd-MM-yyyy with a calendar.
QDateEdit *leaveDateField(QWidget *owner);
// The action of `actions` whose text is `text`, or nullptr.
QAction *actionWithText(const QList<QAction *> &actions, const QString &text);
// Fills the staff list and the list of who may authorise with `staff` and makes its first
// employee current; false, after telling the operator, when there is nobody to show.
bool showVisibleStaff(const std::optional<QList<StaffRow>> &staff, StaffList *list, StaffList *authorisers);

} // namespace velmor
