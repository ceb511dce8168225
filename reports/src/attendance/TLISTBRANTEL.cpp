/*
 * Loads the observed days of a period, condenses them into rows and shows, prints or exports the
 * result. mProcesar hands over to TListadoBase, which calls back runStatement; the two share
 * m_ran, m_daysRead and the period dates, so that mProcesar can report on the load once it is
 * over. The status bar message is also what statusText passes to the payroll export, so that
 * export is headed by whatever message is showing at the time.
 */
#include "TLISTBRANTEL.h"

#include "AttendanceListingStore.h"
#include "AttendanceRows.h"
#include "ListingForms.h"
#include "ui/MessageService.h"
#include "exports/HtmlExport.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QStatusBar>
#include <QTableView>

namespace velmor::reports {

// Static because the constructor passes the result to the base before this object's own members
// exist.
ListingSettings TLISTBRANTEL::listingSettings()
{
    ListingSettings s;
    s.windowCaption = QStringLiteral("Listado de Personal con Marcas en Observacion");
    s.statusText = QStringLiteral("Reporte Condensado por el Periodo");
    s.waitText = QStringLiteral("Preparando archivo ");
    s.helpTopic = QStringLiteral("Reporte personal observado en el periodo");
    s.helpCaption = QStringLiteral("Ayuda Listar Resumen Periodo Mensual");
    s.specialPrefix = QStringLiteral("RELRESR");
    s.columns = {"Codigo", "DNI", "Nombres", "Ing", "Sal", "Faltas", "Tardanzas", "Fuera de Tiempo",
                 "Salidas antes de Hora", "Marcacion Incompleta", "TF", "TAR", "TFT", "TSAT", "TNM", "Empresa",
                 "Grupo"};
    // One width per entry of columns, in the same order: 17 of each, so a column added above needs
    // its width here.
    s.columnWidths = {63, 77, 237, 60, 50, 167, 182, 177, 190, 167, 28, 38, 42, 41, 51, 63, 63};
    s.printCode = QStringLiteral("LRESR001");
    s.print.previewTitle = QStringLiteral("Reporte de Personal con Observaciones en el Periodo");
    s.print.errorText = QStringLiteral("Error al Listar el Reporte");
    return s;
}

TLISTBRANTEL::TLISTBRANTEL(const ReportContext &context, QWidget *parent)
    : TListadoBase(listingSettings(), context, parent)
{
    m_bar = new QProgressBar(this);
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Procesando "), this));
    row->addWidget(m_bar, 1);
    attendance::addControlRow(*this, row);
    if (QLabel *label = attendance::totalLabel(*this))
        label->setText(QStringLiteral("Personal"));
    // Stays null if no status bar is found, which is why statusText and mProcesar test it before
    // use.
    m_status = findChild<QStatusBar *>();
}

void TLISTBRANTEL::showEvent(QShowEvent *event)
{
    TListadoBase::showEvent(event);
    // A form can be shown again after being hidden; the flag keeps the adjust tool from being
    // added twice.
    if (m_toolsAdded)
        return;
    m_toolsAdded = true;
    attendance::addAdjustTool(*this, [this] { fajustar(); });
}

QString TLISTBRANTEL::statusText() const
{
    return m_status ? m_status->currentMessage() : QString();
}

void TLISTBRANTEL::mProcesar()
{
    // Cleared first because only runStatement sets it: if it is still false after the base call,
    // no query ran, and the focus goes back to the start date without a closing message.
    m_ran = false;
    TListadoBase::mProcesar();
    if (!m_ran) {
        fechaIni()->setFocus();
        return;
    }
    totalEdit()->setText(QStringLiteral("%1").arg(m_daysRead, 5));
    if (m_status && dfechaini.isValid())
        m_status->showMessage(QStringLiteral("Reporte Personal con Observaciones entre el %1 al %2")
                                  .arg(dfechaini.toString(QStringLiteral("dd/MM/yyyy")),
                                       dfechafin.toString(QStringLiteral("dd/MM/yyyy"))));
    msgInfo(QStringLiteral("Proceso Finalizado"), QStringLiteral("Aviso "));
}

QList<QVariantList> TLISTBRANTEL::runStatement(const ListingQuery &query, Progress &progress)
{
    m_ran = true;
    m_bar->setValue(0);
    const QList<QVariantList> days = attendance::AttendanceListingStore(oSqlopciones).observedDays(query);
    m_daysRead = static_cast<int>(days.size());
    progress.setText(QStringLiteral("Procesando el Reporte  "));
    // At least 1, so that an empty period cannot lead to a division by zero in the callback.
    const int total = qMax(1, m_daysRead);
    const attendance::ObservedSummary summary = attendance::observedRows(days, [&](int done) {
        const int percent = done * 100 / total;
        // Whole percents: with 250 days, done 5 and done 6 both give 2, so the bars are touched
        // only when the figure changes.
        if (percent != m_bar->value()) {
            m_bar->setValue(percent);
            progress.advance(percent);
        }
    });
    dfechaini = summary.first;
    dfechafin = summary.last;
    return summary.rows;
}

void TLISTBRANTEL::beforePrint(const PrintChoice &)
{
    msgInfo(QStringLiteral("Necesita hoja tamaño Oficio para imprimir el reporte"));
}

void TLISTBRANTEL::fajustar()
{
    // Worked in doubles and cut to whole pixels: a form 562 wide gives 550.5, so the grid gets
    // 550.
    grid()->resize(static_cast<int>(1101.0 * width() / 1124.0), static_cast<int>(501.0 * height() / 651.0));
}

QString TLISTBRANTEL::fexportar()
{
    return exportGrid(listingExport(ExportKind::MarcasObservadas));
}

QString TLISTBRANTEL::fplanicarep()
{
    return exportGrid(listingExport(ExportKind::PlanillaObservados, statusText()));
}

} // namespace velmor::reports
