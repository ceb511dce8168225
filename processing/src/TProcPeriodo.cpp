/*
 * Runs the older period processing from a form, on the GUI thread. The constructor builds the
 * controls and mCargaInicial fills the lists; mProcesar then turns the choices into a selection
 * and hands it to OlderPeriodRun, with the form itself as the receiver of progress. Because
 * begin() and advance() let pending events through, clicks and close requests can arrive in the
 * middle of a run. The flag lprocesando, set around the run, is what makes mProcesar, mSalir and
 * closeEvent turn them away. Leaving the form disconnects oModulo.
 */
#include "TProcPeriodo.h"

#include "OlderPeriodRun.h"
#include "OlderPeriodStore.h"
#include "PeriodStore.h"
#include "PunchWorkFile.h"
#include "dialogs/FormLife.h"
#include "ui/HelpService.h"
#include "ui/MessageService.h"
#include "worktables/CodeKey.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QRadioButton>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace velmor {

namespace {
const QString kAll = QStringLiteral("Todos");
const QString kHelpTopic = QStringLiteral("Preparar Periodo de Control");
const QString kBusy = QStringLiteral("Data en Proceso Por favor espere un momento");

// The code of a company, group or option item, which ends with it padded to five
// characters: a leading blank is part of the code (" G1" is another group than "G1").
QString catalogueCodeOf(const QComboBox *box)
{
    const QString text = box->currentText();
    return text.startsWith(kAll) ? QString() : codeText(text.right(5));
}

QComboBox *selectionBox(QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->addItem(kAll);
    return box;
}

QDateEdit *dateEdit(const QDate &date, QWidget *parent)
{
    auto *e = new QDateEdit(date, parent);
    e->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    e->setCalendarPopup(true);
    return e;
}
} // namespace

TProcPeriodo::TProcPeriodo(const QString &version, QWidget *parent) : QDialog(parent), m_version(version)
{
    setWindowTitle(QStringLiteral("Procesar Periodo"));
    auto *layout = new QVBoxLayout(this);
    oToolBar = new QToolBar(this);
    oToolBar->addAction(QStringLiteral(" Procesar "), this, &TProcPeriodo::mProcesar);
    oToolBar->addAction(QStringLiteral(" Salir "), this, &TProcPeriodo::mSalir);
    if (helpAvailable(kHelpTopic))
        oToolBar->addAction(QStringLiteral(" Ayuda "), this, &TProcPeriodo::mAyuda);
    layout->setMenuBar(oToolBar);

    auto *choice = new QGroupBox(this);
    auto *form = new QFormLayout(choice);
    oEmpresa = selectionBox(choice);
    oGrupo = selectionBox(choice);
    oOpcion = selectionBox(choice);
    oReloj = selectionBox(choice);
    // The default period runs from 30 days ago to today, which is 31 dates counting both ends.
    oFechai = dateEdit(QDate::currentDate().addDays(-30), choice);
    oFechaf = dateEdit(QDate::currentDate(), choice);
    form->addRow(QStringLiteral("Seleccione Empresa"), oEmpresa);
    form->addRow(QStringLiteral("Seleccione Grupo"), oGrupo);
    form->addRow(QStringLiteral("Seleccione Opcion"), oOpcion);
    form->addRow(QStringLiteral("Seleccione Reloj"), oReloj);
    form->addRow(QStringLiteral("Fecha de Inicio"), oFechai);
    form->addRow(QStringLiteral("Fecha Final "), oFechaf);
    auto *extraction = new QHBoxLayout;
    oGeneral = new QRadioButton(QStringLiteral("General"), choice);
    oConsolidado = new QRadioButton(QStringLiteral("Consolidado"), choice);
    oGeneral->setChecked(true);
    extraction->addWidget(oGeneral);
    extraction->addWidget(oConsolidado);
    form->addRow(extraction);
    layout->addWidget(choice);
    oProgreso = new QProgressBar(this);
    oProgreso->setRange(0, 100);
    oProgreso->setValue(0);
    layout->addWidget(oProgreso);
    oEstado = new QStatusBar(this);
    oEstado->showMessage(QStringLiteral("Preparar la data Para la emision de Reportes "));
    layout->addWidget(oEstado);
    // The form is not executing yet at this point, so the failure goes to endWhileBuilt instead of
    // done(), whose effect a later exec() would undo.
    if (!mCargaInicial())
        endWhileBuilt(*this);
}

bool TProcPeriodo::mCargaInicial()
{
    if (!oModulo.fCheckConexion()) {
        msgStop(QStringLiteral("Error al Conectar con la Base de Datos"));
        return false;
    }
    PeriodStore store(oModulo);
    const auto companies = store.companyItems();
    const auto groups = store.groupItems();
    const auto options = store.optionItems();
    const auto terminals = OlderPeriodStore(oModulo).terminalItems();
    if (!companies || !groups || !options || !terminals) {
        msgStop(QStringLiteral("Error al cargar las listas de seleccion "));
        return false;
    }
    oEmpresa->addItems(*companies);
    oGrupo->addItems(*groups);
    oOpcion->addItems(*options);
    oReloj->addItems(*terminals);
    return true;
}

