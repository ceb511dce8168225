/*
 * Imports a punch log file through one of two forms: one takes a file picked by the operator, the
 * other a file downloaded from a web-service terminal's page. Both end in importFrom, which shows
 * the file's text in the memo, lets PunchImport read and store it while the grid fills, and then
 * shows the totals. The web form first needs ingresarWeb, which records the terminal the file
 * belongs to and shows its address; without that no import starts.
 */
#include "Timportarusb.h"

#include "log/StepFailure.h"
#include "app/ProgramVariables.h"
#include "dialogs/WaitWindow.h"
#include "ui/MessageService.h"
#include "ui/OpeningSize.h"
#include "worktables/CodeKey.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace velmor {

namespace {
// The result points into the shared ARELOJES list, so read what you need from it at once and do
// not keep it past a change of that list. It is null when no row's code matches.
const QVariantList *terminalRow(const QString &number)
{
    for (const QVariantList &r : globals().ARELOJES)
        if (sameCode(r.value(0).toString(), number))
            return &r;
    return nullptr;
}
} // namespace

QString punchFileFilter()
{
    return QStringLiteral("ARCHIVO .DAT (*.dat *.DAT *.Dat);;ARCHIVO .TXT (*.txt *.TXT *.Txt)");
}

// The protected constructor does the shared building, and this one adds the captions and actions
// of the USB form. Timportarint goes straight to the protected one, so it does not get the "
// Importar Usb " action.
Timportarusb::Timportarusb(QWidget *owner) : Timportarusb(owner, ImportSource::UsbStick)
{
    statusBar()->showMessage(QStringLiteral("Importacion de registros desde USB "));
    setObjectName(QStringLiteral("Timportarusb"));
    toolBar()->addAction(QStringLiteral(" Importar Usb "), this, &Timportarusb::importarUsb);
    toolBar()->addAction(QStringLiteral(" Salir "), this, &QDialog::close);
    offerHelp(QStringLiteral(" Ayuda "), QStringLiteral("Descargar USB"), QStringLiteral("Ayuda Descargar desde USB"), nullptr,
              true);
}

Timportarusb::Timportarusb(QWidget *owner, ImportSource source)
    : CollectionForm(owner, QStringLiteral("Reloj"), QStringLiteral("En Espera"), QString()), m_source(source)
{
    m_collected = new QLabel(this);
    m_added = new QLabel(this);
    m_skipped = new QLabel(this);
    // The totals take room only once an import has given them.
    for (QLabel *total : {m_collected, m_added, m_skipped}) {
        body()->addWidget(total);
        total->hide();
    }
}

void Timportarusb::importarUsb()
{
    // A cancelled dialog gives an empty path, and then nothing on the form changes.
    const QString path = QFileDialog::getOpenFileName(this, QString(), QDir::homePath(), punchFileFilter());
    if (!path.isEmpty())
        importPath(path);
}

ImportOutcome Timportarusb::importPath(const QString &path)
{
    // No terminal is chosen on this form, so the importer gets an empty one; importWebFile passes
    // the recorded code instead.
    return importFrom(path, QString());
}

ImportOutcome Timportarusb::importFrom(const QString &path, const QString &chosenTerminal)
{
    clearGrid();
    setText(QStringLiteral("Importando de Archivo USB"));
    QFile file(path);
    // This reading only fills the memo. The importer takes the path and does its own work, so a
    // file that does not open here is passed over, and what the operator is told comes from the
    // importer's outcome.
    if (file.open(QIODevice::ReadOnly))
        memo()->setPlainText(logFileText(file.readAll()));
    WAITON(QStringLiteral("Recolectando Marcaciones"));
    PunchImport importer(m_modulo, *this);
    // Each punch the importer reports goes into the grid as the import runs. The callback holds
    // `this`, which is sound because the importer is a local that ends before the form does.
    importer.setRowShown([this](const RawPunch &p) { addRow(p); });
    const ImportOutcome outcome = importer.importFile(path, m_source, chosenTerminal);
    // The wait window has to go before any of the message boxes or the closing below.
    WAITOFF();
    if (!outcome.failure.isEmpty()) {
        // The import could not run: one box says so, with why, and the form closes.
        setText(QStringLiteral("En Espera"));
        msgStop(withReason(QStringLiteral("Error al importar desde usb"), outcome.failure));
        reject();
        return outcome;
    }
    if (outcome.imported) {
        // The numbers are padded to five places so that the totals line up: 42 becomes three
        // spaces and 42. A number with more than five digits is shown whole, not cut.
        m_collected->setText(QStringLiteral("Total de Marcas Recogidas ") + QString::number(outcome.lines).rightJustified(5, QLatin1Char(' ')));
        m_added->setText(QStringLiteral("Total de Marcas Nuevas ") + QString::number(outcome.batches.inserted).rightJustified(5, QLatin1Char(' ')));
        m_skipped->setText(skippedLinesText(outcome));
        for (QLabel *total : {m_collected, m_added, m_skipped})
            total->show();
        // An import that stopped at a server failure has said so in its message.
        setText(outcome.stopped() ? QStringLiteral("Importacion Interrumpida") : QStringLiteral("Importacion Finalizada"));
    }
    return outcome;
}

