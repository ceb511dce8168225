#pragma once
// One punch as a terminal or a file gives it, on its way into the raw punch log fmarcas.

#include <QString>

namespace velmor {

struct RawPunch {
    QString code;   // employee code, 8 digits
    QString date;   // YYYY-MM-DD
    QString time;   // HH:MM:SS
    QString device; // terminal number, 3 digits

    bool operator==(const RawPunch &) const = default;
};

} // namespace velmor
