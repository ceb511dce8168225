#pragma once
// The access-level rule of the maintenance forms: listing above level 1, adding and editing
// above 2, deleting above 3. Checked where an action runs (the form's handler and the store
// that writes the rows), not only where its button is enabled.

#include "ProgramVariables.h"

namespace velmor {

enum class Maintenance { List, Add, Edit, Delete };

inline bool levelAllows(Maintenance action, int level)
{
    switch (action) {
    case Maintenance::List:
        return level > 1;
    case Maintenance::Add:
    case Maintenance::Edit:
        return level > 2;
    case Maintenance::Delete:
        return level > 3;
    }
    return false;
}

// The signed-in operator's level.
inline bool levelAllows(Maintenance action)
{
    return levelAllows(action, globals().NNIVELACCESO);
}

} // namespace velmor
