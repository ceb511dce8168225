#pragma once
// Punches generated for trusted staff who do not punch: from each employee's schedule, or
// from the rows of the shift programme. The generator works on the employee's rows of the
// work file (his stored punches of the period plus what it generates) and never touches
// the database; consolidation writes the rows marked for it.

#include "time/Holidays.h"
#include "time/ShiftData.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>

class QRandomGenerator;

namespace velmor {

// A row of the work file "fasiste" (the asiste columns the generators use).
struct WorkPunch {
    QString codsoc; // DNI
    QDate fecha;
    QString nombre;
    QString apellidos;
    QString hora; // "hh:mm:ss", or "xx" on a leave day
    QString acceso;
    QString tipo; // schedule code
    QString estado;
    QString archivo;
    QString codpersona;
    QString aempresa;
    QString agrupo;
    QString control;
    QString cmodif; // "S": to be written to asiste
    QString incidencia;

    bool isLeaveDay() const { return hora.trimmed().compare(QLatin1String("xx"), Qt::CaseInsensitive) == 0; }
    bool hasTime() const { return hora.size() >= 5 && hora.at(2) == QLatin1Char(':'); }
    // A punch the generators made: active "OK", a time with seconds and, in apellidos, the
    // code of the operator who generated it. A punch typed in the punch review carries no
    // code there, and a terminal's punch no "OK": both are real punches.
    bool isGenerated() const
    {
        return control.trimmed() == QLatin1String("OK") && hora.trimmed().size() == 8 && hasTime()
            && !apellidos.trimmed().isEmpty();
    }
};

struct GeneratorEmployee {
    QString code; // codperson
    QString name;
    QString dni;
    QString company;
    QString group;
    QString schedule;
};

struct GeneratorOptions {
    QDate first, last;
    int variation = 1;         // "Variacion Ajuste": minutes of random offset, 1 to 5
    int lateMinutes = 1;       // "Min. para Tardanza ", 1 to 6
    bool replace = true;       // "Reemplazar segun  Horario" / "Reemplazar segun  Tareo"
    bool keepLate = false;     // "Dejar Solo Tardanzar"
    bool holidaysAndRest = false;     // "Feriados y Descansos"
    std::array<bool, 7> weekdays{};   // "Domingo" .. "Sabado", by weekdayIndex
    bool onlyWithAttendance = false;  // "Marcar Solo Si Hay Asistencia"
    bool notWithSpecial = false;      // "No Marcar Si Hay Marcas especiales "
    QString stamp; // the signed-in operator's code, which marks the punches generated
};

// The largest "Variacion Ajuste"; a rerun recognises its own earlier punches within it.
inline constexpr int kMaxVariation = 5;

// "hh:mm" or "hh:mm:ss" as seconds since midnight; -1 for "00:00" (no time), a blank or
// anything that is not a time.
int punchSeconds(const QString &text);
// Seconds as "hh:mm:ss".
QString punchTimeText(int seconds);

class PunchGenerator {
public:
    PunchGenerator(const GeneratorOptions &options, const HolidayCalendar &holidays, QRandomGenerator &random)
        : m_options(options), m_holidays(holidays), m_random(random)
    {
    }

    // Schedule generator: adds to `rows` (the employee's work rows) the punches of every
    // chosen day of the period. Nothing without a schedule.
    void fromSchedule(const GeneratorEmployee &employee, const Schedule *schedule, QList<WorkPunch> &rows);
    // Roster generator: the same from the employee's shift-programme days; every punch is
    // validated and the outcome appended to `memo`, one line each.
    void fromRoster(const GeneratorEmployee &employee, const QList<RosterDay> &days, const ScheduleSet &schedules,
                    QList<WorkPunch> &rows, QStringList &memo);

    // Marks every stored row for writing back, as the replace and late-entry modes want it.
    static void markStoredRows(const GeneratorOptions &options, QList<WorkPunch> &rows);

private:
    struct Slot {
        QDate date;
        int seconds = -1;
    };
    bool dayChosen(const QDate &day, const QString &restDays) const;
    bool attendanceAllows(const QDate &day, int cut, const QList<WorkPunch> &rows) const;
    // The real entry of the day kept as a late entry, if there is one.
    WorkPunch *lateEntry(const QDate &day, int first, int second, int cut, QList<WorkPunch> &rows) const;
    bool alreadyGenerated(const Slot &slot, const QList<WorkPunch> &rows) const;
    // The punch of a slot with its random offset; the offset may move it to another date.
    WorkPunch punchAt(const GeneratorEmployee &employee, const Slot &slot, const QString &schedule);
    // fvalidamarca: empty when accepted, else the reason appended to the memo line.
    QString refusal(const WorkPunch &punch, const QList<WorkPunch> &rows) const;

    GeneratorOptions m_options;
    const HolidayCalendar &m_holidays;
    QRandomGenerator &m_random;
};

} // namespace velmor
