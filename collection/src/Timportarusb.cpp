#include "Timportarusb.h"

#include "dialogs/WaitWindow.h"
#include "security/Scramble.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QToolBar>
#include <QVBoxLayout>

namespace velmor {

QString punchFileFilter()
{
    return QStringLiteral("ARCHIVO .DAT (*.dat *.DAT *.Dat);;ARCHIVO .TXT (*.txt *.TXT *.Txt)");
}

Timportarusb::Timportarusb(QWidget *owner) : CollectionForm(owner, QStringLiteral("Reloj"), QStringLiteral("En Espera"))
{
    setObjectName(QStringLiteral("Timportarusb"));
    m_collected = new QLabel(this);
    m_added = new QLabel(this);
    body()->addWidget(m_collected);
    body()->addWidget(m_added);
    toolBar()->addAction(QStringLiteral(" Importar Usb "), this, &Timportarusb::importarUsb);
    toolBar()->addAction(QStringLiteral(" Salir "), this, &QDialog::close);
}

void Timportarusb::importarUsb()
{
    const QString path = QFileDialog::getOpenFileName(this, QString(), QDir::homePath(), punchFileFilter());
    if (!path.isEmpty())
        importPath(path);
}

ImportOutcome Timportarusb::importPath(const QString &path)
{
    clearGrid();
    setText(QStringLiteral("Importando de Archivo USB"));
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        memo()->setPlainText(fromLegacyBytes(file.readAll()));
    WAITON(QStringLiteral("Recolectando Marcaciones"));
    PunchImport importer(m_modulo, *this);
    importer.setRowShown([this](const RawPunch &p) { addRow(p); });
    const ImportOutcome outcome = importer.importFile(path, ImportSource::UsbStick);
    WAITOFF();
    if (outcome.imported) {
        m_collected->setText(QStringLiteral("Total de Marcas Recogidas ") + QString::number(outcome.lines).rightJustified(5, QLatin1Char(' ')));
        m_added->setText(QStringLiteral("Total de Marcas Nuevas ") + QString::number(outcome.batches.inserted).rightJustified(5, QLatin1Char(' ')));
        setText(QStringLiteral("Importacion Finalizada"));
    }
    return outcome;
}

} // namespace velmor
