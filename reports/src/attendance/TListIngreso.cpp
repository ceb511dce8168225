/*
 * Shows the punches of each employee and day with four, six or eight punch columns, and prints or
 * exports them. The first showEvent runs mCargaInicial, which adds the report menu, sets the
 * default choices and raises m_loaded; until then the radio buttons have no effect on the grid. A
 * load goes from mProcesar through TListadoBase into runStatement, which leaves its outcome in
 * m_ran, m_failed and m_active for mProcesar to act on. The export takes its columns from the
 * radio buttons, not from what the grid hides.
 */
#include "TListIngreso.h"

#include "AttendanceListingStore.h"
#include "AttendanceRows.h"
#include "ListingForms.h"
#include "ReportCatalogue.h"
#include "ui/MessageService.h"
#include "exports/HtmlExport.h"

#include <QAction>
#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>

namespace velmor::reports {

namespace {

// Grid columns 20 to 23 (the fifth to eighth punches) in the grid's own numbering.
constexpr int kFifthPunch = 19;

QStringList titlesWithPrefix(const QList<ReportRow> &rows, const QString &prefix)
{
    QStringList titles;
    for (const ReportRow &r : reportsWithPrefix(rows, prefix))
        titles.append(r.title);
    return titles;
}

} // namespace

ListingSettings TListIngreso::listingSettings()
{
    ListingSettings s;
    s.windowCaption = QStringLiteral("Listado de Ingreso");
    s.statusText = QStringLiteral("Reporte de Marcas de Ingresos y Salidas");
    s.filterCaption = QStringLiteral(" Filtro Especial");
    s.processHint = QStringLiteral("Procesar Datos");
    s.waitText = QStringLiteral("Cargando Marcaciones...");
    s.helpTopic = QStringLiteral("Reportes marcas de asistencia");
    s.helpCaption = QStringLiteral("Ayuda Reporte de Marcas de Asistencia");
    s.specialPrefix = QStringLiteral("RELINGR");
    s.specialByTitle = true;
    s.columns = {"Dia",     "Fecha",   "DNI",     "Nombre",   "Entrada",  "Ingreso",  "Salida",
                 "Ingreso", "Salida",  "Empresa", "Grupo",    "H/Trab.",  "H. 25%",   "H 35% ",
                 "H 100%",  "T H/Ext", "Observaciones", "Tard", "horario", "Ingreso", "Salida",
                 "Ingreso", "Salida",  "Column24", "Column25", "Column26"};
    // Hides positions 17 to 25, from Tard to Column26. mMarcas later switches 19 to 22 only, so it
    // never brings back the other five.
    for (int c = 17; c < 26; ++c)
        s.hiddenColumns.append(c);
    s.titlePrefixes = {QStringLiteral("LINGI")};
    s.titleInHeader = true;
    s.print.previewTitle = QStringLiteral("Reporte de Marcas de Ingresos y Salidas");
    s.print.fields = attendance::attendanceFields();
    s.print.concepts = true;
    s.print.functions = true;
    return s;
}

TListIngreso::TListIngreso(const ReportContext &context, QWidget *parent)
    : TListadoBase(listingSettings(), context, parent)
{
    auto *marcas = new QGroupBox(QStringLiteral("Marcas"), this);
    auto *marcasLayout = new QHBoxLayout(marcas);
    const char *marcasText[] = {"4 marcas", "6 marcas", "8 marcas"};
    auto *marcasGroup = new QButtonGroup(this);
    for (int i = 0; i < 3; ++i) {
        m_marcas[i] = new QRadioButton(QString::fromLatin1(marcasText[i]), marcas);
        marcasLayout->addWidget(m_marcas[i]);
        marcasGroup->addButton(m_marcas[i]);
        // toggled fires for the button going off as well as for the one coming on; testing on
        // makes a change of choice run mMarcas once, and m_loaded keeps the initial setChecked
        // quiet.
        connect(m_marcas[i], &QRadioButton::toggled, this, [this](bool on) {
            if (on && m_loaded)
                mMarcas();
        });
    }
    // Read only by the spreadsheet export.
    auto *modo = new QGroupBox(QStringLiteral("Modo"), this);
    auto *modoLayout = new QHBoxLayout(modo);
    auto *modoGroup = new QButtonGroup(this);
    const char *modoText[] = {"Modo 1", "Modo 2", "Modo 3"};
    for (int i = 0; i < 3; ++i) {
        m_modos[i] = new QRadioButton(QString::fromLatin1(modoText[i]), modo);
        modoLayout->addWidget(m_modos[i]);
        modoGroup->addButton(m_modos[i]);
    }
    // With the box hidden, the mode stays at the first button, checked in mCargaInicial, unless
    // code changes it through modo1 or modo2.
    modo->setVisible(false);
    auto *row = new QHBoxLayout;
    row->addWidget(marcas);
    row->addWidget(modo);
    row->addStretch(1);
    attendance::addControlRow(*this, row);

    if (QLabel *label = attendance::totalLabel(*this))
        label->setText(QStringLiteral("Personal Activo"));
    totalEdit()->setEnabled(false);
    grid()->setStyleSheet(QStringLiteral("QTableView { color: navy; font: bold 9pt \"Arial\"; }"));
    connect(grid(), &QTableView::doubleClicked, this, [this] { majustardata(); });
}

void TListIngreso::showEvent(QShowEvent *event)
{
    // mCargaInicial raises m_loaded, so the setup runs on the first show only and a later one
    // keeps the user's choice of columns.
    const bool first = !m_loaded;
    TListadoBase::showEvent(event);
    if (first)
        mCargaInicial();
}

void TListIngreso::mCargaInicial()
{
    addReportesMenu();
    m_modos[0]->setChecked(true);
    m_marcas[0]->setChecked(true);
    // Raised after the two setChecked calls, so that their toggled signals are ignored, and before
    // mMarcas, which is then called once by hand to apply the default.
    m_loaded = true;
    mMarcas();
}

void TListIngreso::addReportesMenu()
{
    // Without a LINGI row no menu is made, and reportesAction and reportesMenu go on returning
    // null.
    if (reportsWithPrefix(core().context().ADATAREP, QStringLiteral("LINGI")).isEmpty())
        return;
    m_reportesMenu = new QMenu(this);
    // The title is captured by value because the menu item is triggered long after this loop has
    // ended.
    for (const QString &title : titlesWithPrefix(core().context().ADATAREP, QStringLiteral("LINGE")))
        connect(m_reportesMenu->addAction(title), &QAction::triggered, this, [this, title] { mImprimir1(title, false); });
    // The new button goes in front of the print item, found by its exact text with both spaces. If
    // none matches, before stays null and Qt puts the action at the end.
    QAction *before = nullptr;
    for (QAction *a : toolBar()->actions())
        if (a->text() == QLatin1String(" Imprimir "))
            before = a;
    m_reportes = new QAction(QStringLiteral("Reportes"), this);
    m_reportes->setToolTip(QStringLiteral("Reportes de Marcas de ingreso"));
    m_reportes->setMenu(m_reportesMenu);
    toolBar()->insertAction(before, m_reportes);
    // Opens the menu at the first click; in its default mode a tool button shows the menu only
    // after being held down.
    if (auto *button = qobject_cast<QToolButton *>(toolBar()->widgetForAction(m_reportes)))
        button->setPopupMode(QToolButton::InstantPopup);
}

void TListIngreso::mMarcas()
{
    // Number of extra punch columns to show: for 6 marcas it is 2, so columns 19 and 20 appear
    // while 21 and 22 are hidden.
    const int shown = m_marcas[2]->isChecked() ? 4 : m_marcas[1]->isChecked() ? 2 : 0;
    for (int c = 0; c < 4; ++c)
        grid()->setColumnHidden(kFifthPunch + c, c >= shown);
    fitGrid();
    if (!m_loaded)
        return;
    if (shown == 2)
        msgInfo(QStringLiteral("Las 2 columnas estan al final de la tabla"));
    else if (shown == 4)
        msgInfo(QStringLiteral("Las 4 columnas estan al final de la tabla"));
}

void TListIngreso::mProcesar()
{
    m_ran = false;
    TListadoBase::mProcesar();
    // Tested once the base call has returned, so that fsalir is not called from inside the running
    // load.
    if (m_failed) {
        fsalir();
        return;
    }
    // If no query ran, the total of the previous load is left as it was.
    if (m_ran)
        totalEdit()->setText(QStringLiteral("%1").arg(m_active, 5));
}

QList<QVariantList> TListIngreso::runStatement(const ListingQuery &query, Progress &progress)
{
    m_ran = true;
    nProceso = 0;
    dfechaini = query.start;
    dfechafin = query.end;
    return attendance::trappedLoad(
        [&] {
            // Both queries sit inside the callable, so trappedLoad covers the employee count as
            // well as the days.
            attendance::AttendanceListingStore store(oSqlopciones);
            m_active = store.activeEmployees(query);
            const QList<QVariantList> days = store.attendanceDays(query);
            progress.advance(50);
            QList<QVariantList> rows = attendance::attendanceRows(days);
            progress.advance(100);
            return rows;
        },
        QStringLiteral("Error al conectar con la base de datos"), m_failed);
}

void TListIngreso::mImprimir1(const QString &caption, bool special)
{
    if (core().rows().isEmpty())
        return;
    if (special) {
        mEspecial(caption);
        return;
    }
    // A title that is not found in the catalogue prints nothing and gives no message.
    const ReportRow *row = findReportByTitle(core().context().ADATAREP, caption);
    if (!row)
        return;
    core().print(row, settings().print, headerFor(*row), this);
}

void TListIngreso::majustardata()
{
    msgInfo(QStringLiteral("Ingresando a Modo de ajuste de datos del Periodo "), QStringLiteral("Aviso "));
}

QString TListIngreso::mExportar()
{
    // Only the first mode is told apart: the second and the third both give the export with
    // intervals.
    const int marcas = m_marcas[2]->isChecked() ? 8 : m_marcas[1]->isChecked() ? 6 : 4;
    return exportGrid(punchListingExport(m_modos[0]->isChecked(), marcas));
}

} // namespace velmor::reports
