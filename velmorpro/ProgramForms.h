#pragma once
// Every subsystem's forms, registered under the names the main menu opens them by.

namespace velmor {

void registerProgramForms();

} // namespace velmor
