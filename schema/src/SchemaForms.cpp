/*
 * Runs each of the two schema forms as a local object, so a form is gone once execForm has
 * returned its result. registerSchemaForms ties both to the main menu under their names and passes
 * runLegacyMigration on through setLegacyMigration, so call it before either is opened.
 */
#include "SchemaForms.h"

#include "LegacyMigration.h"
#include "TIndexArchivos.h"
#include "factualizardatos.h"
#include "mainwindow/FormOpeners.h"

namespace velmor {

int runSchemaUpgrade(QWidget *parent, const QString &caption)
{
    factualizardatos form(parent);
    form.setWindowTitle(caption);
    return execForm(form);
}

int runTableReorganisation(QWidget *parent, const QString &caption)
{
    TIndexArchivos form(parent);
    form.setWindowTitle(caption);
    return execForm(form);
}

void registerSchemaForms()
{
    setLegacyMigration(schema::runLegacyMigration);
    formOpeners().add(QStringLiteral("factualizardatos"),
                      [](QWidget *owner, const QString &caption) { runSchemaUpgrade(owner, caption); });
    formOpeners().add(QStringLiteral("TIndexArchivos"),
                      [](QWidget *owner, const QString &caption) { runTableReorganisation(owner, caption); });
}

} // namespace velmor
