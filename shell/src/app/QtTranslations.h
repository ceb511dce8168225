#pragma once
// Qt's own texts in Spanish: the standard buttons ("Sí", "No", "Cancelar"), the file
// dialogs and the other dialogs Qt draws itself speak the language of the rest of the
// programs. Every program's main calls this once, right after creating its application.

class QCoreApplication;

namespace velmor {

// Installs Qt's Spanish translations from Qt's translation folder (the distribution's Qt
// translation package); false when they are not installed, and Qt's texts stay English.
bool loadSpanishTranslations(QCoreApplication &app);

} // namespace velmor
