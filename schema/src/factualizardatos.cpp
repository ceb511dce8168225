/*
 * Builds the dialog that checks the database structure and upgrades it through its own connection.
 * The connection is opened in the constructor, used by mProcesar and dropped on each way out.
 * nProceso is the gate: while it is 1 a second start and a request to close are both refused. A
 * migration registered through setLegacyMigration is shared by all these forms and is handed to
 * the upgrade as one more step, so it has to be set before Procesar is pressed.
 */
#include "factualizardatos.h"

#include "BarProgress.h"
#include "app/ProgramVariables.h"
#include "dialogs/FormLife.h"
#include "ui/HelpService.h"
#include "ui/MessageService.h"

#include <QCloseEvent>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QRadioButton>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <exception>

namespace velmor {

namespace {
const QString kHelpTopic = QStringLiteral("Revisar la data");
const QString kHelpCaption = QStringLiteral("Ayuda en Revisar la Data");

// The static inside the function is created on first use, so registering does not depend on the
// order in which static objects are initialised. Until then it is an empty function, which
// mProcesar reads as no migration step.
LegacyMigration &legacyMigration()
{
    static LegacyMigration migration;
    return migration;
}

// The label and the bar belong to parent, which deletes them; the returned pointer is only for
// setting values.
QProgressBar *labelledBar(const QString &caption, QVBoxLayout *layout, QWidget *parent)
{
    layout->addWidget(new QLabel(caption, parent));
    auto *bar = new QProgressBar(parent);
    bar->setRange(0, 100);
    bar->setValue(0);
    layout->addWidget(bar);
    return bar;
}
} // namespace

void setLegacyMigration(LegacyMigration migration)
{
    // Replaces what was registered before; passing an empty function takes the step out again.
    legacyMigration() = std::move(migration);
}

factualizardatos::factualizardatos(QWidget *parent) : QDialog(parent)
{
    // Rebuilding a large table keeps the server silent for longer than a statement may.
    m_db.setReadTimeout(TModulo::kLongReadTimeoutSeconds);
    CreateForm();
    if (m_db.fConectar()) {
        nProceso = 0;
        return;
    }
    // A constructor cannot return a failure, so the operator is told and the form is handed to
    // endWhileBuilt.
    msgStop(QStringLiteral("Error al Conectar con la Base de Datos"), QStringLiteral("Importante"));
    endWhileBuilt(*this);
}

factualizardatos::~factualizardatos() = default;

void factualizardatos::CreateForm()
{
    if (!globals().CFONDOVELMOR.isEmpty() && QFile::exists(globals().CFONDOVELMOR))
        setStyleSheet(QStringLiteral("QDialog { background-image: url(%1); }").arg(globals().CFONDOVELMOR));

    auto *layout = new QVBoxLayout(this);
    auto *toolBar = new QToolBar(this);
    procesar = toolBar->addAction(QStringLiteral(" Procesar "), this, &factualizardatos::mProcesar);
    procesar->setToolTip(QStringLiteral("Procesar datos"));
    salir = toolBar->addAction(QStringLiteral(" Salir "), this, &factualizardatos::mSalir);
    salir->setToolTip(QStringLiteral("Salir"));
    if (helpAvailable(kHelpTopic)) {
        ayuda = toolBar->addAction(QStringLiteral("Ayuda"), this, [this] { help()->show(kHelpTopic, kHelpCaption, this); });
        ayuda->setToolTip(QStringLiteral("Ayuda del programa"));
    }
    layout->setMenuBar(toolBar);

    auto *bars = new QVBoxLayout;
    barTablas = labelledBar(QStringLiteral("Generacion de Tablas"), bars, this);
    barArchivo = labelledBar(QStringLiteral("Revisando Archivo "), bars, this);
    barData = labelledBar(QStringLiteral("Actualizando Data"), bars, this);
    layout->addLayout(bars);

    auto *kind = new QGroupBox(this);
    auto *kindLayout = new QHBoxLayout(kind);
    mysql = new QRadioButton(QStringLiteral("MySQL"), kind);
    sql = new QRadioButton(QStringLiteral("SQL"), kind);
    mysql->setChecked(true);
    // The operator cannot pick this button, so the test in mProcesar matters only when code
    // changes the choice.
    sql->setEnabled(false);
    kindLayout->addWidget(mysql);
    kindLayout->addWidget(sql);
    layout->addWidget(kind);

    auto *status = new QStatusBar(this);
    status->addWidget(new QLabel(QStringLiteral("Proceso de Revision de la Estructura de Datos y Recuperacion"), status));
    status->setSizeGripEnabled(false);
    layout->addWidget(status);
    setMinimumWidth(480);
}

void factualizardatos::mProcesar()
{
    if (nProceso != 0)
        return; // already running; the bars repaint while it works
    try {
        // Tested before nProceso and the button are touched, so this early return leaves the form
        // idle and ready.
        if (!mysql->isChecked()) {
            msgInfo(QStringLiteral("Esta opcion aun no esta Disponible"), QStringLiteral("Aviso"));
            return;
        }
        nProceso = 1;
        procesar->setEnabled(false);
        // One bar for each phase; the second and third are also the two that the migration reports
        // to.
        schema::BarProgress tables(barTablas), columns(barArchivo), data(barData);
        schema::SchemaUpgrade upgrade(m_db, {tables, columns, data});
        // The lambda refers to bars that live in this block, so it may be called only while the
        // block runs, as it is from procesar() below.
        if (const LegacyMigration &migration = legacyMigration())
            upgrade.setMigration([&] { migration(m_db, columns, data, this); });
        // Stored only when procesar() returns, so after an exception lastReport() still gives the
        // earlier report.
        m_report = upgrade.procesar();
        nProceso = 0;
        procesar->setEnabled(true);
    } catch (const std::exception &) {
        // Back to idle before the message, so that a request to close made while the box is open
        // is not refused as if work were still going on.
        nProceso = 0;
        procesar->setEnabled(true);
        msgStop(QStringLiteral("Error al Procesar Datos"), QStringLiteral("Importante"));
        // done() does not pass through mSalir or reject(), where the connection is otherwise
        // dropped, so it is dropped here.
        m_db.mDesconectar();
        done(QDialog::Rejected);
    }
}

bool factualizardatos::refuseWhileRunning()
{
    if (nProceso == 0)
        return false;
    msgInfo(QStringLiteral("Hay procesos ejecutandose "), QStringLiteral("Aviso"));
    return true;
}

void factualizardatos::mSalir()
{
    if (refuseWhileRunning())
        return;
    m_db.mDesconectar();
    done(QDialog::Accepted);
}

void factualizardatos::reject()
{
    // Escape, and closing by the frame, while the process runs would pull the database
    // object away from under it.
    if (refuseWhileRunning())
        return;
    m_db.mDesconectar();
    QDialog::reject();
}

void factualizardatos::closeEvent(QCloseEvent *event)
{
    if (refuseWhileRunning()) {
        event->ignore();
        return;
    }
    m_db.mDesconectar();
    // For a visible dialog the base class calls reject(), so the test and the disconnection above
    // are gone through a second time.
    QDialog::closeEvent(event);
}

} // namespace velmor
