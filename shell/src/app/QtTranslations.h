#pragma once
// The programs speak Spanish throughout: Qt's own texts (the standard buttons "Sí", "No",
// "Cancelar", the file dialogs and the other dialogs Qt draws itself) and the month and day
// names of every calendar, whatever the machine's locale. Every program's main calls
// startInSpanish once, right after creating its application.

#include <QLocale>

class QCoreApplication;

namespace velmor {

// The programs' default locale: Spanish as written in Peru, which writes numbers with the
// decimal point and the digit grouping of the C locale ("1,250.5"; Spain's Spanish writes
// "1.250,5"). The date fields keep the formats they give ("dd/MM/yyyy" and the like): only
// the names of months and days are Spanish.
QLocale programLocale();

// Makes programLocale() the default locale and installs Qt's Spanish translations.
void startInSpanish(QCoreApplication &app);

// Installs Qt's Spanish translations from Qt's translation folder (the distribution's Qt
// translation package); false when they are not installed, and Qt's texts stay English.
bool loadSpanishTranslations(QCoreApplication &app);

} // namespace velmor
