/*
 * Shows the remote download stations in a grid and writes their terminal lists and download orders
 * through m_store. reload() reads the stations into m_stations and rebuilds the grid from them, so
 * a grid row number is also an index into m_stations; the slots rely on that. Selecting a row
 * fills the detail side and ends editing, editarSeleccionado opens it for changes, and guardar
 * writes the list back. Once habilitar has started the timer, tick() repeats the reading and now
 * and then checks the selected station's liveness.
 */
#include "TManFuncion2.h"

#include "app/ProgramVariables.h"
#include "dialogs/FormLife.h"
#include "ui/MessageService.h"
#include "ui/OpeningSize.h"

#include <QAbstractItemView>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace velmor {

namespace {

// With the check on every fourth tick, this interval puts about 12 seconds between two liveness
// checks.
constexpr int kRefreshMs = 3000;
// Every fourth tick the selected station's liveness is checked again.
constexpr int kTicksPerCheck = 3;

// The memo reacts to a double-click.
class DeviceMemo : public QPlainTextEdit {
public:
    explicit DeviceMemo(std::function<void()> onDoubleClick, QWidget *parent)
        : QPlainTextEdit(parent), m_onDoubleClick(std::move(onDoubleClick))
    {
    }

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        // The base class handles the event first, so its own word selection is done before the
        // callback may replace the text.
        QPlainTextEdit::mouseDoubleClickEvent(event);
        m_onDoubleClick();
    }

private:
    std::function<void()> m_onDoubleClick;
};

} // namespace

TManFuncion2::TManFuncion2(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("ManFuncion2"));
    setWindowTitle(globals().CVERSION + QStringLiteral(" - Descarga Remota de Dispositivos "));
    auto *layout = new QVBoxLayout(this);

    auto *menu = new QMenuBar(this);
    QMenu *maintenance = menu->addMenu(QStringLiteral("Mantenimiento "));
    maintenance->addAction(QStringLiteral("Habilitar Descargas "), this, &TManFuncion2::habilitar);
    maintenance->addAction(QStringLiteral("Descargar Todos"), this, &TManFuncion2::descargarTodos);
    maintenance->addAction(QStringLiteral("Descargar Seleccionador"), this, &TManFuncion2::descargarSeleccionado);
    maintenance->addAction(QStringLiteral("Editar Seleccionado"), this, &TManFuncion2::editarSeleccionado);
    menu->addAction(QStringLiteral("Salir"), this, &QDialog::close);
    layout->setMenuBar(menu);
    auto *tools = new QToolBar(this);
    tools->addAction(QStringLiteral("Habilitar Descargas "), this, &TManFuncion2::habilitar);
    tools->addAction(QStringLiteral("Descargar Todos "), this, &TManFuncion2::descargarTodos);
    tools->addAction(QStringLiteral(" Editar Seleccionado "), this, &TManFuncion2::editarSeleccionado);
    tools->addAction(QStringLiteral(" Descarga el Seleccionado "), this, &TManFuncion2::descargarSeleccionado);
    tools->addAction(QStringLiteral(" Salir "), this, &QDialog::close);
    layout->addWidget(tools);

    auto *body = new QHBoxLayout;
    auto *gridBox = new QGroupBox(QStringLiteral("Terminales "), this);
    auto *gridLayout = new QVBoxLayout(gridBox);
    m_grid = new QStandardItemModel(0, ColumnCount, this);
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Computador Remoto"), QStringLiteral("Estado"),
                                       QStringLiteral("Proceso"), QStringLiteral("cparam"), QStringLiteral("coparam"),
                                       QStringLiteral("desmachine")});
    m_view = new QTableView(gridBox);
    m_view->setModel(m_grid);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // These columns only carry data; the slots read the same values from m_stations, not from the
    // cells.
    for (int c : {Cparam, Terminals, Desmachine})
        m_view->setColumnHidden(c, true);
    m_view->horizontalHeader()->setStretchLastSection(true);
    m_view->horizontalHeader()->setSectionResizeMode(Name, QHeaderView::ResizeToContents);
    gridLayout->addWidget(m_view);
    body->addWidget(gridBox, 3);

    auto *detail = new QGroupBox(QStringLiteral("Detalle"), this);
    auto *detailLayout = new QVBoxLayout(detail);
    detailLayout->addWidget(new QLabel(QStringLiteral("Terminal"), detail));
    m_terminal = new QLineEdit(detail);
    m_terminal->setMaxLength(64);
    m_terminal->setEnabled(false);
    detailLayout->addWidget(m_terminal);
    detailLayout->addWidget(new QLabel(QStringLiteral("Equipos Conectados al Terminal "), detail));
    // The callback is wired in read-only mode too; reemplazarDispositivos itself decides by
    // m_leditar whether a double-click counts.
    m_equipos = new DeviceMemo([this] { reemplazarDispositivos(); }, detail);
    m_equipos->setReadOnly(true);
    m_equipos->setFont(QFont(QStringLiteral("DejaVu Sans Mono")));
    detailLayout->addWidget(m_equipos);
    m_dispositivos = new QListWidget(detail);
    m_dispositivos->setSelectionMode(QAbstractItemView::MultiSelection);
    m_dispositivos->setToolTip(QStringLiteral("Dispositivos de Marcacion"));
    m_dispositivos->hide();
    detailLayout->addWidget(m_dispositivos);
    auto *buttons = new QHBoxLayout;
    m_guardar = new QPushButton(QStringLiteral("GUARDAR"), detail);
    m_guardar->setEnabled(false);
    buttons->addWidget(m_guardar);
    buttons->addWidget(new QPushButton(QStringLiteral("Revisar"), detail));
    detailLayout->addLayout(buttons);
    body->addWidget(detail, 2);
    layout->addLayout(body);
    m_statusBar = new QStatusBar(this);
    m_statusBar->showMessage(QStringLiteral("Herramienta para Descarga Remota de Marcaciones"));
    layout->addWidget(m_statusBar);
    openAt(*this, QSize(960, 480));

    connect(m_guardar, &QPushButton::clicked, this, &TManFuncion2::guardar);
    // Connected before the first row is selected at the end of the constructor, so that selection
    // already fills the detail side.
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { selectRow(current.row()); });
    connect(m_dispositivos, &QListWidget::itemSelectionChanged, this, [this] {
        QStringList chosen;
        for (const QListWidgetItem *item : m_dispositivos->selectedItems())
            chosen << item->text();
        // While editing, each change of the selection rewrites the whole memo, so text typed there
        // by hand is lost. Outside editing the memo keeps showing the station's stored list.
        if (m_leditar)
            m_equipos->setPlainText(chosen.join(QStringLiteral("\r\n")));
    });
    m_dispositivos->addItems(terminalChoices(globals().ARELOJES));

    m_timer.setInterval(kRefreshMs);
    connect(&m_timer, &QTimer::timeout, this, &TManFuncion2::tick);

    m_loaded = reload();
    // A failed first read leaves m_loaded false, which loaded() passes on to the caller, and skips
    // the initial selection.
    if (!m_loaded) {
        msgStop(QStringLiteral("Error al cargar funciones"), QStringLiteral("Aviso"));
        endWhileBuilt(*this);
        return;
    }
    if (m_grid->rowCount() > 0)
        m_view->selectRow(0);
}

