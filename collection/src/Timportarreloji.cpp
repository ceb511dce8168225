/*
 * Lets the operator choose a terminal and downloads its punches into the grid. The constructor
 * fills the list from globals().ARELOJES and adds the menu and toolbar, both of which lead to
 * descargar. That method finds the chosen terminal's row again, sets up a PunchDownload with
 * callbacks that feed the grid, the memo and the device label, and runs it. The result stays in
 * m_outcome, which decides the final label and whether the form closes.
 */
#include "Timportarreloji.h"

#include "app/ProgramVariables.h"
#include "dialogs/WaitWindow.h"
#include "ui/MessageService.h"
#include "ui/OpeningSize.h"
#include "worktables/CodeKey.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextDocument>
#include <QToolBar>
#include <QVBoxLayout>

namespace velmor {

Timportarreloji::Timportarreloji(QWidget *owner)
    : CollectionForm(owner, QStringLiteral("No"), QStringLiteral("Sin Conexion"),
                     QStringLiteral("Importacion de registros desde Reloj Marcador"))
{
    setObjectName(QStringLiteral("Timportarreloji"));
    auto *group = new QGroupBox(QStringLiteral("Equipo a Trabajar"), this);
    auto *groupLayout = new QVBoxLayout(group);
    m_terminals = new QComboBox(group);
    const auto &list = globals().ARELOJES;
    // Entry 0 is a prompt and not a terminal; descargar relies on this when it refuses an index of
    // 0 or less.
    m_terminals->addItem(list.isEmpty() ? QStringLiteral("[INGRESE UN DISPOSITIVO]") : QStringLiteral("[SELECCIONE UN RELOJ]"));
    // The number comes first because descargar takes it back from the first three characters of
    // the entry: "001   Entrada" gives "001". A change to this layout must be made there too.
    for (const QVariantList &row : list)
        m_terminals->addItem(row.value(0).toString().trimmed() + QStringLiteral("   ") + row.value(1).toString().trimmed());
    groupLayout->addWidget(m_terminals);
    m_device = new QLabel(QStringLiteral("Ningun dispositivo conectado"), group);
    groupLayout->addWidget(m_device);
    body()->addWidget(group);
    m_clear = new QCheckBox(QStringLiteral("Eliminar las Marcaciones del reloj al Finalizar"), this);
    body()->addWidget(m_clear);
    // Kept from the earlier form, hidden and doing nothing: the minute window of a
    // consolidation, the schedule group, and the download of every terminal at once, which
    // takes the chosen terminal away while it is ticked.
    auto *interval = new QGroupBox(QStringLiteral("Intervalo Minimo Minutos"), this);
    interval->setObjectName(QStringLiteral("intervaloMinimo"));
    auto *intervalLayout = new QHBoxLayout(interval);
    m_minutes = new QComboBox(interval);
    for (int m = 1; m <= 15; ++m)
        m_minutes->addItem(QString::number(m) + QStringLiteral(" MIN"));
    m_minutes->setPlaceholderText(QStringLiteral("[MINUTOS]"));
    // With no entry selected the combo box shows its placeholder text.
    m_minutes->setCurrentIndex(-1);
    intervalLayout->addWidget(m_minutes);
    for (int m = 1; m <= 5; ++m)
        intervalLayout->addWidget(new QRadioButton(QString::number(m) + QStringLiteral(" Min"), interval));
    interval->hide();
    body()->addWidget(interval);
    auto *bySchedule = new QGroupBox(QStringLiteral("Ajustar segun Horario "), this);
    bySchedule->setObjectName(QStringLiteral("ajustarSegunHorario"));
    (new QVBoxLayout(bySchedule))->addWidget(new QRadioButton(QStringLiteral("Horario Habitual "), bySchedule));
    bySchedule->hide();
    body()->addWidget(bySchedule);
    m_all = new QCheckBox(QStringLiteral("Descargar de todos los Relojes"), this);
    m_all->hide();
    // Going back to entry 0 also makes descargar refuse, since no terminal is chosen then.
    connect(m_all, &QCheckBox::toggled, this, [this](bool on) {
        m_terminals->setEnabled(!on);
        if (on)
            m_terminals->setCurrentIndex(0);
    });
    body()->addWidget(m_all);
    auto *menuBar = new QMenuBar(this);
    layout()->setMenuBar(menuBar);
    QMenu *menu = menuBar->addMenu(QStringLiteral("Mantenimiento"));
    menu->addAction(QStringLiteral("Descargar desde reloj"), this, &Timportarreloji::descargar);
    menu->addAction(QStringLiteral("Salir"), this, &QDialog::close);
    toolBar()->addAction(QStringLiteral(" Descargar desde reloj "), this, &Timportarreloji::descargar);
    toolBar()->addAction(QStringLiteral(" Salir "), this, &QDialog::close);
    offerHelp(QStringLiteral(" Ayuda "), QStringLiteral("Descargar desde dispositivo"),
              QStringLiteral("Ayuda Descargar desde Dispostivos"), menu);
    // The memo holds the line just read, one line high; the grid of punches takes the room,
    // on a form as high as the screen allows.
    QPlainTextEdit *line = memo();
    line->setLineWrapMode(QPlainTextEdit::NoWrap);
    line->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    line->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const QMargins margins = line->contentsMargins();
    // The height of one text line plus the document margin above and below and the widget's own
    // margins. With a 16 pixel line, a margin of 4 and borders of 1 that is 16 + 8 + 2 = 26.
    line->setFixedHeight(line->fontMetrics().lineSpacing() + 2 * int(line->document()->documentMargin())
                         + margins.top() + margins.bottom());
    line->parentWidget()->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    openAt(*this, QSize(640, kReferenceScreen.height()));
}

void Timportarreloji::descargar()
{
    // The grid and the last outcome are emptied before any check, so a refused download does not
    // leave the earlier result standing as if it were new.
    clearGrid();
    m_outcome = {};
    if (m_terminals->currentIndex() <= 0) {
        msgStop(QStringLiteral("[Debe seleccionar un Reloj]"));
        return;
    }
    const QString number = m_terminals->currentText().left(3);
    const QVariantList *row = nullptr;
    // The list was filled when the form was built, but the row is looked up in the register as it
    // is now; a terminal gone since then ends in the message below. If several rows match, the
    // last one is used.
    for (const QVariantList &r : globals().ARELOJES)
        if (sameCode(r.value(0).toString(), number))
            row = &r;
    if (!row) {
        msgStop(QStringLiteral("ERROR: No encuentra Dispositivo(s) "), QStringLiteral("Agregue uno "));
        return;
    }
    const TerminalEntry terminal = TerminalEntry::fromArelojes(*row);
    // Lives only for this call, which lets the callbacks below hold this and the local terminal by
    // reference. They must not be kept beyond it.
    PunchDownload download(m_modulo, *this, &m_zkClearer, &m_qnClearer);
    download.setControllerOptions(m_options);
    download.setFailureLead(QStringLiteral("Error al Descargar datos desde el Reloj"));
    // Called with a punch and the line it came from: the punch is added to the grid, and the line
    // replaces the one in the memo.
    download.setRowShown([this](const RawPunch &p, const QString &line) {
        addRow(p);
        memo()->setPlainText(line);
    });
    // The label tells the terminal was read before the download's messages come up.
    download.setLogRead([this, &terminal] {
        m_device->setText(QStringLiteral("Reloj ") + terminal.name + QStringLiteral(" Descargado"));
    });
    WAITON(QStringLiteral("Verificando .."));
    // The check box is read at this moment and tells the download whether the terminal's punches
    // are to be cleared.
    m_outcome = download.download(terminal, m_clear->isChecked());
    // The wait window is taken down before the outcome is looked at, so it is gone on every path,
    // including the one that closes the form.
    WAITOFF();
    // The terminal read, when its log came (with punches or empty).
    const bool read = m_outcome.kind == DownloadOutcome::Kind::Done || m_outcome.kind == DownloadOutcome::Kind::Empty;
    // Sets the label again from the final outcome: a download that set it through the callback but
    // ended neither Done nor Empty goes back to no device connected.
    m_device->setText(read ? QStringLiteral("Reloj ") + terminal.name + QStringLiteral(" Descargado")
                           : QStringLiteral("Ningun dispositivo conectado"));
    // A download the server stopped has said what was stored: the form closes.
    if (m_outcome.kind == DownloadOutcome::Kind::Stopped)
        reject();
}

} // namespace velmor
