#pragma once
// Punches for trusted staff taken from each employee's schedule.

#include "PunchGeneratorForm.h"
#include "time/ShiftData.h"

namespace velmor {

class Tprocesoespecial : public PunchGeneratorForm {
    Q_OBJECT
public:
    explicit Tprocesoespecial(QWidget *parent = nullptr);

    bool finicia() override;

protected:
    void generate(const GeneratorEmployee &employee, PunchGenerator &generator, QList<WorkPunch> &rows) override;
    bool confirmConsolidation(int rows) override;
    bool deletesAnnulled() const override { return true; }

private:
    ScheduleSet m_schedules;
};

} // namespace velmor