// Reads the stations and rebuilds the grid. On a failed read it returns before touching anything,
// so the last good rows stay on show.
bool TManFuncion2::reload()
{
    const auto stations = m_store.stations();
    if (!stations)
        return false;
    // Taken before the rows go, because emptying the model also takes away the current index.
    const int keep = selectedRow();
    m_stations = *stations;
    // Removes the rows but keeps the header labels, which clear() would drop.
    m_grid->setRowCount(0);
    const QDateTime now = m_clock();
    for (const RemoteStation &s : m_stations) {
        QList<QStandardItem *> items;
        // The order of these texts must follow the Column enum, since the hidden columns and the
        // resize mode are set by its values.
        for (const QString &text : {s.name, m_liveness.estado(s, now), procesoLabel(s.ctipfuncion, s.why), s.cparam,
                                    s.terminals, s.desmachine})
            items << new QStandardItem(text);
        m_grid->appendRow(items);
    }
    if (keep >= 0 && keep < m_grid->rowCount()) {
        // Without the block, reselecting the row would run selectRow, which ends editing and
        // overwrites the memo at each refresh. The row is kept by position, not by station.
        const QSignalBlocker block(m_view->selectionModel());
        m_view->selectRow(keep);
    }
    return true;
}

void TManFuncion2::refresh()
{
    reload();
}

void TManFuncion2::tick()
{
    // The counter runs 1, 2, 3 without a check; the fourth tick makes it 4, which exceeds
    // kTicksPerCheck, and it starts again from 0.
    if (++m_nrevisar > kTicksPerCheck) {
        m_nrevisar = 0;
        const int row = selectedRow();
        // The reset is written before the refresh below, so the grid rebuilt in this same tick is
        // read after it.
        if (row >= 0 && row < m_stations.size() && m_liveness.resetDue(m_stations[row], m_clock()))
            m_store.resetLiveness(m_stations[row].desmachine);
    }
    refresh();
}