Timportarint::Timportarint(QWidget *owner) : Timportarusb(owner, ImportSource::WebPage)
{
    setObjectName(QStringLiteral("Timportarint"));
    statusBar()->showMessage(QStringLiteral("Importacion de registros desde Webserver"));
    m_equipos = new QListWidget(this);
    m_equipos->setToolTip(QStringLiteral("Seleccione un Equipo"));
    // Column 7 holding "S" picks the terminals listed here. The code must stay at the front of the
    // entry, because the selection handler and ingresarWeb read it back as the first three
    // characters: "007", five spaces and a name gives "007".
    for (const QVariantList &row : globals().ARELOJES)
        if (row.value(7).toString().trimmed() == QLatin1String("S"))
            m_equipos->addItem(row.value(0).toString().trimmed() + QString(5, QLatin1Char(' ')) + row.value(1).toString().trimmed());
    m_link = new QLabel(QStringLiteral("Haga Click aqui para enlazar "), this);
    m_link->setOpenExternalLinks(true);
    m_link->hide();
    body()->insertWidget(0, new QLabel(QStringLiteral("Equipos"), this));
    body()->insertWidget(1, m_equipos);
    body()->insertWidget(2, m_link);
    // The list of terminals shows a few at a time; the grid of punches takes the room, on a
    // form as high as the screen allows.
    m_equipos->setFixedHeight(4 * m_equipos->fontMetrics().lineSpacing() + 2 * m_equipos->frameWidth() + 4);
    // The memo shows the file a few lines at a time.
    giveTheGridTheRoom(8);
    // Moving through the list changes only the address, and without the login path. m_terminal is
    // set by ingresarWeb alone, so the selection by itself does not enable an import.
    connect(m_equipos, &QListWidget::currentTextChanged, this, [this](const QString &text) {
        if (const QVariantList *row = terminalRow(text.left(3)))
            m_address = webAddress(row->value(3).toString(), row->value(6).toString(), false);
    });
    toolBar()->addAction(QStringLiteral(" Ingresar Web "), this, &Timportarint::ingresarWeb);
    toolBar()->addAction(QStringLiteral(" Importar Descarga "), this, &Timportarint::importarDescarga);
    toolBar()->addAction(QStringLiteral(" Salir "), this, &QDialog::close);
    offerHelp(QStringLiteral(" Ayuda "), QStringLiteral("Descargar Web"), QStringLiteral("Ayuda Descargar desde Webserver"),
              nullptr, true);
}

// The port follows a colon, so port 8080 adds ":8080" to the host; a blank port leaves out the
// colon too, as a bare one would make a malformed address.
QString Timportarint::webAddress(const QString &ip, const QString &port, bool withPath)
{
    QString address = QStringLiteral("http://") + ip.trimmed();
    if (!port.trimmed().isEmpty())
        address += QLatin1Char(':') + port.trimmed();
    if (withPath)
        address += QStringLiteral("/csl/login");
    return address;
}

void Timportarint::ingresarWeb()
{
    const QListWidgetItem *item = m_equipos->currentItem();
    // The row is null both when nothing is selected and when the selected code is no longer in
    // ARELOJES; either way the operator is asked to choose.
    const QVariantList *row = item ? terminalRow(item->text().left(3)) : nullptr;
    if (!row) {
        msgInfo(QStringLiteral("Debe Seleccionar un Dispositivo "), QStringLiteral("Aviso "));
        return;
    }
    m_terminal = row->value(0).toString().trimmed();
    m_address = webAddress(row->value(3).toString(), row->value(6).toString(), true);
    // The address goes inside a quoted HTML attribute, so it is escaped; a quote or an ampersand
    // from the register would otherwise break the link.
    m_link->setText(QStringLiteral("<a href=\"%1\">Haga Click aqui para enlazar </a>").arg(m_address.toHtmlEscaped()));
    m_link->show();
    msgInfo(m_address, QStringLiteral("Direccion Web "));
}

void Timportarint::importarDescarga()
{
    // Checked before the dialog opens, so that nobody picks a file in vain. importWebFile checks
    // again because it is public and can be called without the dialog.
    if (m_terminal.isEmpty()) {
        msgStop(QStringLiteral("Debe seleccionar un Dispositivo"));
        return;
    }
    const QString path = QFileDialog::getOpenFileName(this, QString(), QDir::currentPath(), punchFileFilter());
    if (!path.isEmpty())
        importWebFile(path);
}

ImportOutcome Timportarint::importWebFile(const QString &path)
{
    if (m_terminal.isEmpty()) {
        msgStop(QStringLiteral("Debe seleccionar un Dispositivo"));
        return {};
    }
    const ImportOutcome outcome = importFrom(path, m_terminal);
    // After a file in the Txt layout the address is shown once more; other layouts end with the
    // totals alone.
    if (outcome.imported && outcome.layout == FileLayout::Txt)
        msgInfo(m_address, QStringLiteral("Direccion Web "));
    return outcome;
}

} // namespace velmor
