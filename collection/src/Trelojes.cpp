/*
 * Maintains the register of time clocks: browsing, adding, editing, deleting, listing and testing
 * them. m_rows holds the terminals as last loaded and the grid shows them in the same order;
 * selectRow copies one into the fields, and rowFromFields builds a row from the fields for grabar
 * to store. The mode set by setEditing decides which fields and buttons are live. Adding or
 * changing a terminal raises a flag that salir checks, and a successful test lowers it. Tests go
 * through the controller, while clearing administrators talks to the terminal directly.
 */
#include "Trelojes.h"

#include "ControllerCommand.h"
#include "ProgramReportContext.h"
#include "log/StepFailure.h"
#include "TerminalListing.h"
#include "TerminalModelName.h"
#include "app/AccessLevel.h"
#include "app/ProgramVariables.h"
#include "dialogs/FormLife.h"
#include "dialogs/WaitWindow.h"
#include "ui/HelpService.h"
#include "ui/MessageService.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace velmor {

namespace {
// The order is shared with the values array in test(), which fills the labels by index. The last
// two, 6 and 7, are the face counters that test() may hide, so a new caption has to go in both
// places and keep those two positions in mind.
const char *const kCounterCaptions[8] = {"Huellas",        "Registros",   "Cap. Usuarios", "Usuarios Reg.",
                                         "Huellas Libres.", "Reg. Libres", "Nro. Rostros",  "Rostros Libres"};
// Used for the direct connections to a terminal, to read its model name and to clear its
// administrators. The port stored in the register is not used for those.
constexpr int kZkPort = 4370;
const QString kHelpTopic = QStringLiteral("Dispositivos");
const QString kHelpCaption = QStringLiteral("Ayuda Mantenimiento de Dispositivos");

// A widget the layout keeps room for while it is hidden, so that nothing around it moves.
void keepRoomWhenHidden(QWidget *w)
{
    QSizePolicy policy = w->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    w->setSizePolicy(policy);
}

// A row of `form` whose field, with its caption, is shown or hidden (showRowInPlace) in the
// room the row keeps: a form layout gives a hidden field's room up, a box inside it does not.
void addRowInPlace(QFormLayout &form, const QString &caption, QWidget *field, QWidget *owner)
{
    auto *room = new QWidget(owner);
    auto *inside = new QHBoxLayout(room);
    inside->setContentsMargins(0, 0, 0, 0);
    inside->addWidget(field);
    keepRoomWhenHidden(field);
    form.addRow(caption, room);
}

void showRowInPlace(QFormLayout &form, QWidget *field, bool on)
{
    field->setVisible(on);
    // The form knows the row by the box that addRowInPlace put round the field, so the caption has
    // to be looked up through the field's parent; the field itself is not in the form and would
    // give no label.
    if (QWidget *caption = form.labelForField(field->parentWidget()))
        caption->setVisible(on);
}
} // namespace

