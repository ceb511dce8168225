/*
 * Collects dates, a filter and a retirement option in a form and passes them to PeriodRun, which
 * works on the GUI thread and reports back through the form's private Progress base. The
 * constructor builds the controls and loads the lists, and an unsuccessful load ends the form.
 * During a run begin() and advance() process pending events so that the bar moves, which also lets
 * user input in; lprocesando blocks a second run and any exit until the first returns. The stage
 * label doubles as the place where an incomplete run is reported.
 */
#include "TProcesarper.h"

#include "PeriodRun.h"
#include "PeriodStore.h"
#include "dialogs/FormLife.h"
#include "ui/HelpService.h"
#include "ui/MessageService.h"
#include "worktables/CodeKey.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QRadioButton>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace velmor {

namespace {
const QString kAll = QStringLiteral("Todos");
const QString kHelpTopic = QStringLiteral("Preparar Periodo de Control");

QDateEdit *dateEdit(const QDate &date, QWidget *parent)
{
    auto *e = new QDateEdit(date, parent);
    e->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    e->setCalendarPopup(true);
    QFont f(QStringLiteral("Courier New"), 9);
    f.setBold(true);
    e->setFont(f);
    return e;
}

QComboBox *selectionBox(QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->addItem(kAll);
    return box;
}
} // namespace

TProcesarper::TProcesarper(const QString &version, QWidget *parent) : QDialog(parent), m_version(version)
{
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    auto *layout = new QVBoxLayout(this);
    // Must come before setMenuBar, because it creates the tool bar that the layout is given.
    mCrearCabecera();
    layout->setMenuBar(oToolBar);

    auto *dates = new QGroupBox(QStringLiteral("Fechas"), this);
    auto *dateForm = new QFormLayout(dates);
    oFechai = dateEdit(QDate::currentDate().addDays(-30), dates); // FechaiCreate
    oFechaf = dateEdit(QDate::currentDate(), dates);              // FechafCreate
    dateForm->addRow(QStringLiteral("Fecha Inicio:"), oFechai);
    dateForm->addRow(QStringLiteral("Fecha Final:"), oFechaf);

    auto *choice = new QGroupBox(QStringLiteral("Opciones a Seleccionar"), this);
    auto *choiceForm = new QFormLayout(choice);
    oEmpresa = selectionBox(choice);
    oGrupo = selectionBox(choice);
    oOpcional = selectionBox(choice);
    choiceForm->addRow(QStringLiteral("Seleccione Empresa"), oEmpresa);
    choiceForm->addRow(QStringLiteral("Seleccione Grupo"), oGrupo);
    choiceForm->addRow(QStringLiteral("Seleccione Opcion"), oOpcional);

    auto *options = new QGroupBox(QStringLiteral("Opciones"), this);
    auto *optionBox = new QVBoxLayout(options);
    // Neither button is checked at the start. mProcesar reads only oRvig, so an untouched choice
    // passes false, exactly as oRtodos does.
    oRtodos = new QRadioButton(QStringLiteral("Procesar todos los Activos"), options);
    oRvig = new QRadioButton(QStringLiteral("Procesar Solo Con Fecha de Retiro Vigente"), options);
    optionBox->addWidget(oRtodos);
    optionBox->addWidget(oRvig);

    auto *state = new QGroupBox(QStringLiteral("Estado"), this);
    auto *stateBox = new QHBoxLayout(state);
    oProgressBar1 = new QProgressBar(state);
    oProgressBar1->setOrientation(Qt::Vertical);
    oProgressBar1->setRange(0, 100);
    oProgressBar1->setValue(0);
    oEstado = new QLabel(state);
    // Room for the longest stage from the start, so that the form keeps its width while it runs.
    int stageWidth = 0;
    // The stages are measured trimmed because begin() and setText() trim them before showing them;
    // the longer of the two sets the label's minimum width.
    for (const QString &stage : {PeriodRun::kLoadingStage, PeriodRun::kRebuildingStage})
        stageWidth = std::max(stageWidth, oEstado->fontMetrics().horizontalAdvance(stage.trimmed()));
    oEstado->setMinimumWidth(stageWidth);
    stateBox->addWidget(oProgressBar1);
    stateBox->addWidget(oEstado, 1);

    auto *top = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    left->addWidget(dates);
    left->addWidget(choice);
    left->addWidget(options);
    top->addLayout(left, 1);
    top->addWidget(state);
    layout->addLayout(top);
    // exec() has not been called yet, so there is no running dialog for done() to end.
    if (!mCargaInicial())
        endWhileBuilt(*this);
}

TProcesarper::~TProcesarper() = default;

void TProcesarper::mCrearCabecera()
{
    oToolBar = new QToolBar(this);
    oToolBar->setIconSize(QSize(16, 16));
    oToolBar->addAction(QStringLiteral(" Procesar "), this, &TProcesarper::mProcesar);
    oToolBar->addAction(QStringLiteral(" Salir "), this, &TProcesarper::mSalir);
    // The action is left out when the topic has no help, so the user is not offered a button that
    // does nothing.
    if (helpAvailable(kHelpTopic))
        oToolBar->addAction(QStringLiteral(" Ayuda "), this, &TProcesarper::mAyuda);
}

bool TProcesarper::mCargaCombo(QComboBox *box, bool loaded, const QStringList &items)
{
    if (!loaded)
        return false;
    box->addItems(items);
    return true;
}

