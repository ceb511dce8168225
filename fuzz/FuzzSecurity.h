#pragma once
// Fixed installation settings for the targets whose parsers unscramble with them.

#include "security/SecuritySettings.h"

namespace velmor::fuzz {

inline void useFixedSecurity()
{
    static const bool done = [] {
        SecuritySettings s;
        s.programKey = QStringLiteral("FuzzProgramKey16");
        s.mixConstant = 0x5A17C3E1u;
        s.legacyKey = QStringLiteral("Lg4k");
        s.optionsKey = QStringLiteral("Op4k");
        s.masterCode = QStringLiteral("FUZZ");
        s.masterPassword = QStringLiteral("fuzz");
        setCurrentSecurity(s);
        return true;
    }();
    (void)done;
}

} // namespace velmor::fuzz
