#pragma once
// "Edicion de Horarios": the editor of one schedule, opened by the schedule list for a new
// schedule (LAGREGAR true) or for the row in ADATA; a saved schedule comes back in ADATA
// as its list row.

#include "CatalogueStore.h"
#include "ScheduleRules.h"
#include "db/TModulo.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTimeEdit;
class QToolBar;

namespace velmor {

class Ehorarios : public QDialog {
    Q_OBJECT
public:
    explicit Ehorarios(QWidget *owner = nullptr);

    void mCargaInicial();
    bool fvalidahor();
    void mGenerar();
    void mCalcular();
    void mGuardar();
    void mSalir();
    void mAyuda();

    // The schedule on the controls as a list row (the day totals not yet worked out).
    QStringList rowOfControls() const;

    TModulo oSqlHorario;

    // Controls, for tests.
    QLineEdit *codigo = nullptr;
    QRadioButton *standard = nullptr;
    QRadioButton *variado = nullptr;
    std::array<QCheckBox *, schedule::kDays> descanso{};
    QTimeEdit *general[6] = {};         // ingreso1, salida1, ingreso3, salida3, ingreso2, salida2
    QTimeEdit *tolerancia1 = nullptr;
    QTimeEdit *tolerancia2 = nullptr;
    QTimeEdit *corte = nullptr;
    QTimeEdit *refrigerio = nullptr;    // cierredia
    QTimeEdit *limiteExtras = nullptr;  // toleranci3
    QTimeEdit *antesEntrada = nullptr;  // toleranci5
    QTimeEdit *horasRefrigerio = nullptr; // horactref
    QTimeEdit *nocturna = nullptr;      // toleranci4
    QCheckBox *considerarHE = nullptr;
    QCheckBox *considerarHN = nullptr;
    std::array<std::array<QTimeEdit *, 6>, schedule::kDays> dias{};
    std::array<QLabel *, schedule::kDays> horasDia{};
    QLabel *totalSemana = nullptr;
    QToolBar *toolBar = nullptr;
    QTabWidget *pages = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    QTimeEdit *picker(QWidget *parent);
    void setTime(QTimeEdit *edit, const QString &text);

    CatalogueStore m_store{oSqlHorario};
    bool m_new = true;
    bool m_loaded = false;
};

} // namespace velmor
