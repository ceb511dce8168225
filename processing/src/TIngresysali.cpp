/*
 * Shows one employee's period as a list of days and a list of punches, and lets an operator edit
 * them before they are written. The constructor builds every command group, then finiciar loads
 * the rows through m_store and hands them to m_session, which holds the edits in memory. Punch
 * edits change m_session and then refill both lists from it, so a list row number is also an index
 * into the session. showMode decides which command groups are seen, and the two Procesar handlers
 * check the mode it set. fconsolida writes the result; any other ending drops the edits.
 */
#include "TIngresysali.h"

#include "app/ProgramVariables.h"
#include "dialogs/FormLife.h"
#include "dialogs/WaitWindow.h"
#include "log/StepFailure.h"
#include "time/Calendar.h"
#include "ui/HelpService.h"
#include "ui/MessageService.h"
#include "ui/OpeningSize.h"
#include "worktables/RowFields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTableView>
#include <QTimeEdit>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace velmor {

namespace {

const QString kHelpTopic = QStringLiteral("Ingresos y salidas");
// Monday first: the position here is also the index in m_weekdays and in
// GenerationRequest::weekdays, so reordering the captions would tick one weekday and request
// another.
const char *const kWeekdays[7] = {"Lunes", "Martes", "Miercoles", "Jueves", "Viernes", "Sabado", "Domingo"};

// Read-only list with whole-row selection. The view does not take ownership of the model: each
// model here is a child of the dialog, while the view is a child of its group box.
QTableView *grid(QWidget *owner, QStandardItemModel *model)
{
    auto *view = new QTableView(owner);
    view->setModel(model);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->verticalHeader()->hide();
    // Rows one line of text high: the lists show as many days and punches as they can.
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 4);
    view->horizontalHeader()->setStretchLastSection(true);
    return view;
}

// Room whose height is the least it was given, or what its groups need when that is more:
// the groups' own wishes (a list's usual height) do not make it grow.
class CommandArea : public QWidget {
public:
    using QWidget::QWidget;
    QSize sizeHint() const override { return minimumSizeHint(); }
};

QDateEdit *dateField(QWidget *owner)
{
    auto *d = new QDateEdit(owner);
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    d->setCalendarPopup(true);
    return d;
}

QTimeEdit *timeField(QWidget *owner, const QString &format, QTime value)
{
    auto *t = new QTimeEdit(owner);
    t->setDisplayFormat(format);
    t->setTime(value);
    return t;
}

} // namespace