// Builds the widgets first and loads the register last, because reload, setEditing and selectRow
// all work on widgets that must exist by then. If the load fails, the form says why and ends
// without entering any mode.
Trelojes::Trelojes(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("Trelojes"));
    const int level = globals().NNIVELACCESO;
    auto *layout = new QVBoxLayout(this);
    auto *menuBar = new QMenuBar(this);
    layout->setMenuBar(menuBar);
    auto *menu = menuBar->addMenu(QStringLiteral("Mantenimiento "));
    auto *toolBar = new QToolBar(this);
    layout->addWidget(toolBar);
    // Puts a command in both the menu and the tool bar with one slot and one permission, so the
    // two cannot differ. By the calls below, level 2 may list, level 3 may also add and edit, and
    // level 4 may also delete.
    auto add = [&](const QString &menuText, const QString &toolText, bool allowed, void (Trelojes::*slot)()) {
        QAction *a = menu->addAction(menuText, this, slot);
        a->setEnabled(allowed);
        QAction *t = toolBar->addAction(toolText, this, slot);
        t->setEnabled(allowed);
    };
    add(QStringLiteral("Agregar"), QStringLiteral(" Agregar "), level > 2, &Trelojes::agregar);
    add(QStringLiteral("Editar"), QStringLiteral(" Editar "), level > 2, &Trelojes::editar);
    add(QStringLiteral("Eliminar"), QStringLiteral(" Eliminar "), level > 3, &Trelojes::eliminar);
    add(QStringLiteral("Listado"), QStringLiteral(" Listar "), level > 1, &Trelojes::listar);
    add(QStringLiteral("Salir"), QStringLiteral(" Salir "), true, &Trelojes::salir);
    // Without a help topic the menu entry stays, greyed out, and the tool bar gets no button.
    const bool withHelp = helpAvailable(kHelpTopic);
    menu->addAction(QStringLiteral("Ayuda"), this, &Trelojes::ayuda)->setEnabled(withHelp);
    if (withHelp)
        toolBar->addAction(QStringLiteral("Ayuda"), this, &Trelojes::ayuda);

    auto *gridBox = new QGroupBox(QStringLiteral("Datos del Reloj"), this);
    auto *gridLayout = new QVBoxLayout(gridBox);
    m_grid = new TextTableModel({QStringLiteral("Codigo"), QStringLiteral("Descripcion")}, this);
    m_view = new QTableView(gridBox);
    m_view->setModel(m_grid);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->horizontalHeader()->setStretchLastSection(true);
    connect(m_view, &QTableView::clicked, this, [this](const QModelIndex &i) { selectRow(i.row()); });
    gridLayout->addWidget(m_view);
    layout->addWidget(gridBox, 1);
    // The fields, the options and the message, with a test's results beside them.
    auto *work = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    work->addLayout(left, 1);
    layout->addLayout(work);

    auto *fields = new QFormLayout;
    m_fields = fields;
    m_codigo = new QLineEdit(this);
    m_codigo->setMaxLength(3);
    m_codigo->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,3}")), this));
    m_nombre = new QLineEdit(this);
    m_nombre->setMaxLength(25);
    // textEdited comes only from the operator's typing, so the setText inside does not call this
    // handler again. setText also moves the cursor to the end, so its place is put back; otherwise
    // a correction in the middle of a name would jump after each key.
    connect(m_nombre, &QLineEdit::textEdited, this, [this](const QString &t) {
        const int at = m_nombre->cursorPosition();
        m_nombre->setText(t.toUpper());
        m_nombre->setCursorPosition(at);
    });
    auto *ipRow = new QHBoxLayout;
    for (auto &f : m_ip) {
        f = new QLineEdit(this);
        f->setMaxLength(3);
        // The pattern limits length and digits only, so 999 can be typed here; grabar checks the
        // four parts with badIpField before it stores anything.
        f->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,3}")), this));
        ipRow->addWidget(f);
    }
    m_qn = new QRadioButton(QStringLiteral("QN"), this);
    m_zk = new QRadioButton(QStringLiteral("ZK"), this);
    // Radio buttons with the same parent exclude one another by default. The family pair and the
    // name-mode pair are both children of the dialog, so without a group for each, choosing "ZK"
    // would uncheck the name mode.
    auto *families = new QButtonGroup(this);
    families->addButton(m_qn);
    families->addButton(m_zk);
    m_puerto = new QLineEdit(this);
    m_puerto->setMaxLength(5);
    m_puerto->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,5}")), this));
    // Switching to a family writes that family's port over whatever the field holds. Code that
    // sets both must check the family first and write the port afterwards, as selectRow and
    // agregar do.
    connect(m_qn, &QRadioButton::toggled, this, [this](bool on) { if (on) m_puerto->setText(familyPort(QStringLiteral("QN"))); });
    connect(m_zk, &QRadioButton::toggled, this, [this](bool on) { if (on) m_puerto->setText(familyPort(QStringLiteral("ZK"))); });
    m_web = new QCheckBox(QStringLiteral("Web Service"), this);
    connect(m_web, &QCheckBox::toggled, this, &Trelojes::showPort);
    m_dni = new QRadioButton(QStringLiteral("Graba Codigo + DNI"), this);
    m_name = new QRadioButton(QStringLiteral("Graba Codigo + Nombre"), this);
    auto *modes = new QButtonGroup(this);
    modes->addButton(m_dni);
    modes->addButton(m_name);
    auto *familyRow = new QHBoxLayout;
    familyRow->addWidget(m_qn);
    familyRow->addWidget(m_zk);
    familyRow->addWidget(m_web);
    auto *modeRow = new QHBoxLayout;
    modeRow->addWidget(m_dni);
    modeRow->addWidget(m_name);
    fields->addRow(QStringLiteral("Codigo"), m_codigo);
    fields->addRow(QStringLiteral("Descripcion"), m_nombre);
    fields->addRow(QStringLiteral("IP Reloj"), ipRow);
    fields->addRow(familyRow);
    addRowInPlace(*fields, QStringLiteral("Puerto"), m_puerto, this);
    fields->addRow(modeRow);
    left->addLayout(fields);

    auto *options = new QGroupBox(QStringLiteral("Opciones"), this);
    auto *optionsRow = new QHBoxLayout(options);
    m_test = new QPushButton(QStringLiteral("Test"), options);
    m_grabar = new QPushButton(QStringLiteral("Grabar"), options);
    auto *admin = new QPushButton(QStringLiteral("Eliminar Admin"), options);
    // Clearing a terminal's administrators takes away what it keeps, as a deletion does.
    admin->setEnabled(levelAllows(Maintenance::Delete, level));
    connect(m_test, &QPushButton::clicked, this, &Trelojes::test);
    connect(m_grabar, &QPushButton::clicked, this, &Trelojes::grabar);
    connect(admin, &QPushButton::clicked, this, &Trelojes::eliminarAdmin);
    optionsRow->addWidget(m_test);
    optionsRow->addWidget(m_grabar);
    optionsRow->addWidget(admin);
    left->addWidget(options);

    m_message = new QLabel(this);
    left->addWidget(m_message);
    left->addStretch();
    m_results = new QGroupBox(this);
    auto *resultForm = new QFormLayout(m_results);
    m_resultForm = resultForm;
    m_serial = new QLabel(m_results);
    m_modelo = new QLabel(m_results);
    // Room for a serial or a model name of 16 characters, so that a test's texts fit.
    for (QLabel *l : {m_serial, m_modelo})
        l->setMinimumWidth(l->fontMetrics().horizontalAdvance(QString(16, QLatin1Char('X'))));
    resultForm->addRow(QStringLiteral("Serial :"), m_serial);
    resultForm->addRow(QStringLiteral("Modelo :"), m_modelo);
    for (int i = 0; i < 8; ++i) {
        m_counters[i] = new QLabel(m_results);
        addRowInPlace(*resultForm, QString::fromUtf8(kCounterCaptions[i]), m_counters[i], m_results);
    }
    // The form opens with the room of a test's results, the face counters too.
    keepRoomWhenHidden(m_results);
    m_results->hide();
    work->addWidget(m_results);

    // The connection-type choice of the register's earlier form: hidden, and always on
    // "Ethernet".
    auto *link = new QGroupBox(this);
    auto *linkRow = new QHBoxLayout(link);
    m_ethernet = new QRadioButton(QStringLiteral("Ethernet"), link);
    m_usb = new QRadioButton(QStringLiteral("USB"), link);
    linkRow->addWidget(m_ethernet);
    linkRow->addWidget(m_usb);
    m_ethernet->setChecked(true);
    link->hide();
    left->addWidget(link);

    // One box names what failed: the start of the maintenance (no server to reach) or the
    // list of terminals (the server refused it), with the server's reason.
    bool loaded = false;
    QString failure;
    {
        // The failure text is put together inside this block, and the box opens only after `quiet`
        // has gone out of scope.
        const StepFailure quiet;
        loaded = reload();
        if (!loaded)
            failure = withReason(m_modulo.connectionLost() ? QStringLiteral("Error al Iniciar Mantenimiento de Relojes")
                                                            : QStringLiteral("Error al Cargar Listado de Relojes"),
                                  m_modulo.lastErrorText());
    }
    if (!loaded) {
        msgStop(failure);
        // The constructor is still running here, so the form is ended through this helper, and the
        // return skips the mode and the first selection.
        endWhileBuilt(*this);
        return;
    }
    setEditing(Mode::Browse);
    // An empty register opens in "Agregar" for an operator who may add.
    if (m_rows.isEmpty()) {
        // An operator at level 2 or below stays in browse mode with empty fields when the register
        // has no terminals.
        if (level > 2)
            agregar();
    } else {
        selectRow(0);
    }
}

