/*
 * Builds a dialog that runs the table reorganisation on its own database object and shows how far
 * it has come. CreateForm lays out the controls once; mProcesar then runs a TableReorganizer to
 * its end inside the call, with lProceso true for as long as it works. The ways out, mSalir,
 * reject and closeEvent, first ask refuseWhileRunning and then call leave, so the connection is
 * not dropped under a running process.
 */
#include "TIndexArchivos.h"

#include "BarProgress.h"
#include "app/ProgramVariables.h"
#include "ui/HelpService.h"
#include "ui/MessageService.h"

#include <QCloseEvent>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

#include <exception>

namespace velmor {

namespace {
const QString kHelpTopic = QStringLiteral("Reorganizacion de Archivos");
const QString kHelpCaption = QStringLiteral("Ayuda Indexar Archivos");
} // namespace

TIndexArchivos::TIndexArchivos(QWidget *parent) : QDialog(parent)
{
    // Rebuilding a large table keeps the server silent for longer than a statement may.
    m_db.setReadTimeout(TModulo::kLongReadTimeoutSeconds);
    CreateForm();
}

TIndexArchivos::~TIndexArchivos() = default;

void TIndexArchivos::CreateForm()
{
    setWindowTitle(QStringLiteral("Reorganizacion del Sistema Indexado de Archivos"));
    if (!globals().CFONDOVELMOR.isEmpty() && QFile::exists(globals().CFONDOVELMOR))
        setStyleSheet(QStringLiteral("QDialog { background-image: url(%1); }").arg(globals().CFONDOVELMOR));

    auto *layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize); // fixed border

    m_toolBar = new QToolBar(this);
    procesar = m_toolBar->addAction(QStringLiteral(" Procesar "), this, &TIndexArchivos::mProcesar);
    procesar->setToolTip(QStringLiteral("Procesar los datos"));
    salir = m_toolBar->addAction(QStringLiteral(" Salir "), this, &TIndexArchivos::mSalir);
    salir->setToolTip(QStringLiteral("Salir"));
    // Without a help topic the action is not created and ayuda stays null, so code that uses it
    // must test it first.
    if (helpAvailable(kHelpTopic)) {
        ayuda = m_toolBar->addAction(QStringLiteral(" Ayuda "), this, [this] { help()->show(kHelpTopic, kHelpCaption, this); });
        ayuda->setToolTip(QStringLiteral("Ayuda"));
    }
    layout->setMenuBar(m_toolBar);

    auto *proceso = new QGroupBox(QStringLiteral("Proceso"), this);
    auto *procesoLayout = new QVBoxLayout(proceso);
    progreso = new QProgressBar(proceso);
    progreso->setRange(0, 100);
    progreso->setValue(0);
    progreso->setMinimumWidth(360);
    procesoLayout->addWidget(progreso);
    layout->addWidget(proceso);

    auto *grupoEstado = new QGroupBox(QStringLiteral("Estado"), this);
    auto *estadoLayout = new QVBoxLayout(grupoEstado);
    estado = new QLabel(QStringLiteral("Proceso no iniciado"), grupoEstado);
    QFont font(QStringLiteral("Arial"), 10);
    font.setBold(true);
    estado->setFont(font);
    // White text needs the dark ground the background picture gives; keep it readable
    // without one.
    estado->setStyleSheet(QStringLiteral("QLabel { color: white; background-color: #203a5c; padding: 4px; }"));
    estadoLayout->addWidget(estado);
    layout->addWidget(grupoEstado);

    auto *status = new QStatusBar(this);
    status->addWidget(new QLabel(QStringLiteral("Reorganizacion de Archivos"), status));
    status->setSizeGripEnabled(false);
    layout->addWidget(status);
    // The advice is given while the dialog is still being constructed, so it comes before Procesar
    // can be pressed.
    msgInfo(QStringLiteral("Se recomienda que otros usuarios no accedan a la Base de Datos "), QStringLiteral("Aviso "));
    lProceso = false;
}

void TIndexArchivos::mProcesar()
{
    if (lProceso)
        return; // already running
    try {
        // The flag goes up before any work, so that a second trigger or a request to close that
        // arrives during run() is turned away.
        lProceso = true;
        procesar->setEnabled(false);
        progreso->setValue(0);
        schema::BarProgress bar(progreso, estado);
        schema::TableReorganizer reorganizer(m_db, bar);
        // m_result is replaced only when run() returns; after an exception lastResult() still
        // gives the result of the run before.
        m_result = reorganizer.run();
        // run() records a failed step in its result instead of throwing, so this text says that
        // the run came to its end; m_result says which steps succeeded.
        estado->setText(QStringLiteral("Proceso Finalizado"));
    } catch (const std::exception &) {
        msgStop(QStringLiteral("Error al Procesar la data"), QStringLiteral("Importante"));
    }
    // The normal path and the caught one both come through here, which makes the dialog usable
    // again after an error.
    procesar->setEnabled(true);
    lProceso = false;
}

// Tells the operator to wait and returns true when the caller must give up closing; when idle it
// returns false without a message.
bool TIndexArchivos::refuseWhileRunning()
{
    if (!lProceso)
        return false;
    msgInfo(QStringLiteral("Trabajo en Proceso "), QStringLiteral("Favor espere "));
    return true;
}

void TIndexArchivos::leave()
{
    if (m_toolBar) {
        // leave() can run inside a click on an action of this very tool bar, so the deletion waits
        // for the event loop. The null pointer makes a second call skip it: closing a visible
        // dialog reaches leave() from closeEvent and again from reject(), which
        // QDialog::closeEvent calls.
        m_toolBar->deleteLater();
        m_toolBar = nullptr;
    }
    m_db.mDesconectar();
}

void TIndexArchivos::mSalir()
{
    if (refuseWhileRunning())
        return;
    leave();
    done(QDialog::Accepted);
}

void TIndexArchivos::reject()
{
    if (refuseWhileRunning())
        return;
    leave();
    QDialog::reject();
}

void TIndexArchivos::closeEvent(QCloseEvent *event)
{
    if (refuseWhileRunning()) {
        // An ignored close event keeps the window open.
        event->ignore();
        return;
    }
    leave();
    QDialog::closeEvent(event);
}

} // namespace velmor