TIngresysali::TIngresysali(const ReviewPreset &preset, QWidget *owner)
    : QDialog(owner), m_preset(preset), oSqlopciones(this)
{
    setObjectName(QStringLiteral("TIngresysali"));
    setWindowTitle(QStringLiteral("Relacion de Asistencia de ") + preset.cNombreper
                   + QStringLiteral(" en el Periodo desde : ") + preset.dfechai.toString(QStringLiteral("dd/MM/yyyy"))
                   + QStringLiteral(" al ") + preset.dfechaf.toString(QStringLiteral("dd/MM/yyyy")));
    // Gives a whole number from -limit to +limit, both included: bounded leaves out its upper end,
    // hence limit + 1, so a limit of 3 can give -3 to 3. Zero or less gives 0 without asking the
    // generator, since a negative limit would hand it an inverted range. fProcesabloque passes
    // this function to generate.
    random = [](int limit) { return limit > 0 ? int(QRandomGenerator::global()->bounded(-limit, limit + 1)) : 0; };

    auto *layout = new QVBoxLayout(this);
    auto *toolBar = new QToolBar(this);
    layout->setMenuBar(toolBar);
    // The level is read here to enable the buttons, and the editing handlers test it again,
    // because double clicks on the lists reach some of them without a button. Annulling needs a
    // level above 3, the other editing commands a level above 2, and Salir is open to everyone.
    const int level = globals().NNIVELACCESO;
    auto tool = [&](const QString &text, const QString &hint, void (TIngresysali::*slot)(), bool allowed) {
        QAction *a = toolBar->addAction(text, this, slot);
        a->setToolTip(hint);
        a->setEnabled(allowed);
        m_tools.append(a);
    };
    tool(QStringLiteral("Anular Marca"), QStringLiteral("Anular una marca"), &TIngresysali::fanulamarca, level > 3);
    tool(QStringLiteral("Insertar Marca"), QStringLiteral("Insertar una marca"), &TIngresysali::finsertar, level > 2);
    tool(QStringLiteral("Consolidar"), QStringLiteral("Consolidar marcas"), &TIngresysali::fconsolida, level > 2);
    tool(QStringLiteral("Licencias y Otros"), QStringLiteral("Licencias y Otros"), &TIngresysali::fespeciales, level > 2);
    tool(QStringLiteral("Ajustar Horario"), QStringLiteral("Ajustar Horario"), &TIngresysali::fhorarios, level > 2);
    tool(QStringLiteral("Ingreso Especial"), QStringLiteral("Ingreso especial"), &TIngresysali::fBloques, level > 2);
    tool(QStringLiteral("Salir"), QStringLiteral("Salir"), &TIngresysali::fsale, true);
    if (helpAvailable(kHelpTopic)) {
        QAction *a = toolBar->addAction(QStringLiteral("Ayuda"), this,
                                        [this] { help()->show(kHelpTopic, QStringLiteral("Ayuda"), this); });
        a->setToolTip(QStringLiteral("Ayuda del programa"));
        m_tools.append(a);
    }

    auto *body = new QHBoxLayout;
    auto *dayBox = new QGroupBox(QStringLiteral("Control Diario de Personal "), this);
    auto *dayLayout = new QVBoxLayout(dayBox);
    // The 13 columns stand in the same order as the list of columns in fillDays; a column added or
    // moved here has to change there too, or values land under the wrong caption.
    m_days = new QStandardItemModel(0, 13, this);
    m_days->setHorizontalHeaderLabels({"Dia", "Fecha ", "Ent.", "Tard", "Ing", "Salida", "Ing", "Salida", "Ing",
                                       "Salida", "Horas", "H/Ext", "Observacion"});
    m_dayView = grid(dayBox, m_days);
    m_dayView->horizontalHeader()->setDefaultSectionSize(48);
    m_dayView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_dayView, &QTableView::doubleClicked, this, [this](const QModelIndex &i) { fopciones(i.row()); });
    connect(m_dayView, &QTableView::customContextMenuRequested, this,
            [this](const QPoint &at) { fmarcafechas(m_dayView->indexAt(at).row()); });
    connect(m_dayView, &QTableView::clicked, this, [this](const QModelIndex &i) {
        // The punch list follows: the day's first punch, or the nearest earlier day's.
        if (!m_session || i.row() < 0 || i.row() >= m_session->days().size())
            return;
        // Searches the clicked day first, then one day further back at a time, up to ten. With the
        // 12th clicked, no punch on the 12th or 11th and two on the 10th, back reaches 2 and the
        // first row of the 10th is selected. Nothing found leaves the selection as it was.
        // selectRow emits no clicked signal, so the date, time and note fields keep their values.
        const QDate day = m_session->days()[i.row()].day;
        for (int back = 0; back <= 10; ++back)
            for (int p = 0; p < m_session->punches().size(); ++p)
                if (m_session->punches()[p].fecha == day.addDays(-back)) {
                    m_punchView->selectRow(p);
                    return;
                }
    });
    dayLayout->addWidget(m_dayView);
    body->addWidget(dayBox, 3);

    auto *side = new QVBoxLayout;
    auto *punchBox = new QGroupBox(QStringLiteral("Marcas"), this);
    auto *punchLayout = new QVBoxLayout(punchBox);
    m_punches = new QStandardItemModel(0, 5, this);
    m_punches->setHorizontalHeaderLabels({QString(), "Fecha", "Hora", "H", ".."});
    m_punchView = grid(punchBox, m_punches);
    // The hidden column holds the date as yyyyMMdd followed by the time. Hiding it does not
    // renumber the others, so the OK/XX column is still number 4 in the double-click test below.
    m_punchView->setColumnHidden(0, true);
    m_punchView->horizontalHeader()->setDefaultSectionSize(80);
    m_punchView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // A double click on the OK/XX column goes to fcambia, which toggles the punch; on any other
    // column it goes to fresalta, which gives the punch the chosen concept. The first click of the
    // pair emits clicked as well, so selectPunch has already filled the entry fields.
    connect(m_punchView, &QTableView::doubleClicked, this, [this](const QModelIndex &i) {
        if (i.column() == 4)
            fcambia(i.row());
        else
            fresalta(i.row());
    });
    connect(m_punchView, &QTableView::clicked, this, [this](const QModelIndex &i) { selectPunch(i.row()); });
    punchLayout->addWidget(m_punchView);
    side->addWidget(punchBox, 1);
    // The groups of the commands, under the punch list, in room of their own.
    auto *commandArea = new CommandArea(this);
    auto *commands = new QVBoxLayout(commandArea);
    commands->setContentsMargins(0, 0, 0, 0);

    m_nameBox = new QGroupBox(this);
    auto *nameForm = new QFormLayout(m_nameBox);
    for (const auto &[caption, value] : {std::pair{"Nombre", preset.cNombreper}, std::pair{"Empresa ", preset.cRazonSoc},
                                         std::pair{"Grupo", preset.cNomgrupo}}) {
        auto *field = new QLineEdit(value, m_nameBox);
        field->setReadOnly(true);
        nameForm->addRow(QString::fromLatin1(caption), field);
    }
    commands->addWidget(m_nameBox);

    m_entryBox = new QGroupBox(QStringLiteral("Ingresar Marca"), this);
    auto *entry = new QGridLayout(m_entryBox);
    m_date = dateField(m_entryBox);
    m_date->setDate(preset.dfechai);
    connect(m_date, &QDateEdit::dateChanged, this, [this](const QDate &d) {
        if (d < m_preset.dfechai || d > m_preset.dfechaf)
            msgInfo(QStringLiteral("No se puede trabajar fuera de los parametros de Fecha "), QStringLiteral("Aviso Velmor "));
    });
    m_time = timeField(m_entryBox, QStringLiteral("HH:mm:ss"), QTime(8, 0));
    auto *process = new QPushButton(QStringLiteral("Procesar"), m_entryBox);
    connect(process, &QPushButton::clicked, this, &TIngresysali::fProcesamarca);
    m_conceptCheck = new QCheckBox(QStringLiteral("Conceptos"), m_entryBox);
    // Leave mode needs the concept list whatever this box says, so unticking it there leaves the
    // list shown. The lambda uses m_eventBox, which is built further down: the box must not be
    // toggled before that.
    connect(m_conceptCheck, &QCheckBox::toggled, this, [this](bool on) { m_eventBox->setVisible(on || m_mode == Mode::Leave); });
    entry->addWidget(new QLabel(QStringLiteral("Fecha :"), m_entryBox), 0, 0);
    entry->addWidget(m_date, 0, 1);
    entry->addWidget(new QLabel(QStringLiteral("Hora    :"), m_entryBox), 1, 0);
    entry->addWidget(m_time, 1, 1);
    entry->addWidget(process, 0, 2);
    entry->addWidget(m_conceptCheck, 1, 2);
    m_note = new QLineEdit(m_entryBox);
    m_note->setMaxLength(40);
    // textEdited comes from typing and not from setText, so writing the capitals back does not
    // call this again. setText moves the cursor to the end; restoring the saved position lets the
    // operator go on typing in the middle of the note.
    connect(m_note, &QLineEdit::textEdited, this, [this](const QString &t) {
        const int at = m_note->cursorPosition();
        m_note->setText(t.toUpper());
        m_note->setCursorPosition(at);
    });
    auto *saveNote = new QPushButton(QStringLiteral("Guardar Incidencia"), m_entryBox);
    connect(saveNote, &QPushButton::clicked, this, &TIngresysali::fguardarincidencia);
    entry->addWidget(new QLabel(QStringLiteral("Incidencia  :"), m_entryBox), 2, 0);
    entry->addWidget(m_note, 2, 1);
    entry->addWidget(saveNote, 2, 2);
    commands->addWidget(m_entryBox);

    m_blockBox = new QGroupBox(QStringLiteral("Bloque"), this);
    auto *block = new QGridLayout(m_blockBox);
    auto *days = new QGroupBox(QStringLiteral("Dias de Marcacion"), m_blockBox);
    auto *daysLayout = new QGridLayout(days);
    for (int i = 0; i < 7; ++i) {
        m_weekdays[i] = new QCheckBox(QString::fromLatin1(kWeekdays[i]), days);
        daysLayout->addWidget(m_weekdays[i], i / 4, i % 4);
    }
    m_absences = new QCheckBox(QStringLiteral("Ausencias "), m_blockBox);
    m_holidays = new QCheckBox(QStringLiteral("Feriado y Desc."), m_blockBox);
    m_adjust = new QComboBox(m_blockBox);
    for (int i = 1; i <= 5; ++i)
        m_adjust->addItem(QString::number(i));
    // Offers 1 to 12 minutes, starting at 1. fProcesamarca reads this choice too, although the
    // group is hidden while a single punch is inserted, so the last value picked in block mode
    // still applies there.
    m_minimum = new QComboBox(m_blockBox);
    for (int i = 1; i <= 12; ++i)
        m_minimum->addItem(QString::number(i));
    block->addWidget(days, 0, 0, 1, 4);
    block->addWidget(m_absences, 1, 0);
    block->addWidget(m_holidays, 1, 1);
    block->addWidget(new QLabel(QStringLiteral("Ajustes"), m_blockBox), 2, 0);
    block->addWidget(m_adjust, 2, 1);
    block->addWidget(new QLabel(QStringLiteral("Minimo entre marcas"), m_blockBox), 2, 2);
    block->addWidget(m_minimum, 2, 3);
    commands->addWidget(m_blockBox);

    m_timesBox = new QGroupBox(this);
    auto *times = new QGridLayout(m_timesBox);
    // Captions, defaults and the four schedule values read by finiciar share one order, which is
    // also the order of GenerationRequest::times. The defaults stay when the employee's schedule
    // is not found.
    const char *const captions[4] = {"Ingreso", "Sal/Ref", "Ing/Ref", "Salida"};
    const QTime defaults[4] = {QTime(8, 0), QTime(13, 0), QTime(13, 45), QTime(17, 30)};
    for (int i = 0; i < 4; ++i) {
        m_times[i] = timeField(m_timesBox, QStringLiteral("HH:mm"), defaults[i]);
        times->addWidget(new QLabel(QString::fromLatin1(captions[i]), m_timesBox), 0, i);
        times->addWidget(m_times[i], 1, i);
    }
    m_bySchedule = new QCheckBox(m_timesBox);
    times->addWidget(new QLabel(QStringLiteral("Proc. Marcas Por Horario"), m_timesBox), 2, 0, 1, 3);
    times->addWidget(m_bySchedule, 2, 3);
    commands->addWidget(m_timesBox);

    m_datesBox = new QGroupBox(QStringLiteral("Ingresar Fechas"), this);
    auto *dates = new QGridLayout(m_datesBox);
    m_first = dateField(m_datesBox);
    m_last = dateField(m_datesBox);
    auto *processBlock = new QPushButton(QStringLiteral("Procesar"), m_datesBox);
    auto *leaveBlock = new QPushButton(QStringLiteral("Salir"), m_datesBox);
    connect(processBlock, &QPushButton::clicked, this, &TIngresysali::fProcesabloque);
    connect(leaveBlock, &QPushButton::clicked, this, &TIngresysali::fsalebloque);
    dates->addWidget(new QLabel(QStringLiteral("Fecha Inicial"), m_datesBox), 0, 0);
    dates->addWidget(m_first, 0, 1);
    dates->addWidget(new QLabel(QStringLiteral("Fecha Final"), m_datesBox), 1, 0);
    dates->addWidget(m_last, 1, 1);
    dates->addWidget(processBlock, 0, 2);
    dates->addWidget(leaveBlock, 1, 2);
    commands->addWidget(m_datesBox);

    m_eventBox = new QGroupBox(QStringLiteral("Tipo de evento"), this);
    auto *event = new QVBoxLayout(m_eventBox);
    m_concepts = new QStandardItemModel(0, 3, this);
    m_concepts->setHorizontalHeaderLabels({"Co", "Descripcion", "Abrev"});
    m_conceptView = grid(m_eventBox, m_concepts);
    m_conceptKind = new QLabel(m_eventBox);
    // A concept of type S shows as Descontable. Any other type shows as Remunerable, and so does a
    // code that is not found among the session's concepts.
    connect(m_conceptView, &QTableView::clicked, this, [this](const QModelIndex &i) {
        const Concept *c = m_session ? m_session->tables().concepts.find(m_concepts->item(i.row(), 0)->text()) : nullptr;
        m_conceptKind->setText(c && codeKey(c->type) == QLatin1String("S") ? QStringLiteral("Descontable")
                                                                           : QStringLiteral("Remunerable"));
    });
    event->addWidget(m_conceptView);
    event->addWidget(m_conceptKind);
    commands->addWidget(m_eventBox);

    m_scheduleBox = new QGroupBox(QStringLiteral("Seleccione Horario"), this);
    auto *scheduleLayout = new QVBoxLayout(m_scheduleBox);
    m_schedules = new QStandardItemModel(0, 6, this);
    m_schedules->setHorizontalHeaderLabels({"CH", "Ingreso", "Sal/Ref", "Ing/Ref", "Salida", "Descanso"});
    m_scheduleView = grid(m_scheduleBox, m_schedules);
    connect(m_scheduleView, &QTableView::doubleClicked, this, [this](const QModelIndex &i) { fajustahorario(i.row()); });
    scheduleLayout->addWidget(m_scheduleView);
    commands->addWidget(m_scheduleBox);
    commands->addStretch();
    side->addWidget(commandArea);
    body->addLayout(side, 2);
    oBarra = new QProgressBar(this);
    oBarra->setOrientation(Qt::Vertical);
    body->addWidget(oBarra);
    layout->addLayout(body, 1);
    auto *status = new QStatusBar(this);
    status->showMessage(QStringLiteral("Modulo de Control de  Ajustes de Ingresos y Salidas del Personal Seleccionado"));
    layout->addWidget(status);
    // The room of the tallest command, so that the punch list keeps its size in every one of
    // them and while the concepts are shown to insert a punch.
    int tallest = 0;
    // Each pass sets the tick first, because showMode reads it for the concept list, then
    // invalidates the layout so that its minimum size is computed anew for the groups now visible.
    // The greatest of the five heights is kept. The passes run before the session exists, so
    // showMode must not depend on it.
    for (const auto &[mode, concepts] : {std::pair{Mode::None, false}, std::pair{Mode::Insert, true},
                                         std::pair{Mode::Leave, false}, std::pair{Mode::Schedule, false},
                                         std::pair{Mode::Block, false}}) {
        m_conceptCheck->setChecked(concepts);
        showMode(mode);
        commands->invalidate();
        tallest = std::max(tallest, commands->minimumSize().height());
    }
    m_conceptCheck->setChecked(false);
    commandArea->setMinimumHeight(tallest);
    showMode(Mode::None);
    // The review keeps the size it opens with.
    openAt(*this, QSize(1340, 700));
    setFixedSize(size());
    // Comes last: loading fills the lists and time fields built above, and may end the dialog at
    // once when the load fails or the operator declines an empty period.
    finiciar();
}

