#include "PersonnelForms.h"

#include "Foredicionpersonal.h"
#include "TPERSONAL.h"
#include "TVacacion.h"
#include "mainwindow/FormOpeners.h"
#include "tAjgrupos1.h"
#include "tAjhorario.h"

namespace velmor {

void registerPersonnelForms()
{
    registerForm<TPERSONAL>("TPERSONAL");
    registerForm<tAjhorario>(QStringLiteral("tAjhorario"));
    registerForm<tAjgrupos1>(QStringLiteral("tAjgrupos1"));
    registerForm<TVacacion>("TVacacion");
}

} // namespace velmor
