#pragma once
// The older period processing form: company, group, option and terminal, the dates, the
// extraction "General" or "Consolidado", and " Procesar ", " Salir ", " Ayuda ". The run
// is OlderPeriodRun.

#include "db/TModulo.h"
#include "ui/Progress.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QProgressBar;
class QRadioButton;
class QStatusBar;
class QToolBar;

namespace velmor {

class TProcPeriodo : public QDialog, private Progress {
    Q_OBJECT
public:
    // `version` is the program's CVERSION, the title of the busy notice.
    explicit TProcPeriodo(const QString &version = QStringLiteral("Velmor"), QWidget *parent = nullptr);

    bool lprocesando = false;
    TModulo oModulo;
    QComboBox *oEmpresa = nullptr;
    QComboBox *oGrupo = nullptr;
    QComboBox *oOpcion = nullptr;
    QComboBox *oReloj = nullptr;
    QDateEdit *oFechai = nullptr;
    QDateEdit *oFechaf = nullptr;
    QRadioButton *oGeneral = nullptr;
    QRadioButton *oConsolidado = nullptr;
    QProgressBar *oProgreso = nullptr;
    QStatusBar *oEstado = nullptr;
    QToolBar *oToolBar = nullptr;

public slots:
    // Connects and fills the lists; false (and the form closes) without a connection.
    bool mCargaInicial();
    void mProcesar();
    void mSalir();
    void mAyuda();

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    static QString codeOf(const QComboBox *box);

    void begin(const QString &text, int total) override;
    void advance(int done) override;
    void setText(const QString &text) override;
    void end() override;

    QString m_version;
    int m_total = 0;
};

} // namespace velmor
