#pragma once
// The shift programme without a window: the day grid being built (typed codes, picked
// schedules, typed times), the period rule, the work table of the programmes applied to
// employees (the local table "temptareo"), the review of one employee and the matrix of
// the printed programme.

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace velmor::programme {

inline constexpr int kMaxDays = 31;
inline const QString kTypedTimes = QStringLiteral("**");

// A schedule of the "Horarios" list: code, in, break start, break end, out, hours.
struct ScheduleTimes {
    QString code, ing, ref1, ref2, sal, horas;
};
// Hours of in, break start, break end and out, as a schedule's day (scheduledDayHours).
QString hoursOf(const QString &ing, const QString &ref1, const QString &ref2, const QString &sal);
bool hoursAboveZero(const QString &hours);

// One day of the grid, and of the work table ("ing1", "sal1", "ing2", "sal2", "horas",
// "horario").
struct ProgrammeDay {
    QDate fecha;
    QString ing, ref1, ref2, sal, horas, code;
    bool operator==(const ProgrammeDay &) const = default;
    QString dia() const; // the weekday's first three letters
    void clear();        // times, hours and code blank
    bool worked() const { return hoursAboveZero(horas); }
};

// At most 31 days, the end not before the start.
bool periodAccepted(const QDate &start, const QDate &end);
QList<ProgrammeDay> emptyDays(const QDate &start, const QDate &end);

// What a key typed on a day does (Backspace/Delete clear the day; Ctrl, Shift, Enter and
// Esc do nothing here): the code takes the character (a third one starts a new code), then
// the schedule of that code gives the day its times, unless its hours are zero; no such
// schedule clears the times and keeps the code.
void typeKey(ProgrammeDay &day, QChar key, const QList<ScheduleTimes> &schedules);
void eraseKey(ProgrammeDay &day);
// A picked schedule or typed times ("**"); false (nothing changed) when their hours are zero.
bool assign(ProgrammeDay &day, const ScheduleTimes &times);

// One employee's day in the work table.
struct WorkRow {
    QString codperson;
    ProgrammeDay day;
};

// The work table: at most one row per employee and date, walked in employee code and date
// order ("itemptareos").
class WorkProgramme {
public:
    void clear() { m_rows.clear(); }
    void load(const QList<WorkRow> &rows);
    QList<WorkRow> rows() const;
    int size() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    std::optional<QDate> firstDate() const;
    std::optional<QDate> lastDate() const;
    QStringList employees() const;

    // Writes the grid for an employee: a worked day stores its values, any other day is
    // cleared (kept as an empty row).
    void apply(const QString &codperson, const QList<ProgrammeDay> &grid);
    // The grid with the employee's rows of its dates (empty values where he has none).
    QList<ProgrammeDay> programmeOf(const QString &codperson, const QList<ProgrammeDay> &grid) const;
    // Every date from the table's first to its last: the employee's row or an empty day;
    // nothing for an employee without rows or a table of a single date.
    QList<ProgrammeDay> review(const QString &codperson) const;
    // Removes the employee's rows; how many.
    int withdraw(const QString &codperson);
    std::optional<ProgrammeDay> day(const QString &codperson, const QDate &fecha) const;

private:
    // By employee (codeKey of the code) and date, in that order; each row keeps the code
    // as it came.
    struct Row {
        QString codperson;
        ProgrammeDay day;
    };
    using Key = std::pair<QString, QDate>;
    static Key keyOf(const QString &codperson, const QDate &fecha);
    QMap<Key, Row> m_rows;
};

// The printed programme (report "MANTA001"): one row per employee of name, code, 31 day
// cells (in, break start, break end, out on lines, "00:00" for empty values) and the
// total of his hours.
struct ListingRow {
    QString nomperson, codperson;
    QDate fecha;
    QString ing, ref1, ref2, sal, horas, horario;
};
QList<QStringList> listingMatrix(const QList<ListingRow> &rows, const QDate &start);
QStringList listingFields();        // "A" .. "Z", "AB", "BC", ..., "JK"
QStringList listingDayHeadings(const QDate &start); // "dd/mm" of the 31 days
QString sumOfHours(const QStringList &hours);      // hours without padding ":" mm

} // namespace velmor::programme

namespace velmor::programme {

// The work table's file "temptareo" in the working folder (template "TAREOS").
inline constexpr const char *kWorkTable = "temptareo";
bool workTableExists();
// Rewrites the file with the programme's rows; false (with the reason) when it cannot.
bool saveWorkTable(const WorkProgramme &programme, QString *error = nullptr);
std::optional<WorkProgramme> loadWorkTable(QString *error = nullptr);

} // namespace velmor::programme

namespace velmor::programme {

// The work table as a matrix: one row per employee (code, name, one cell per date of the
// table's span), in code order. `names` holds the names by codeKey of the code.
enum class MatrixKind {
    Codes, // headings "dd", the day's schedule code
    Hours, // headings "dd/mm", the day's hours
    Times, // headings dd/mm/yyyy, in-break start--break end-out
};
struct Matrix {
    QStringList headings;
    QList<QStringList> rows;
    int columnWidth = 25;
};
Matrix programmeMatrix(const WorkProgramme &programme, const QMap<QString, QString> &names, MatrixKind kind);
inline constexpr int kPrintedDates = 35;

} // namespace velmor::programme
