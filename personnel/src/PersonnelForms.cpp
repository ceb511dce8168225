#include "PersonnelForms.h"

#include "Foredicionpersonal.h"
#include "TPERSONAL.h"
#include "TVacacion.h"
#include "mainwindow/FormOpeners.h"

namespace velmor {

void registerPersonnelForms()
{
    registerForm<TPERSONAL>("TPERSONAL");
    registerForm<TVacacion>("TVacacion");
}

} // namespace velmor
