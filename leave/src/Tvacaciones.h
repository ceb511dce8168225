#pragma once
// "Mantenimiento de Vacaciones del Personal": one vacation of 15 or 30 calendar days per
// employee and year, stored as vacation days of `asiste` with one note. A vacation is
// refused over real punches and replaces the permissions it covers, when asked.

#include "LeaveStore.h"
#include "db/TModulo.h"

#include <QDialog>

class QAction;
class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace velmor {

class StaffList;
class TextGrid;

class Tvacaciones : public QDialog {
    Q_OBJECT
public:
    explicit Tvacaciones(QWidget *owner = nullptr);
    ~Tvacaciones() override;

    void mSelectArray();
    void mSelectArrayVacaciones(int row);
    void fechainiExit();
    void mNuevoVaca();
    void mEditarVaca();
    void mAnularVaca();
    void mGuardar();
    void mActivaAutorizacion();
    void mObtieneAutorizacion();
    void mSalir();

    StaffList *staff() const { return m_staff; }
    StaffList *authorisers() const { return m_authorisers; }
    TextGrid *vacationDays() const { return m_days; }
    TextGrid *punches() const { return m_punches; }
    QDateEdit *periodStart() const { return m_periodStart; }
    QDateEdit *periodEnd() const { return m_periodEnd; }
    QDateEdit *start() const { return m_start; }
    QLineEdit *days() const { return m_numberOfDays; }
    QLineEdit *authoriser() const { return m_authoriser; }
    QLineEdit *total() const { return m_total; }
    QPushButton *guardar() const { return m_guardar; }
    QGroupBox *punchPanel() const { return m_punchPanel; }
    QGroupBox *detailPanel() const { return m_detailPanel; }
    QAction *toolAction(const QString &text) const;

protected:
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setEntry(bool open);
    QList<QDate> storedVacation(const QDate &day);

    TModulo oSqlopciones;
    LeaveStore m_store{oSqlopciones};
    bool lnuevo = false;
    bool oNuevoAutorizado = false;
    QList<AsisteRow> avalor;
    QList<QDate> m_listed;   // vacation days of the period
    QList<QDate> m_changing; // the stored vacation being changed
    StaffRow m_employee;
    bool m_hasEmployee = false;

    StaffList *m_staff = nullptr;
    StaffList *m_authorisers = nullptr;
    TextGrid *m_days = nullptr;
    TextGrid *m_punches = nullptr;
    QDateEdit *m_periodStart = nullptr;
    QDateEdit *m_periodEnd = nullptr;
    QDateEdit *m_start = nullptr;
    QLineEdit *m_numberOfDays = nullptr;
    QLineEdit *m_authoriser = nullptr;
    QLineEdit *m_total = nullptr;
    QCheckBox *m_filter = nullptr;
    QPushButton *m_guardar = nullptr;
    QGroupBox *m_detailPanel = nullptr;
    QGroupBox *m_entryPanel = nullptr;
    QGroupBox *m_punchPanel = nullptr;
    QList<QAction *> m_tools;
};

} // namespace velmor