TIngresysali::~TIngresysali()
{
    // The child widgets are destroyed by the base classes, after this class's own members are
    // gone. A signal sent during that time would run a lambda on a half-destroyed dialog, so the
    // connections from the children to this object are cut first.
    for (QObject *child : findChildren<QObject *>())
        QObject::disconnect(child, nullptr, this, nullptr);
}

QAction *TIngresysali::toolAction(const QString &text) const
{
    for (QAction *a : m_tools)
        if (a->text() == text)
            return a;
    return nullptr;
}

bool TIngresysali::mayEdit() const
{
    // False until finiciar has created the session, so a failed load leaves the commands that ask
    // here without effect. Annulling needs a higher level, which fanulamarca and fcambia test
    // themselves.
    return m_session && globals().NNIVELACCESO > 2;
}

void TIngresysali::finiciar()
{
    WAITON(QStringLiteral("Cargando..."));
    auto loaded = m_store.load(m_preset);
    WAITOFF();
    if (!loaded) {
        msgStop(QStringLiteral("Error al cargar ingresos y salidas"));
        endWhileBuilt(*this);
        return;
    }
    // Read before the move below: once the rows have been handed to the session, loaded->punches
    // can no longer tell whether the period had any.
    const bool empty = loaded->punches.isEmpty();
    m_session = std::make_unique<ReviewSession>(m_preset, std::move(loaded->tables), std::move(loaded->punches),
                                                std::move(loaded->notes));
    m_concepts->removeRows(0, m_concepts->rowCount());
    for (const Concept &c : m_session->tables().concepts.all())
        m_concepts->appendRow({new QStandardItem(c.code), new QStandardItem(c.description),
                               new QStandardItem(c.abbreviation)});
    fitColumns(*m_conceptView, true);
    // An empty period is not an error: the operator may go on and generate its punches. The day
    // list then stays blank until an edit calls mReinicia.
    if (empty) {
        if (!msgYesNo(QStringLiteral("No Hay datos en el Periodo \n¿Desea Generar Fechas En El Periodo Seleccionado?"),
                      QStringLiteral("Confirme para generar o Cancele para Salir"))) {
            endWhileBuilt(*this);
            return;
        }
        fillPunches();
    } else {
        mReinicia();
        m_punchView->selectRow(0);
        if (m_session->severalCompanies())
            msgInfo(QStringLiteral(" Datos de Registro de Asistencia estan en mas de una Empresa "), QStringLiteral(" AVISO "));
        if (m_session->severalGroups())
            msgInfo(QStringLiteral(" Datos de Registro de Asistencia estan en mas de un Grupo de trabajo "),
                    QStringLiteral(" AVISO "));
    }
    // Each time of the employee's schedule replaces the default only if it reads as hh:mm after
    // trimming. A schedule of 07:30, blank, blank and 16:00 gives 07:30, 13:00, 13:45 and 16:00,
    // the blanks keeping the constructor's defaults. A schedule code that is not found changes
    // nothing.
    if (const Schedule *s = m_session->tables().schedules.find(m_preset.cHorario)) {
        const QString values[4] = {s->ingreso1, s->salida1, s->ingreso3, s->salida3};
        for (int i = 0; i < 4; ++i)
            if (QTime::fromString(values[i].trimmed(), QStringLiteral("hh:mm")).isValid())
                m_times[i]->setTime(QTime::fromString(values[i].trimmed(), QStringLiteral("hh:mm")));
    }
}

