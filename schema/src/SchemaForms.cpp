#include "SchemaForms.h"

#include "TIndexArchivos.h"
#include "factualizardatos.h"

namespace velmor {

int runSchemaUpgrade(QWidget *parent, const QString &caption)
{
    factualizardatos form(parent);
    form.setWindowTitle(caption);
    return form.exec();
}

int runTableReorganisation(QWidget *parent, const QString &caption)
{
    TIndexArchivos form(parent);
    form.setWindowTitle(caption);
    return form.exec();
}

} // namespace velmor
