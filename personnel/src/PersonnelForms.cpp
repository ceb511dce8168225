#include "PersonnelForms.h"

#include "Foredicionpersonal.h"
#include "TPERSONAL.h"
#include "mainwindow/FormOpeners.h"

namespace velmor {

void registerPersonnelForms()
{
    registerForm<TPERSONAL>("TPERSONAL");
}

} // namespace velmor
