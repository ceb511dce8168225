#include "QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace velmor {

QLocale programLocale()
{
    return QLocale(QLocale::Spanish, QLocale::Peru);
}

void startInSpanish(QCoreApplication &app)
{
    // Before any window is built: each widget takes the default locale when it is created.
    QLocale::setDefault(programLocale());
    loadSpanishTranslations(app);
}

bool loadSpanishTranslations(QCoreApplication &app)
{
    // "qt" is the catalogue that names the translations of every Qt module ("qtbase" ...).
    auto *translator = new QTranslator(&app);
    if (!translator->load(QLocale(QLocale::Spanish), QStringLiteral("qt"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

} // namespace velmor
