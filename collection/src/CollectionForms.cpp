#include "CollectionForms.h"

#include "TManFuncion2.h"
#include "Timportarreloji.h"
#include "Timportarusb.h"
#include "Tprocesarmarcas.h"
#include "Trelojes.h"
#include "mainwindow/FormOpeners.h"

namespace velmor {

void registerCollectionForms()
{
    registerForm<Timportarreloji>("Timportarreloji");
    registerForm<Timportarusb>("Timportarusb");
    registerForm<Timportarint>("Timportarint");
    registerForm<Tprocesarmarcas>("Tprocesarmarcas");
    registerForm<Trelojes>("Trelojes");
    registerForm<TManFuncion2>("TManFuncion2");
}

} // namespace velmor
