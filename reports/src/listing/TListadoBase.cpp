/*
 * Runs the window that the listings share, from the choice of period and filters to the grid, the
 * prints and the export. The constructor builds the controls and fills the combos; the first show
 * builds the tool bar and sets the dates. mProcesar turns the controls into a ListingQuery, has
 * the ListingCore call runStatement with it, and copies the resulting rows to the ListingModel.
 * Prints and export take the core's rows, while the model and its filter proxy only feed the grid.
 * A listing adapts this through its ListingSettings and by overriding methods such as runStatement
 * and headerFor.
 */
#include "TListadoBase.h"

#include "ListingModel.h"
#include "ReportCatalogue.h"
#include "dialogs/WaitWindow.h"
#include "exports/HtmlExport.h"
#include "ui/OpeningSize.h"

#include <algorithm>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QSortFilterProxyModel>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmor::reports {

namespace {

// Each text is both the first item of its combo and the mark by which currentQuery sees that
// nothing was chosen, so filling and reading must share the same constant.
const QString kSeleccioneEmpresa = QStringLiteral("Seleccione Empresa");
const QString kSeleccioneGrupo = QStringLiteral("Seleccione Grupo");
const QString kSeleccioneOpcion = QStringLiteral("Seleccione Opcion");

bool hasHelpTopic(const ReportContext &c, const QString &topic)
{
    if (topic.isEmpty())
        return false;
    for (const QString &t : c.AAYUDAS)
        if (t.toUpper() == topic.toUpper())
            return true;
    return false;
}

} // namespace

// The core keeps a reference to the context passed in here, so the caller's object must outlive
// the form. The tool bar is still empty after construction; mCrearCabecera fills it on the first
// show.
TListadoBase::TListadoBase(const ListingSettings &settings, const ReportContext &context, QWidget *parent)
    : QDialog(parent), oSqlopciones(this), m_settings(settings), m_context(context), m_core(context, settings.maxDays),
      m_wait(std::make_unique<WaitOnProgress>())
{
    m_progress = m_wait.get();
    mcreateform();
    mCargare();
}

TListadoBase::~TListadoBase() = default;

