#pragma once
// The forms of this subsystem that the main program's menu opens, registered by name.

namespace velmor {

void registerCatalogueForms();

} // namespace velmor
