#pragma once
// Entry points of the schema forms for the sign-in and the main menu: each opens its form
// modally with the caption the opener gives and returns when it closes.

#include <QString>

class QWidget;

namespace velmor {

// "factualizardatos": the menu passes CVERSION + " - Revision y Actualizacion de los
// Archivos de Datos ", the sign-in on an empty database CVERSION + " - Generacion de
// Tablas de Datos ".
int runSchemaUpgrade(QWidget *parent, const QString &caption);

// "TIndexArchivos": the menu passes CVERSION + " - Reorganizacion Archivos".
int runTableReorganisation(QWidget *parent, const QString &caption);

// Registers both with the main menu; the schema check also serves the sign-in's offer for
// an empty database.
void registerSchemaForms();

} // namespace velmor
