#pragma once
// "Enrolzk": the remote enrolment form with information boxes on the way (entering the
// form and the enrolment, the terminal's serial number, the user check).

#include "TEnroladorHuella.h"

namespace velmor {

class TEnrolzk : public TEnroladorHuella {
    Q_OBJECT
public:
    TEnrolzk(TCZKEM &zkem, const EnrolmentTarget &target, QWidget *owner = nullptr);

protected:
    void beforeRegistering() override;
    void connectedTo(const QString &serial) override;
    void userChecked(bool exists, int templates) override;
};

} // namespace velmor
