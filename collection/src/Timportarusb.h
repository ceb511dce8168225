#pragma once
// "Importar desde USB": a terminal's log file from a USB stick into fmarcas.

#include "CollectionForm.h"
#include "PunchImport.h"

namespace velmor {

class Timportarusb : public CollectionForm {
    Q_OBJECT
public:
    explicit Timportarusb(QWidget *owner = nullptr);
    // The file dialog, then the import; importPath does the import of a chosen file.
    void importarUsb();
    ImportOutcome importPath(const QString &path);
    QLabel *collected() const { return m_collected; }
    QLabel *added() const { return m_added; }

private:
    QLabel *m_collected = nullptr;
    QLabel *m_added = nullptr;
};

// The filter of the file dialogs; the patterns match either letter case.
QString punchFileFilter();

} // namespace velmor
