#include "CatalogueForms.h"

#include "mainwindow/FormOpeners.h"

namespace velmor {

void registerCatalogueForms()
{
}

} // namespace velmor