void TIngresysali::mReinicia()
{
    // Both lists are emptied and rebuilt, which drops the selection and the current row. A caller
    // that needs its punch afterwards must take the row number beforehand and select it again, as
    // fanulamarca does.
    fillPunches();
    fillDays();
}

void TIngresysali::fillPunches()
{
    m_punches->removeRows(0, m_punches->rowCount());
    if (!m_session)
        return;
    // One list row for each session punch, in session order, annulled ones included: the handlers
    // pass the row number straight to the session as an index, so filtering or sorting here would
    // make them edit the wrong punch. The load leaves annulled rows out, so the red XX rows come
    // from this review.
    for (const AsisteRow &r : m_session->punches()) {
        const bool annulled = codeKey(r.control) == kAnnulled;
        QList<QStandardItem *> items = {new QStandardItem(r.fecha.toString(QStringLiteral("yyyyMMdd")) + r.hora),
                                        new QStandardItem(r.fecha.toString(QStringLiteral("dd/MM/yyyy"))),
                                        new QStandardItem(r.hora.trimmed()), new QStandardItem(r.tipo.trimmed()),
                                        new QStandardItem(annulled ? QStringLiteral("XX") : QStringLiteral("OK"))};
        if (annulled)
            for (QStandardItem *i : items)
                i->setForeground(Qt::red);
        m_punches->appendRow(items);
    }
}