void Trelojes::ayuda()
{
    if (help())
        help()->show(kHelpTopic, kHelpCaption, this);
}

// Replaces m_rows and the grid's rows together, since selectRow and chosen use a grid row number
// as an index into m_rows. A sort or a filter on one alone would make them point at the wrong
// terminal. The result tells whether the query worked; the grid takes whatever came back.
bool Trelojes::reload()
{
    bool ok = false;
    m_rows = m_store.terminals(&ok);
    QList<QStringList> shown;
    shown.reserve(m_rows.size());
    for (const TerminalRow &r : std::as_const(m_rows))
        shown.append({r.zfnumero, r.zfnombre});
    m_grid->setRows(shown);
    return ok;
}

// Sets the mode and enables the widgets to match, so mode changes should go through here. The code
// can be typed only while adding, because an existing terminal is found, tested and deleted by it.
// "Test" is off while adding because it works on a row of m_rows, and the new terminal is not
// there yet.
void Trelojes::setEditing(Mode mode)
{
    m_mode = mode;
    const bool editing = mode != Mode::Browse;
    m_codigo->setEnabled(mode == Mode::Adding);
    for (QWidget *w : std::initializer_list<QWidget *>{m_nombre, m_ip[0], m_ip[1], m_ip[2], m_ip[3], m_qn, m_zk,
                                                       m_web, m_puerto, m_dni, m_name})
        w->setEnabled(editing);
    m_test->setEnabled(mode != Mode::Adding);
    m_grabar->setEnabled(editing);
}

