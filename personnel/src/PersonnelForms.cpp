#include "PersonnelForms.h"

#include "mainwindow/FormOpeners.h"
#include "tAjgrupos1.h"
#include "tAjhorario.h"

namespace velmor {

void registerPersonnelForms()
{
    registerForm<tAjhorario>(QStringLiteral("tAjhorario"));
    registerForm<tAjgrupos1>(QStringLiteral("tAjgrupos1"));
}

} // namespace velmor
