/*
 * Calls the form registration of eight subsystems in turn, as the single function main.cpp hands
 * to MAIN; a new subsystem needs its call added here.
 */
#include "ProgramForms.h"

#include "CatalogueForms.h"
#include "CollectionForms.h"
#include "LeaveForms.h"
#include "PersonnelForms.h"
#include "ProcessingForms.h"
#include "ReportForms.h"
#include "SchemaForms.h"
#include "SchoolForms.h"

namespace velmor {

void registerProgramForms()
{
    registerSchemaForms();
    registerCatalogueForms();
    registerCollectionForms();
    registerProcessingForms();
    registerPersonnelForms();
    registerLeaveForms();
    registerReportForms();
    registerSchoolForms();
}

} // namespace velmor
