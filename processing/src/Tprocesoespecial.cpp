/*
 * Lists employees in a punch generator form and generates each one's punches from the schedule
 * assigned to them. finicia reads the schedules and the employees and hands the list to the base
 * form; generate later looks the schedule up in m_schedules, so it depends on an earlier
 * successful finicia.
 */
#include "Tprocesoespecial.h"

#include "GeneratorStore.h"
#include "time/CalendarStore.h"
#include "ui/MessageService.h"

namespace velmor {

Tprocesoespecial::Tprocesoespecial(QWidget *parent)
    : PunchGeneratorForm(QStringLiteral("Reemplazar segun  Horario"),
                         QStringLiteral("Marcar Dias Segun Horario  Asignado"),
                         {QStringLiteral("Codigo "), QStringLiteral("Nombre"), QStringLiteral("DNI"),
                          QStringLiteral("Empresa"), QStringLiteral("Grupo"), QStringLiteral("Opcion"),
                          QStringLiteral("Ho"), QStringLiteral("Activo")},
                         parent)
{
    setObjectName(QStringLiteral("procesoespecial"));
    // Called from this constructor because virtual calls made while the base is being constructed
    // would not reach the overrides here.
    start();
}

bool Tprocesoespecial::finicia()
{
    if (!oModulo.fCheckConexion()) {
        msgStop(QStringLiteral("Error al Conectar con la Base de Datos"));
        return false;
    }
    const auto schedules = CalendarStore(oModulo).schedules();
    const auto list = GeneratorStore(oModulo).employees();
    if (!schedules || !list) {
        msgStop(QStringLiteral("Error al cargar el personal "));
        return false;
    }
    // Replaced only once both reads have succeeded; a failed load keeps the schedules already
    // held.
    m_schedules = *schedules;
    QList<GeneratorEmployee> employees;
    QList<QStringList> rows;
    for (const GeneratorListRow &r : *list) {
        const GeneratorEmployee &e = r.employee;
        employees.append(e);
        // Cells follow the order of the headings passed to the base; employees and rows grow
        // together, so equal positions mean the same person.
        rows.append({e.code, e.name, e.dni, e.company, e.group, r.option, e.schedule,
                     r.active ? QStringLiteral("Activo") : QString()});
    }
    setEmployees(employees, rows);
    return true;
}

void Tprocesoespecial::generate(const GeneratorEmployee &employee, PunchGenerator &generator, QList<WorkPunch> &rows)
{
    generator.fromSchedule(employee, m_schedules.find(employee.schedule), rows);
}

bool Tprocesoespecial::confirmConsolidation(int rows)
{
    // The count is padded to six characters, so 42 appears after four blanks.
    return messages().ask(QStringLiteral("Confirmar para Iniciar el Proceso "),
                          QStringLiteral("Hay %1 Realmente está seguro de efectuar el Proceso? ").arg(rows, 6));
}

} // namespace velmor