// The port (with its caption) is shown only for a web-service terminal.
void Trelojes::showPort(bool on)
{
    showRowInPlace(*m_fields, m_puerto, on);
}

// Loads a terminal into the fields and returns to browse mode, so selecting a row during an edit
// drops what was typed, without asking. A row outside the list is ignored. A family other than
// "QN" shows as ZK, and a mode other than "T" as code with name.
void Trelojes::selectRow(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    const TerminalRow &r = m_rows.at(row);
    m_view->selectRow(row);
    m_codigo->setText(r.zfnumero);
    m_nombre->setText(r.zfnombre);
    const QStringList ip = r.zfip.split(QLatin1Char('.'));
    // value() gives an empty string for a missing part, so a stored address with three parts
    // leaves the fourth field blank instead of reading past the list.
    for (int i = 0; i < 4; ++i)
        m_ip[i]->setText(ip.value(i));
    (r.zfcom.trimmed() == QLatin1String("QN") ? m_qn : m_zk)->setChecked(true);
    m_web->setChecked(r.modo.trimmed() == QLatin1String("S"));
    // Has to follow the choice of family above, whose toggled handler writes the family's own port
    // into this field.
    m_puerto->setText(r.zkpuerto);
    // Called directly because toggled is not emitted when the box already had this state, as on
    // the first selection of a terminal without web service.
    showPort(m_web->isChecked());
    (r.zftipo.trimmed() == QLatin1String("T") ? m_dni : m_name)->setChecked(true);
    m_modelo->setText(r.zfmodelo);
    // The results on show belong to the terminal tested before, not to the one now selected.
    m_results->hide();
    setEditing(Mode::Browse);
}