void TIngresysali::fillDays()
{
    m_days->removeRows(0, m_days->rowCount());
    if (!m_session)
        return;
    // The range is at least 1, because a progress bar whose range is 0 to 0 turns into a busy
    // indicator.
    oBarra->setRange(0, int(qMax<qsizetype>(1, m_session->days().size())));
    int n = 0;
    for (const DayRow &d : m_session->days()) {
        QList<QStandardItem *> items;
        for (bp::Column c : {bp::dia, bp::fecha, bp::entrada, bp::tardanza, bp::marca1, bp::marca2, bp::marca3,
                             bp::marca4, bp::marca5, bp::marca6, bp::horas, bp::horasextra, bp::observaci})
            items.append(new QStandardItem(c == bp::fecha ? d.day.toString(QStringLiteral("dd/MM/yyyy")) : d[c]));
        m_days->appendRow(items);
        oBarra->setValue(++n);
    }
    fitColumns(*m_dayView, true);
}

// None shows the name and the entry group, the latter disabled; Insert enables it. Schedule swaps
// the name for the times and the schedule list. Block shows weekdays, times and dates. Leave shows
// the entry group, dates and concepts. A ticked concept box brings up the concept list in the
// other modes too. Changing mode leaves the session and its edits untouched.
void TIngresysali::showMode(Mode mode)
{
    m_mode = mode;
    m_nameBox->setVisible(mode == Mode::None || mode == Mode::Insert);
    m_entryBox->setVisible(mode == Mode::None || mode == Mode::Insert || mode == Mode::Schedule);
    m_entryBox->setEnabled(mode == Mode::Insert || mode == Mode::Schedule || mode == Mode::Leave);
    m_blockBox->setVisible(mode == Mode::Block);
    m_timesBox->setVisible(mode == Mode::Schedule || mode == Mode::Block);
    m_datesBox->setVisible(mode == Mode::Leave || mode == Mode::Block);
    m_eventBox->setVisible(mode == Mode::Leave || m_conceptCheck->isChecked());
    m_scheduleBox->setVisible(mode == Mode::Schedule);
    if (mode == Mode::Leave)
        m_entryBox->setVisible(true); // the incidence field with "Guardar Incidencia"
    // Entering either mode starts again from the whole period, so a day picked by right click
    // through fmarcafechas has to be picked after the mode is chosen.
    if (mode == Mode::Leave || mode == Mode::Block) {
        m_first->setDate(m_preset.dfechai);
        m_last->setDate(m_preset.dfechaf);
    }
}

