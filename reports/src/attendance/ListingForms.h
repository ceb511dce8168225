#pragma once
// Small pieces the attendance listing forms share: the grid model behind the form's
// filter proxy, an extra row of controls under the filter bar, the adjust tool, and a run of a listing's
// load that turns a run-time error into the form's message.

#include "listing/TListadoBase.h"

#include <functional>

class QLabel;
class QLayout;

namespace velmor::reports {
class ListingModel;
}

namespace velmor::reports::attendance {

// The model the form's grid shows (below its filter proxy).
ListingModel *gridModel(TListadoBase &form);
// Shows the core's rows in the grid again (after they were changed in place).
void refreshGrid(TListadoBase &form);
// Puts `controls` under the filter bar of the form.
void addControlRow(TListadoBase &form, QLayout *controls);
// Puts the " Ajustar " tool, which runs `adjust`, after the first tool of the form.
void addAdjustTool(TListadoBase &form, const std::function<void()> &adjust);
// The label of the form's count field.
QLabel *totalLabel(TListadoBase &form);
// Runs `load`; a run-time error yields no rows and is shown as `message` in a stop box
// titled "Importante" (then `failed` is set so the form can close).
QList<QVariantList> trappedLoad(const std::function<QList<QVariantList>()> &load, const QString &message, bool &failed);

} // namespace velmor::reports::attendance
