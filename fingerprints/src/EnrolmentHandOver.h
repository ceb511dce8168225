#pragma once
// The employee and the terminal that the enrolment forms without a menu item of their own
// are opened for, taken from the program-wide hand-over values.

#include "ZkEnrolment.h"

#include <QString>

namespace velmor {

struct EnrolmentHandOver {
    QString code; // eight digits
    QString name;
    QString dni;
    EnrolmentTarget target; // terminal number, family, name and IP; the employee above
};

// The chosen staff row (`ADATA`: code, name, DNI, as both staff lists hand it over), else
// the fingerprint list's `CCODPERSON` and `ODNI`; the terminal of `CRELOJ`, `CTIPO`, `CIP`
// and `CNOMRELOJ`.
EnrolmentHandOver enrolmentHandOver();

} // namespace velmor