int TIngresysali::currentPunch() const
{
    const QModelIndex i = m_punchView->currentIndex();
    return i.isValid() ? i.row() : -1;
}

QString TIngresysali::chosenConcept() const
{
    const QModelIndex i = m_conceptView->currentIndex();
    return i.isValid() ? m_concepts->item(i.row(), 0)->text() : QString();
}

void TIngresysali::selectPunch(int row)
{
    if (!m_session || row < 0 || row >= m_session->punches().size())
        return;
    const AsisteRow &r = m_session->punches()[row];
    // Signals are held back because punches of the day after the period are loaded too: clicking
    // one would otherwise set off the out-of-period warning connected to dateChanged.
    m_date->blockSignals(true);
    m_date->setDate(r.fecha);
    m_date->blockSignals(false);
    const QTime t = QTime::fromString(r.hora.trimmed(), QStringLiteral("hh:mm:ss"));
    if (t.isValid())
        m_time->setTime(t);
    m_note->setText(m_session->noteOf(row));
    for (int d = 0; d < m_session->days().size(); ++d)
        if (m_session->days()[d].day == r.fecha)
            m_dayView->selectRow(d);
}

void TIngresysali::finsertar()
{
    showMode(Mode::Insert);
}

void TIngresysali::fProcesamarca()
{
    if (!mayEdit() || (m_mode != Mode::Insert && m_mode != Mode::Schedule))
        return;
    if (!msgYesNo(QStringLiteral("Desea Ingresar esta nueva Marcacion "), QStringLiteral("Confirme ")))
        return;
    // The memo holds the messages for the box shown at the end; clearing it first keeps those of
    // an earlier command out.
    m_session->clearMemo();
    const QString conceptCode = m_conceptCheck->isChecked() ? chosenConcept() : QString();
    m_session->insertPunch(m_date->date(), m_time->time().toString(QStringLiteral("hh:mm:ss")),
                           m_minimum->currentText().toInt(), conceptCode, m_note->text(), globals().COPERADOR);
    mReinicia();
    msgInfo(m_session->memo(), QStringLiteral("Aviso de Registro de Marcaciones "));
}

