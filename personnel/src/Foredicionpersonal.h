#pragma once
// The employee edit form: identity, references, employment data, the company, group,
// option and schedule, the badge and card numbers, the terminal password and the photo.
// A save keeps `personal`, the main membership in `nivelpersonal` and the photo in
// `fpersonal` in step.

#include "PersonnelStore.h"

#include "db/TModulo.h"

#include <QDialog>
#include <QHash>
#include <QVariantList>

#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolBar;

namespace velmor {
class EmployeeTerminalPage;
class TCZKEM;
class TONDRASIL;
}

namespace velmor {

class Foredicionpersonal : public QDialog {
    Q_OBJECT
public:
    explicit Foredicionpersonal(QWidget *owner = nullptr);
    ~Foredicionpersonal() override;

    bool lagregar = true;
    QString cCodperson;
    // The photo chosen while the form is open: empty none, "ERROR" too large, else "0x"+hex.
    QByteArray cImagen;

    // Loading (on show), the code check, a picture chosen from a file, saving and closing.
    // Loads the form: its lists and, when editing, the employee of ADATA. False when it
    // cannot: the form says why and has ended, and its opener does not show it.
    bool mCargar();
    bool fValidaCodigo();
    void mCargarImagen(const QString &file);
    void mGrabar();
    void mSalir();

    // Controls by the `personal` column they edit.
    QLineEdit *field(const QString &column) const { return m_edits.value(column); }
    QPlainTextEdit *memo() const { return m_memo; }
    QComboBox *empresa() const { return m_empresa; }
    QComboBox *grupo() const { return m_grupo; }
    QComboBox *opcion() const { return m_opcion; }
    QComboBox *horario() const { return m_horario; }
    QDateEdit *fechaNacimiento() const { return m_fechanac; }
    QDateEdit *fechaIngreso() const { return m_fechaing; }
    QDateEdit *fechaRetiro() const { return m_fecharet; }
    QCheckBox *grabarFechaRetiro() const { return m_grabarRetiro; }
    QCheckBox *activo() const { return m_activo; }
    QLabel *photo() const { return m_photo; }
    QTabWidget *pages() const { return m_pages; }
    EmployeeTerminalPage *terminalPage() const { return m_terminalPage; }
    TCZKEM *oZkem = nullptr;
    TONDRASIL *oTQW = nullptr;
    QPushButton *grabarButton() const { return m_grabarButton; }
    QToolBar *toolBar() const { return m_toolBar; }
    QButtonGroup *civilState() const { return m_civil; }
    QButtonGroup *sex() const { return m_sex; }
    QButtonGroup *workerType() const { return m_workerType; }
    QButtonGroup *vacation() const { return m_vacation; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void done(int result) override;

private:
    void buildPages();
    bool fillCombos();
    void fillFields(const EmployeeRecord &r);
    void clearFields();
    void showStoredPhoto();
    EmployeeRecord recordFromFields() const;
    QLineEdit *addEdit(const QString &column, int maxLength, const QString &pattern = QString(), bool upper = false);

    TModulo m_modulo;
    PersonnelStore m_store{m_modulo};
    bool m_loaded = false;
    QHash<QString, QLineEdit *> m_edits;
    QPlainTextEdit *m_memo = nullptr;
    QComboBox *m_empresa = nullptr, *m_grupo = nullptr, *m_opcion = nullptr, *m_horario = nullptr;
    // The employee's schedule as stored and the item it showed on, kept by a save that
    // leaves the choice alone (none for a new employee).
    QString m_storedSchedule;
    int m_storedScheduleIndex = -1;
    QDateEdit *m_fechanac = nullptr, *m_fechaing = nullptr, *m_fecharet = nullptr;
    QCheckBox *m_grabarRetiro = nullptr, *m_activo = nullptr;
    QLineEdit *m_modalidad = nullptr;
    QLabel *m_photo = nullptr;
    QLabel *m_summary = nullptr;
    QTabWidget *m_pages = nullptr;
    EmployeeTerminalPage *m_terminalPage = nullptr;
    QPushButton *m_grabarButton = nullptr;
    QToolBar *m_toolBar = nullptr;
    QButtonGroup *m_civil = nullptr, *m_sex = nullptr, *m_workerType = nullptr, *m_vacation = nullptr;
};

// How the staff forms open the edit form, shown through `run` when it loads: for a new
// employee under `title`, or on the employee of `row`, a row of the staff list, with his
// code and name in the title. LOPPENDIENTE tells the opener afterwards whether anything
// was saved.
void addEmployee(QWidget *owner, const QString &title, const std::function<void(QDialog &)> &run);
void editEmployee(QWidget *owner, const QVariantList &row, const std::function<void(QDialog &)> &run);

} // namespace velmor
