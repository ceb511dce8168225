#include "CollectionForms.h"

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
}

} // namespace velmor