void TIngresysali::fanulamarca()
{
    const int row = currentPunch();
    if (!m_session || globals().NNIVELACCESO <= 3 || row < 0)
        return;
    if (!msgYesNo(QStringLiteral("Desea Anular esta Marca "), QStringLiteral("Confirme ")))
        return;
    m_session->annul(row);
    mReinicia();
    m_punchView->selectRow(row);
}

void TIngresysali::fcambia(int row)
{
    if (!m_session || globals().NNIVELACCESO <= 3)
        return;
    m_session->toggle(row);
    mReinicia();
}

void TIngresysali::fresalta(int row)
{
    // Without the concept box ticked and a concept chosen, a double click on a punch changes
    // nothing.
    if (!mayEdit() || !m_conceptCheck->isChecked() || chosenConcept().isEmpty())
        return;
    m_session->setConcept(row, chosenConcept());
    mReinicia();
}

void TIngresysali::fguardarincidencia()
{
    const int row = currentPunch();
    if (!mayEdit() || row < 0 || m_note->text().trimmed().isEmpty())
        return;
    // The note stays in the session until fconsolida writes it. Blank text has already returned
    // above, so this button cannot empty an existing note.
    m_session->saveNote(row, m_note->text(), globals().COPERADOR);
}

void TIngresysali::fespeciales()
{
    showMode(Mode::Leave);
}

void TIngresysali::fhorarios()
{
    const auto schedules = m_store.schedules();
    if (!schedules) {
        msgStop(QStringLiteral("Error al cargar horarios"));
        reject();
        return;
    }
    // Kept in the same order as the list rows, because fajustahorario takes the schedule code from
    // here by row number.
    m_scheduleRows = *schedules;
    m_schedules->removeRows(0, m_schedules->rowCount());
    for (const Schedule &s : m_scheduleRows)
        m_schedules->appendRow({new QStandardItem(s.code), new QStandardItem(s.ingreso1), new QStandardItem(s.salida1),
                                new QStandardItem(s.ingreso3), new QStandardItem(s.salida3),
                                new QStandardItem(s.descanso.trimmed())});
    // Columns as wide as their captions and times: all six fit the group.
    fitColumns(*m_scheduleView, true);
    // Remembers the punch that is current when the mode is entered, for fajustahorario to fall
    // back on when no row is selected.
    nNumeraldata = currentPunch();
    showMode(Mode::Schedule);
}

void TIngresysali::fajustahorario(int scheduleRow)
{
    if (!mayEdit() || scheduleRow < 0 || scheduleRow >= m_scheduleRows.size())
        return;
    // Selected rows come first, the remembered punch second. mReinicia clears the selection, so
    // after one change a further double click on a schedule goes to the remembered punch unless
    // rows are marked again. With neither, nothing is asked or changed.
    QList<int> rows;
    for (const QModelIndex &i : m_punchView->selectionModel()->selectedRows())
        rows.append(i.row());
    if (rows.isEmpty() && nNumeraldata >= 0)
        rows.append(nNumeraldata);
    if (rows.isEmpty())
        return;
    const QString question = rows.size() > 1 ? QStringLiteral("Desea Desea Cambiar el Horario a las Marcas Seleccionadas?")
                                             : QStringLiteral("Desea Desea Cambiar el Presente Horario ?");
    if (!msgYesNo(question, QStringLiteral("Confirme ")))
        return;
    m_session->setSchedule(rows, m_scheduleRows[scheduleRow].code);
    mReinicia();
}

void TIngresysali::fBloques()
{
    showMode(Mode::Block);
}

