/*
 * Builds day records from employees, schedules, holidays and punches and stores them in a work
 * table, behind a progress window that runs by itself. The first activation queues mProcesar,
 * which reads all its sources, computes the rows in memory employee by employee, and only then
 * turns to the work table. Failures are reported by message; the window closes as accepted
 * whatever mProcesar returned.
 */
#include "Tprocesaasistencia.h"

#include "DayRecords.h"
#include "OlderPeriodStore.h"
#include "time/CalendarStore.h"
#include "ui/MessageService.h"
#include "worktables/WorkTables.h"
#include "worktables/CodeKey.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

namespace velmor {

namespace {
const QString kTable = QStringLiteral("bpasiste");
}

Tprocesaasistencia::Tprocesaasistencia(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("  "));
    auto *layout = new QVBoxLayout(this);
    oEtiqueta = new QLabel(QStringLiteral("Procesando informacion "), this);
    oProgreso = new QProgressBar(this);
    oProgreso->setRange(0, 100);
    oProgreso->setValue(0);
    layout->addWidget(oEtiqueta);
    layout->addWidget(oProgreso);
    resize(360, 90);
}

bool Tprocesaasistencia::event(QEvent *e)
{
    const bool handled = QDialog::event(e);
    if (e->type() == QEvent::WindowActivate && !m_done) {
        // Set before the run is queued, so an activation that comes back after a message box
        // cannot start it again.
        m_done = true;
        // The zero timer lets the activation event return first; with this as context, the call is
        // dropped if the dialog is destroyed earlier.
        QTimer::singleShot(0, this, [this] {
            mProcesar();
            done(QDialog::Accepted);
        });
    }
    return handled;
}

bool Tprocesaasistencia::mProcesar()
{
    if (dFechaf < dFechai) {
        msgInfo(QStringLiteral("La Fecha Final es anterior a la Fecha de Inicio "));
        return false;
    }
    OlderPeriodStore store(oModulo);
    CalendarStore calendar(oModulo);
    const auto employees = store.recordEmployees(cEmpresa, cGrupo, cDni, cOpcion);
    const auto schedules = calendar.schedules();
    const auto holidays = calendar.holidays(dFechai, dFechaf);
    if (!employees || !schedules || !holidays) {
        msgStop(QStringLiteral("Error al leer los datos del periodo "));
        return false;
    }
    QStringList codes;
    for (const RecordEmployee &e : *employees)
        codes << e.code;
    const auto punches = store.recordPunches(codes, dFechai, dFechaf);
    if (!punches) {
        msgStop(QStringLiteral("Error al leer los datos del periodo "));
        return false;
    }
    QList<QVariantList> records;
    for (int i = 0; i < employees->size(); ++i) {
        const RecordEmployee &e = employees->at(i);
        records += buildDayRecords(e, schedules->find(e.schedule), *holidays, punches->value(codeKey(e.code)), dFechai,
                                   dFechaf);
        // With three employees the bar shows 33, 66 and 100; an empty list never reaches the
        // division.
        oProgreso->setValue((i + 1) * 100 / int(employees->size()));
        QCoreApplication::processEvents();
    }
    QString error;
    // The second call runs only if the first succeeded, so error belongs to the one that failed.
    if (!FCARGADATA({}, QStringLiteral("BPASISTE"), kTable, {}, &error)
        || !FCARGARDA(records, kTable, dayRecordFields(), &error)) {
        msgStop(QStringLiteral("No se pudo grabar el archivo de trabajo ") + error);
        return false;
    }
    return true;
}

} // namespace velmor