// Prepares the fields for a new terminal with the next free number, the ZK family and web service
// on. Nothing is stored until grabar. If the number cannot be read, it returns before any field or
// the mode has changed.
void Trelojes::agregar()
{
    if (!levelAllows(Maintenance::Add))
        return;
    bool ok = false;
    const auto highest = m_store.highestTerminalNumber(&ok);
    if (!ok) {
        msgStop(QStringLiteral("Error al generar Codigo"));
        return;
    }
    m_codigo->setText(nextTerminalNumber(highest));
    m_nombre->clear();
    for (auto *f : m_ip)
        f->clear();
    m_zk->setChecked(true);
    m_web->setChecked(true);
    // Written out because the ZK button's handler runs only on a change; had ZK been on already,
    // the previous terminal's port would stay in the field.
    m_puerto->setText(QStringLiteral("4370"));
    showPort(true);
    // The two name modes are one exclusive group, which keeps one of them checked unless it
    // lets go for a moment.
    QButtonGroup *modes = m_dni->group();
    modes->setExclusive(false);
    for (QRadioButton *b : {m_dni, m_name})
        b->setChecked(false);
    modes->setExclusive(true);
    m_results->hide();
    setEditing(Mode::Adding);
}

// Only changes the mode; the fields keep the values that selectRow put there.
void Trelojes::editar()
{
    if (!levelAllows(Maintenance::Edit))
        return;
    if (!chosen()) {
        msgInfo(QStringLiteral("Seleccione un Reloj"));
        return;
    }
    setEditing(Mode::Editing);
}

TerminalRow Trelojes::rowFromFields() const
{
    TerminalRow r;
    // Codes are stored with three digits: "7" becomes "007". An empty field would become "000",
    // which is why grabar tests the field's own text for emptiness and not this value.
    r.zfnumero = m_codigo->text().trimmed().rightJustified(3, QLatin1Char('0'));
    r.zfnombre = m_nombre->text().trimmed().toUpper();
    r.zftipo = m_dni->isChecked() ? QStringLiteral("T") : QStringLiteral("F");
    r.zfip = joinIp({m_ip[0]->text(), m_ip[1]->text(), m_ip[2]->text(), m_ip[3]->text()});
    r.zfcom = m_qn->isChecked() ? QStringLiteral("QN") : QStringLiteral("ZK");
    r.modo = m_web->isChecked() ? QStringLiteral("S") : QString();
    // A port is kept only for a web-service terminal; otherwise it is stored empty, whatever the
    // hidden field holds.
    r.zkpuerto = m_web->isChecked() ? m_puerto->text().trimmed() : QString();
    return r;
}

// Checks the address, then the code when adding, then asks, then stores. Any refusal or failure
// returns with the mode and the fields unchanged, so the operator can correct and try again. The
// access level is checked here too, against the right that fits the mode.
void Trelojes::grabar()
{
    if (m_mode == Mode::Browse || !levelAllows(m_mode == Mode::Adding ? Maintenance::Add : Maintenance::Edit))
        return;
    if (const auto bad = badIpField({m_ip[0]->text(), m_ip[1]->text(), m_ip[2]->text(), m_ip[3]->text()})) {
        msgInfo(QStringLiteral("Error en el Formato de la IP"));
        // badIpField gives the index of the part at fault, from 0 to 3, which is also its place in
        // m_ip.
        m_ip[*bad]->setFocus();
        return;
    }
    const TerminalRow row = rowFromFields();
    if (m_mode == Mode::Adding) {
        if (m_codigo->text().trimmed().isEmpty() || m_store.terminal(row.zfnumero)) {
            msgInfo(QStringLiteral("Codigo ya se encuentra registrado") + QLatin1Char(' ') + row.zfnumero);
            return;
        }
        if (!msgYesNo(QStringLiteral("¿Esta UD. Seguro de Agregar un nuevo Dispositivo?"), QStringLiteral("Confirme ")))
            return;
        if (!m_store.insertTerminal(row)) {
            msgStop(QStringLiteral("Error al Agregar Reloj"));
            return;
        }
        m_message->setText(QStringLiteral("Falta Testear Reloj ") + row.zfnombre);
        // Makes salir refuse to close until a test has succeeded; the flag for a changed terminal,
        // set further down, only makes it ask.
        m_testDue = true;
    } else {
        if (!msgYesNo(QStringLiteral("¿Esta UD. seguro de Modificar los Datos?"), QStringLiteral("Confirme ")))
            return;
        if (!m_store.updateTerminal(row)) {
            msgStop(QStringLiteral("Error al Editar Reloj"));
            return;
        }
        m_message->setText(QStringLiteral("Ha hecho un cambio importante? Vuelva a Testear el Reloj"));
        m_changedUntested = true;
    }
    reload();
    // The row is looked up by its code, since a new terminal may land anywhere in the reloaded
    // list and an old position would not do.
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows.at(i).zfnumero == row.zfnumero)
            selectRow(i);
    // selectRow has done this already when it found the row; this covers a reload that did not
    // bring it back.
    setEditing(Mode::Browse);
}

