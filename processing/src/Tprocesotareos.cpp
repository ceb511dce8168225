/*
 * Generates punches from a shift programme read from a work table, with the schedules alongside.
 * finicia loads the programme into m_roster, derives the period and the set of people from it, and
 * asks the store for those people; generate then picks each employee's days out of m_roster. The
 * period is held in dfechaini and dfechaFin, and ffecha writes it back to the date editors after
 * loading and after mouse presses that reach the form.
 */
#include "Tprocesotareos.h"

#include "GeneratorStore.h"
#include "time/CalendarStore.h"
#include "ui/MessageService.h"
#include "worktables/WorkTables.h"
#include "worktables/CodeKey.h"

#include <QDateEdit>
#include <QFile>
#include <QSet>

namespace velmor {

namespace {
const QString kProgramme = QStringLiteral("temptareo");
}

Tprocesotareos::Tprocesotareos(QWidget *parent)
    : PunchGeneratorForm(QStringLiteral("Reemplazar segun  Tareo"), QStringLiteral("Marcar Dias Tareo  Asignado"),
                         {QStringLiteral("Codigo "), QStringLiteral("Nombre"), QStringLiteral("DNI"),
                          QStringLiteral("Empresa"), QStringLiteral("Grupo"), QStringLiteral("Opcion"),
                          QStringLiteral("Ho")},
                         parent)
{
    setObjectName(QStringLiteral("procesotareos"));
    setWindowTitle(QStringLiteral("Procesamiento Especial Tareos "));
    start();
}

bool Tprocesotareos::finicia()
{
    // A missing programme is an ordinary situation, so it gets a notice before anything is read or
    // connected.
    if (!QFile::exists(workTablePath(kProgramme))) {
        messages().info(QStringLiteral("Aviso "), QStringLiteral("No existe archivo a procesar "));
        return false;
    }
    QString error;
    const auto programme = readWorkTable(kProgramme, &error);
    if (!programme) {
        msgStop(QStringLiteral("No se pudo leer el archivo ") + error);
        return false;
    }
    if (!oModulo.fCheckConexion()) {
        msgStop(QStringLiteral("Error al Conectar con la Base de Datos"));
        return false;
    }
    const auto schedules = CalendarStore(oModulo).schedules();
    if (!schedules) {
        msgStop(QStringLiteral("Error al cargar los horarios "));
        return false;
    }
    m_schedules = *schedules;
    m_roster = RosterSet::fromRows(programme->names, programme->rows);
    QSet<QString> rostered;
    for (const RosterDay &day : m_roster.all()) {
        // Added before the date check, so a person whose entries have no valid date still gets
        // into the set.
        rostered.insert(codeKey(day.person));
        if (!day.date.isValid())
            continue;
        // The first valid date sets both ends and later ones only widen them: the 5th, 3rd and 9th
        // give the 3rd to the 9th.
        if (!dfechaini.isValid() || day.date < dfechaini)
            dfechaini = day.date;
        if (!dfechaFin.isValid() || day.date > dfechaFin)
            dfechaFin = day.date;
    }
    const auto list = GeneratorStore(oModulo).employees(rostered);
    if (!list) {
        msgStop(QStringLiteral("Error al cargar el personal "));
        return false;
    }
    QList<GeneratorEmployee> employees;
    QList<QStringList> rows;
    for (const GeneratorListRow &r : *list) {
        const GeneratorEmployee &e = r.employee;
        employees.append(e);
        rows.append({e.code, e.name, e.dni, e.company, e.group, r.option, e.schedule});
    }
    setEmployees(employees, rows);
    ffecha();
    return true;
}

void Tprocesotareos::ffecha()
{
    // An invalid date, as when the programme has no valid day, leaves the editor as it is.
    if (dfechaini.isValid())
        oFechaInicio->setDate(dfechaini);
    if (dfechaFin.isValid())
        oFechaFinal->setDate(dfechaFin);
}

void Tprocesotareos::mousePressEvent(QMouseEvent *event)
{
    PunchGeneratorForm::mousePressEvent(event);
    // Runs after the base handler, so the programme's dates replace whatever the editors hold by
    // then.
    ffecha();
}

bool Tprocesotareos::confirmGeneration()
{
    return messages().ask(QStringLiteral("Confirme "), QStringLiteral("Desea Generar datos al Personal Seleccionado?"));
}

void Tprocesotareos::generate(const GeneratorEmployee &employee, PunchGenerator &generator, QList<WorkPunch> &rows)
{
    QList<RosterDay> days;
    // The roster holds everybody's days, so it is filtered for each employee; one without entries
    // still goes on with an empty list.
    for (const RosterDay &day : m_roster.all())
        if (sameCode(day.person, employee.code))
            days.append(day);
    generator.fromRoster(employee, days, m_schedules, rows, cMemo);
}

} // namespace velmor
