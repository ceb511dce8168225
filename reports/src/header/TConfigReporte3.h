#pragma once
// The report-header form "Configuracion de Reporte": three title lines, the logo picture,
// Guardar and Vista Previa. A thin form over ReportHeaderSettings.

#include "ReportHeaderSettings.h"
#include "ReportHeaderStore.h"
#include "db/TModulo.h"

#include <QDialog>
#include <QLabel>

class QLineEdit;
class QToolBar;
class QAction;

namespace velmor::reports {

// The picture area; a click chooses another picture.
class ClickablePicture : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};

class TConfigReporte3 : public QDialog {
    Q_OBJECT
public:
    TConfigReporte3(ReportContext &context, QWidget *parent = nullptr);

    // The opener of the main menu ("Configurar &titulos"): the form, modal, only while the
    // working data are loaded (LFIR); false when it was not opened.
    static bool fproctitulo(ReportContext &context, QWidget *owner);

    // The form's own database object; it connects on the first save and disconnects when
    // the form closes.
    velmor::TModulo oSqlopciones;

    ReportHeaderSettings &settings() { return m_settings; }
    QLineEdit *titleEdit(int i) const { return m_titles[i]; }
    QLineEdit *pathEdit() const { return m_path; }
    QAction *helpAction() const { return m_help; }

    void mGuardarConfiguracion();
    void mVistaPreviaConfig();
    void mSalir();
    // Shows the picture of `path` and keeps the path (what choosing a file does).
    void takePicture(const QString &path);

    // Every way of closing the form (Salir, the window, Esc) ends here.
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void mCreaForm();
    void mCargarFrmReporte();
    void mCargarFoto2();
    void mAyuda();
    void formToSettings();

    ReportContext &m_context;
    ReportHeaderSettings m_settings;
    ReportHeaderStore m_store;
    QLineEdit *m_titles[3] = {nullptr, nullptr, nullptr};
    QLineEdit *m_path = nullptr;
    ClickablePicture *m_picture = nullptr;
    QAction *m_help = nullptr;
};

} // namespace velmor::reports