// Deletes after a confirmation and reloads whether or not the deletion worked, so the grid shows
// what the store gives back. The first remaining terminal is then selected.
void Trelojes::eliminar()
{
    if (!levelAllows(Maintenance::Delete))
        return;
    const auto row = chosen();
    if (!row) {
        msgInfo(QStringLiteral("Seleccione un Reloj"));
        return;
    }
    if (!msgYesNo(QStringLiteral("¿Esta UD. seguro de Eliminar este Dispositivo?"), QStringLiteral("Confirme ")))
        return;
    if (!m_store.deleteTerminal(row->zfnumero))
        msgStop(QStringLiteral("Error al Eliminar Reloj"));
    reload();
    if (!m_rows.isEmpty())
        selectRow(0);
}

// Takes the grid's current row, or, when the grid has none, the terminal whose code is in the
// fields. The result is a copy, so it stays usable after reload has replaced m_rows; it is empty
// when neither way finds a terminal.
std::optional<TerminalRow> Trelojes::chosen()
{
    const int row = m_view->currentIndex().isValid() ? m_view->currentIndex().row() : -1;
    if (row >= 0 && row < m_rows.size())
        return m_rows.at(row);
    for (const TerminalRow &r : m_rows)
        if (r.zfnumero == m_codigo->text().trimmed())
            return r;
    return std::nullopt;
}

// Runs the controller against the chosen terminal, shows the serial, model and counters it
// reports, and stores the model and serial. Every exit before the results are shown leaves the
// register and the two pending-test flags as they were.
void Trelojes::test()
{
    const auto row = chosen();
    if (!row || row->zfnombre.trimmed().isEmpty()) {
        msgInfo(QStringLiteral("Selecciona un Reloj para hacer un Test"));
        return;
    }
    if (m_usb->isChecked()) {
        msgInfo(QStringLiteral("El reloj seleccionado es por USB"));
        return;
    }
    const QString name = row->zfnombre.trimmed();
    // A blank family counts as ZK, in line with selectRow, and the value worked out here is also
    // the one stored after a successful test.
    const QString family = row->zfcom.trimmed().toUpper().isEmpty() ? QStringLiteral("ZK") : row->zfcom.trimmed().toUpper();
    m_message->setText(QStringLiteral("Intentando Conectar con Reloj ") + name);
    // The block is filled from the row as last loaded, not from the fields, so changes to the
    // address or the name take part in a test only after "Grabar".
    ControllerBlock block = ControllerBlock::ofProgram();
    block.family = family;
    block.number = row->zfnumero;
    block.ip = row->zfip;
    block.name = name;
    WAITON(QStringLiteral("Verificando ") + name);
    const ControllerResult result = runController(verb::RELO, block, m_options);
    WAITOFF();
    if (!result.ok)
        return;
    // The text is read once to learn whether the test worked. Only then is a terminal that is not
    // QN contacted for its model name, and the same text is read again with that name; one that
    // failed the test costs no second connection.
    TerminalTest t = readTerminalTest(result.text, family);
    // A tested ZK terminal is asked for its model name, which its result does not hold.
    if (t.kind == TerminalTest::Kind::Tested && family != QLatin1String("QN"))
        t = readTerminalTest(result.text, family, readZkModelName(row->zfip, kZkPort));
    if (t.kind == TerminalTest::Kind::NotCompatible) {
        m_message->setText(QStringLiteral("Equipo no es compatible con el Sistema"));
        msgStop(QStringLiteral("El Equipo no es compatible con el Sistema"));
        return;
    }
    if (t.kind == TerminalTest::Kind::NoConnection) {
        m_message->setText(QStringLiteral("Conexion Fallida con ") + name);
        msgStop(QStringLiteral("El Equipo no se pudo conectar con el Sistema"));
        return;
    }
    m_serial->setText(t.serial);
    m_modelo->setText(t.model);
    // Same order as kCounterCaptions: values[i] goes to the label under caption i.
    const QString values[8] = {t.fingerprints, t.records,  t.userCapacity, t.users,
                               t.freeFingerprints, t.freeRecords, t.faces, t.freeFaces};
    for (int i = 0; i < 8; ++i) {
        m_counters[i]->setText(values[i]);
        // The first six counters are shown for each tested terminal, and 6 and 7 only when the
        // test says it has faces. A hidden row keeps its room, so the panel does not move from one
        // test to the next.
        showRowInPlace(*m_resultForm, m_counters[i], i < 6 || t.showFaces);
    }
    m_results->show();
    m_message->setText(QStringLiteral("Reloj ") + name + QStringLiteral(" Testeado Correctamente"));
    m_testDue = false;
    m_changedUntested = false;
    if (!m_store.updateTestResult(row->zfnumero, family, t.model, t.serial))
        msgStop(QStringLiteral("Error al Grabar Reloj"));
}

