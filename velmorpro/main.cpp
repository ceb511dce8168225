// velmorpro: the main program of the attendance system. Each subsystem registers the forms
// its menu items open; an item whose form nobody registered stays disabled.

#include "CatalogueForms.h"
#include "CollectionForms.h"
#include "LeaveForms.h"
#include "PersonnelForms.h"
#include "ProcessingForms.h"
#include "ReportForms.h"
#include "SchemaForms.h"
#include "SchoolForms.h"
#include "mainwindow/VelmorProgram.h"

namespace {

void registerForms()
{
    using namespace velmor;
    registerSchemaForms();
    registerCatalogueForms();
    registerCollectionForms();
    registerProcessingForms();
    registerPersonnelForms();
    registerLeaveForms();
    registerReportForms();
    registerSchoolForms();
}

} // namespace

int main(int argc, char **argv)
{
    return velmor::MAIN(argc, argv, registerForms);
}
