#pragma once
// One row of a report catalogue ("velmor.re4" normal reports, "velmor.re5" special ones),
// as the sign-in loads it into ADATAREP and ADATAREPS: all texts, unscrambled.

#include <QString>

namespace velmor::reports {

struct ReportRow {
    QString code;         // fsrcod, e.g. "LINCI001"
    QString title;        // fsrdesc
    QString templateText; // fsrdata
    QString active;       // fsractivo, "1" = offered
    QString level;        // fsrpriv, access level
    QString variants;     // fsrcodv
    QString form;         // fsrform

    bool operator==(const ReportRow &) const = default;
};

} // namespace velmor::reports
