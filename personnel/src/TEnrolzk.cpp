/*
 * Puts information boxes in front of the operator during remote enrolment: one as the form is
 * constructed, and one from each of the three hooks that TEnroladorHuella offers its variants.
 */
#include "TEnrolzk.h"

#include "ui/MessageService.h"

namespace velmor {

TEnrolzk::TEnrolzk(TCZKEM &zkem, const EnrolmentTarget &target, QWidget *owner) : TEnroladorHuella(zkem, target, owner)
{
    setObjectName(QStringLiteral("TEnrolzk"));
    msgInfo(QStringLiteral("Entrando"), QStringLiteral("Aviso"));
}

void TEnrolzk::beforeRegistering()
{
    msgInfo(QStringLiteral("Entrando"), QStringLiteral("Aviso"));
}

void TEnrolzk::connectedTo(const QString &serial)
{
    msgInfo(serial, QStringLiteral("Aviso"));
}

void TEnrolzk::userChecked(bool exists, int templates)
{
    // The template count is part of the first branch only, so an unknown user gets no number.
    msgInfo(exists ? QStringLiteral("Usuario ") + cusuario + QStringLiteral(" registrado en el reloj con ") +
                         QString::number(templates) + QStringLiteral(" huellas")
                   : QStringLiteral("Usuario ") + cusuario + QStringLiteral(" no registrado en el reloj"),
            QStringLiteral("Aviso"));
}

} // namespace velmor
