#pragma once
// "Reporte Resumido": the shift programme left in the local work table "temptareo" shown
// per employee and date (the schedule codes, the hours or the times), and printed as a
// table.

#include "WeeklyHours.h"

#include <QDialog>

class QPagedPaintDevice;
class QStandardItemModel;
class QTableView;

namespace velmor::reports {

inline constexpr const char *kProgrammeWorkTable = "temptareo";
inline constexpr const char *kStaffWorkTable = "personal";

// The programme days and the employee names of the work tables.
bool readProgramme(QList<ProgrammeDay> *days, QHash<QString, QString> *names);

class tresumentrab : public QDialog {
    Q_OBJECT
public:
    explicit tresumentrab(QWidget *owner = nullptr);

    QStringList atitulos;

    void fgenerar();
    void fproceshora();
    void ProcHoras();
    void fimprimir();
    void fsalir();

    void setPrintTarget(QPagedPaintDevice *target) { m_target = target; }
    QStandardItemModel *grid() const { return m_model; }

private:
    void load(ProgrammeView view);

    ProgrammeGrid m_grid;
    QStandardItemModel *m_model = nullptr;
    QTableView *m_view = nullptr;
    QPagedPaintDevice *m_target = nullptr;
};

} // namespace velmor::reports
