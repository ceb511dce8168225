#pragma once
// "Programacion y Mantenimiento de Turnos ": the day grid of a period built from typed
// codes, picked schedules and typed times, applied to one or many employees into the work
// table "temptareo", reviewed and withdrawn per employee, printed, and consolidated into
// tareos.

#include "ProgrammeStore.h"
#include "ShiftProgramme.h"
#include "db/TModulo.h"

#include <QDialog>

class QDateEdit;
class QGroupBox;
class QLineEdit;
class QProgressBar;
class QRadioButton;
class QSortFilterProxyModel;
class QStandardItemModel;
class QStatusBar;
class QTableView;
class QTimeEdit;
class QToolBar;

namespace velmor {

class Ttareos : public QDialog {
    Q_OBJECT
public:
    explicit Ttareos(QWidget *owner = nullptr);

    void finicia();
    void ajustafechas();
    // A key typed on the day grid, the schedule list or the staff list (Qt key code).
    void aTareosKeyDown(int key);
    void fasignar();
    void faplicarhor();
    void flimpiar();
    void faplicar();
    void feditatareo();
    void fmuestra();
    void fcopiar();
    void ffajustar();
    void fretirar();
    void fterminapersl();
    void fimprimir();
    void setReview(bool on);
    void mSalir();
    void mAyuda();

    bool lrevision = false;
    TModulo oSqltareo;

    // Controls and state, for tests.
    QDateEdit *fechaIni = nullptr;
    QDateEdit *fechaFin = nullptr;
    QTimeEdit *especial[4] = {};
    QProgressBar *progress = nullptr;
    QTableView *dias = nullptr;
    QTableView *horarios = nullptr;
    QTableView *revision = nullptr;
    QTableView *personal = nullptr;
    QRadioButton *simple = nullptr;
    QRadioButton *multiple = nullptr;
    QLineEdit *filtro = nullptr;
    QToolBar *toolBar = nullptr;
    QStatusBar *statusBar = nullptr;
    QGroupBox *programacion = nullptr;
    QGroupBox *horariosBox = nullptr;

    const QList<programme::ProgrammeDay> &grid() const { return m_grid; }
    const programme::WorkProgramme &work() const { return m_work; }
    const QList<programme::ProgrammeDay> &reviewed() const { return m_review; }
    const QList<ProgrammeStaff> &staff() const { return m_staff; }
    void selectDays(const QList<int> &rows);
    void selectStaff(const QList<int> &rows);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void done(int result) override;

private:
    void showGrid();
    void showReview();
    void resetGrid();
    QList<int> selectedDays() const;
    QList<int> selectedStaff() const;
    std::optional<int> currentStaff() const;
    bool rebuildWorkTable();
    void keepWorkTable();
    void writeGrid(const QString &codperson);

    ProgrammeStore m_store{oSqltareo};
    bool m_started = false;
    QList<programme::ProgrammeDay> m_grid;
    QList<programme::ProgrammeDay> m_review;
    QList<programme::ProgrammeDay> m_remembered;
    QList<programme::ScheduleTimes> m_schedules;
    QList<ProgrammeStaff> m_staff;
    programme::WorkProgramme m_work;
    QStandardItemModel *m_days = nullptr;
    QStandardItemModel *m_schedulesModel = nullptr;
    QStandardItemModel *m_reviewModel = nullptr;
    QStandardItemModel *m_staffModel = nullptr;
    QSortFilterProxyModel *m_staffProxy = nullptr;
};

} // namespace velmor
