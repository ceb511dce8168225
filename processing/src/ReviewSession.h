#pragma once
// One punch review of one employee's period, held in memory: the punch rows and notes as
// loaded, every edit of the operator, and the days rebuilt after each edit. Nothing
// reaches the database until the store consolidates the session. Each review has its own
// session, so two reviews open at once never share their edits.

#include "ReviewDays.h"

#include "LeaveRows.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>

namespace velmor {

// The members the staff browse presets.
struct ReviewPreset {
    QString cCodperson, cDniperson, cNombreper, cEmpresa, cGrupo, cRazonSoc, cNomgrupo, cHorario;
    QDate dfechai, dfechaf;
};

// A note of the review (`incidencia`): `tipo` "X" active, "A" to be removed.
struct ReviewNote {
    QString codsoc;
    QDate fecha;
    QString operador, hora, horaf, tipo, descripcio, estado;
    bool changed = false; // written back at consolidation
};

// What "Ingreso Especial" generates.
struct GenerationRequest {
    QDate first, last;
    bool weekdays[7] = {}; // by Qt's day of week - 1: Monday first
    bool absences = false; // also on days without punches
    bool holidaysAndRest = false;
    bool bySchedule = false; // the schedule's times instead of the four given
    QString times[4];        // "hh:mm"
    int adjustMinutes = 1;   // random offset up to this many minutes either way
    int minimumMinutes = 1;
};

class ReviewSession {
public:
    ReviewSession(const ReviewPreset &preset, ReviewTables tables, QList<AsisteRow> punches, QList<ReviewNote> notes);

    const ReviewPreset &preset() const { return m_preset; }
    const ReviewTables &tables() const { return m_tables; }
    const QList<AsisteRow> &punches() const { return m_punches; } // date and time order
    const QList<ReviewNote> &notes() const { return m_notes; }
    const QList<DayRow> &days() const { return m_days; }
    const QString &memo() const { return cMemo; }
    void clearMemo() { cMemo.clear(); }

    // The `archivo` key of a punch: YYYYMMDD x 86400 + the seconds of the time.
    static qint64 punchKey(const QDate &date, const QString &time);
    // The rows written back: changed or annulled.
    bool markedForWriting(int row) const;

    // C1: the validation of a new punch, its line added to the memo.
    bool fvalidamarca(const QDate &date, const QString &time, int minimumMinutes);
    // C2: a new punch (with its note when the text is not empty); false when refused.
    bool insertPunch(const QDate &date, const QString &time, int minimumMinutes, const QString &conceptCode = {},
                     const QString &note = {}, const QString &operatorCode = {});
    // C3, C4, C5: annul, toggle, concept. A restored punch is active again as it was loaded
    // (its `control`, no annulment in `acceso`) and keeps its note.
    void annul(int row);
    void toggle(int row);
    void setConcept(int row, const QString &conceptCode);
    // C6: the punch's note is created or replaced.
    void saveNote(int row, const QString &text, const QString &operatorCode);
    QString noteOf(int row) const;
    // C7: a schedule for the rows.
    void setSchedule(const QList<int> &rows, const QString &scheduleCode);
    // C8: leave days of a concept from `first` to `last`.
    void leaveDays(const QDate &first, const QDate &last, const QString &conceptCode);
    // C9: generated punches; `random` gives an offset in seconds between -limit and +limit.
    // False (nothing generated) when the schedule is needed and missing.
    enum class Generation { Done, ScheduleMissing, GivenTimes };
    Generation generate(const GenerationRequest &request, const std::function<int(int limit)> &random);
    // C10: an absence of a day without schedule code (blank `ho`) becomes a permuted rest;
    // false when the day is none.
    static bool offersPermutedRest(const DayRow &day);
    bool permutedRest(const QDate &day);

    // Rows of the period with more than one company or group.
    bool severalCompanies() const;
    bool severalGroups() const;

    void rebuild();

private:
    AsisteRow newRow(const QDate &date, const QString &time, const QString &scheduleCode) const;
    void sortPunches();
    int findNote(const QDate &date, const QString &hora) const;

    ReviewPreset m_preset;
    QHash<QString, QString> m_loadedControl; // by date and time: `control` of the rows as loaded
    ReviewTables m_tables;
    QList<AsisteRow> m_punches;
    QList<ReviewNote> m_notes;
    QList<DayRow> m_days;
    QString cMemo;
};

// Adds seconds (possibly negative) to "hh:mm:ss"; hours are not wrapped here.
QString FAGREGASEGUNDOS(const QString &time, double seconds);
// The same on a date: past midnight the date moves on ("23:58:00" + 180 s is 00:01:00 of
// the next day), before midnight it moves back.
std::pair<QDate, QString> addSeconds(const QDate &date, const QString &time, int seconds);

} // namespace velmor
