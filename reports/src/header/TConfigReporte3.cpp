/*
 * Builds the modal window for the report titles and logo and passes its actions on to the settings
 * object. Values travel from the settings into the widgets when the window is constructed, and
 * formToSettings carries them back before each save or preview, so the settings lag behind the
 * widgets between those moments. The logo's path lives in a hidden line edit that takePicture
 * keeps in step with the displayed picture. Choosing a file changes only the window; nothing is
 * stored until Guardar.
 */
#include "TConfigReporte3.h"

#include "ui/OpeningSize.h"

#include <QAction>
#include <QFileDialog>
#include <QGridLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace velmor::reports {

// The base class handles the release first, then a left-button release is reported as a click;
// other buttons do nothing more.
void ClickablePicture::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        emit clicked();
}

// The store keeps a reference to oSqlopciones, so that member must stay declared before m_store.
// The widgets must exist before mCargarFrmReporte writes into them.
TConfigReporte3::TConfigReporte3(ReportContext &context, QWidget *parent)
    : QDialog(parent), oSqlopciones(this), m_context(context), m_settings(context), m_store(oSqlopciones)
{
    mCreaForm();
    mCargarFrmReporte();
}

// The true result says that the form was shown, not that anything was saved. The dialog lives on
// the stack and is gone when exec returns.
bool TConfigReporte3::fproctitulo(ReportContext &context, QWidget *owner)
{
    if (!context.LFIR)
        return false;
    TConfigReporte3 form(context, owner);
    form.setWindowTitle(context.CVERSION + QStringLiteral(" - Configuracion Basica de los Encabezados Reportes "));
    // The caption is fitted after the title is replaced, because mCreaForm had already set a
    // shorter one.
    fitCaption(form);
    form.exec();
    return true;
}

// The menu, the toolbar and the two buttons connect to the same methods, so a change in saving or
// preview reaches all of them.
void TConfigReporte3::mCreaForm()
{
    setWindowTitle(QStringLiteral("Configuracion de Reporte"));

    auto *menu = new QMenuBar(this);
    QMenu *mantenimiento = menu->addMenu(QStringLiteral("Mantenimiento"));
    connect(mantenimiento->addAction(QStringLiteral("Guardar")), &QAction::triggered, this,
            &TConfigReporte3::mGuardarConfiguracion);
    connect(mantenimiento->addAction(QStringLiteral("Vista Previa")), &QAction::triggered, this,
            &TConfigReporte3::mVistaPreviaConfig);
    connect(mantenimiento->addAction(QStringLiteral("Salir")), &QAction::triggered, this, &TConfigReporte3::mSalir);

    auto *bar = new QToolBar(this);
    bar->setIconSize(QSize(16, 16));
    QAction *guardar = bar->addAction(QStringLiteral(" Guardar "));
    guardar->setToolTip(QStringLiteral("Guardar Configuracion de reporte"));
    connect(guardar, &QAction::triggered, this, &TConfigReporte3::mGuardarConfiguracion);
    QAction *vista = bar->addAction(QStringLiteral(" Vista Previa "));
    vista->setToolTip(QStringLiteral("Vista Previa de Reporte"));
    connect(vista, &QAction::triggered, this, &TConfigReporte3::mVistaPreviaConfig);
    QAction *salir = bar->addAction(QStringLiteral(" Salir "));
    salir->setToolTip(QStringLiteral("Salir"));
    connect(salir, &QAction::triggered, this, &TConfigReporte3::mSalir);
    // The help button exists only when the help topics list this form, compared without regard to
    // case. Otherwise m_help stays null, and helpAction returns that null.
    for (const QString &topic : m_context.AAYUDAS) {
        if (topic.toUpper() == QStringLiteral("CONFIGURAR TITULOS")) {
            m_help = bar->addAction(QStringLiteral("Ayuda"));
            m_help->setToolTip(QStringLiteral("Ayudad del programa"));
            connect(m_help, &QAction::triggered, this, &TConfigReporte3::mAyuda);
            break;
        }
    }

    m_picture = new ClickablePicture(this);
    m_picture->setFixedSize(160, 110);
    m_picture->setFrameShape(QFrame::Box);
    m_picture->setAlignment(Qt::AlignCenter);
    m_picture->setCursor(Qt::PointingHandCursor);
    connect(m_picture, &ClickablePicture::clicked, this, &TConfigReporte3::mCargarFoto2);
    // This field is storage for the current path, not an input: it is hidden and disabled, and
    // formToSettings reads it.
    m_path = new QLineEdit(this);
    m_path->setVisible(false);
    m_path->setEnabled(false);

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Logo"), this), 0, 0);
    grid->addWidget(m_picture, 0, 1);
    for (int i = 0; i < 3; ++i) {
        m_titles[i] = new QLineEdit(this);
        // setText obeys this limit too, so a longer title is cut to 38 characters when loaded, and
        // a later save stores the cut text.
        m_titles[i]->setMaxLength(kTitleLength);
        grid->addWidget(new QLabel(QStringLiteral("Titulo %1").arg(i + 1), this), i + 1, 0);
        grid->addWidget(m_titles[i], i + 1, 1);
    }
    auto *preview = new QPushButton(QStringLiteral("Vista Previa"), this);
    auto *save = new QPushButton(QStringLiteral("Guardar"), this);
    // Without this, Enter in a title field could press one of these buttons, since a dialog makes
    // its push buttons auto-default.
    preview->setAutoDefault(false);
    save->setAutoDefault(false);
    connect(preview, &QPushButton::clicked, this, &TConfigReporte3::mVistaPreviaConfig);
    connect(save, &QPushButton::clicked, this, &TConfigReporte3::mGuardarConfiguracion);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(preview);
    buttons->addWidget(save);

    auto *status = new QStatusBar(this);
    const QString statusText = QStringLiteral("Configuracion de Cabecera de Reporte");
    status->showMessage(statusText);
    status->setSizeGripEnabled(false);
    // The bar draws its message from 6 px in to 12 px before its edge, uncut.
    status->setMinimumWidth(status->fontMetrics().horizontalAdvance(statusText) + 18);

    auto *layout = new QVBoxLayout(this);
    layout->setMenuBar(menu);
    layout->addWidget(bar);
    layout->addLayout(grid);
    layout->addWidget(m_path);
    layout->addLayout(buttons);
    layout->addWidget(status);
}

