#pragma once
// The statements of the school timetables: the four catalogues and their usage guards, the
// teaching periods, the staff list, the weekly teaching rows of hspperson, a teacher's
// processed days and consolidated punches.

#include "SchoolCatalogues.h"
#include "TeachingSchedule.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace velmor {
class TModulo;
}

namespace velmor::school {

struct CodeRow {
    QString code;
    QString description;
};

struct PeriodRow {
    QString cdperio;
    QDate finicio, ffinal;
};

struct StaffRow {
    QString codigo, nombre, dni, empresa, grupo, opcion;
};

// One processed day of a teacher as the review reads it.
struct ReviewDay {
    QString dia;
    QDate fecha;
    QString marks[6];
    QString observaci;
    QString ing[3], sal[3];
};

// A consolidated raw punch with the name of its terminal.
struct PunchRow {
    QDate fecha;
    QString hora;
    QString terminal;
};

class SchoolStore {
public:
    explicit SchoolStore(TModulo &db) : m_db(db) {}

    QList<CodeRow> catalogue(const CatalogueDefinition &def, bool *ok = nullptr);
    // A catalogue as the timetable forms read it: code and description, by description.
    QList<CodeRow> catalogueByDescription(CatalogueKind kind, bool *ok = nullptr);
    bool insertCode(const CatalogueDefinition &def, const QString &code, const QString &description);
    bool updateDescription(const CatalogueDefinition &def, const QString &code, const QString &description);
    bool updateCodeAndDescription(const CatalogueDefinition &def, const QString &oldCode, const QString &code,
                                  const QString &description);
    bool deleteCode(const CatalogueDefinition &def, const QString &code);
    // Rows of the usage table holding the code; nothing when the count failed.
    std::optional<int> usage(const CatalogueDefinition &def, const QString &code);

    QList<PeriodRow> periods(bool *ok = nullptr);
    std::optional<PeriodRow> period(const QString &cdperio, bool *ok = nullptr);
    QList<StaffRow> staff(bool *ok = nullptr);

    // The teacher's stored days whose dates cover the range.
    QList<StoredDay> teachingDays(const QString &person, const QDate &start, const QDate &end, bool *ok = nullptr);
    // Whether the row of the teacher, weekday and period exists; nothing when the check failed.
    std::optional<bool> dayExists(const QString &person, const QString &cdia, const QString &cdperio);
    bool insertDay(const QString &person, const QString &cdia, const PeriodRow &period, const QString &operador,
                   const DaySlots &lessonSlots);
    bool updateDay(const QString &person, const QString &cdia, const PeriodRow &period, const QString &operador,
                   const DaySlots &lessonSlots);
    bool deleteDay(const QString &person, const QString &cdia, const QString &cdperio);

    QList<ReviewDay> reviewDays(const QString &person, const QDate &start, const QDate &end, bool *ok = nullptr);
    QList<PunchRow> consolidatedPunches(const QString &person, const QDate &start, const QDate &end, bool *ok = nullptr);

private:
    TModulo &m_db;
};

} // namespace velmor::school
