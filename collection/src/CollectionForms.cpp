/*
 * Ties form names to the code that opens them, so that a caller can open a collection form by name
 * without knowing its class. Plain forms are registered by type; the two enrolment forms get
 * openers of their own, which copy the employee, and for one of them the terminal, from the
 * hand-over into the form before it runs. registerCollectionForms() has to run before these names
 * are asked for.
 */
#include "CollectionForms.h"

#include "EnrolmentHandOver.h"
#include "FingerprintAdministration.h"
#include "TEnroladorsensor.h"
#include "TManFuncion2.h"
#include "TRegistrarHuella.h"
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

namespace {

// The caption handed over, else the form's own.
void titled(QDialog &form, const QString &caption, const QString &own)
{
    form.setWindowTitle(caption.isEmpty() ? own : caption);
}

} // namespace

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
    // The enrolment forms no menu item opens, for the employee and terminal handed over.
    formOpeners().add("TRegistrarHuella", [](QWidget *owner, const QString &caption) {
        // The hand-over is read when the form opens, not at registration, so it has to be filled
        // before the opener is called.
        const EnrolmentHandOver h = enrolmentHandOver();
        TRegistrarHuella form(owner);
        titled(form, caption, form.windowTitle());
        form.cUsuario = h.code;
        // A code that is not a plain number gives 0 here; cUsuario keeps it as text.
        form.nusuario = h.code.toInt();
        form.cDni = h.dni;
        form.nReloj = h.target.nreloj;
        // Called only after the fields are set, so the terminal number is in place by then; exec()
        // then blocks until the form closes.
        form.mConectar();
        form.exec();
    });
    formOpeners().add("TEnroladorsensor", [](QWidget *owner, const QString &caption) {
        const EnrolmentHandOver h = enrolmentHandOver();
        TEnroladorsensor form(owner);
        titled(form, caption, QStringLiteral("Enroladorsensor"));
        form.cUsuario = h.code;
        form.cDni = h.dni;
        form.cNombre = h.name;
        form.exec();
    });
    formOpeners().add("fregistrarhuellas", [](QWidget *owner, const QString &) { openFingerprintAdministration(owner); });
}

} // namespace velmor