// Connects straight to the terminal through m_zkem, without the controller. Once CONNECT_NET has
// succeeded, each way out must call DISCONNECT, and it does so before a message box so that the
// link is not held while the box waits for an answer.
void Trelojes::eliminarAdmin()
{
    if (!levelAllows(Maintenance::Delete))
        return;
    const auto row = chosen();
    if (!row) {
        msgInfo(QStringLiteral("Seleccione un Reloj"));
        return;
    }
    if (row->zfcom.trimmed().toUpper() == QLatin1String("QN")) {
        msgInfo(QStringLiteral("Esta funcion no esta habilitada en este tipo de Reloj"));
        return;
    }
    // The terminal is addressed by number, so the code "007" is passed as 7.
    const int machine = row->zfnumero.toInt();
    if (!m_zkem.CONNECT_NET(row->zfip, kZkPort)) {
        msgStop(QStringLiteral("Fallo de Conexion "));
        return;
    }
    // The compatibility check comes before the clearing, so that a terminal which does not pass
    // keeps its administrators.
    if (!m_zkem.ISTFTMACHINE(machine)) {
        m_zkem.DISCONNECT();
        msgStop(QStringLiteral("Equipo no Compatible con el Sistema"));
        return;
    }
    // The result is kept so that the link can be closed first and the operator told afterwards.
    const bool cleared = m_zkem.CLEARADMINISTRATORS(machine);
    m_zkem.DISCONNECT();
    if (cleared)
        msgInfo(QStringLiteral("Se Elimino al Administrador del Reloj"));
    else
        msgStop(QStringLiteral("Error al Eliminar Administrador del Reloj"));
}

void Trelojes::listar()
{
    if (!levelAllows(Maintenance::List))
        return;
    // Prints the terminals as last loaded, without a new query.
    printTerminalListing(m_rows, reports::programReportContext(), this);
}

// A new terminal not yet tested blocks the exit outright; a changed one only needs a confirmation.
// The connection is closed after both checks, because a refused exit leaves the form open and
// still in need of it.
void Trelojes::salir()
{
    if (m_testDue) {
        msgStop(QStringLiteral("Tiene que testear el Reloj"));
        return;
    }
    if (m_changedUntested
        && !msgYesNo(QStringLiteral("¿Desea salir?, es recomendable Testear Nuevamente"), QStringLiteral("Confirme ")))
        return;
    m_modulo.mDesconectar();
    accept();
}

} // namespace velmor