int TManFuncion2::selectedRow() const
{
    // An invalid index has row -1, so callers get -1 when no row is current.
    return m_view && m_view->selectionModel() ? m_view->selectionModel()->currentIndex().row() : -1;
}

void TManFuncion2::selectRow(int row)
{
    // Emptying the model in reload() also reports a row change, with row -1; this guard ignores it
    // and the detail side stays as it is.
    if (row < 0 || row >= m_stations.size())
        return;
    // Moving to another row drops unsaved changes: the memo is filled again from the station and
    // must be opened anew with editarSeleccionado.
    m_leditar = false;
    m_terminal->setText(m_stations[row].name);
    m_terminal->setEnabled(false);
    m_equipos->setPlainText(m_stations[row].terminals);
    m_equipos->setReadOnly(true);
    m_guardar->setEnabled(false);
    m_dispositivos->hide();
}

void TManFuncion2::habilitar()
{
    // Starting a running timer would restart its interval, so repeated clicks would put off the
    // next tick.
    if (!m_timer.isActive())
        m_timer.start();
}

// Writes a download order for each given row that has terminals. The rows must be valid indexes
// into m_stations; both callers make sure of that.
void TManFuncion2::order(const QList<int> &rows)
{
    const QString operatorCode = globals().COPERADOR.trimmed();
    for (int row : rows) {
        const RemoteStation &s = m_stations[row];
        if (s.terminals.trimmed().isEmpty())
            continue;
        m_store.setOrder(s.desmachine, downloadOrder(s.terminals, operatorCode));
    }
    // Reloading waits until the loop is done because it replaces m_stations, to which `s` refers.
    reload();
}

void TManFuncion2::descargarTodos()
{
    if (m_stations.isEmpty() ||
        !messages().ask(QStringLiteral("Aviso"),
                        QStringLiteral("¿Esta UD. Seguro de Activar la Descarga de todos los equipos activos ?")))
        return;
    QList<int> rows;
    for (int i = 0; i < m_stations.size(); ++i)
        rows << i;
    order(rows);
}

void TManFuncion2::descargarSeleccionado()
{
    const int row = selectedRow();
    // Tests for terminals before asking, since order() would skip such a station and the
    // operator's yes would have no effect.
    if (row < 0 || row >= m_stations.size() || m_stations[row].name.isEmpty() ||
        m_stations[row].terminals.trimmed().isEmpty())
        return;
    if (!messages().ask(QStringLiteral("Aviso"), QStringLiteral("¿Esta UD. Seguro de Activar la Descarga de este equipo ?")))
        return;
    order({row});
}

void TManFuncion2::editarSeleccionado()
{
    if (selectedRow() < 0)
        return;
    m_leditar = true;
    m_terminal->setEnabled(true);
    m_guardar->setEnabled(true);
    m_dispositivos->show();
    m_equipos->setReadOnly(false);
}

// Replaces the memo with the chosen devices after a yes. With none chosen the memo becomes empty,
// and guardar then writes nothing.
void TManFuncion2::reemplazarDispositivos()
{
    if (!m_leditar)
        return;
    QStringList chosen;
    for (const QListWidgetItem *item : m_dispositivos->selectedItems())
        chosen << item->text();
    if (!messages().ask(QStringLiteral("Sirvase Confirmar "),
                        QStringLiteral("Desea reemplazar los dispositivos de este terminal ?")))
        return;
    m_equipos->setPlainText(chosen.join(QStringLiteral("\r\n")));
}

void TManFuncion2::guardar()
{
    const int row = selectedRow();
    // Editing ends before the list is looked at, so the form is locked again even when nothing is
    // stored.
    m_dispositivos->hide();
    m_equipos->setReadOnly(true);
    m_guardar->setEnabled(false);
    m_terminal->setEnabled(false);
    m_leditar = false;
    // Brings line ends to CR LF. "A\nB" becomes "A\r\nB" at once; a text that already had "\r\n"
    // first becomes "\r\r\n", which the second replacement turns back.
    const QString list = m_equipos->toPlainText().replace(QStringLiteral("\n"), QStringLiteral("\r\n"))
                             .replace(QStringLiteral("\r\r\n"), QStringLiteral("\r\n"));
    if (row < 0 || row >= m_stations.size() || list.trimmed().isEmpty())
        return;
    m_store.setTerminals(m_stations[row].desmachine, list);
    reload();
}

void TManFuncion2::closeEvent(QCloseEvent *event)
{
    // Stopped before the connection is dropped, so no later tick queries the database through
    // m_modulo.
    m_timer.stop();
    m_modulo.mDesconectar();
    QDialog::closeEvent(event);
}

} // namespace velmor
