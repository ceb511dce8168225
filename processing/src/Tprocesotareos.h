#pragma once
// Punches for trusted staff taken from the shift programme left in the work table
// "temptareo".

#include "PunchGeneratorForm.h"
#include "time/ShiftData.h"

#include <QDate>
#include <QStringList>

namespace velmor {

class Tprocesotareos : public PunchGeneratorForm {
    Q_OBJECT
public:
    explicit Tprocesotareos(QWidget *parent = nullptr);

    bool finicia() override;
    // Restores the dates of the shift programme.
    void ffecha();

    QDate dfechaini;
    QDate dfechaFin;
    // The outcome of every generated punch, one line each.
    QStringList cMemo;

protected:
    void generate(const GeneratorEmployee &employee, PunchGenerator &generator, QList<WorkPunch> &rows) override;
    bool confirmGeneration() override;
    bool confirmConsolidation(int) override { return true; }
    bool deletesAnnulled() const override { return false; }
    void mousePressEvent(QMouseEvent *event) override;

private:
    ScheduleSet m_schedules;
    RosterSet m_roster;
};

} // namespace velmor
