/*
 * Shows the days of one employee as weekly rows in a read-only grid, and prints or exports them.
 * The opener sets the employee and the period; showEvent copies that period into the working
 * dates, and mPProcesar reads bpdata, has weeklyKardexRows build the rows and keeps them in m_rows
 * as well as in the grid's model. Printing and exporting take m_rows, so they give whatever the
 * last mPProcesar left there.
 */
#include "TKardexPersonal.h"

#include "app/ProgramVariables.h"
#include "dialogs/FormBackground.h"
#include "exports/HtmlExport.h"
#include "log/StepFailure.h"
#include "ui/MessageService.h"

#include <QGroupBox>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace velmor::reports {

TKardexPersonal::TKardexPersonal(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("TKardexPersonal"));
    setWindowTitle(QStringLiteral("Listado Semanal"));
    applyFormBackground(this);
    auto *layout = new QVBoxLayout(this);
    auto *toolBar = new QToolBar(this);
    toolBar->addAction(QStringLiteral(" Imprimir "), this, &TKardexPersonal::mPImprimir)->setToolTip(QStringLiteral("Imprimir listado semanal"));
    toolBar->addAction(QStringLiteral(" Exportar "), this, &TKardexPersonal::mPExportar)->setToolTip(QStringLiteral("Exportar listado semanal"));
    toolBar->addAction(QStringLiteral(" Procesar "), this, &TKardexPersonal::mPProcesar)->setToolTip(QStringLiteral("Procesar listado semanal"));
    toolBar->addAction(QStringLiteral(" Salir "), this, &TKardexPersonal::mPSalir);
    toolBar->addAction(QStringLiteral("Ayuda"));
    layout->addWidget(toolBar);
    auto *box = new QGroupBox(QStringLiteral("Listado de Marcaciones"), this);
    auto *boxLayout = new QVBoxLayout(box);
    // Three columns for entry, exit and period plus seven days of three make 24, the same count as
    // weeklyKardexHeaders and the rows of weeklyKardexRows.
    m_model = new QStandardItemModel(0, 24, this);
    m_model->setHorizontalHeaderLabels(weeklyKardexHeaders());
    m_grid = new QTableView(box);
    m_grid->setModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    boxLayout->addWidget(m_grid);
    layout->addWidget(box, 1);
    auto *status = new QStatusBar(this);
    status->showMessage(QStringLiteral("Reporte por Semana"));
    layout->addWidget(status);
}

TKardexPersonal::~TKardexPersonal() = default;

void TKardexPersonal::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // If either end is missing both are replaced, which gives the period from 30 days ago to
    // today.
    if (!dfechai.isValid() || !dfechaf.isValid()) {
        dfechaf = QDate::currentDate();
        dfechai = dfechaf.addDays(-30);
    }
    dFechain = dfechai;
    dFechafin = dfechaf;
}

void TKardexPersonal::mPProcesar()
{
    // Covers a call made before the dialog was shown, when showEvent has not yet filled the
    // working dates.
    if (!dFechain.isValid()) {
        dFechain = dfechai;
        dFechafin = dfechaf;
    }
    StepFailure step;
    // Reads one day past the end because weeklyKardexRows does not walk the last entry it gets:
    // for 2 to 8 March the query runs to the 9th, and the seven days before it make the row. The
    // order by date matters too, since rows are closed by counting entries.
    const Rows days = m_modulo.QuerySELECT(
        QStringLiteral("SELECT CAST(fecha AS CHAR), entrada, salida, marca1, marcae, observaci FROM bpdata"
                       " WHERE codigo = ? AND fecha BETWEEN ? AND ? ORDER BY fecha"),
        {cCodperson, dFechain.toString(Qt::ISODate), dFechafin.addDays(1).toString(Qt::ISODate)});
    // The old rows go before the result is looked at, so a failed or empty read cannot leave an
    // earlier period on show or ready for export.
    m_model->removeRows(0, m_model->rowCount());
    m_rows.clear();
    if (m_modulo.lastFailed()) {
        // The processed days could not be read: no weeks are made of nothing.
        step.report(QStringLiteral("Error al procesar rango de fechas "), m_modulo.lastErrorText());
        reject();
        return;
    }
    if (days.isEmpty()) {
        msgInfo(QStringLiteral("No hay data Procesada en este Rango de fechas"), QStringLiteral("Aviso"));
        return;
    }
    QList<WeeklyDay> list;
    for (const QVariantList &d : days)
        list.append({QDate::fromString(d.value(0).toString().left(10), Qt::ISODate), d.value(1).toString(),
                     d.value(2).toString(), d.value(3).toString(), d.value(4).toString(), d.value(5).toString()});
    m_rows = weeklyKardexRows(list);
    aTitulo = weeklyKardexHeaders();
    for (const QVariantList &r : m_rows) {
        QList<QStandardItem *> items;
        for (const QVariant &v : r)
            items.append(new QStandardItem(v.toString()));
        // The model takes ownership of the items.
        m_model->appendRow(items);
    }
}

void TKardexPersonal::mPImprimir()
{
    const TableReportInput in = weeklyKardexTable(m_rows, globals().COPERADOR, dFechain, dFechafin);
    TGeneradorReport printer;
    // The headers are wrapped in a list because mGeneraReport reads its first element. Without a
    // target the preview opens.
    printer.mGeneraReport(in.rows, {QVariant(in.headers)}, in.titles, QVariant(), {}, in.jobTitle, in.widths, {}, {},
                          m_target);
}

QString TKardexPersonal::mPExportar()
{
    if (m_rows.isEmpty())
        return QString();
    return writeListingExport(listingExport(ExportKind::KardexSemanal), m_rows, exportFolder());
}

void TKardexPersonal::mPSalir()
{
    reject();
}

void TKardexPersonal::done(int result)
{
    // Leaving by the window, by mPSalir or after a failed read goes through reject and so ends
    // here.
    m_modulo.mDesconectar();
    QDialog::done(result);
}

} // namespace velmor::reports