bool TProcesarper::mCargaInicial()
{
    cEmpresa.clear();
    cGrupo.clear();
    if (!oSqlopciones.fCheckConexion()) {
        msgStop(QStringLiteral("Error al Conectar con la Base de Datos"));
        return false;
    }
    // The lists are read and added one after another, each with its own message. If the groups
    // fail, the company box is already filled and the options are not queried.
    PeriodStore store(oSqlopciones);
    const auto companies = store.companyItems();
    if (!mCargaCombo(oEmpresa, companies.has_value(), companies.value_or(QStringList()))) {
        msgStop(QStringLiteral("Error al cargar combo empresa"));
        return false;
    }
    const auto groups = store.groupItems();
    if (!mCargaCombo(oGrupo, groups.has_value(), groups.value_or(QStringList()))) {
        msgStop(QStringLiteral("Error al cargar combo grupos"));
        return false;
    }
    const auto options = store.optionItems();
    if (!mCargaCombo(oOpcional, options.has_value(), options.value_or(QStringList()))) {
        msgStop(QStringLiteral("Error al cargar combo opciones"));
        return false;
    }
    return true;
}

QString TProcesarper::filterOf(const QComboBox *box)
{
    const QString text = box->currentText();
    if (text.startsWith(kAll))
        return QString();
    return codeText(text.right(5));
}

void TProcesarper::mProcesar()
{
    // Reached when a click is delivered by the processEvents() call of begin() or advance() while
    // the outer mProcesar is still waiting for its run.
    if (lprocesando) {
        messages().info(m_version, QStringLiteral("Data en Proceso "));
        return;
    }
    lprocesando = true;
    // The controls stay enabled during a run, so dates and codes are copied from them once, before
    // it starts; a choice changed halfway does not mix two selections.
    PeriodRange range{oFechai->date(), oFechaf->date(), oRvig->isChecked()};
    const PeriodFilter filter{filterOf(oEmpresa), filterOf(oGrupo), filterOf(oOpcional)};
    // Progress is a private base, so the form converts to it only inside its own members, as here.
    // The run is a local object and cannot outlive the form it reports to.
    PeriodRun run(oSqlopciones, *this);
    // The label is written again only after run() has returned, because end() clears it. With 48
    // employees stored out of 50 selected, an incomplete run then leaves "48 de 50" on show until
    // the next begin().
    const PeriodRun::Result result = run.run(range, filter);
    lprocesando = false;
    if (result.outcome == PeriodRun::Outcome::NoEmployees)
        messages().info(m_version, QStringLiteral("No hay personal seleccionado "));
    // A run that left employees as they were does not end as a clean one.
    if (result.outcome == PeriodRun::Outcome::NotAllStored || result.stopped())
        oEstado->setText(QStringLiteral("Proceso incompleto: se grabaron %1 de %2 empleados")
                             .arg(result.employees)
                             .arg(result.selected));
}

void TProcesarper::mSalir()
{
    // Disconnecting or ending the form now would take the connection and the progress controls
    // from a run that is still on the stack.
    if (lprocesando) {
        msgInfo(QStringLiteral("Data en Proceso Por favor espere un momento"));
        return;
    }
    oSqlopciones.mDesconectar();
    done(QDialog::Accepted);
}

// Covers Escape, which QDialog turns into reject(): it leaves the same way as " Salir ", and the
// result is Accepted here too.
void TProcesarper::reject()
{
    mSalir();
}

void TProcesarper::closeEvent(QCloseEvent *event)
{
    // The window's close button does not pass through mSalir first, so the busy test is repeated;
    // ignore() is needed because close events start out accepted.
    if (lprocesando) {
        msgInfo(QStringLiteral("Data en Proceso Por favor espere un momento"));
        event->ignore();
        return;
    }
    // The base handler calls reject() while the dialog is visible, which leads to mSalir and a
    // second mDesconectar on the way out.
    oSqlopciones.mDesconectar();
    QDialog::closeEvent(event);
}

void TProcesarper::mAyuda()
{
    // help() can be null, so it is tested again even though the action exists only when the topic
    // was available at construction.
    if (help())
        help()->show(kHelpTopic, QStringLiteral("Ayuda Preparar Periodo de Control "), this);
}

void TProcesarper::begin(const QString &text, int total)
{
    // Sets the scale for the advance() calls that follow. The bar goes back to zero with each
    // stage, so it shows the share of one stage and not of the whole run.
    m_total = total;
    oEstado->setText(text.trimmed());
    oProgressBar1->setValue(0);
    QCoreApplication::processEvents();
}

void TProcesarper::advance(int done)
{
    // With no total the bar is left alone. Otherwise the share is truncated to a whole percent: 2
    // of 3 gives 66. The 64-bit product keeps large counts from overflowing before the division.
    if (m_total > 0)
        oProgressBar1->setValue(int(qint64(done) * 100 / m_total));
    // Repaint the bar; a click meanwhile finds lprocesando set.
    QCoreApplication::processEvents();
}

void TProcesarper::setText(const QString &text)
{
    // No events are processed here, so during a run the new text is painted with the next begin()
    // or advance().
    oEstado->setText(text.trimmed());
}

void TProcesarper::end()
{
    // Clears only the label; the bar keeps the last percentage reached.
    oEstado->clear();
}

} // namespace velmor
