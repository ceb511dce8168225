#pragma once
// "Resumen de Kardex por ": one employee's processed days over a period as a week
// calendar, the choice of another schedule for a day, its undo and saving, and the
// printed calendar ("MPERK001"). The opener sets the employee and the period.

#include "KardexStore.h"
#include "ReportContext.h"
#include "ReportPrinter.h"

#include "db/TModulo.h"

#include <QDialog>
#include <functional>

class QStandardItemModel;
class QTableView;

namespace velmor::reports {

inline constexpr const char *kKardexReportCode = "MPERK001";

// The print's data sets: DSDIAS, DSINFO, DSTITULO and PIE (twice, as the engine keeps the
// last of one name: the run's date, version, operator and time).
QList<ReportDataSet> kardexDataSets(const QList<KardexRow> &rows, const QString &code, const QString &name,
                                    const QDate &start, const QDate &end, const ReportContext &context,
                                    const QDateTime &now = QDateTime::currentDateTime());

class TKardexPers22 : public QDialog {
    Q_OBJECT
public:
    explicit TKardexPers22(QWidget *owner = nullptr);
    ~TKardexPers22() override;

    QString cCodperson;
    QString cNombre;
    QDate dfechai;
    QDate dfechaf;

    void mPProcesar();
    void mpAgregar();
    void mpEditar();
    void mPAnular();
    void mPImprimir();
    void mPSalir();
    // The calendar sent to the spreadsheet program as the workbook "RESUMEN LABORAL "
    // (no control of the form offers it); the path written, empty when nothing was.
    QString mPExportar();
    bool HayCambios() const;

    // How a schedule is chosen (the lookup of schedules); tests replace it.
    void setScheduleChooser(std::function<QString()> chooser) { m_choose = std::move(chooser); }
    void setContext(const ReportContext &context) { m_context = context; }
    void selectCell(int row, int column);

    QStandardItemModel *oSemana() const { return m_model; }
    QTableView *grid() const { return m_grid; }
    const QList<KardexDay> &abpdata() const { return m_days; }

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void mCabecera();
    QList<KardexRow> gridRows() const;
    void setCell(const QModelIndex &index, const QString &text);

    TModulo m_modulo;
    KardexStore m_store{m_modulo};
    ReportContext m_context;
    std::function<QString()> m_choose;
    QDate m_start, m_end;
    QList<KardexDay> m_days;
    QStandardItemModel *m_model = nullptr;
    QTableView *m_grid = nullptr;
};

} // namespace velmor::reports
