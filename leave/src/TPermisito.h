#pragma once
// "Permiso por Dìas": permissions and other leave concepts of whole days, up to 31
// consecutive days of one conceptCode per block, stored as day-permission rows of `asiste`
// with a note naming the authoriser. Blocks can be added, extended, changed and annulled.

#include "LeaveBlocks.h"
#include "LeaveStore.h"
#include "db/TModulo.h"

#include <QDialog>

#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace velmor {

class StaffList;
class TextGrid;

// The answers of the continuation question.
enum class Continuation { Ampliar, Nuevo, Cancelar };

class TPermisito : public QDialog {
    Q_OBJECT
public:
    explicit TPermisito(QWidget *owner = nullptr);
    ~TPermisito() override;

    void mMostrar();
    void mSelectArrayPermisos(int row);
    void mNuevoPermiso();
    void mEditarPermiso();
    void mGuardar();
    void mEliminarPermiso();
    // Leaving "Autorizado por": false when the code is no employee's (the lookup opens).
    bool moeAutorizado();
    void mSalirFrmPermiso();

    // The three-button question; the program asks with a box, tests answer it.
    std::function<Continuation(const QString &text)> mMessageBox;
    // The employee lookup of a refused authoriser; returns the chosen code (empty: none).
    std::function<QString()> lookup;

    StaffList *staff() const { return m_staff; }
    TextGrid *permissions() const { return m_list; }
    QComboBox *conceptBox() const { return m_concept; }
    QDateEdit *start() const { return m_start; }
    QDateEdit *end() const { return m_end; }
    QDateEdit *rangeStart() const { return m_rangeStart; }
    QDateEdit *rangeEnd() const { return m_rangeEnd; }
    QLineEdit *authoriser() const { return m_authoriser; }
    QLineEdit *total() const { return m_total; }
    QLineEdit *extraDates() const { return m_extraDates; }
    QDateEdit *extraDate() const { return m_extraDate; }
    QCheckBox *desactivar() const { return m_disable; }
    QLabel *orderLabel() const { return m_order; }
    QGroupBox *dataPanel() const { return m_dataPanel; }
    QString cAccion;
    QAction *toolAction(const QString &text) const;
    void addExtraDate(); // "->"

protected:
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setEntry(bool open);
    void fillConcepts();
    QString getCodConcepto(const QString &description) const;
    QList<QDate> blockOf(int row) const;
    bool mayEdit() const;

    TModulo oSqlopciones;
    LeaveStore m_store{oSqlopciones};
    QList<QVariantList> aConceptos;
    StaffRow m_employee;
    bool m_hasEmployee = false;
    bool lconsulta = false;
    QList<LeaveDay> m_days;        // the listed permission days
    QStringList m_dayAuthorisers; // the hidden authoriser of each listed day
    QList<QDate> m_selectedBlock;

    StaffList *m_staff = nullptr;
    TextGrid *m_list = nullptr;
    QComboBox *m_concept = nullptr;
    QDateEdit *m_start = nullptr;
    QDateEdit *m_end = nullptr;
    QDateEdit *m_rangeStart = nullptr;
    QDateEdit *m_rangeEnd = nullptr;
    QDateEdit *m_extraDate = nullptr;
    QLineEdit *m_extraDates = nullptr;
    QLineEdit *m_authoriser = nullptr;
    bool m_checking = false; // the authoriser check is running
    QLineEdit *m_total = nullptr;
    QCheckBox *m_disable = nullptr;
    QCheckBox *m_filter = nullptr;
    QLabel *m_order = nullptr;
    QPushButton *m_guardar = nullptr;
    QGroupBox *m_dataPanel = nullptr;
    QList<QLabel *> m_labels;
    QList<QAction *> m_tools;
};

} // namespace velmor
