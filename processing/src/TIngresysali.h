/*
 * Declares a dialog that keeps a review's data apart from the widgets that show it. m_session owns
 * the review, m_store is built on the dialog's own database module, and four item models stand
 * beside the table views. The current Mode is the state shared by the entry steps and starts as
 * None. The read-only accessors hand out the live widgets and models, so code outside the class
 * can set a field, call a step and look at the resulting rows.
 */
#pragma once
// "Ajustes y Revision de Ingresos y Salidas": one employee's punches and processed days of
// a period, corrected in a review held in memory (insert, annul and restore punches,
// concepts, notes, schedules, leave days, generated punches, permuted rest) and written
// to `asiste`, `incidencia` and `bpdata` by "Consolidar".

#include "ReviewSession.h"
#include "ReviewStore.h"
#include "db/TModulo.h"

#include <QDialog>

#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QStandardItemModel;
class QTableView;
class QTimeEdit;

namespace velmor {

class TIngresysali : public QDialog {
    Q_OBJECT
public:
    TIngresysali(const ReviewPreset &preset, QWidget *owner = nullptr);
    ~TIngresysali() override;

    void finiciar();
    void fanulamarca();
    void finsertar();
    void fconsolida();
    void fespeciales();
    void fhorarios();
    void fBloques();
    void fsale();
    void fProcesamarca();
    void fcambia(int row);
    void fresalta(int row);
    void fguardarincidencia();
    void fajustahorario(int scheduleRow);
    void fProcesabloque();
    void fsalebloque();
    void fopciones(int dayRow);
    void fmarcafechas(int dayRow);
    void selectPunch(int row);

    // The random offset of generated punches (tests fix it).
    std::function<int(int limit)> random;

    // Gives a borrowed pointer: the dialog keeps ownership, so it must not be deleted or kept
    // beyond the dialog. It is null as long as m_session is empty.
    ReviewSession *session() const { return m_session.get(); }
    QStandardItemModel *dayModel() const { return m_days; }
    QStandardItemModel *punchModel() const { return m_punches; }
    QTableView *punchView() const { return m_punchView; }
    QTableView *dayView() const { return m_dayView; }
    QDateEdit *fechaMarca() const { return m_date; }
    QTimeEdit *horaMarca() const { return m_time; }
    QCheckBox *conceptos() const { return m_conceptCheck; }
    QTableView *conceptList() const { return m_conceptView; }
    QLineEdit *incidencia() const { return m_note; }
    QDateEdit *fechaInicial() const { return m_first; }
    QDateEdit *fechaFinal() const { return m_last; }
    // Takes 1 to 7, the numbering of QDate::dayOfWeek(), where Monday is 1; Sunday, 7, reads
    // m_weekdays[6]. There is no range check, so 0 would read before the array.
    QCheckBox *weekday(int dayOfWeek) const { return m_weekdays[dayOfWeek - 1]; }
    QCheckBox *ausencias() const { return m_absences; }
    QCheckBox *feriados() const { return m_holidays; }
    QCheckBox *porHorario() const { return m_bySchedule; }
    QComboBox *ajustes() const { return m_adjust; }
    QComboBox *minimo() const { return m_minimum; }
    // Counts from 0 to 3, unlike weekday(), which counts from 1; the index is not checked.
    QTimeEdit *scheduleTime(int i) const { return m_times[i]; }
    QTableView *scheduleList() const { return m_scheduleView; }
    QAction *toolAction(const QString &text) const;

protected:
    // QDialog's accept() and reject() both end in done(), so this one override sees either way of
    // leaving.
    void done(int result) override;

private:
    // A single value rather than several flags, so two kinds of entry cannot be active together.
    enum class Mode { None, Insert, Leave, Schedule, Block };
    void mReinicia();
    void fillPunches();
    void fillDays();
    void showMode(Mode mode);
    QString chosenConcept() const;
    int currentPunch() const;
    bool mayEdit() const;

    ReviewPreset m_preset;
    TModulo oSqlopciones;
    // Initialised from oSqlopciones, so it must stay declared after it: members are built in
    // declaration order and destroyed in reverse, which also makes the store go before the module.
    ReviewStore m_store{oSqlopciones};
    std::unique_ptr<ReviewSession> m_session;
    QList<Schedule> m_scheduleRows;
    Mode m_mode = Mode::None;
    int nNumeraldata = -1;

    // The widget and model pointers are null until they are assigned, and the accessors return
    // them unchecked.
    QStandardItemModel *m_days = nullptr;
    QStandardItemModel *m_punches = nullptr;
    QStandardItemModel *m_concepts = nullptr;
    QStandardItemModel *m_schedules = nullptr;
    QTableView *m_dayView = nullptr;
    QTableView *m_punchView = nullptr;
    QTableView *m_conceptView = nullptr;
    QTableView *m_scheduleView = nullptr;
    QGroupBox *m_nameBox = nullptr;
    QGroupBox *m_entryBox = nullptr;
    QGroupBox *m_blockBox = nullptr;
    QGroupBox *m_timesBox = nullptr;
    QGroupBox *m_datesBox = nullptr;
    QGroupBox *m_eventBox = nullptr;
    QGroupBox *m_scheduleBox = nullptr;
    QDateEdit *m_date = nullptr;
    QTimeEdit *m_time = nullptr;
    QCheckBox *m_conceptCheck = nullptr;
    QCheckBox *m_weekdays[7] = {};
    QCheckBox *m_absences = nullptr;
    QCheckBox *m_holidays = nullptr;
    QCheckBox *m_bySchedule = nullptr;
    QComboBox *m_adjust = nullptr;
    QComboBox *m_minimum = nullptr;
    QTimeEdit *m_times[4] = {};
    QDateEdit *m_first = nullptr;
    QDateEdit *m_last = nullptr;
    QLineEdit *m_note = nullptr;
    QLabel *m_conceptKind = nullptr;
    QProgressBar *oBarra = nullptr;
    QList<QAction *> m_tools;
};

} // namespace velmor