void TConfigReporte3::mCargarFrmReporte()
{
    m_settings.mCargarFrmReporte();
    for (int i = 0; i < 3; ++i)
        m_titles[i]->setText(m_settings.titulo[i]);
    takePicture(m_settings.picturePath);
}

// The settings take the report catalogue again each time the form is shown, so the preview works
// with the one current at that moment.
void TConfigReporte3::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_settings.FormShow();
}

// The path is kept even when the file cannot be read as an image; the picture area is then left
// empty. A readable image is scaled to fit 160 x 110 with its proportions kept: 1600 x 800 becomes
// 160 x 80.
void TConfigReporte3::takePicture(const QString &path)
{
    m_path->setText(path);
    const QPixmap pixmap(path);
    m_picture->setPixmap(pixmap.isNull() ? QPixmap() : pixmap.scaled(m_picture->size(), Qt::KeepAspectRatio,
                                                                       Qt::SmoothTransformation));
}

void TConfigReporte3::mCargarFoto2()
{
    const QString path = QFileDialog::getOpenFileName(this, QString(), QString(),
                                                      QStringLiteral("Archivo de imagenes(*.jpg)"));
    // A cancelled file dialog returns an empty path, and the current picture then stays.
    if (!path.isEmpty())
        takePicture(path);
}

void TConfigReporte3::formToSettings()
{
    for (int i = 0; i < 3; ++i)
        m_settings.titulo[i] = m_titles[i]->text();
    m_settings.picturePath = m_path->text();
}

// After a picture that is too large or a failed save, the widgets keep what the operator entered,
// so it can be corrected and saved again.
void TConfigReporte3::mGuardarConfiguracion()
{
    formToSettings();
    if (m_settings.mGuardarConfiguracion(m_store) == ReportHeaderSettings::SaveResult::Saved)
        takePicture(m_settings.picturePath); // the program's logo file, which now holds it
}

void TConfigReporte3::mVistaPreviaConfig()
{
    formToSettings();
    if (!m_settings.mVistaPreviaConfig(this))
        mSalir();
}

void TConfigReporte3::mAyuda()
{
    if (m_context.openHelp)
        m_context.openHelp(this, QStringLiteral("Configurar Titulos"), QString());
}

void TConfigReporte3::mSalir()
{
    close();
}

// The database object is disconnected before the base class ends the dialog, whatever the result
// code.
void TConfigReporte3::done(int result)
{
    oSqlopciones.mDesconectar();
    QDialog::done(result);
}

} // namespace velmor::reports
