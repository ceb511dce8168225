/*
 * Shows the staff the signed-in operator may see and starts the work on them: adding, editing and
 * removing employees, punch review and reports. mCargar reads the rows from the store, drops the
 * ones to be left out and fills the model, which the grid shows through a sorting and filtering
 * proxy. A change of current row leads to showRow, which fills the side panel, the photo and the
 * revision days. Methods pass source rows to each other, so a grid position must be mapped through
 * the proxy first. Many steps run inside trap, which closes the form on an exception.
 */
#include "TPERSONAL.h"

#include "Foredicionpersonal.h"
#include "StaffListModel.h"

#include "ProgramReportContext.h"
#include "ReportCatalogue.h"
#include "app/ProgramVariables.h"
#include "dialogs/FormBackground.h"
#include "dialogs/FormLife.h"
#include "dialogs/WaitWindow.h"
#include "log/StepFailure.h"
#include "mainwindow/FormOpeners.h"
#include "mainwindow/PunchReviewRequest.h"
#include "ui/HelpService.h"
#include "ui/MessageService.h"
#include "ui/OpeningSize.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QSortFilterProxyModel>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QToolBox>
#include <QVBoxLayout>

#include <stdexcept>

namespace velmor {

namespace {

// The same key serves the test for a registered opener and the call that opens the form, so the
// button and mAjustar cannot disagree.
const QString kPunchReviewForm = QStringLiteral("TIngresysali");

// The filter bar searches every column but the badge number.
class StaffFilter : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    // The proxy keeps its earlier verdict on each row until told otherwise, so the new text takes
    // effect only through the invalidation.
    void setNeedle(const QString &needle)
    {
        m_needle = needle;
        invalidateRowsFilter();
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex &parent) const override
    {
        const QString &needle = m_needle;
        if (needle.isEmpty())
            return true;
        // The columns are those of the source model, so a column hidden in the grid can still make
        // a row match. One matching cell is enough.
        for (int c = 0; c < sourceModel()->columnCount(); ++c) {
            if (c == StaffListModel::kFotocheckColumn)
                continue;
            if (sourceModel()->index(row, c, parent).data().toString().contains(needle, Qt::CaseInsensitive))
                return true;
        }
        return false;
    }

private:
    QString m_needle;
};

QPixmap noPicture()
{
    QPixmap pixmap;
    pixmap.loadFromData(placeholderPicture());
    return pixmap;
}

QString dmy(const QDate &d)
{
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace

// Builds the controls, then connects them, and loads the list last. The starting dates and the
// ticked active box are set before the connections exist, so they neither trigger a load nor move
// the end date.
TPERSONAL::TPERSONAL(QWidget *owner) : QDialog(owner), m_context(reports::programReportContext())
{
    setObjectName(QStringLiteral("TPERSONAL"));
    setWindowTitle(QStringLiteral("Mantenimiento de Personal"));
    applyFormBackground(this);
    // mNuevo and mEditar hand this function to the employee form helpers, so whatever is stored
    // here decides how both dialogs are run.
    m_runDialog = [](QDialog &d) { execForm(d); };

    auto *layout = new QVBoxLayout(this);
    // Needs the layout created just above, because the menu bar and the tool bar are put into it.
    // Calling it before the body is added keeps the tool bar on top.
    buildMenus();

    auto *body = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    auto *filters = new QHBoxLayout;
    m_filtro = new QCheckBox(QStringLiteral("Activar Filtro"), this);
    m_filterEdit = new QLineEdit(this);
    m_filterEdit->hide();
    auto *special = new QGroupBox(QStringLiteral("Filtros Especiales"), this);
    auto *specialRow = new QHBoxLayout(special);
    m_cumple = new QCheckBox(QString::fromUtf8("Mostrar Cumpleaños"), special);
    specialRow->addWidget(m_cumple);
    auto *period = new QGroupBox(QStringLiteral("Periodo a Evaluar"), this);
    auto *periodRow = new QFormLayout(period);
    m_fechaIni = new QDateEdit(QDate::currentDate().addDays(-30), period);
    m_fechaFin = new QDateEdit(QDate::currentDate(), period);
    for (QDateEdit *d : {m_fechaIni, m_fechaFin}) {
        d->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
        d->setCalendarPopup(true);
    }
    periodRow->addRow(QStringLiteral("Fecha Inicio"), m_fechaIni);
    periodRow->addRow(QStringLiteral("Fecha Final"), m_fechaFin);
    m_soloActivos = new QCheckBox(QStringLiteral("Solo Personal Activo"), this);
    m_soloActivos->setChecked(true);
    m_verImagen = new QCheckBox(QStringLiteral("Ver imagen asociada"), this);
    auto *kind = new QGroupBox(QStringLiteral("Tipo de Proceso"), this);
    auto *kindRow = new QHBoxLayout(kind);
    m_revisionCheck = new QCheckBox(QStringLiteral("Revision"), kind);
    kindRow->addWidget(m_revisionCheck);
    auto *checks = new QVBoxLayout;
    checks->addWidget(m_filtro);
    checks->addWidget(m_soloActivos);
    checks->addWidget(m_verImagen);
    filters->addLayout(checks);
    filters->addWidget(special);
    filters->addWidget(period);
    filters->addWidget(kind);
    left->addLayout(filters);
    left->addWidget(m_filterEdit);

    m_model = new StaffListModel(this);
    m_proxy = new StaffFilter(this);
    m_proxy->setSourceModel(m_model);
    m_grid = new QTableView(this);
    m_grid->setModel(m_proxy);
    // The list keeps the store's order, by name, until the operator sorts by a column.
    m_grid->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    m_grid->setSortingEnabled(true);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QFont gridFont(QStringLiteral("Arial"), 9);
    gridFont.setBold(true);
    m_grid->setFont(gridFont);
    m_grid->horizontalHeader()->setMinimumHeight(36);
    m_grid->setColumnHidden(StaffListModel::kHiddenColumn, true);
    m_grid->setColumnHidden(StaffListModel::kBirthdayColumn, true);
    left->addWidget(m_grid, 1);
    body->addLayout(left, 3);

    m_panel = new QToolBox(this);
    auto page = [&](const QString &caption, const QStringList &labels) {
        auto *w = new QWidget(m_panel);
        auto *form = new QFormLayout(w);
        for (const QString &l : labels) {
            auto *edit = new QLineEdit(w);
            edit->setReadOnly(true);
            form->addRow(l, edit);
            // The running number keeps equal labels apart: the two telephone boxes become "Datos
            // Ubicacion/Telefono1" and "Datos Ubicacion/Telefono2". The order of appending matters
            // too, since showRow fills the boxes by position.
            m_fields.append({caption.trimmed() + QLatin1Char('/') + l + QString::number(m_fields.size()), edit});
        }
        m_panel->addItem(w, caption);
    };
    page(QStringLiteral("Datos Ubicacion "),
         {QStringLiteral("Direccion"), QStringLiteral("Telefono"), QStringLiteral("Telefono"), QStringLiteral("Email")});
    page(QStringLiteral("Documentacion "), {QStringLiteral("DNI"), QStringLiteral("Fotocheck"), QStringLiteral("Autogenerado"),
                                            QStringLiteral("Cusspp"), QStringLiteral("Cargo")});
    m_photo = new QLabel(m_panel);
    m_photo->setAlignment(Qt::AlignCenter);
    m_photo->setMinimumSize(160, 200);
    m_panel->addItem(m_photo, QStringLiteral("Fotografia"));
    m_revision = new RevisionListModel(this);
    m_revisionGrid = new QTableView(m_panel);
    m_revisionGrid->setModel(m_revision);
    m_revisionGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_revisionGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_panel->addItem(m_revisionGrid, QStringLiteral("Detalle"));
    body->addWidget(m_panel, 2);
    layout->addLayout(body, 1);

    auto *status = new QStatusBar(this);
    status->showMessage(QStringLiteral(" Mantenimiento de los Datos de Personal"));
    layout->addWidget(status);

    connect(m_filtro, &QCheckBox::toggled, this, [this](bool on) {
        m_filterEdit->setVisible(on);
        // Clearing the box emits textChanged, which empties the needle, so switching the filter
        // off brings all the loaded rows back.
        if (!on)
            m_filterEdit->clear();
    });
    connect(m_filterEdit, &QLineEdit::textChanged, this,
            [this](const QString &t) { static_cast<StaffFilter *>(m_proxy)->setNeedle(t.trimmed()); });
    connect(m_cumple, &QCheckBox::toggled, this,
            [this](bool on) { m_grid->setColumnHidden(StaffListModel::kBirthdayColumn, !on); });
    // Moving the start date always resets the end to 30 days later, for example 01-03 gives 31-03.
    // Changing the end date leaves the start alone.
    connect(m_fechaIni, &QDateEdit::dateChanged, this, [this](const QDate &d) { m_fechaFin->setDate(d.addDays(30)); });
    // The active test is made in mCargar and not in the proxy, so this box needs a fresh load from
    // the store.
    connect(m_soloActivos, &QCheckBox::toggled, this, [this] { mCargar(); });
    connect(m_verImagen, &QCheckBox::toggled, this, [this](bool on) {
        m_limagen = on;
        showRow(currentSourceRow());
    });
    // Must come after setModel on the grid, which installs a new selection model; a connection
    // made to an earlier one would not follow the rows on display.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &) { showRow(currentSourceRow()); });
    connect(m_grid, &QTableView::doubleClicked, this, [this] { mEditar(); });
    connect(m_revisionGrid, &QTableView::clicked, this, [this](const QModelIndex &i) { mDetalle(i.row()); });

    // An unreadable list ends the form here, before it is given its opening size. An empty list is
    // no failure: the form opens and showEvent tells the operator.
    if (!mCargar()) {
        endWhileBuilt(*this);
        return;
    }
    openAt(*this, QSize(1300, 680));
}

TPERSONAL::~TPERSONAL() = default;

// Access rises in steps: above 1 allows reports, above 2 adding, editing and adjusting, above 3
// removing. An operator of level 3 can therefore edit an employee but not remove one. mNuevo,
// mEditar, mAnular and mAjustar test the level again, as a disabled action does not stop other
// ways of calling them.
void TPERSONAL::buildMenus()
{
    const int level = globals().NNIVELACCESO;
    auto *menuBar = new QMenuBar(this);
    layout()->setMenuBar(menuBar);
    QMenu *archivo = menuBar->addMenu(QStringLiteral("&Archivo"));
    archivo->addAction(QStringLiteral("&Nuevo"), this, &TPERSONAL::mNuevo)->setEnabled(level > 2);
    archivo->addAction(QStringLiteral("&Editar"), this, &TPERSONAL::mEditar)->setEnabled(level > 2);
    archivo->addAction(QStringLiteral("Anu&lar"), this, &TPERSONAL::mAnular)->setEnabled(level > 3);
    QMenu *reportes = menuBar->addMenu(QStringLiteral("&Reportes"));
    reportes->addAction(QStringLiteral("&Ficha del Personal"), this, &TPERSONAL::mFicha)->setEnabled(level > 1);
    menuBar->addAction(QStringLiteral("&Salir"), this, &TPERSONAL::mSalir);

    m_listMenu = new QMenu(this);
    m_revisionMenu = new QMenu(this);
    m_specialMenu = new QMenu(this);
    auto *toolBar = new QToolBar(this);
    layout()->addWidget(toolBar);
    auto add = [&](const QString &text, const QString &tip, bool allowed, auto slot) {
        QAction *a = toolBar->addAction(text, this, slot);
        a->setToolTip(tip);
        a->setEnabled(allowed);
        m_toolActions.append(a);
        return a;
    };
    auto popup = [&](const QString &text, const QString &tip, QMenu *menu, bool allowed) {
        QAction *a = toolBar->addAction(text);
        a->setToolTip(tip);
        a->setMenu(menu);
        a->setEnabled(allowed);
        // The reports drop down under the button, as from its arrow.
        connect(a, &QAction::triggered, this, [toolBar, a, menu] {
            const QWidget *button = toolBar->widgetForAction(a);
            // The test is made at the click because the menus are still empty when the button is
            // built; buildPopups fills them when the form is first shown.
            if (!menu->isEmpty() && button)
                menu->popup(button->mapToGlobal(QPoint(0, button->height())));
        });
        m_toolActions.append(a);
        return a;
    };
    add(QStringLiteral("A&gregar"), QStringLiteral("Nuevo"), level > 2, &TPERSONAL::mNuevo);
    add(QStringLiteral("&Editar"), QStringLiteral("Editar"), level > 2, &TPERSONAL::mEditar);
    add(QStringLiteral("A&nular"), QStringLiteral("Anular"), level > 3, &TPERSONAL::mAnular);
    add(QStringLiteral("&Ficha"), QStringLiteral("Ficha"), level > 1, &TPERSONAL::mFicha);
    popup(QStringLiteral("Re&visar"), QStringLiteral("Revision"), m_revisionMenu, level > 1);
    add(QStringLiteral("A&justar"), QStringLiteral("Ajustar"), level > 2 && formOpeners().has(kPunchReviewForm),
        &TPERSONAL::mAjustar);
    popup(QStringLiteral("&Listar"), QStringLiteral("Listar"), m_listMenu, level > 1);
    m_specialAction = popup(QStringLiteral("Especiales"), QStringLiteral("Reportes Especiales"), m_specialMenu, true);
    add(QStringLiteral("&Salir"), QStringLiteral("Salir"), true, &TPERSONAL::mSalir);
    // Without help for this form the button is left out altogether, so action() returns null for
    // its text.
    if (helpAvailable(QStringLiteral("Personal")))
        add(QStringLiteral("A&yuda"), QStringLiteral("Ayuda del programa"), true,
            [this] { help()->show(QStringLiteral("Personal"), QStringLiteral("Ayuda del programa"), this); });
}

// Sorts the catalogue's reports into the three drop-down menus. They are cleared first, so a
// second call would not double the entries.
void TPERSONAL::buildPopups()
{
    trap(QStringLiteral("Error al cargar reportes"), [this] {
        m_listMenu->clear();
        m_revisionMenu->clear();
        m_specialMenu->clear();
        const QString level = QString::number(m_context.NNIVELACCESO);
        // A report is offered only at exactly the operator's level, not from that level upwards:
        // one marked 2 does not appear for an operator of level 3. A level that is not a number
        // counts as 0.
        auto offered = [&](const reports::ReportRow &r) {
            return r.active.trimmed() == QLatin1String("1") && r.level.trimmed().toInt() == m_context.NNIVELACCESO;
        };
        for (const reports::ReportRow &r : m_context.ADATAREP) {
            if (!offered(r))
                continue;
            // The first five characters choose the menu, whatever their case: a code starting with
            // "mperl" goes to the list menu, "mperr" to the revision menu, and other codes are
            // passed over. The title is both the menu text and what the report is later asked for
            // by.
            const QString prefix = r.code.left(5).toUpper();
            const QString caption = r.title;
            if (prefix == QLatin1String("MPERL"))
                m_listMenu->addAction(caption, this, [this, caption] { mListar(caption); });
            else if (prefix == QLatin1String("MPERR"))
                m_revisionMenu->addAction(caption, this, [this, caption] { mRevisar(caption); });
        }
        for (const reports::ReportRow &r : m_context.ADATAREPS)
            if (offered(r) && r.code.left(7).toUpper() == QLatin1String("REPERSO"))
                m_specialMenu->addAction(r.title); // the special reports have no action here
        m_specialAction->setVisible(!m_specialMenu->isEmpty());
        (void)level;
    });
}

// Runs a step and turns a standard exception into a message and a closed form. Traps can be
// nested: the inner one handles the exception, so the outer step carries on after it and its own
// trap still returns true. A plain return inside the work also counts as success.
bool TPERSONAL::trap(const QString &error, const std::function<void()> &work)
{
    try {
        work();
        return true;
    } catch (const std::exception &) {
        msgStop(error);
        reject();
        return false;
    }
}

// Matches the start of the key, so the number at the end may be left out. With a repeated label
// the first box wins: "Datos Ubicacion/Telefono" finds the one numbered 1. Returns null when
// nothing matches.
QLineEdit *TPERSONAL::field(const QString &caption) const
{
    for (const auto &f : m_fields)
        if (f.first.startsWith(caption))
            return f.second;
    return nullptr;
}

// The text must be equal to the button's, ampersand included, as in "A&gregar".
QAction *TPERSONAL::action(const QString &toolText) const
{
    for (QAction *a : m_toolActions)
        if (a->text() == toolText)
            return a;
    return nullptr;
}

// Sorting and filtering make grid and model positions differ: the top line on screen may be row 7
// of the model. Anything that indexes the model's rows needs this number; -1 means no current row.
int TPERSONAL::currentSourceRow() const
{
    const QModelIndex i = m_grid->currentIndex();
    if (!i.isValid())
        return -1;
    return m_proxy->mapToSource(i).row();
}

// Returns a copy, so callers can go on using it after the list is reloaded. An empty list stands
// for no selection, and callers test for that before reading a column.
QVariantList TPERSONAL::currentRow() const
{
    const int row = currentSourceRow();
    if (row < 0 || row >= m_model->rows().size())
        return {};
    return m_model->rows().at(row);
}

// Takes a source row. If the text filter is hiding that row it has no place in the grid, and the
// selection stays as it was.
void TPERSONAL::selectRow(int row)
{
    const QModelIndex source = m_model->index(row, 0);
    const QModelIndex view = m_proxy->mapFromSource(source);
    if (!view.isValid())
        return;
    m_grid->setCurrentIndex(view);
    m_grid->selectRow(view.row());
    // Called directly as well, because the grid reports only a change of current row and would
    // stay silent if this one was already current.
    showRow(row);
}

// Reloads the list and selects its first row. The result tells whether the store could be read,
// not whether anyone is left to show after the two tests below.
bool TPERSONAL::mCargar()
{
    bool ok = false;
    trap(QStringLiteral("Error al cargar personal"), [this, &ok] {
        StepFailure step;
        QList<QVariantList> rows = m_store.staffRows(&ok);
        // A list that could not be read is said, never shown as "no staff".
        if (!ok) {
            step.report(QStringLiteral("Error al cargar personal"), m_modulo.failureReason());
            return;
        }
        // Rows outside the operator's company, group and option rights are dropped before the
        // model is filled, so the grid, the text filter and the printed lists never receive them.
        const StaffVisibility visibility = StaffVisibility::forSignedInOperator(m_modulo);
        QList<QVariantList> shown;
        shown.reserve(rows.size());
        const bool onlyActive = m_soloActivos->isChecked();
        for (QVariantList &r : rows) {
            if (!visibility.isVisible(r.at(staff::Empresa).toString(), r.at(staff::Grupo).toString(),
                                      r.at(staff::Opcion).toString()))
                continue;
            if (onlyActive && r.at(staff::Activo).toString() != QLatin1String("S"))
                continue;
            // The row is moved out, so both tests have to read it before this point.
            shown.append(std::move(r));
        }
        m_model->setRows(shown);
        fitColumns(*m_grid, true);
        if (!shown.isEmpty())
            selectRow(0);
        m_nProceso = 0;
    });
    return ok;
}

void TPERSONAL::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    // Set before the message below, so that a further show event does not build the menus or tell
    // the operator again. The menus and the notice wait for the first showing and are not repeated
    // when the form is hidden and shown again.
    m_shown = true;
    buildPopups();
    if (m_model->rows().isEmpty())
        msgInfo(QStringLiteral("[No hay datos de personal a su cargo]"), QStringLiteral("Aviso"));
    else
        showRow(currentSourceRow() < 0 ? 0 : currentSourceRow());
}

// Fills the side panel from a source row. m_lconsulta turns away a call that arrives while another
// is still filling the panel; a row outside the model is ignored too.
void TPERSONAL::showRow(int row)
{
    if (m_lconsulta || row < 0 || row >= m_model->rows().size())
        return;
    trap(QStringLiteral("Error al seleccionar personal"), [this, row] {
        m_lconsulta = true;
        const QVariantList &r = m_model->rows().at(row);
        // The order must follow that of the page calls in the constructor, four location boxes and
        // then five document boxes. A box added or moved there needs the same change here and in
        // the limit of 9.
        const int values[] = {staff::Direccion, staff::Telefono1, staff::Telefono2, staff::Mail, staff::Dni,
                              staff::Fotocheck, staff::Autogenera, staff::Cusspp, staff::Cargo};
        for (int i = 0; i < m_fields.size() && i < 9; ++i)
            m_fields[i].second->setText(r.value(values[i]).toString());
        const QString code = r.value(staff::Codigo).toString();
        showPhoto(row, code);
        fillRevision(code);
        m_lconsulta = false;
    });
    // Repeated outside the trap because an exception skips the line inside it; with the flag left
    // on, no further row would ever be shown.
    m_lconsulta = false;
}

void TPERSONAL::showNoPicture()
{
    m_photo->setPixmap(noPicture());
    m_photoShown = false;
}

// The store is asked for a picture only while the image box is ticked. A picture that decodes is
// scaled to fit the label's minimum size of 160 by 200 with its proportions kept, and its page is
// brought to the front.
void TPERSONAL::showPhoto(int row, const QString &code)
{
    if (!m_limagen) {
        showNoPicture();
        return;
    }
    trap(QStringLiteral("Error al cargar imagen"), [&] {
        // On a move to another row the placeholder goes up first, so an employee without a picture
        // is not shown with the previous one's face.
        if (row != m_nPos)
            showNoPicture();
        if (const auto stored = m_store.photo(code)) {
            QPixmap pixmap;
            if (pixmap.loadFromData(decodePhoto(*stored))) {
                m_photo->setPixmap(pixmap.scaled(m_photo->minimumSize(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
                m_photoShown = true;
                m_panel->setCurrentWidget(m_photo);
            }
        }
        m_nPos = row;
    });
}

// The table is emptied before the box is tested, so the days of the previous employee do not stay
// beside the new one. The box and the two dates are read at this moment, each time a row is shown.
void TPERSONAL::fillRevision(const QString &code)
{
    m_revision->setDays({});
    if (!m_revisionCheck->isChecked())
        return;
    trap(QStringLiteral("Error al revisar"), [&] {
        WaitOnProgress wait;
        // A progress object set in m_progress takes the place of the local wait window; mListar
        // chooses in the same way.
        Progress &progress = m_progress ? *m_progress : static_cast<Progress &>(wait);
        progress.begin(QStringLiteral("Cargando...."), 0);
        m_revision->setDays(m_store.revisionDays(code, m_fechaIni->date(), m_fechaFin->date()).value_or(QList<RevisionDay>()));
        progress.end();
    });
}

// Shows the six punches and the remark of one day, followed by that day's programme if the store
// has one.
void TPERSONAL::mDetalle(int revisionRow)
{
    if (revisionRow < 0 || revisionRow >= m_revision->days().size())
        return;
    trap(QStringLiteral("Error al obtener detalle"), [&] {
        const RevisionDay &d = m_revision->days().at(revisionRow);
        const QString sep = QStringLiteral("  ");
        QString text = QStringLiteral("Marcaciones Registradas \r\n") + d.marca1 + sep + d.marca2 + sep + d.marca3 + sep
                       + d.marca4 + sep + d.marca5 + sep + d.marca6 + QStringLiteral("\r\n") + QStringLiteral("Obs :  ")
                       + d.observaci;
        if (const auto p = m_store.dayProgramme(currentRow().value(staff::Codigo).toString(), d.fecha)) {
            text += QStringLiteral("\r\n\r\nProgramacion del Dia   \r\n") + p->ing1 + QStringLiteral(" a ") + p->sal1;
            // The second and third shifts are added only if their entry time is not blank. With
            // 08:00 to 13:00 and 14:00 to 17:00 the line reads "08:00 a 13:00 --- 14:00 a 17:00".
            if (!p->ing2.trimmed().isEmpty())
                text += QStringLiteral(" --- ") + p->ing2 + QStringLiteral(" a ") + p->sal2;
            if (!p->ing3.trimmed().isEmpty())
                text += QStringLiteral(" --- ") + p->ing3 + QStringLiteral(" a ") + p->sal3;
        }
        msgInfo(text, QStringLiteral("Ampliacion de Informacion"));
    });
}

void TPERSONAL::mNuevo()
{
    if (globals().NNIVELACCESO <= 2)
        return;
    addEmployee(this, QStringLiteral("Nuevo Personal"), m_runDialog);
    // The shared flag is read once the dialog is over; if it is not set, the list keeps its rows
    // and selection without a trip to the store.
    if (globals().LOPPENDIENTE)
        mCargar();
}

void TPERSONAL::mEditar()
{
    const QVariantList row = currentRow();
    // A double click on the grid also leads here, whatever the state of the Editar action, so the
    // level has to be tested in this place.
    if (row.isEmpty() || globals().NNIVELACCESO <= 2)
        return;
    editEmployee(this, row, m_runDialog);
    if (globals().LOPPENDIENTE)
        mCargar();
}

// Removes the current employee after one confirmation, or two if he has punches. A refusal at
// either question leaves everything untouched.
void TPERSONAL::mAnular()
{
    const int row = currentSourceRow();
    if (row < 0 || globals().NNIVELACCESO <= 3)
        return;
    // The grid may be sorted: the next row is the one that takes this place on screen.
    const int place = m_grid->currentIndex().row();
    trap(QStringLiteral("Error al eliminar registro"), [&] {
        // Copied before the row is taken out of the model, since the photo steps further down
        // still need the code.
        const QString code = m_model->rows().at(row).value(staff::Codigo).toString();
        if (m_store.punchCount(code) > 0
            && !msgYesNo(QString::fromUtf8("¿Esta UD. Seguro De Anular Este Registro A Pesar De Tener Movimientos?"),
                         QStringLiteral("Confirme para proceder bajo su Responsabilidad")))
            return;
        if (!msgYesNo(QString::fromUtf8("¿Esta Ud. Realmente Seguro De Anular Este Registro?"),
                      QStringLiteral("Confirme por favor ")))
            return;
        if (!m_store.deleteEmployee(code)) {
            msgInfo(QStringLiteral("Este Registro No Puede Ser Eliminado"), QStringLiteral("Importante"));
            return;
        }
        // Reached only after the store has deleted the employee, so the list never loses a row
        // that is still stored. The photo is a separate step: if it fails, the employee stays
        // deleted and the message says the picture remains.
        m_model->removeRowAt(row);
        if (m_store.hasPhotoRow(code) && !m_store.deletePhoto(code))
            msgInfo(QStringLiteral("Registro Fue Eliminado correctamente , pero la imagen de ese personal se mantiene"),
                    QStringLiteral("Importante"));
        else
            msgInfo(QStringLiteral("Registro Fue Eliminado Correctamente"), QStringLiteral("Importante"));
        // Removing the last of 10 rows gives place 9 with 9 rows left, so the minimum picks row 8.
        // The place is a grid position and is mapped back, because selectRow expects a source row.
        if (m_proxy->rowCount() > 0)
            selectRow(m_proxy->mapToSource(m_proxy->index(qMin(place, m_proxy->rowCount() - 1), 0)).row());
    });
}

// Hands the employee and the period to the punch review form through the shared request, which has
// to be complete before the form is opened.
void TPERSONAL::mAjustar()
{
    const QVariantList row = currentRow();
    if (row.isEmpty() || globals().NNIVELACCESO <= 2 || !formOpeners().has(kPunchReviewForm))
        return;
    // Only a call that finds the counter at 0 fills the request and opens the form; one arriving
    // while that is going on skips the block.
    const bool first = m_nProceso == 0;
    ++m_nProceso;
    if (first) {
        trap(QStringLiteral("Error al cargar ajustes"), [&] {
            PunchReviewRequest &r = punchReviewRequest();
            r.cCodperson = row.value(staff::Codigo).toString();
            r.cDniperson = row.value(staff::Dni).toString();
            r.cEmpresa = row.value(staff::Empresa).toString();
            r.dfechai = m_fechaIni->date();
            r.dfechaf = m_fechaFin->date();
            r.cNombreper = row.value(staff::Nombre).toString();
            r.cGrupo = row.value(staff::Grupo).toString();
            r.cHorario = row.value(staff::Horario).toString();
            bool found = false;
            r.cRazonSoc = m_store.companyName(r.cEmpresa, &found);
            // A company or group that is not found is passed on as five spaces, not as an empty
            // name.
            if (!found)
                r.cRazonSoc = QString(5, QLatin1Char(' '));
            r.cNomgrupo = m_store.groupName(r.cGrupo, &found);
            if (!found)
                r.cNomgrupo = QString(5, QLatin1Char(' '));
            const QString caption = QStringLiteral("Relacion de Asistencia de ") + r.cNombreper
                                    + QStringLiteral(" en el Periodo desde : ") + dmy(r.dfechai) + QStringLiteral(" al ")
                                    + dmy(r.dfechaf);
            formOpeners().open(kPunchReviewForm, parentWidget() ? parentWidget() : this, caption);
        });
    }
    m_nProceso = 0;
}

void TPERSONAL::mFicha()
{
    const QVariantList row = currentRow();
    if (row.isEmpty())
        return;
    StaffReports reportsOf(m_store, m_context, this);
    // Only the outcome Failed closes the form; after any other the operator stays on the list. The
    // list and revision reports follow the same rule.
    if (reportsOf.printCard(row) == reports::PrintOutcome::Failed)
        reject();
}

void TPERSONAL::mListar(const QString &caption)
{
    if (m_model->rows().isEmpty())
        return;
    StaffReports reportsOf(m_store, m_context, this);
    WaitOnProgress wait;
    Progress &progress = m_progress ? *m_progress : static_cast<Progress &>(wait);
    // Prints the model's rows, not the grid's: the text filter and the sorting on screen have no
    // effect on the report, while the active box does, as it limits what was loaded.
    if (reportsOf.printList(caption, m_model->rows(), progress) == reports::PrintOutcome::Failed)
        reject();
}

void TPERSONAL::mRevisar(const QString &caption)
{
    const QVariantList row = currentRow();
    if (row.isEmpty())
        return;
    StaffReports reportsOf(m_store, m_context, this);
    if (reportsOf.printRevision(caption, row, m_fechaIni->date(), m_fechaFin->date()) == reports::PrintOutcome::Failed)
        reject();
}

void TPERSONAL::mSalir()
{
    accept();
}

// accept and reject both end up here, so mSalir, a trapped error and a failed report all
// disconnect m_modulo before the dialog closes. Work that needs the connection must be finished by
// then.
void TPERSONAL::done(int result)
{
    m_modulo.mDesconectar();
    QDialog::done(result);
}

} // namespace velmor