void TIngresysali::fProcesabloque()
{
    // One button serves two jobs: in Leave mode it gives the dates the chosen concept, in Block
    // mode it generates punches from the settings of the groups.
    if (!mayEdit() || (m_mode != Mode::Leave && m_mode != Mode::Block))
        return;
    if (!msgYesNo(QStringLiteral("Esta seguro de iniciar el proceso?"), QStringLiteral("Confirme ")))
        return;
    if (m_mode == Mode::Leave) {
        const QString conceptCode = chosenConcept();
        if (conceptCode.isEmpty())
            return;
        m_session->leaveDays(m_first->date(), m_last->date(), conceptCode);
        mReinicia();
        return;
    }
    GenerationRequest q;
    q.first = m_first->date();
    q.last = m_last->date();
    for (int i = 0; i < 7; ++i)
        q.weekdays[i] = m_weekdays[i]->isChecked();
    q.absences = m_absences->isChecked();
    q.holidaysAndRest = m_holidays->isChecked();
    q.bySchedule = m_bySchedule->isChecked();
    for (int i = 0; i < 4; ++i)
        q.times[i] = m_times[i]->time().toString(QStringLiteral("hh:mm"));
    q.adjustMinutes = m_adjust->currentText().toInt();
    q.minimumMinutes = m_minimum->currentText().toInt();
    m_session->clearMemo();
    // Without a schedule for the employee, a request by schedule stops here, before the session is
    // changed. With that box unticked the work goes on, after a notice, with the four times shown
    // in the group.
    if (!m_session->tables().schedules.find(m_preset.cHorario)) {
        if (q.bySchedule) {
            msgInfo(QStringLiteral("Horario No definido "), QStringLiteral(" Aviso "));
            return;
        }
        msgInfo(QStringLiteral("Se trabajara con las Horas Indicadas "), QStringLiteral("Horario No definido "));
    }
    m_session->generate(q, random);
    mReinicia();
    msgInfo(m_session->memo(), QStringLiteral("Resultados del Proceso"));
}

void TIngresysali::fsalebloque()
{
    showMode(Mode::None);
}

void TIngresysali::fopciones(int dayRow)
{
    if (!mayEdit() || dayRow < 0 || dayRow >= m_session->days().size())
        return;
    const QDate day = m_session->days()[dayRow].day;
    // The day's own row decides whether the change is offered; on other days the double click ends
    // here without a message.
    if (!ReviewSession::offersPermutedRest(m_session->days()[dayRow]))
        return;
    if (!msgYesNo(QStringLiteral("Desea Convertir el Estado de FALTA a DESCANSO PERMUTADO"),
                  QStringLiteral("Confirme para ejecutar")))
        return;
    m_session->permutedRest(day);
    fillPunches();
    fillDays();
}

void TIngresysali::fmarcafechas(int dayRow)
{
    if (!m_session || dayRow < 0 || dayRow >= m_session->days().size())
        return;
    // Both ends get the same day, so a leave or block started next covers that one day unless an
    // end is moved. Row -1, from a right click below the last day, has already returned.
    m_first->setDate(m_session->days()[dayRow].day);
    m_last->setDate(m_session->days()[dayRow].day);
}

void TIngresysali::fconsolida()
{
    if (!mayEdit())
        return;
    if (!msgYesNo(QStringLiteral("Desea Consolidar el Periodo Trabajado ? "), QStringLiteral("Confirme para iniciar el Proceso")))
        return;
    if (m_session->days().isEmpty()) {
        msgInfo(QStringLiteral("No existen datos para consolidar"));
        return;
    }
    // One box names the step that failed: the days of the report, or the period's punches
    // and notes (or their commit), with the server's reason.
    StepFailure step;
    // The wait window is taken down right after the call, on success and on failure alike, before
    // a message box opens.
    WAITON(QStringLiteral("Consolidando"));
    const bool ok = m_store.consolidate(*m_session, globals().COPERADOR);
    WAITOFF();
    if (!ok) {
        // Nothing was written: the review stays open with its edits.
        step.report(m_store.reportFailed() ? QStringLiteral("Error al consolidar reporte")
                                           : QStringLiteral("Error al consolidar periodo"),
                    oSqlopciones.lastErrorText());
        return;
    }
    msgInfo(QStringLiteral("El proceso ha finalizado "));
    accept();
}

void TIngresysali::fsale()
{
    close();
}

void TIngresysali::done(int result)
{
    // accept after consolidating, reject when the schedules cannot be read, and close on a visible
    // dialog, which QDialog turns into reject, all come through here. Disconnecting in this one
    // place covers them, and fconsolida reads the error text before any of them runs.
    oSqlopciones.mDesconectar();
    QDialog::done(result);
}

} // namespace velmor
