#pragma once
// The vacation listing's data: the processed days marked as vacation in a range, and their
// grouping into one line per employee with the span and the number of days.

#include "listing/ListingCore.h"
#include "ui/Progress.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantList>

#include <optional>

namespace velmor {

class TModulo;

struct VacationDay {
    QString code, name, dni;
    QDate date;
};

// Processed days with `vacacion` 'S' and a company, by employee and date; nothing when the
// query failed.
std::optional<QList<VacationDay>> vacationDays(TModulo &db, const reports::ListingQuery &query);

// One line per run of consecutive rows of an employee: code, name, DNI,
// "Desde el dd/mm/yyyy Hasta el dd/mm/yyyy", the count four wide, and an empty element.
// Progress counts the rows walked.
QList<QVariantList> vacationLines(const QList<VacationDay> &days, Progress &progress);

} // namespace velmor
