#pragma once
// The background picture every form of the main program shows: the picture named by
// CFONDOVELMOR among the program's pictures.

#include <QString>

class QWidget;

namespace velmor {

// Resource path of a picture of the program by its name ("fondovelmorpro", ...); empty
// when the program has no picture of that name.
QString programPicture(const QString &name);

// Lays the picture named by CFONDOVELMOR (or `name`) under the form, stretched.
void applyFormBackground(QWidget *form, const QString &name = QString());

} // namespace velmor
