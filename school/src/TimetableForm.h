#pragma once
// What the teaching-schedule form and the weekly review share: the period box, the staff
// list of the operator's visible staff, the teacher's week grid of seven weekdays by eight
// lesson slots read from hspperson, the detail of the selected slot and the review list of
// the teacher's processed days.

#include "SchoolStore.h"
#include "TeachingSchedule.h"
#include "db/TModulo.h"

#include <QDialog>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QSortFilterProxyModel;
class QStandardItemModel;
class QTableView;
class QToolBar;
class QVBoxLayout;

namespace velmor::school {

// Grid columns: "Dia", "Ing Sal", the slots "h1".."h8", "Tot".
inline constexpr int kFirstSlotColumn = 2;
inline constexpr int kTotalColumn = kFirstSlotColumn + kSlots;
inline bool isSlotColumn(int column)
{
    return column >= kFirstSlotColumn && column < kTotalColumn;
}

// The description of a code in a catalogue (codes compared trimmed, in capitals).
QString describe(const QList<CodeRow> &catalogue, const QString &code);
// The row whose code or description matches the typed value (trimmed, without regard to case).
const CodeRow *matchCatalogue(const QList<CodeRow> &catalogue, const QString &typed);

class TimetableForm : public QDialog {
    Q_OBJECT
public:
    explicit TimetableForm(QWidget *owner = nullptr);

    TModulo oSqlopciones;
    QList<CodeRow> aciclo, aEscuela, aMateria, aSeccion;
    bool lagregar = false;
    bool ledicion = false;

    void mSelectPeriodo(int index);
    void mSelectArrayPersonal(int row);
    virtual void mOCLectivoDetalle(int row, int column);
    void mOCRevisionMarcas(bool on);

    // The chosen period, when there is one.
    const PeriodRow *periodo() const;
    const StaffRow *teacher() const;
    DaySlots daySlots(int row) const;
    // The grid's slot texts and totals, for the forms and their tests.
    QStandardItemModel *grid() const { return m_grid; }
    QTableView *gridView() const { return m_gridView; }
    QStandardItemModel *staffList() const { return m_staff; }
    QStandardItemModel *reviewList() const { return m_review; }
    QComboBox *periodos() const { return m_periodos; }
    QDateEdit *fechaInicio() const { return m_inicio; }
    QDateEdit *fechaFinal() const { return m_final; }
    QCheckBox *revisionMarcas() const { return m_revision; }
    QLabel *detail(int i) const { return m_detail[i]; }
    QAction *toolAction(const QString &text) const;
    bool closing() const { return m_closing; }
    const QList<ReviewDay> &reviewDays() const { return m_reviewDays; }

protected:
    // Builds the shared controls; the derived form adds its own panels and toolbar items
    // and then calls mCargaInicial.
    void build();
    void mCargaInicial();
    bool mCargaCboPeriodo();
    bool mCargaArrayPersonal();
    bool loadCatalogues();
    void loadGrid();
    void showDay(int row, const DaySlots &lessonSlots);
    void refreshTotal(int row);
    void fillReviewList();
    // The range the review reads: the two date fields.
    QDate rangeStart() const;
    QDate rangeEnd() const;
    void fail(const QString &text, const QString &title = QStringLiteral("Importante"));
    void done(int result) override;
    virtual void showPanels(bool review);

    // Whether "Revision Marcas" fills the review list with the teacher's processed days.
    bool m_fillsReview = false;
    SchoolStore m_store{oSqlopciones};
    QList<PeriodRow> m_periods;
    QList<StaffRow> m_staffRows;
    int m_teacher = -1;
    QList<ReviewDay> m_reviewDays;

    QVBoxLayout *m_panels = nullptr;
    QToolBar *m_toolBar = nullptr;
    QGroupBox *m_gridPanel = nullptr;
    QGroupBox *m_detailPanel = nullptr;
    QGroupBox *m_reviewPanel = nullptr;
    QLabel *m_nombre = nullptr;
    QLabel *m_codigo = nullptr;
    QLabel *m_dni = nullptr;
    QLabel *m_detail[5] = {};
    QTableView *m_gridView = nullptr;

private:
    QStandardItemModel *m_grid = nullptr;
    QStandardItemModel *m_staff = nullptr;
    QSortFilterProxyModel *m_staffProxy = nullptr;
    QTableView *m_staffView = nullptr;
    QLineEdit *m_staffFilter = nullptr;
    QStandardItemModel *m_review = nullptr;
    QComboBox *m_periodos = nullptr;
    QDateEdit *m_inicio = nullptr;
    QDateEdit *m_final = nullptr;
    QCheckBox *m_revision = nullptr;
    bool m_closing = false;
};

} // namespace velmor::school
