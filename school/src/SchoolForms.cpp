#include "SchoolForms.h"

#include "mainwindow/FormOpeners.h"

namespace velmor {

void registerSchoolForms()
{
}

} // namespace velmor
