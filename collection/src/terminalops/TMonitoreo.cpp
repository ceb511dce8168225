/*
 * Shows the punches of a ZK terminal in a grid while the dialog is connected to it. mInicio reads
 * the chosen terminal again, opens m_zk and ties one of its two punch signals to basicPunch or
 * extendedPunch. A punch then passes through employeeOf for the employee, monitorRow for the texts
 * and addRow for the grid. m_zk and lconectado hold the connection state: mInicio does nothing
 * while lconectado is set, and disconnectTerminal clears both for mParar, done and the destructor.
 */
#include "TMonitoreo.h"

#include "log/StepFailure.h"

#include "TCZKEM.h"
#include "TerminalOpsForm.h"
#include "dialogs/FormLife.h"
#include "ui/HelpService.h"
#include "ui/MessageService.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTableView>
#include <QTime>
#include <QToolBar>
#include <QVBoxLayout>

namespace velmor {

namespace {
// Fills with zeros on the left and never cuts: 7 at width 2 gives "07", while a number wider than
// the width stays whole.
QString padded(int n, int width)
{
    return QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0'));
}
} // namespace

QString basicMethod(int method)
{
    switch (method) {
    case 0:
        return QStringLiteral("  ");
    case 1:
        return QStringLiteral("Huella Digital ");
    case 2:
        return QStringLiteral("Tarjeta Prox. ");
    case 4:
        return QStringLiteral("Tipo 4 ");
    default:
        // The number is right-aligned in ten characters, so 15 becomes "Tipo  ", eight spaces and
        // "15". Method 3 has no case of its own and lands here too.
        return QStringLiteral("Tipo  ") + QStringLiteral("%1").arg(method, 10);
    }
}

// The two events need separate tables: 15 is "Rostro  " here but an unnamed type in basicMethod,
// and 0 and 4, which have their own cases there, fall to the default here.
QString extendedMethod(int method)
{
    switch (method) {
    case 1:
        return QStringLiteral("Huella Digital ");
    case 2:
        return QStringLiteral("Tarjeta Prox. ");
    case 15:
        return QStringLiteral("Rostro  ");
    default:
        return QStringLiteral("Tipo  ") + QString::number(method);
    }
}

QStringList monitorRow(const QString &code, int codeWidth, const std::optional<MonitoredEmployee> &employee,
                       const QString &method, int year, int month, int day, int hour, int minute, int second)
{
    // A code longer than codeWidth is kept whole. At width 5, "123" shows as "00123"; at width 8,
    // as "00000123".
    const QString shown = code.rightJustified(codeWidth, QLatin1Char('0'));
    return {padded(day, 2) + QLatin1Char('-') + padded(month, 2) + QLatin1Char('-') + padded(year, 4),
            padded(hour, 2) + QLatin1Char(':') + padded(minute, 2) + QLatin1Char(':') + padded(second, 2),
            shown,
            employee ? employee->dni : QStringLiteral(" xxxxxxx "),
            employee ? employee->name : QStringLiteral("No identificado "),
            method};
}

TMonitoreo::TMonitoreo(QWidget *owner) : QDialog(owner), m_modulo(this)
{
    setWindowTitle(QStringLiteral("Monitoreo"));
    auto *toolBar = new QToolBar(this);
    connect(toolBar->addAction(QStringLiteral(" Inicio Monitor ")), &QAction::triggered, this, &TMonitoreo::mInicio);
    connect(toolBar->addAction(QStringLiteral(" Parar Monitor ")), &QAction::triggered, this, &TMonitoreo::mParar);
    connect(toolBar->addAction(QStringLiteral(" Salir ")), &QAction::triggered, this, &TMonitoreo::mSalir);
    if (helpAvailable(QStringLiteral("Monitoreo en Linea")))
        connect(toolBar->addAction(QStringLiteral(" Ayuda ")), &QAction::triggered, this,
                [this] { help()->show(QStringLiteral("Monitoreo en Linea"), windowTitle(), this); });

    m_terminals = new QComboBox(this);
    m_terminals->setMinimumContentsLength(30);
    m_active = new QLabel(QStringLiteral("Monitoreo activo "), this);
    m_active->setStyleSheet(QStringLiteral("color: green; font-weight: bold;"));
    m_active->setVisible(false);
    m_filter = new QCheckBox(QStringLiteral("Activar filtro"), this);
    m_filterEdit = new QLineEdit(this);
    m_filterEdit->setVisible(false);
    m_rows = new QStandardItemModel(0, 6, this);
    m_rows->setHorizontalHeaderLabels({QStringLiteral("Fecha "), QStringLiteral("Hora"), QStringLiteral("Codigo"),
                                       QStringLiteral("Dni "), QStringLiteral("Nombre"), QStringLiteral("Tipo ")});
    m_proxy = filterProxy(this, m_rows);
    m_view = rowGrid(this, m_proxy);
    bindFilterToggle(m_filter, m_filterEdit, m_proxy);
    auto *status = new QStatusBar(this);
    status->showMessage(QStringLiteral("Sistema de Monitoreo en Linea de Marcaciones.....  No genera almacenamiento"));
    status->setSizeGripEnabled(false);

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Seleccione el Dispositivo"), this));
    top->addWidget(m_terminals);
    top->addWidget(m_active);
    top->addStretch(1);
    top->addWidget(m_filter);
    auto *layout = new QVBoxLayout(this);
    layout->setMenuBar(toolBar);
    layout->addLayout(top);
    layout->addWidget(m_filterEdit);
    layout->addWidget(m_view, 1);
    layout->addWidget(status);
    resize(900, 500);
    // Runs last because it fills m_terminals, which must exist by then.
    mCargarRelojes();
}

TMonitoreo::~TMonitoreo()
{
    disconnectTerminal();
}

void TMonitoreo::mCargarRelojes()
{
    bool ok = true;
    m_register = TerminalOpsStore(m_modulo).terminals(&ok);
    if (!ok) {
        msgStop(QStringLiteral("Error al cargar relojes"));
        endWhileBuilt(*this);
        return;
    }
    addTerminalEntries(m_terminals, m_register);
    if (m_terminals->count() > 0)
        m_terminals->setCurrentIndex(0);
}

void TMonitoreo::mInicio()
{
    // The combo's index is used below as an index into m_register, so the entries and the register
    // must keep the same order. An empty combo has index -1 and stops here.
    if (lconectado || m_terminals->currentIndex() < 0)
        return;
    // The terminal as the register holds it now.
    std::optional<TerminalRow> registered;
    {
        const StepFailure quiet;
        registered = PunchStore(m_modulo).terminal(m_register.at(m_terminals->currentIndex()).zfnumero);
        if (quiet.failed()) {
            msgStop(withReason(QStringLiteral("Error al conectar con reloj"), m_modulo.lastErrorText()));
            mSalir();
            return;
        }
    }
    // When the lookup works but finds no such terminal, the row loaded with the form is used
    // instead.
    const TerminalRow t = registered ? *registered : m_register.at(m_terminals->currentIndex());
    // Only the ZK family sends its punches as they happen.
    if (t.zfip.trimmed().isEmpty() || isQnFamily(t)) {
        msgInfo(QStringLiteral("Opcion no es posible con este Modelo  "));
        return;
    }
    if (t.zftipo.trimmed().toUpper() == QLatin1String("U"))
        return; // a terminal on a USB cable is not monitored
    m_zk = std::make_unique<TCZKEM>();
    if (!m_zk->CONNECT_NET(t.zfip.trimmed(), 4370)) {
        // m_zk is dropped on failure, so it is only kept while its connection is open.
        m_zk.reset();
        m_active->setVisible(false);
        msgInfo(QStringLiteral("Fallo de Conexion "), QStringLiteral("Aviso "));
        return;
    }
    const int machine = t.zfnumero.toInt();
    // The terminal kind decides which event is listened to. Only one of the two signals is
    // connected, so a punch cannot reach the grid through both handlers.
    if (m_zk->ISTFTMACHINE(machine))
        connect(m_zk.get(), &TCZKEM::OnAttTransactionEx, this,
                [this](const QString &n, int, int, int method, int y, int mo, int d, int h, int mi, int s, int) {
                    extendedPunch(n, method, y, mo, d, h, mi, s);
                });
    else
        connect(m_zk.get(), &TCZKEM::OnAttTransaction, this,
                [this](int n, int, int, int method, int y, int mo, int d, int h, int mi, int s) {
                    basicPunch(n, method, y, mo, d, h, mi, s);
                });
    // Events are requested only after the handler is connected, so the first punch already finds a
    // receiver.
    m_zk->REGEVENT(machine, 65535);
    lconectado = true;
    m_active->setVisible(true);
}

// The outer optional tells whether the lookup worked, the inner one whether the employee exists.
// An unknown code still gets a row, marked as not identified; a failed lookup gets none.
std::optional<std::optional<MonitoredEmployee>> TMonitoreo::employeeOf(const QString &code)
{
    if (m_failed)
        return std::nullopt;
    const StepFailure quiet;
    // The lookup pads the code to eight digits whatever width the grid shows: basic punch 123 is
    // searched as "00000123" but displayed as "00123".
    const std::optional<MonitoredEmployee> employee =
        TerminalOpsStore(m_modulo).employee(code.rightJustified(8, QLatin1Char('0')));
    if (!quiet.failed())
        return employee;
    // The employee of a punch cannot be looked up: the monitoring failed. The form closes
    // once the terminal's event is over, and takes no more punches meanwhile.
    m_failed = true;
    msgStop(withReason(QStringLiteral("Error al monitorear reloj"), m_modulo.lastErrorText()));
    // Queued because this runs inside a signal of m_zk. Closing at once would reach
    // disconnectTerminal and destroy the object that is still emitting.
    QMetaObject::invokeMethod(this, &TMonitoreo::mSalir, Qt::QueuedConnection);
    return std::nullopt;
}

void TMonitoreo::basicPunch(int enrollNumber, int verifyMethod, int year, int month, int day, int hour, int minute,
                            int second)
{
    const QString code = QString::number(enrollNumber);
    if (const auto employee = employeeOf(code))
        addRow(monitorRow(code, 5, *employee, basicMethod(verifyMethod), year, month, day, hour, minute, second));
}

void TMonitoreo::extendedPunch(const QString &enrollNumber, int verifyMethod, int year, int month, int day, int hour,
                               int minute, int second)
{
    const QString code = enrollNumber.trimmed();
    if (const auto employee = employeeOf(code))
        addRow(monitorRow(code, 8, *employee, extendedMethod(verifyMethod), year, month, day, hour, minute, second));
}

void TMonitoreo::addRow(const QStringList &row)
{
    appendTextRow(m_rows, row);
    m_view->scrollToBottom();
}

// May be called repeatedly: with no m_zk it only clears the flag. The signals are cut first, so no
// punch is delivered to the form while the link is being closed.
void TMonitoreo::disconnectTerminal()
{
    if (m_zk) {
        m_zk->disconnect(this);
        if (lconectado)
            m_zk->DISCONNECT();
    }
    m_zk.reset();
    lconectado = false;
}

void TMonitoreo::mParar()
{
    disconnectTerminal();
    m_active->setVisible(false);
}

// Closing a visible dialog goes through reject() to done(), where the terminal and the database
// connection are released.
void TMonitoreo::mSalir()
{
    close();
}

void TMonitoreo::done(int result)
{
    // The terminal goes first because its punches need m_modulo for the employee lookup.
    disconnectTerminal();
    m_modulo.mDesconectar();
    QDialog::done(result);
}

} // namespace velmor
