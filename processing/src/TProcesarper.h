#pragma once
// The period processing form: dates, company, group and option, the retirement option,
// a progress bar and the " Procesar ", " Salir " and " Ayuda " actions. The run itself is
// PeriodRun; the form binds its controls to it.

#include "db/TModulo.h"
#include "ui/Progress.h"

#include <QDialog>
#include <QString>

class QComboBox;
class QDateEdit;
class QLabel;
class QProgressBar;
class QRadioButton;
class QToolBar;

namespace velmor {

class TProcesarper : public QDialog, private Progress {
    Q_OBJECT
public:
    // `version` is the program's CVERSION, the title of the form's notices.
    explicit TProcesarper(const QString &version = QStringLiteral("Velmor"), QWidget *parent = nullptr);
    ~TProcesarper() override;

    bool lprocesando = false;
    TModulo oSqlopciones;
    QString cEmpresa;
    QString cGrupo;

    QDateEdit *oFechai = nullptr;
    QDateEdit *oFechaf = nullptr;
    QComboBox *oEmpresa = nullptr;
    QComboBox *oGrupo = nullptr;
    QComboBox *oOpcional = nullptr;
    QRadioButton *oRtodos = nullptr;
    QRadioButton *oRvig = nullptr;
    QProgressBar *oProgressBar1 = nullptr;
    QLabel *oEstado = nullptr; // the stage of a run
    QToolBar *oToolBar = nullptr;

public slots:
    // On show: connects and fills the lists; false (and the form closes) without a connection.
    bool mCargaInicial();
    void mProcesar();
    void mSalir();
    void mAyuda();

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void mCrearCabecera();
    bool mCargaCombo(QComboBox *box, bool loaded, const QStringList &items);
    static QString filterOf(const QComboBox *box);

    // Progress of a run, shown in the bar and the stage label.
    void begin(const QString &text, int total) override;
    void advance(int done) override;
    void setText(const QString &text) override;
    void end() override;

    QString m_version;
    int m_total = 0;
};

} // namespace velmor
