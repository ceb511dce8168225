#pragma once
// The statements of the period processing: the working sets of a run and the replace of
// an employee's processed days, through the form's database object. A failed statement
// has been logged and shown by the database object and gives no value or false.

#include "DayRow.h"
#include "PeriodCore.h"
#include "db/RowTexts.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace velmor {

class TModulo;

// Company, group and option codes of the selection; empty selects all.
struct PeriodFilter {
    QString company, group, option;
};

class PeriodStore {
public:
    explicit PeriodStore(TModulo &db) : m_db(db) {}

    // Active employees of the selection, by code.
    std::optional<QList<PeriodEmployee>> employees(const PeriodFilter &filter);
    // The active punches and leave rows of the selected employees from `first` to `until`,
    // by employee, date and time; chosen by the employees' codes, whatever company and
    // group the rows carry.
    std::optional<QList<PeriodPunch>> punches(const PeriodFilter &filter, const QDate &first, const QDate &until);
    // The same for the selected employees with a code from `firstCode` to `lastCode`: the
    // reads of consecutive ranges of `employees()` give together the rows of one read.
    std::optional<QList<PeriodPunch>> punches(const PeriodFilter &filter, const QDate &first, const QDate &until,
                                              const QString &firstCode, const QString &lastCode);
    // The punches punches() would read of the employees of `parts` (the codes of each
    // part, ranges of the run's employees), with every column it reads, copied on this
    // connection into a work table keyed by part: the punch table's key begins with the
    // date, so a read of some employees straight from it goes over every punch of the
    // period. False when it could not be made.
    bool stagePunches(const QList<QStringList> &parts, const QDate &first, const QDate &until);
    // The staged punches of the employees of one part, from the work table alone: each
    // range of employees reads its own rows. They come by date and time: each employee's
    // in the order punches() gives them, the employees' interleaved.
    std::optional<QList<PeriodPunch>> stagedPunches(int part);
    void dropStagedPunches();

    // Items of the selection lists: name (25 characters), three blanks, code.
    std::optional<QStringList> companyItems();
    std::optional<QStringList> groupItems();
    std::optional<QStringList> optionItems();

    // Replaces the employee's rows of the range by `rows`: in one transaction where the
    // table keeps transactions; elsewhere the new rows are written first and only then
    // the stale ones removed. False, with the stored rows kept, when it failed.
    bool replaceDays(const QString &employee, const QDate &first, const QDate &last, const QList<DayRow> &rows);
    // The same for several employees in one transaction (the table must keep them): all
    // of them are replaced, or none. `rows` holds the new rows of every one of them.
    bool replaceDaysOf(const QStringList &employees, const QDate &first, const QDate &last,
                       const QList<DayRow> &rows);
    // The same with the new rows as they are sent (`dayRowTexts`).
    bool replaceDaysOf(const QStringList &employees, const QDate &first, const QDate &last,
                       const RowTexts &newRows);

    // Whether `bpdata` keeps transactions (asked once).
    bool transactional();

private:
    std::optional<QStringList> items(const QString &sql);
    // `codes`: the first and last code of the employees whose punches are read, or none.
    std::optional<QList<PeriodPunch>> punchesOf(const PeriodFilter &filter, const QDate &first, const QDate &until,
                                                const QStringList &codes);
    std::optional<QList<PeriodPunch>> punchRows(const QString &sql, const QVariantList &params);
    // One statement of one row of values, run for every row at once (each row's 145
    // values bound, whatever the number of rows).
    bool insertRows(const char *verb, const RowTexts &rows);
    bool deleteRange(const QStringList &employees, const QDate &first, const QDate &last);

    TModulo &m_db;
    std::optional<bool> m_transactional;
};

// The statement parameters of day rows, in table order: `count` rows from `first`, or all.
QVariantList dayRowParams(const QList<DayRow> &rows, qsizetype first = 0, qsizetype count = -1);
// The same values as the client sends them, every row.
RowTexts dayRowTexts(const QList<DayRow> &rows);

} // namespace velmor