void TListadoBase::mcreateform()
{
    setWindowTitle(m_context.CVERSION + QStringLiteral(" - ") + m_settings.windowCaption);

    m_toolBar = new QToolBar(this);
    m_empresa = new QComboBox(this);
    m_grupo = new QComboBox(this);
    m_opcion = new QComboBox(this);
    for (QComboBox *c : {m_empresa, m_grupo, m_opcion}) {
        c->setEditable(false); // typed characters are ignored
        c->setMinimumContentsLength(20);
    }
    m_fechaIni = new QDateEdit(this);
    m_fechaFin = new QDateEdit(this);
    for (QDateEdit *d : {m_fechaIni, m_fechaFin}) {
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setCalendarPopup(true);
    }
    // From here on every change of the start date, by the user or by code, also moves the end
    // date.
    connect(m_fechaIni, &QDateEdit::dateChanged, this, &TListadoBase::FechainiChange);
    m_filter = new QCheckBox(m_settings.filterCaption, this);
    connect(m_filter, &QCheckBox::toggled, this, &TListadoBase::fcambiar);
    m_total = new QLineEdit(this);
    m_total->setReadOnly(true);
    m_total->setMaximumWidth(80);
    // Room for a five-digit count where the filters crowd the row.
    m_total->setMinimumWidth(m_total->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 16);
    m_total->setAlignment(Qt::AlignRight);

    // The company, group and option lists on a row of their own: an entry of each (a name
    // of 25 characters and its code) reads whole, which beside the period they could not.
    auto *choices = new QHBoxLayout;
    choices->addWidget(m_empresa);
    choices->addWidget(m_grupo);
    choices->addWidget(m_opcion);
    choices->addStretch(1);
    auto *filters = new QHBoxLayout;
    filters->addWidget(new QLabel(tr("Fecha de Inicio"), this));
    filters->addWidget(m_fechaIni);
    filters->addWidget(new QLabel(tr("Fecha Final "), this));
    filters->addWidget(m_fechaFin);
    filters->addWidget(m_filter);
    filters->addStretch(1);
    filters->addWidget(new QLabel(tr("Total "), this));
    filters->addWidget(m_total);

    m_model = new ListingModel(m_settings.columns, this);
    m_proxy = new QSortFilterProxyModel(this);
    m_proxy->setSourceModel(m_model);
    // Key column -1 makes the filter search every column, the hidden ones included. It narrows
    // only what the grid shows: the total, the prints and the export still cover the full result.
    m_proxy->setFilterKeyColumn(-1);
    m_proxy->setFilterCaseSensitivity(Qt::CaseInsensitive);
    m_grid = new QTableView(this);
    m_grid->setModel(m_proxy);
    // The rows stay in the order the statement gave them, which is also the order they are printed
    // in.
    m_grid->setSortingEnabled(false);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int c : m_settings.hiddenColumns)
        m_grid->setColumnHidden(c, true);
    m_filterEdit = new QLineEdit(this);
    m_filterEdit->setPlaceholderText(tr("Filtrar"));
    m_filterEdit->setVisible(false);
    connect(m_filterEdit, &QLineEdit::textChanged, m_proxy, &QSortFilterProxyModel::setFilterFixedString);

    m_statusBar = new QStatusBar(this);
    m_statusBar->showMessage(m_settings.statusText);
    m_statusBar->setSizeGripEnabled(false);

    auto *layout = new QVBoxLayout(this);
    // Set as the menu bar, the tool bar takes no index in the layout. The filters are therefore
    // item 0, and a listing can insert its own controls at 1.
    layout->setMenuBar(m_toolBar);
    // One item of the form's layout, so the listings' own rows still go right below it.
    auto *selection = new QVBoxLayout;
    selection->addLayout(choices);
    selection->addLayout(filters);
    layout->addLayout(selection);
    layout->addWidget(m_filterEdit);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_statusBar);
    // Each listing shows its columns at the width of their captions and first rows, from
    // the empty grid it opens with on, and never narrower than the widths it gives.
    connect(m_model, &QAbstractItemModel::modelReset, this, &TListadoBase::fitGrid);
    fitGrid();
    openAt(*this, QSize(1240, 640));
}

void TListadoBase::mCargare()
{
    const struct {
        QComboBox *combo;
        const QString &seleccione;
        const QStringList &granted;
    } combos[] = {{m_empresa, kSeleccioneEmpresa, m_context.AEMPRESAG},
                  {m_grupo, kSeleccioneGrupo, m_context.AGRUPOG},
                  {m_opcion, kSeleccioneOpcion, m_context.AOPCIONG}};
    for (const auto &c : combos) {
        c.combo->clear();
        c.combo->addItems(ListingCore::comboItems(c.seleccione, c.granted));
        // Index 1 is the first granted entry, after the "Seleccione" item. With LFIR set, or with
        // nothing granted, the combo starts at 0, which means no filter; the second test also
        // avoids choosing an entry that is not there.
        c.combo->setCurrentIndex(m_context.LFIR || c.granted.isEmpty() ? 0 : 1);
    }
}

// The columns are fitted first and then raised to the configured widths, which act as minimums: a
// column fitted to 60 with 80 configured ends at 80, one fitted to 120 stays. Before the form is
// visible only the widths are set, and showEvent does the widening.
void TListadoBase::fitGrid()
{
    fitColumns(*m_grid);
    for (int c = 0; c < m_settings.columnWidths.size(); ++c)
        m_grid->setColumnWidth(c, std::max(m_grid->columnWidth(c), m_settings.columnWidths.at(c)));
    if (isVisible())
        widenToColumns();
}

