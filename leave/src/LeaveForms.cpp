#include "LeaveForms.h"

#include "mainwindow/FormOpeners.h"

namespace velmor {

void registerLeaveForms()
{
}

} // namespace velmor
