/*
 * Runs the absence form, a listing built on TListadoBase with three loads in place of one:
 * absences, absences in detail, and presences. Each button checks the period and calls load, which
 * notes the kind in m_load and starts the common mProcesar; runStatement reads m_load to choose
 * its queries. It also leaves the description of the result in cTipo, which print headers and
 * preview titles use later. A failed read comes back to load through m_loadFailure.
 */
#include "Tfaltas.h"

#include "AbsenceStore.h"
#include "log/StepFailure.h"
#include "ui/MessageService.h"
#include "exports/HtmlExport.h"
#include "worktables/CodeKey.h"

#include <QAction>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSet>
#include <QToolBar>
#include <QVBoxLayout>

#include <optional>

namespace velmor::reports {

namespace {

// The listing takes any period; " Faltas " and " Presencias " keep to 31 days themselves.
constexpr int kAnyLength = 1000000;
// Counts the days between the two dates: 01/03 to 31/03 are 30 apart and cover 31 dates.
constexpr int kShortPeriod = 30;

ListingSettings absenceSettings()
{
    ListingSettings s;
    s.windowCaption = QStringLiteral("Resumen rápido de Faltas");
    s.statusText = QStringLiteral("Listado  de Presencias o Ausencial de personal ");
    s.filterCaption = QStringLiteral(" Filtro Especial");
    s.waitText = QStringLiteral("Procesando por favor espere ......");
    s.helpTopic = QStringLiteral("Faltas");
    s.helpCaption = QStringLiteral("Ayuda Listar Faltas");
    // Must stay in the order in which dayRow in AbsenceStore.cpp fills its values.
    s.columns = {QStringLiteral("Dia"),   QStringLiteral("Fecha"), QStringLiteral("Codigo"), QStringLiteral("Nombres"),
                 QStringLiteral("Dni"),   QStringLiteral("Obs."),  QStringLiteral("HO"),     QStringLiteral("Local"),
                 QStringLiteral("Grupo"), QStringLiteral("Opcion")};
    s.maxDays = kAnyLength;
    s.printCode = QStringLiteral("LFALT001");
    s.print.errorText = QStringLiteral("Error al Listar las Faltas");
    // One letter for each of the ten columns, A to J; a column added to the rows needs a name here
    // as well.
    s.print.fields = letterFields(10);
    s.print.buttons = 127;
    return s;
}

QLineEdit *countField(QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setReadOnly(true);
    e->setMaximumWidth(80);
    e->setAlignment(Qt::AlignRight);
    return e;
}

} // namespace

// Adds the line with the two counts under the first item of the base layout. Both fields are
// created whatever the layout is, because runStatement writes to them without a check.
Tfaltas::Tfaltas(const ReportContext &context, QWidget *parent) : TListadoBase(absenceSettings(), context, parent)
{
    setObjectName(QStringLiteral("Tfaltas"));
    setMinimumWidth(1020);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(new QLabel(QStringLiteral("Personal"), this));
    m_personal = countField(this);
    row->addWidget(m_personal);
    m_secondLabel = new QLabel(QStringLiteral("Ausentes"), this);
    row->addWidget(m_secondLabel);
    m_second = countField(this);
    row->addWidget(m_second);
    if (auto *box = qobject_cast<QVBoxLayout *>(layout()))
        box->insertLayout(1, row);
}

void Tfaltas::showEvent(QShowEvent *event)
{
    // The base comes first, since the code below looks for its actions in the tool bar.
    TListadoBase::showEvent(event);
    // A form can be shown more than once; without the flag each showing would add the buttons
    // again.
    if (m_toolsBuilt)
        return;
    m_toolsBuilt = true;
    // The pattern's " Procesar " becomes " Faltas ", followed by the other two loads.
    QAction *procesar = nullptr;
    QAction *imprimir = nullptr;
    QAction *after = nullptr;
    const QList<QAction *> actions = toolBar()->actions();
    for (int i = 0; i < actions.size(); ++i) {
        // Actions are found by their exact text, blanks included. A changed caption in the base
        // would leave the pointer null and the button untouched.
        if (actions[i]->text() == QLatin1String(" Procesar "))
            procesar = actions[i];
        if (actions[i]->text() == QLatin1String(" Imprimir ")) {
            imprimir = actions[i];
            // Notes the neighbour to the right of " Imprimir ", or null when it is the last
            // action.
            after = i + 1 < actions.size() ? actions[i + 1] : nullptr;
        }
    }
    if (procesar) {
        // Removes the connections from this action to the form; otherwise one click would run the
        // base's handler as well as fprocesa.
        procesar->disconnect(this);
        procesar->setText(QStringLiteral(" Faltas "));
        procesar->setToolTip(QStringLiteral("Faltas"));
        connect(procesar, &QAction::triggered, this, &Tfaltas::fprocesa);
    }
    auto *presencias = new QAction(QStringLiteral(" Presencias "), this);
    presencias->setToolTip(QStringLiteral("Presencias"));
    connect(presencias, &QAction::triggered, this, &Tfaltas::fpresencia);
    auto *detalle = new QAction(QStringLiteral(" Faltas/Detalle "), this);
    detalle->setToolTip(QStringLiteral("Faltas/Detalle"));
    connect(detalle, &QAction::triggered, this, &Tfaltas::fprocesadetalle);
    // Each call inserts directly before " Imprimir ", so the second button lands to the right of
    // the first: " Presencias ", " Faltas/Detalle ", " Imprimir ".
    toolBar()->insertAction(imprimir, presencias);
    toolBar()->insertAction(imprimir, detalle);
    // "Especiales" offers nothing here.
    auto *specials = new QAction(QStringLiteral("Especiales"), this);
    specials->setToolTip(QStringLiteral("Reportes Especiales"));
    specials->setMenu(new QMenu(this));
    // Qt appends the action when the one to insert before is null, so this ends up behind "
    // Imprimir " in either case.
    toolBar()->insertAction(after, specials);
}

void Tfaltas::load(Load kind)
{
    // Set before mProcesar, because runStatement is not told the kind through its parameters. The
    // old failure is cleared too, or a good load would report the previous one.
    m_load = kind;
    m_loadFailure.reset();
    // An absence load that could not read its period lists nothing: it says so in one box
    // and the form closes. The presence load has no words of its own for it.
    std::optional<StepFailure> step;
    // Stays empty for a presence load, which makes the test after mProcesar false for that kind.
    if (kind != Load::Presence)
        step.emplace();
    mProcesar();
    // Handled after mProcesar has returned and not inside runStatement, so the form is closed only
    // once the base has finished its own work.
    if (m_loadFailure && step) {
        step->report(QStringLiteral("Un inesperado error ha ocurrido, por favor intente nuevamente"), *m_loadFailure,
                    QStringLiteral("Aviso "));
        reject();
    }
}

void Tfaltas::fprocesa()
{
    if (!ListingCore::periodAccepted(fechaIni()->date(), fechaFin()->date(), kShortPeriod)) {
        msgInfo(QStringLiteral("Ingrese de Manera Correcta el Rango de fechas"));
        return;
    }
    load(Load::Absences);
}

void Tfaltas::fprocesadetalle()
{
    // Only the order of the dates is checked here: a single day passes, and no upper length
    // applies in this method.
    if (fechaFin()->date() < fechaIni()->date()) {
        msgInfo(QStringLiteral("Ingrese de Manera Correcta el Rango de fechas"));
        return;
    }
    load(Load::Detail);
}

void Tfaltas::fpresencia()
{
    if (!ListingCore::periodAccepted(fechaIni()->date(), fechaFin()->date(), kShortPeriod)) {
        msgInfo(QStringLiteral("Ingrese de Manera Correcta el Rango de fechas"));
        return;
    }
    load(Load::Presence);
}

QList<QVariantList> Tfaltas::runStatement(const ListingQuery &query, Progress &progress)
{
    // A new store for each run, so an earlier failure does not mark this one as failed.
    AbsenceStore store(oSqlopciones);
    if (m_load == Load::Presence) {
        m_personal->setText(QString::number(store.employees(query).size()).rightJustified(6));
        m_secondLabel->setText(QStringLiteral("Presencias "));
        QList<QVariantList> rows = store.presenceRows(query);
        m_secondLabel->setText(QStringLiteral("Presentes "));
        // Counts persons and not rows: someone present on three days has three rows but adds one
        // to the total. Index 2 is the code column.
        QSet<QString> people;
        for (const QVariantList &r : rows)
            people.insert(codeKey(r.value(2).toString()));
        m_second->setText(QString::number(people.size()).rightJustified(5));
        cTipo = QStringLiteral(" Personal Presente ");
        return rows;
    }
    const bool detail = m_load == Load::Detail;
    cTipo = detail ? QStringLiteral(" Faltas Registradas en Detalle ") : QStringLiteral(" Faltas Registradas ");
    const AbsenceInputs inputs = store.inputs(query.start, query.end);
    const QList<AbsenceEmployee> staff = store.employees(query);
    // One check after both reads is enough, as the store remembers a failure of either. Leaving
    // here keeps the earlier counts on the form and prevents missing attendance rows from being
    // listed as absences.
    if (store.failed()) {
        m_loadFailure = store.failure();
        return {};
    }
    m_personal->setText(QString::number(staff.size()).rightJustified(6));
    m_secondLabel->setText(QStringLiteral("Faltas "));
    QList<QVariantList> rows = absenceRows(staff, inputs, query.start, query.end, detail, progress);
    // Counts rows, that is days per employee: two people absent for three days each give 6. In
    // detail the other labelled days are included.
    m_second->setText(QString::number(rows.size()).rightJustified(5));
    return rows;
}

HeaderDataSet Tfaltas::headerFor(const ReportRow &row) const
{
    HeaderDataSet h = TListadoBase::headerFor(row);
    // Uses the cTipo of the latest load, so the printed title follows the rows in the grid and not
    // the button last pointed at.
    h.appendTitle(QStringLiteral("Reporte de ") + cTipo);
    return h;
}

QList<PrintChoice> Tfaltas::printChoices() const
{
    QList<PrintChoice> choices = TListadoBase::printChoices();
    // Replaces the title of each choice made by the base. As cTipo brings its own blanks, an
    // absence load gives "Reporte de  Faltas Registradas ", with two blanks in the middle.
    for (PrintChoice &c : choices)
        c.how.previewTitle = QStringLiteral("Reporte de ") + cTipo;
    return choices;
}

QString Tfaltas::fexportar()
{
    return exportGrid(listingExport(ExportKind::Faltas));
}

} // namespace velmor::reports