// A grid whose columns are wider than the form widens it, as far as the screen has room:
// a grid wider than the screen scrolls.
void TListadoBase::widenToColumns()
{
    const QScreen *shown = screen();
    if (!shown)
        return;
    // The widest client area that fits the screen: the window frame is taken off, so 1920
    // available pixels and 16 of frame leave 1904.
    const int most = shown->availableGeometry().width() - (frameGeometry().width() - width());
    // The grid's own parts (row numbers, scroll bars) change as it widens: measured again
    // after each step.
    for (int step = 0; step < 3; ++step) {
        // The pixels of the columns that do not fit: columns of 1500 in a viewport of 1200 give
        // 300, so a form 1240 wide grows to 1540, or to the screen's limit if that is less.
        const int over = m_grid->horizontalHeader()->length() - m_grid->viewport()->width();
        if (over <= 0 || width() >= most)
            return;
        resize(std::min(width() + over, most), height());
        // The grid takes the new width at once, not at the next pass of the event loop.
        if (QLayout *rows = layout()) {
            rows->invalidate();
            rows->activate();
        }
    }
}

void TListadoBase::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    widenToColumns();
    // Only the first show sets the dates and builds the tool bar. A form hidden and shown again
    // keeps the period the user chose.
    if (!m_shown) {
        m_shown = true;
        mFechas();
    }
}

void TListadoBase::mFechas()
{
    mCrearCabecera();
    const QDate today = QDate::currentDate();
    // The start goes first because changing it rewrites the end date. On 31 March this gives 1 to
    // 31 March, 30 days apart, the longest period a limit of 30 accepts.
    m_fechaIni->setDate(today.addDays(-30));
    m_fechaFin->setDate(today);
}

void TListadoBase::mCrearCabecera()
{
    m_toolBar->clear();
    QAction *procesar = m_toolBar->addAction(QStringLiteral(" Procesar "));
    procesar->setToolTip(m_settings.processHint);
    connect(procesar, &QAction::triggered, this, &TListadoBase::mProcesar);

    const QList<PrintChoice> choices = printChoices();
    QAction *imprimir = m_toolBar->addAction(QStringLiteral(" Imprimir "));
    imprimir->setToolTip(QStringLiteral("Imprime el reporte"));
    // One report prints straight from the button. Several reports, or a listing that picks them by
    // title prefix, get a menu, even if the prefixes match just one.
    if (choices.size() > 1 || !m_settings.titlePrefixes.isEmpty()) {
        m_printMenu = new QMenu(this);
        // The item keeps only its index, and mImprimir builds the choices again when it is
        // clicked, so printChoices must return the same order each time.
        for (int i = 0; i < choices.size(); ++i)
            connect(m_printMenu->addAction(choices[i].caption), &QAction::triggered, this, [this, i] { mImprimir(i); });
        imprimir->setMenu(m_printMenu);
        // InstantPopup opens the menu on a press of the button itself; the action has no handler
        // of its own in this branch.
        if (auto *button = qobject_cast<QToolButton *>(m_toolBar->widgetForAction(imprimir)))
            button->setPopupMode(QToolButton::InstantPopup);
    } else {
        connect(imprimir, &QAction::triggered, this, [this] { mImprimir(0); });
    }

    const QStringList specials = specialCaptions();
    if (!specials.isEmpty()) {
        m_specialMenu = new QMenu(this);
        // n counts from 1 because it becomes the number in the special report's code. Listings
        // with specialByTitle use the caption instead, which is then the report's title.
        for (int n = 1; n <= specials.size(); ++n) {
            const QString caption = specials[n - 1];
            connect(m_specialMenu->addAction(caption), &QAction::triggered, this, [this, n, caption] {
                if (m_settings.specialByTitle)
                    mEspecial(caption);
                else
                    mReporteEspecializado(n);
            });
        }
        m_specialAction = m_toolBar->addAction(QStringLiteral("Especiales"));
        m_specialAction->setToolTip(QStringLiteral("Reportes Especiales"));
        m_specialAction->setMenu(m_specialMenu);
        if (auto *button = qobject_cast<QToolButton *>(m_toolBar->widgetForAction(m_specialAction)))
            button->setPopupMode(QToolButton::InstantPopup);
    }

    // The help item appears only if the context lists this topic; case makes no difference.
    if (hasHelpTopic(m_context, m_settings.helpTopic)) {
        m_helpAction = m_toolBar->addAction(QStringLiteral(" Ayuda "));
        connect(m_helpAction, &QAction::triggered, this, &TListadoBase::fAyuda);
    }
    QAction *salir = m_toolBar->addAction(QStringLiteral(" Salir "));
    connect(salir, &QAction::triggered, this, &TListadoBase::fsalir);
}

