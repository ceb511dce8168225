#include "CatalogueForms.h"

#include "CatalogueForm.h"
#include "TConceptos.h"
#include "THorario.h"
#include "Ttareos.h"
#include "Ttitulos.h"
#include "tProgramacion.h"
#include "mainwindow/FormOpeners.h"

namespace velmor {

void registerCatalogueForms()
{
    registerForm<Tempresa>(QStringLiteral("Tempresa"));
    registerForm<TGrupos>(QStringLiteral("TGrupos"));
    registerForm<TOpciones>(QStringLiteral("TOpciones"));
    registerForm<TConceptos>(QStringLiteral("TConceptos"));
    registerForm<THorario>(QStringLiteral("THorario"));
    registerForm<Ttareos>(QStringLiteral("Ttareos"));
    // No menu item opens the logo form or the programme matrix; an entry of the main menu can.
    registerForm<Ttitulos>(QStringLiteral("Ttitulos"));
    registerForm<tProgramacion>(QStringLiteral("tProgramacion"));
}

} // namespace velmor
