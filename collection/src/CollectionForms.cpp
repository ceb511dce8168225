#include "CollectionForms.h"

#include "TManFuncion2.h"
#include "FingerprintAdministration.h"
#include "TManhuella.h"
#include "Timportarreloji.h"
#include "Timportarusb.h"
#include "Tprocesarmarcas.h"
#include "Trelojes.h"
#include "mainwindow/FormOpeners.h"
#include "terminalops/TAlarma.h"
#include "terminalops/TChequeousuarios.h"
#include "terminalops/TMonitoreo.h"
#include "terminalops/TSincRelojPc.h"
#include "terminalops/fmonitorfotos.h"
#include "terminalops/tRegistrousuarios.h"

namespace velmor {

void registerCollectionForms()
{
    registerForm<Timportarreloji>("Timportarreloji");
    registerForm<Timportarusb>("Timportarusb");
    registerForm<Timportarint>("Timportarint");
    registerForm<Tprocesarmarcas>("Tprocesarmarcas");
    registerForm<Trelojes>("Trelojes");
    registerForm<TAlarma>("TAlarma");
    registerForm<TChequeousuarios>("TChequeousuarios");
    registerForm<TMonitoreo>("TMonitoreo");
    registerForm<TSincRelojPc>("TSincRelojPc");
    registerForm<fmonitorfotos>("fmonitorfotos");
    registerForm<tRegistrousuarios>("tRegistrousuarios");
    registerForm<TManFuncion2>("TManFuncion2");
    registerForm<TManhuella>("TManhuella");
    formOpeners().add("fregistrarhuellas", [](QWidget *owner, const QString &) { openFingerprintAdministration(owner); });
}

} // namespace velmor