// The end always lands 30 days after the new start, replacing an end date set earlier, so a
// shorter period has to be chosen start first. A start of 1 March gives 31 March.
void TListadoBase::FechainiChange(const QDate &date)
{
    if (date.isValid())
        m_fechaFin->setDate(ListingCore::endForStart(date));
}

void TListadoBase::fcambiar(bool on)
{
    m_filterEdit->setVisible(on);
    // Clearing the text also clears the proxy's filter through textChanged. Without it, rows would
    // stay hidden by a filter the user can no longer see.
    if (!on)
        m_filterEdit->clear();
}

ListingQuery TListadoBase::currentQuery() const
{
    ListingQuery q;
    q.start = m_fechaIni->date();
    q.end = m_fechaFin->date();
    q.empresa = ListingCore::filterCode(m_empresa->currentText(), kSeleccioneEmpresa);
    q.grupo = ListingCore::filterCode(m_grupo->currentText(), kSeleccioneGrupo);
    q.opcion = ListingCore::filterCode(m_opcion->currentText(), kSeleccioneOpcion);
    return q;
}

void TListadoBase::mProcesar()
{
    const ListingQuery query = currentQuery();
    // The period is tested before the grid is emptied, so a refused one leaves the earlier result
    // on screen and in the core.
    if (!ListingCore::periodAccepted(query.start, query.end, m_settings.maxDays)) {
        // The core was built with the same limit, so it refuses too and shows the message. It
        // returns before calling the statement, which is why an empty one can be passed.
        m_core.procesar(query, {}, *m_progress); // says why
        return;
    }
    m_model->setRows({});
    // The form is disabled while the statement runs, so the user cannot start a second run or
    // change the filters halfway.
    setEnabled(false);
    // The number of rows is not known yet, so 100 is only a starting length; a runStatement that
    // knows its count calls begin again with it.
    m_progress->begin(m_settings.waitText, 100);
    m_core.procesar(query, [this](const ListingQuery &q, Progress &p) { return runStatement(q, p); }, *m_progress);
    m_progress->end();
    setEnabled(true);
    m_model->setRows(m_core.rows());
    m_total->setText(m_core.totalText());
}

void TListadoBase::setColumnCaptions(const QStringList &captions)
{
    m_model->setCaptions(captions);
}

// With title prefixes, there is one choice for each catalogue row whose code starts with one of
// them, and the list may be empty. Otherwise there is exactly one choice, for printCode.
QList<PrintChoice> TListadoBase::printChoices() const
{
    QList<PrintChoice> out;
    if (!m_settings.titlePrefixes.isEmpty()) {
        for (const ReportRow &r : m_context.ADATAREP) {
            const QString code = r.code.trimmed().toUpper();
            for (const QString &prefix : m_settings.titlePrefixes) {
                if (code.startsWith(prefix.toUpper())) {
                    out.append(PrintChoice{r.title, findReportByTitle(m_context.ADATAREP, r.title), m_settings.print});
                    // Stops at the first matching prefix, so a row that fits two of them, such as
                    // "ABC01" with "AB" and "ABC", is offered once.
                    break;
                }
            }
        }
        return out;
    }
    const ReportRow *row = findReportByCode(m_context.ADATAREP, m_settings.printCode);
    // If the catalogue lacks the code, the choice still exists, with the code as its caption and a
    // null row; printChoice then does nothing.
    out.append(PrintChoice{row ? row->title : m_settings.printCode, row, m_settings.print});
    return out;
}

