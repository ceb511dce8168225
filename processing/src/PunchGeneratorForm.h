#pragma once
// What the two punch generator forms share: the employee list with its filter bar, the
// options, the progress bar and the status bar, the selection that builds the work file
// and the consolidation that writes it into asiste. Each form supplies its own list and
// its own way of generating an employee's punches.

#include "DoubleClickButton.h"
#include "PunchGenerator.h"
#include "db/TModulo.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QProgressBar;
class QRadioButton;
class QSortFilterProxyModel;
class QStatusBar;
class QTableView;

namespace velmor {

class TextTableModel;

class PunchGeneratorForm : public QDialog {
    Q_OBJECT
public:
    TModulo oModulo;
    QPushButton *oProcesar = nullptr;
    DoubleClickButton *oConsolidar = nullptr;
    QPushButton *oSalir = nullptr;
    QCheckBox *oFiltrado = nullptr;
    QLineEdit *oFiltro = nullptr;
    QTableView *oLista = nullptr;
    QDateEdit *oFechaInicio = nullptr;
    QDateEdit *oFechaFinal = nullptr;
    QComboBox *oVariacion = nullptr;
    QComboBox *oMinTardanza = nullptr;
    QRadioButton *oReemplazar = nullptr;
    QRadioButton *oSoloTardanzas = nullptr;
    QCheckBox *oAsignado = nullptr;
    QCheckBox *oFeriados = nullptr;
    std::array<QCheckBox *, 7> oDias{}; // by weekdayIndex: Domingo .. Sabado
    QCheckBox *oSoloAsistencia = nullptr;
    QCheckBox *oNoEspeciales = nullptr;
    QProgressBar *oProgreso = nullptr;
    QStatusBar *oEstado = nullptr;

    // The options as the controls hold them.
    GeneratorOptions options() const;
    // Selects the list rows of these employee codes (tests and callers that preset them).
    void selectEmployees(const QStringList &codes);

public slots:
    // Connects and fills the list; false (and the form closes) when it cannot.
    virtual bool finicia() = 0;
    void fasignado(bool checked);
    void fseleccionar();
    void fconsolida();
    void fsalir();

protected:
    // Loads the form (finicia) at the end of the derived form's construction; a form that
    // cannot load ends there and is never shown.
    void start();
    PunchGeneratorForm(const QString &replaceText, const QString &assignedText, const QStringList &columns,
                       QWidget *parent);

    // The punches of one employee, added to his rows of the work file.
    virtual void generate(const GeneratorEmployee &employee, PunchGenerator &generator, QList<WorkPunch> &rows) = 0;
    // A question asked before generating; true to go on.
    virtual bool confirmGeneration() { return true; }
    // The questions before consolidating, after the two both forms ask.
    virtual bool confirmConsolidation(int rows) = 0;
    // Whether consolidation deletes the stored row of a work row annulled in `acceso`.
    virtual bool deletesAnnulled() const = 0;

    void setEmployees(const QList<GeneratorEmployee> &employees, const QList<QStringList> &rows);

private:
    QList<GeneratorEmployee> selectedEmployees() const;
    bool allowed() const;
    void setProgress(int done, int total);

    TextTableModel *m_model = nullptr;
    QSortFilterProxyModel *m_filter = nullptr;
    QList<GeneratorEmployee> m_employees;
};

} // namespace velmor