// Takes what follows the last run of three blanks, trimmed: in "Entrada   003" the run starts at
// position 7, so the code is read from position 10 and is "003". Blanks are not part of a terminal
// code here, in contrast to catalogueCodeOf.
QString TProcPeriodo::codeOf(const QComboBox *box)
{
    const QString text = box->currentText();
    if (text.startsWith(kAll))
        return QString();
    return text.mid(text.lastIndexOf(QStringLiteral("   ")) + 3).trimmed();
}

void TProcPeriodo::mProcesar()
{
    // A click on " Procesar " can be delivered by processEvents() while a run is still on the
    // stack; without this test a second run would start inside the first on the same connection.
    if (lprocesando) {
        messages().info(m_version, QStringLiteral("Data en Proceso "));
        return;
    }
    // Equal dates pass, which gives a period of one day.
    if (oFechaf->date() < oFechai->date()) {
        msgInfo(QStringLiteral("La Fecha Final es anterior a la Fecha de Inicio "));
        return;
    }
    const PeriodFilter filter{catalogueCodeOf(oEmpresa), catalogueCodeOf(oGrupo), catalogueCodeOf(oOpcion)};
    // The last value, withWorkFile, stays false unless the extraction is "General", the work file
    // exists and the user answers yes. With "Consolidado" the file is not even looked for.
    OlderPeriodSelection selection{oFechai->date(), oFechaf->date(), filter, codeOf(oReloj), false};
    if (oGeneral->isChecked() && PunchWorkFile::exists())
        selection.withWorkFile = messages().ask(QStringLiteral("El Archivo de Registros especiales existe "),
                                                QStringLiteral("Desea Revisarlo?"));
    // The flag covers the run alone. It is cleared before the result is reported, so the form no
    // longer counts as busy while a notice is open.
    lprocesando = true;
    const OlderPeriodRun::Outcome outcome = OlderPeriodRun(oModulo, *this).run(selection);
    lprocesando = false;
    switch (outcome) {
    case OlderPeriodRun::Outcome::Done:
        messages().info(QStringLiteral("Aviso "), QStringLiteral("Proceso Finalizado"));
        break;
    case OlderPeriodRun::Outcome::NoEmployees:
        messages().info(QStringLiteral("Aviso "), QStringLiteral("No hay personal seleccionado "));
        break;
    case OlderPeriodRun::Outcome::LoadFailed:
        msgStop(QStringLiteral("Error al leer los datos del periodo; no se grabo ningun dia "));
        break;
    case OlderPeriodRun::Outcome::WriteFailed:
        msgStop(QStringLiteral("Error al grabar el periodo; no se grabo ningun dia "));
        break;
    }
}

void TProcPeriodo::mSalir()
{
    if (lprocesando) {
        msgInfo(kBusy);
        return;
    }
    // The result is Accepted whatever happened before, so the caller cannot tell from it whether a
    // period was processed.
    oModulo.mDesconectar();
    done(QDialog::Accepted);
}

// Escape reaches a QDialog through reject(); sending it to mSalir applies the busy test and the
// disconnection there too.
void TProcPeriodo::reject()
{
    mSalir();
}

void TProcPeriodo::closeEvent(QCloseEvent *event)
{
    // A close event is accepted by default, so it has to be ignored explicitly to keep the form,
    // which the run is using, open.
    if (lprocesando) {
        msgInfo(kBusy);
        event->ignore();
        return;
    }
    // QDialog::closeEvent calls reject() on a visible dialog, so closing the window goes on
    // through mSalir and reaches mDesconectar a second time.
    oModulo.mDesconectar();
    QDialog::closeEvent(event);
}

void TProcPeriodo::mAyuda()
{
    if (help())
        help()->show(kHelpTopic, QStringLiteral("Ayuda Preparar Periodo de Control "), this);
}

void TProcPeriodo::begin(const QString &text, int total)
{
    // Kept for advance(), which receives only the count done. The run blocks the event loop, so
    // events are processed here to get the new stage painted.
    m_total = total;
    oEstado->showMessage(text.trimmed());
    oProgreso->setValue(0);
    QCoreApplication::processEvents();
}

void TProcPeriodo::advance(int done)
{
    // A total of zero leaves the bar where it is and avoids a division by zero. Otherwise 50 of
    // 200 gives 25, and 199 of 200 gives 99 because the division truncates. The product is taken
    // in 64 bits since an int would overflow once done passes 21,474,836.
    if (m_total > 0)
        oProgreso->setValue(int(qint64(done) * 100 / m_total));
    QCoreApplication::processEvents();
}

void TProcPeriodo::setText(const QString &text)
{
    oEstado->showMessage(text.trimmed());
}

void TProcPeriodo::end()
{
    // Puts back the idle text of the constructor; the bar keeps its last value until the next
    // begin().
    oEstado->showMessage(QStringLiteral("Preparar la data Para la emision de Reportes "));
}

} // namespace velmor
