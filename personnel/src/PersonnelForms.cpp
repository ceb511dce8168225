#include "PersonnelForms.h"

#include "mainwindow/FormOpeners.h"

namespace velmor {

void registerPersonnelForms()
{
}

} // namespace velmor
