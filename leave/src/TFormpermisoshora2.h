#pragma once
// "Conceptos por hora": permissions of a few hours inside one day, stored as an
// hour-permission row of `asiste` and the day's note. A permission is refused on a leave
// day, inside a pair of the day's punches, over another permission of the day, and when it
// lasts more than 12 hours. The form also sums the permission hours and compares worked
// and scheduled hours.

#include "LeaveChecks.h"
#include "LeaveStore.h"
#include "db/TModulo.h"

#include <QDialog>

class QAction;
class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTimeEdit;

namespace velmor {

class StaffList;
class TextGrid;

class TFormpermisoshora2 : public QDialog {
    Q_OBJECT
public:
    explicit TFormpermisoshora2(QWidget *owner = nullptr);
    ~TFormpermisoshora2() override;

    void mSelectArray();
    void mSeleccionaInformacion();
    void ConceptosChane(int row);
    void mAgregar();
    void mModificar();
    void mEliminar();
    void mGuardar();
    void Button5Click();
    void mSelecciona2();
    void mSeleccionado();
    void mSalir();

    StaffList *staff() const { return m_staff; }
    StaffList *authorisers() const { return m_authorisers; }
    TextGrid *conceptList() const { return m_concepts; }
    TextGrid *hourList() const { return m_hourList; }
    TextGrid *dayList() const { return m_dayList; }
    QDateEdit *rangeStart() const { return m_rangeStart; }
    QDateEdit *rangeEnd() const { return m_rangeEnd; }
    QDateEdit *fecha() const { return m_fecha; }
    QTimeEdit *horaInicial() const { return m_start; }
    QTimeEdit *horaFinal() const { return m_end; }
    QLineEdit *concepto() const { return m_concept; }
    QLineEdit *autorizado() const { return m_authoriser; }
    QLineEdit *horasPermisos() const { return m_hours; }
    QLineEdit *ultimoMes() const { return m_lastMonth; }
    QLineEdit *trabajadas() const { return m_worked; }
    QLineEdit *laborales() const { return m_scheduled; }
    QGroupBox *entryPanel() const { return m_entryPanel; }
    QAction *toolAction(const QString &text) const;
    bool lnuevo = false;

protected:
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void resetEntry();
    void setEntry(bool open);
    void afterSave();
    QString conceptDescription(const QString &code) const;

    TModulo oSqlopciones;
    LeaveStore m_store{oSqlopciones};
    QList<QVariantList> aConceptos;
    QList<QVariantList> m_offered; // the concepts of the conceptCode list
    QList<QDate> aFeriados;
    QHash<QString, ScheduleHours> m_schedules;
    QList<AsisteRow> Comprobarpermi;
    QList<HourPermission> Comprobardia;
    QList<HourPermission> m_listed;
    bool DescripcionInc = false;
    bool m_entryOpen = false;
    std::optional<HourPermission> m_changing;
    StaffRow m_employee;
    bool m_hasEmployee = false;

    StaffList *m_staff = nullptr;
    StaffList *m_authorisers = nullptr;
    TextGrid *m_concepts = nullptr;
    TextGrid *m_hourList = nullptr;
    TextGrid *m_dayList = nullptr;
    QDateEdit *m_rangeStart = nullptr;
    QDateEdit *m_rangeEnd = nullptr;
    QCheckBox *m_filter = nullptr;
    QDateEdit *m_fecha = nullptr;
    QTimeEdit *m_start = nullptr;
    QTimeEdit *m_end = nullptr;
    QLineEdit *m_concept = nullptr;
    QLineEdit *m_authoriser = nullptr;
    QLineEdit *m_hours = nullptr;
    QLineEdit *m_lastMonth = nullptr;
    QLineEdit *m_worked = nullptr;
    QLineEdit *m_scheduled = nullptr;
    QPushButton *m_guardar = nullptr;
    QPushButton *m_cancelar = nullptr;
    QGroupBox *m_entryPanel = nullptr;
    QList<QAction *> m_tools;
};

} // namespace velmor
