/*
 * Builds the condensed listing of a period, one row per employee and day, as two forms over a
 * shared base. TListCondensado loads the days, turns them into rows and moves the progress
 * indicators; TListHorasEx changes only the settings, while TListHorasExSem also holds the period
 * to a week and sorts the rows by header click. Control goes from mProcesar to TListadoBase and
 * back into runStatement, with lproceso marking a load as running.
 */
#include "TListHorasEx.h"

#include "AttendanceListingStore.h"
#include "AttendanceRows.h"
#include "ListingForms.h"
#include "ui/MessageService.h"
#include "exports/HtmlExport.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QProgressBar>
#include <QTableView>

namespace velmor::reports {

// Both listingSettings start from this result and set only what differs, so a change here reaches
// the two forms.
ListingSettings TListCondensado::condensedSettings()
{
    ListingSettings s;
    s.statusText = QStringLiteral("Reporte Condensado por el Periodo");
    s.processHint = QStringLiteral("Procesar datos");
    s.waitText = QStringLiteral("Preparando archivo ");
    s.helpTopic = QStringLiteral("Resumen Condesado por periodo");
    s.helpCaption = QStringLiteral("Ayuda Listar Periodo Mensual");
    s.columns = {"Dia",   "Fecha", "Dni",  "Nombre", "Entrada", "Ingreso", "Salida", "Ingreso",
                 "Salida", "Empresa", "Grupo", "H/Trab", "H25%", "H35%", "H100%", "TH/Ext",
                 "Observaciones", "Tardanza", "Horario", "Ingreso", "Salida", "Ingreso", "Salida"};
    // Zero-based positions of the last four of the 23 columns, the second set of Ingreso and
    // Salida.
    s.hiddenColumns = {19, 20, 21, 22};
    s.titleInHeader = true;
    s.print.previewTitle = QStringLiteral("Reportes Condensado por Mes");
    s.print.errorText = QStringLiteral("Error al Listar el Reporte");
    s.print.fields = attendance::condensedFields();
    s.print.concepts = true;
    s.print.functions = true;
    return s;
}

TListCondensado::TListCondensado(const ListingSettings &settings, const ReportContext &context, QWidget *parent)
    : TListadoBase(settings, context, parent)
{
    m_bar = new QProgressBar(this);
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    auto *row = new QHBoxLayout;
    row->addWidget(m_bar, 1);
    attendance::addControlRow(*this, row);
}

void TListCondensado::showEvent(QShowEvent *event)
{
    TListadoBase::showEvent(event);
    if (m_toolsAdded)
        return;
    m_toolsAdded = true;
    attendance::addAdjustTool(*this, [this] { fajustar(); });
}

void TListCondensado::mProcesar()
{
    if (lproceso) {
        msgInfo(QStringLiteral("Procesando Por favor Espere "), QStringLiteral("Aviso "));
        return;
    }
    // Raised before the base load and lowered after it, so a second Procesar arriving meanwhile
    // ends in the message above instead of starting another query.
    lproceso = true;
    m_bar->setValue(0);
    TListadoBase::mProcesar();
    totalEdit()->clear(); // these forms leave their total empty
    lproceso = false;
}

QList<QVariantList> TListCondensado::runStatement(const ListingQuery &query, Progress &progress)
{
    dfechaini = query.start;
    const QList<QVariantList> days = attendance::AttendanceListingStore(oSqlopciones).condensedDays(query);
    // The bars move in two steps, not by row: 50 when the query is back, 100 when the rows are
    // built.
    progress.advance(50);
    m_bar->setValue(50);
    QList<QVariantList> rows = attendance::condensedRows(days);
    progress.advance(100);
    m_bar->setValue(100);
    return rows;
}

void TListCondensado::fajustar()
{
    grid()->resize(static_cast<int>(1101.0 * width() / 1124.0), static_cast<int>(501.0 * height() / 651.0));
}

QString TListCondensado::fexportar()
{
    return exportGrid(listingExport(ExportKind::ResumenCondensado, settings().statusText));
}

QString TListCondensado::fplanicarep()
{
    return exportGrid(listingExport(ExportKind::ResumenPlanilla, settings().statusText));
}

ListingSettings TListHorasEx::listingSettings()
{
    ListingSettings s = condensedSettings();
    s.windowCaption = QStringLiteral("Listado de Horas Extra");
    s.titlePrefixes = {QStringLiteral("LHORE")};
    return s;
}

TListHorasEx::TListHorasEx(const ReportContext &context, QWidget *parent)
    : TListCondensado(listingSettings(), context, parent)
{
}

ListingSettings TListHorasExSem::listingSettings()
{
    ListingSettings s = condensedSettings();
    s.windowCaption = QStringLiteral("Listados Semanales  ");
    // A difference in days, not a count: from the 1st to the 7th is 6, the same limit that
    // mProcesar tests.
    s.maxDays = 6;
    s.printCode = QStringLiteral("LSEMA1");
    s.specialPrefix = QStringLiteral("LSEMA");
    s.specialByTitle = true;
    s.specialDesign = true;
    return s;
}

TListHorasExSem::TListHorasExSem(const ReportContext &context, QWidget *parent)
    : TListCondensado(listingSettings(), context, parent)
{
    // After the pattern's own handler, which moves the end 30 days on.
    connect(fechaIni(), &QDateEdit::dateChanged, this, &TListHorasExSem::FechainiChange);
    // Sections count from 0 and the handler names from 1, so section 1, the date, goes to
    // AmensualColumn2HeaderClick. Clicks on sections other than these three do nothing here.
    connect(grid()->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        if (section == 1)
            AmensualColumn2HeaderClick();
        else if (section == 2)
            AmensualColumn3HeaderClick();
        else if (section == 3)
            AmensualColumn4HeaderClick();
    });
}

// Qt calls slots in the order of their connection, so the end set here is the one that stands: a
// start on 3 March gives 9 March.
void TListHorasExSem::FechainiChange(const QDate &date)
{
    if (date.isValid())
        fechaFin()->setDate(date.addDays(6));
}

void TListHorasExSem::mProcesar()
{
    const QDate start = fechaIni()->date(), end = fechaFin()->date();
    // While a load runs this check is passed over, so that the shared mProcesar can give its
    // waiting message. Otherwise the 1st to the 8th, a difference of 7, is refused before any
    // query.
    if (!lproceso && start.isValid() && end.isValid() && start.daysTo(end) > 6) {
        msgInfo(QStringLiteral("Considere que Reporte Semanal es de 7 dias maximo"), QStringLiteral("Aviso"));
        return;
    }
    TListCondensado::mProcesar();
}

namespace {
// Reorders the stored rows themselves and only then refreshes the grid, which has to be told that
// its rows have moved.
void sortGrid(TListadoBase &form, attendance::WeekOrder order)
{
    attendance::sortWeekRows(form.core().rows(), order);
    attendance::refreshGrid(form);
}
} // namespace

void TListHorasExSem::AmensualColumn2HeaderClick()
{
    sortGrid(*this, attendance::WeekOrder::Fecha);
}

void TListHorasExSem::AmensualColumn3HeaderClick()
{
    sortGrid(*this, attendance::WeekOrder::Dni);
}

void TListHorasExSem::AmensualColumn4HeaderClick()
{
    sortGrid(*this, attendance::WeekOrder::Nombre);
}

} // namespace velmor::reports
