#include "PersonnelForms.h"

#include "EnrolmentHandOver.h"
#include "Foredicionpersonal.h"
#include "TCZKEM.h"
#include "TEnrolzk.h"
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
    // The remote enrolment variant no menu item opens, for the employee and terminal handed over.
    formOpeners().add(QStringLiteral("TEnrolzk"), [](QWidget *owner, const QString &caption) {
        TCZKEM zkem;
        TEnrolzk form(zkem, enrolmentHandOver().target, owner);
        form.setWindowTitle(caption.isEmpty() ? QStringLiteral("Enrolzk") : caption);
        form.exec();
    });
}

} // namespace velmor
