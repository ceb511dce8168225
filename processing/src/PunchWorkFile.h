#pragma once
// The generators' work file "fasiste" (template ASISTE) in the working folder: the rows a
// selection built, kept until they are consolidated.

#include "PunchGenerator.h"

#include <QList>
#include <QString>

#include <optional>

namespace velmor {

namespace PunchWorkFile {

inline constexpr const char *kName = "fasiste";

bool exists();
bool remove();
bool save(const QList<WorkPunch> &rows, QString *error = nullptr);
std::optional<QList<WorkPunch>> load(QString *error = nullptr);

} // namespace PunchWorkFile

} // namespace velmor