HeaderDataSet TListadoBase::headerFor(const ReportRow &row) const
{
    HeaderDataSet h = m_core.header();
    if (m_settings.titleInHeader)
        h.appendTitle(row.title);
    return h;
}

// Does nothing here. Both print paths call it once they have rows and a report, and before the
// header is built, so changes it makes to the core's rows or to the settings used by the header
// reach the print.
void TListadoBase::beforePrint(const PrintChoice &) {}

void TListadoBase::printChoice(const PrintChoice &choice)
{
    if (m_core.rows().isEmpty() || !choice.row)
        return;
    beforePrint(choice);
    // The grid is filled again after beforePrint so that it shows the same rows as the print.
    m_model->setRows(m_core.rows());
    // A failed print closes the form; any other outcome leaves it open with its rows.
    if (m_core.print(choice.row, choice.how, headerFor(*choice.row), this) == PrintOutcome::Failed)
        fsalir();
}

void TListadoBase::mImprimir(int choice)
{
    const QList<PrintChoice> choices = printChoices();
    if (choice >= 0 && choice < choices.size())
        printChoice(choices[choice]);
}

QStringList TListadoBase::specialCaptions() const
{
    if (!m_settings.specialByTitle)
        return m_core.specialCaptions(m_settings.specialPrefix);
    QStringList titles;
    for (const ReportRow &r : m_core.specialRows(m_settings.specialPrefix))
        titles.append(r.title);
    return titles;
}

void TListadoBase::printSpecial(const ReportRow *row)
{
    if (m_core.rows().isEmpty() || !row)
        return;
    // A copy, so that the changes for special reports do not touch the settings the normal prints
    // use.
    ListingPrint how = m_settings.print;
    if (!m_settings.specialTrapped)
        how.errorText.clear(); // special prints run outside the form's error trap
    how.design = m_settings.specialDesign;
    PrintChoice choice{row->title, row, how};
    beforePrint(choice);
    if (m_core.print(row, how, headerFor(*row), this) == PrintOutcome::Failed)
        fsalir();
}

// By position, item n is the nth row found for the prefix; otherwise it is the row whose code
// carries the number n. With codes ending in 001 and 003, item 2 prints 003 by position, but by
// number it looks for 002 and prints nothing.
void TListadoBase::mReporteEspecializado(int n)
{
    if (m_settings.specialByPosition) {
        const QList<ReportRow> rows = m_core.specialRows(m_settings.specialPrefix);
        if (n >= 1 && n <= rows.size())
            printSpecial(findReportByCode(m_context.ADATAREPS, rows[n - 1].code));
        return;
    }
    printSpecial(m_core.specialRow(m_settings.specialPrefix, n));
}

void TListadoBase::mEspecial(const QString &caption)
{
    printSpecial(findReportByTitle(m_context.ADATAREPS, caption));
}

void TListadoBase::fAyuda()
{
    // openHelp is optional: calling an empty std::function would throw.
    if (m_context.openHelp)
        m_context.openHelp(parentWidget(), m_settings.helpTopic, m_settings.helpCaption);
}

void TListadoBase::fsalir()
{
    close();
}

// Closing the visible dialog, by " Salir ", Escape or the window's button, ends here through
// QDialog's reject, so this is the place for cleaning up. mCerrar runs first, while the database
// connection is still open.
void TListadoBase::done(int result)
{
    mCerrar();
    oSqlopciones.mDesconectar();
    QDialog::done(result);
}

// Exports the core's rows, so an active grid filter does not shorten the file.
QString TListadoBase::exportGrid(const ListingExport &e)
{
    return writeListingExport(e, m_core.rows(), exportFolder(), m_progress);
}

} // namespace velmor::reports
