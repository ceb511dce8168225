/*
 * Builds and runs the staff maintenance dialog: a sortable, filterable grid of employees beside a
 * panel with the current one's contact data, documents, photo and reviewed days. The first showing
 * loads the rows the operator may see. A proxy sits between model and grid, so a grid row must be
 * mapped to a source row before it indexes the model. A change of current row refreshes the panel,
 * and adding, editing or deleting renews the list and then the selection. The card and the period
 * analysis share one print path, while listing and export take the rows as the grid shows them.
 */
#include "TVacacion.h"

#include "FileWrite.h"

#include "Foredicionpersonal.h"
#include "StaffListModel.h"
#include "StaffReports.h"

#include "app/ProgramVariables.h"
#include "dialogs/FormBackground.h"
#include "dialogs/FormLife.h"
#include "exports/HtmlExport.h"
#include "mainwindow/FormOpeners.h"
#include "mainwindow/PunchReviewRequest.h"
#include "operators/OperatorRights.h"
#include "operators/StaffVisibility.h"
#include "table/TGeneradorReport.h"
#include "log/ErrorLog.h"
#include "ui/MessageService.h"
#include "ui/OpeningSize.h"
#include "WholeFile.h"
#include "worktables/WorkTables.h"
#include "worktables/CodeKey.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QRadioButton>
#include <QSortFilterProxyModel>
#include <QStatusBar>
#include <QTableView>
#include <QTextDocument>
#include <QToolBar>
#include <QToolBox>
#include <QVBoxLayout>

namespace velmor {

namespace {

const QString kPunchReviewForm = QStringLiteral("TIngresysali");
// Indexed by the grid's column number, so the order of these texts has to follow the first six
// columns of the list.
const char *const kOrderTexts[] = {"Ordenado por Codigo ", "Ordenado por Nombre ",   "Ordenado por DNI ",
                                   "Ordenado por Fotocheck ", "Ordenado por Empresa ", "Ordenado por Grupo "};

// An empty or unreadable date becomes empty text, which keeps blank dates blank in the listing and
// on the card.
QString dmy(const QVariant &v)
{
    const QDate d = v.toDate();
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

} // namespace

namespace {
// The listed staff as the table printer prints it.
QList<QVariantList> staffTableRows(const QList<QVariantList> &rows)
{
    QList<QVariantList> out;
    int n = 0;
    for (const QVariantList &r : rows)
        out.append({QString::number(++n), r.value(staff::Codigo), r.value(staff::Nombre).toString().left(38),
                    r.value(staff::Dni), r.value(staff::NomOpcion).toString().left(20),
                    r.value(staff::NomGrupo).toString().left(20), r.value(staff::Referencia).toString().left(20),
                    r.value(staff::DirRefer).toString().left(20),
                    r.value(staff::Ingreso1).toString() + QStringLiteral(" -> ") + r.value(staff::Salida3).toString(),
                    dmy(r.value(staff::FechaIng)), dmy(r.value(staff::FechaNac))});
    return out;
}
} // namespace

// Creates the widgets, wires them together and checks the connection, but reads no staff; that
// waits for the first showEvent. Menu entries and buttons depend on the operator's rights at this
// moment, and a later change of rights does not rebuild them.
TVacacion::TVacacion(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("TVacacion"));
    setWindowTitle(QStringLiteral("Mantenimiento de Personal"));
    applyFormBackground(this);
    // Default way to run the add and edit forms; mAgregar and mEditar hand this function on
    // instead of running a form themselves.
    m_runDialog = [](QDialog &d) { execForm(d); };
    const int level = globals().NNIVELACCESO;
    // Adding needs the op3 right and a level above 2, deleting the same right and a level above 3.
    // An operator with op3 at level 3 therefore gets Agregar but no Anular.
    const bool mayEdit = FAPRO(QStringLiteral("op3")) && level > 2;
    const bool mayDelete = FAPRO(QStringLiteral("op3")) && level > 3;

    auto *layout = new QVBoxLayout(this);
    auto *menuBar = new QMenuBar(this);
    layout->setMenuBar(menuBar);
    QMenu *archivo = menuBar->addMenu(QStringLiteral("Archivo"));
    if (mayEdit)
        archivo->addAction(QStringLiteral("Nuevo"), this, &TVacacion::mAgregar);
    archivo->addAction(QStringLiteral("Editar"), this, &TVacacion::mEditar)->setEnabled(level > 2);
    if (mayDelete)
        archivo->addAction(QStringLiteral("Anular"), this, &TVacacion::mAnular);
    QMenu *reportes = menuBar->addMenu(QStringLiteral("Reportes"));
    reportes->addAction(QStringLiteral("Ficha del Personal"), this, &TVacacion::mFicha);
    reportes->addAction(QStringLiteral("Analisis de un periodo"), this, &TVacacion::mRevisar);
    menuBar->addAction(QStringLiteral("Salir"), this, &TVacacion::mSalir);

    auto *toolBar = new QToolBar(QStringLiteral("Barra de Herramientas Mantenimiento de Personal "), this);
    layout->addWidget(toolBar);
    // Each button is also kept in m_actions, which is what action() searches; menu entries are not
    // in that list.
    auto add = [&](const QString &text, auto slot, bool enabled = true) {
        QAction *a = toolBar->addAction(text, this, slot);
        a->setEnabled(enabled);
        m_actions.append(a);
    };
    if (mayEdit)
        add(QStringLiteral("Agregar"), &TVacacion::mAgregar);
    add(QStringLiteral("Editar"), &TVacacion::mEditar, level > 2);
    if (mayDelete)
        add(QStringLiteral("Anular"), &TVacacion::mAnular);
    add(QStringLiteral("Ficha"), &TVacacion::mFicha, level > 1);
    add(QStringLiteral("Revisar"), &TVacacion::mRevisar, level > 1);
    // Two separate conditions: without op4 the button is absent, while with op4 it is present but
    // greyed when the level is 2 or less or no opener is registered for the punch review form.
    if (FAPRO(QStringLiteral("op4")))
        add(QStringLiteral("Ajustar"), &TVacacion::mAjustar, level > 2 && formOpeners().has(kPunchReviewForm));
    add(QStringLiteral("Listado"), &TVacacion::mListado, level > 1);
    add(QStringLiteral("Exportar"), [this] { mExportar(); }, level > 1);
    add(QStringLiteral("Kardex"), &TVacacion::mKardex);
    add(QStringLiteral("Salir"), &TVacacion::mSalir);

    auto *body = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    auto *controls = new QHBoxLayout;
    m_filtro = new QCheckBox(QStringLiteral("Activar Filtro"), this);
    controls->addWidget(m_filtro);
    auto *period = new QGroupBox(QStringLiteral("Periodo a Evaluar"), this);
    auto *periodForm = new QFormLayout(period);
    m_fechaIni = new QDateEdit(QDate::currentDate().addDays(-30), period);
    m_fechaFin = new QDateEdit(QDate::currentDate(), period);
    for (QDateEdit *d : {m_fechaIni, m_fechaFin})
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    periodForm->addRow(QStringLiteral("Fecha Inicio"), m_fechaIni);
    periodForm->addRow(QStringLiteral("Fecha Final"), m_fechaFin);
    controls->addWidget(period);
    auto *marks = new QGroupBox(QStringLiteral("Marcas por dia "), this);
    auto *marksRow = new QVBoxLayout(marks);
    m_marcas = new QButtonGroup(this);
    // The button's id is the number of marks itself, so checkedId() in mRevisar yields 4, 6 or 8
    // with no translation.
    for (int n : {4, 6, 8}) {
        auto *b = new QRadioButton(QStringLiteral("%1 Marcas").arg(n), marks);
        m_marcas->addButton(b, n);
        marksRow->addWidget(b);
    }
    m_marcas->button(4)->setChecked(true);
    m_detallado = new QCheckBox(QStringLiteral("Detallado segun Tareo"), marks);
    marksRow->addWidget(m_detallado);
    controls->addWidget(marks);
    auto *kind = new QGroupBox(QStringLiteral("Tipo de Proceso"), this);
    auto *kindRow = new QVBoxLayout(kind);
    m_revisionCheck = new QCheckBox(QStringLiteral("Revision"), kind);
    auto *asistencia = new QRadioButton(QStringLiteral("Asistencia"), kind);
    asistencia->setChecked(true);
    // Both radio buttons are disabled and held only in local variables: they display a fixed
    // choice, and no other code here reads them.
    asistencia->setEnabled(false);
    auto *marcacion = new QRadioButton(QStringLiteral("Marcacion"), kind);
    marcacion->setEnabled(false);
    kindRow->addWidget(m_revisionCheck);
    kindRow->addWidget(asistencia);
    kindRow->addWidget(marcacion);
    controls->addWidget(kind);
    left->addLayout(controls);
    m_filterEdit = new QLineEdit(this);
    m_filterEdit->hide();
    left->addWidget(m_filterEdit);
    m_order = new QLabel(this);
    left->addWidget(m_order);
    m_model = new StaffListModel(this);
    m_proxy = new QSortFilterProxyModel(this);
    m_proxy->setSourceModel(m_model);
    // Column -1 makes the filter search all columns, so a typed text may match a name, a code or a
    // document number alike.
    m_proxy->setFilterKeyColumn(-1);
    m_proxy->setFilterCaseSensitivity(Qt::CaseInsensitive);
    m_grid = new QTableView(this);
    m_grid->setModel(m_proxy);
    m_grid->setSortingEnabled(true);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setColumnHidden(StaffListModel::kHiddenColumn, true);
    m_grid->setColumnHidden(StaffListModel::kBirthdayColumn, true);
    left->addWidget(m_grid, 1);
    m_progress = new QProgressBar(this);
    left->addWidget(m_progress);
    body->addLayout(left, 3);

    m_panel = new QToolBox(this);
    // Adds one page of read-only fields. The edits go into m_fields in the order of the labels,
    // across pages, and showRow fills them by that position, so a new label needs its column at
    // the same place in the values array there.
    auto page = [&](const QString &caption, const QStringList &labels) {
        auto *w = new QWidget(m_panel);
        auto *form = new QFormLayout(w);
        for (const QString &l : labels) {
            auto *edit = new QLineEdit(w);
            edit->setReadOnly(true);
            form->addRow(l, edit);
            m_fields.append(edit);
        }
        m_panel->addItem(w, caption);
        m_pages.append(w);
    };
    page(QStringLiteral("Datos Ubicacion "),
         {QStringLiteral("Direccion"), QStringLiteral("Telefono"), QStringLiteral("Telefono"), QStringLiteral("Email")});
    page(QStringLiteral("Documentacion "), {QStringLiteral("DNI"), QStringLiteral("Fotocheck"), QStringLiteral("Autogenerado"),
                                            QStringLiteral("Cusspp"), QStringLiteral("Cargo")});
    m_photo = new QLabel(m_panel);
    m_photo->setMinimumSize(150, 190);
    m_photo->setAlignment(Qt::AlignCenter);
    m_panel->addItem(m_photo, QStringLiteral("Fotografia"));
    m_pages.append(m_photo);
    m_revision = new RevisionListModel(this);
    m_revisionGrid = new QTableView(m_panel);
    m_revisionGrid->setModel(m_revision);
    m_revisionGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // This is the fourth page added, index 3, the number showPanels relies on. Pages put in before
    // it would shift that index.
    m_panel->addItem(m_revisionGrid, QStringLiteral("Detalle"));
    m_pages.append(m_revisionGrid);
    body->addWidget(m_panel, 2);
    layout->addLayout(body, 1);
    auto *status = new QStatusBar(this);
    status->showMessage(QStringLiteral("Mantenimiento de los Datos de Personal "));
    layout->addWidget(status);

    // Switching the filter off also clears its text; the resulting textChanged resets the proxy,
    // so no hidden filter goes on holding back rows.
    connect(m_filtro, &QCheckBox::toggled, this, [this](bool on) {
        m_filterEdit->setVisible(on);
        if (!on)
            m_filterEdit->clear();
    });
    // The text is taken literally, so characters such as a dot or an asterisk have no pattern
    // meaning.
    connect(m_filterEdit, &QLineEdit::textChanged, m_proxy, &QSortFilterProxyModel::setFilterFixedString);
    // Must come after setModel, because the view gets a new selection model there and a connection
    // made to the earlier one would be lost. The lambda ignores the signal's indexes and asks for
    // the source row, since the signal carries proxy positions.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { showRow(currentSourceRow()); });
    // The pages are switched first, then the current employee is shown again, because showRow
    // reads the reviewed days only while Revision is checked.
    connect(m_revisionCheck, &QCheckBox::toggled, this, [this] {
        showPanels();
        showRow(currentSourceRow());
    });
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        // Columns 0 to 5 change the label: a click on column 2 shows "Ordenado por DNI ". Later
        // columns still sort the grid but leave the label as it was.
        if (section >= 0 && section < 7 && section != 6)
            m_order->setText(QString::fromLatin1(kOrderTexts[qMin(section, 5)]));
    });
    connect(m_grid, &QTableView::doubleClicked, this, &TVacacion::mEditar);
    connect(m_revisionGrid, &QTableView::clicked, this, [this](const QModelIndex &i) { mDetalle(i.row()); });
    showPanels();
    // Checked after the widgets and connections are in place, so endWhileBuilt receives a form
    // whose members are all set.
    if (!m_modulo.fCheckConexion()) {
        msgStop(QStringLiteral("Error al Conectar con la Base de Datos"));
        endWhileBuilt(*this);
    }
    fitColumns(*m_grid, true);
    openAt(*this, QSize(1300, 680));
}

TVacacion::~TVacacion() = default;

// Finds a toolbar button by its exact text. Returns null for a button that the operator's rights
// kept from being created, so callers have to test the result.
QAction *TVacacion::action(const QString &text) const
{
    for (QAction *a : m_actions)
        if (a->text() == text)
            return a;
    return nullptr;
}

void TVacacion::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_showing)
        return;
    // Set before loading, so a further show event, even one arriving while mCargar runs, does not
    // start a second load. Hiding and showing the form again keeps the list already read.
    m_showing = true;
    mCargar();
    fitColumns(*m_grid, true);
}

// Makes the two modes exclusive: with Revision on, only page 3 with the days can be opened; with
// it off, only pages 0 to 2, starting at the contact data.
void TVacacion::showPanels()
{
    const bool revision = m_revisionCheck->isChecked();
    for (int i = 0; i < m_panel->count(); ++i)
        m_panel->setItemEnabled(i, revision ? i == 3 : i != 3);
    m_panel->setCurrentIndex(revision ? 3 : 0);
}

// Reads the whole staff again and replaces the model's rows with those whose company, group and
// option the operator may see. The current row does not survive this, so mAgregar and mEditar note
// their position or code before they call it.
void TVacacion::mCargar()
{
    const QList<QVariantList> rows = m_store.staffRows();
    const StaffVisibility visibility = StaffVisibility::forSignedInOperator(m_modulo);
    QList<QVariantList> shown;
    for (const QVariantList &r : rows)
        if (visibility.isVisible(r.value(staff::Empresa).toString(), r.value(staff::Grupo).toString(),
                                 r.value(staff::Opcion).toString()))
            shown.append(r);
    m_model->setRows(shown);
    if (!shown.isEmpty())
        selectRow(0);
}

// Translates the grid's current row into an index of the model's rows, undoing sort and filter. If
// the employee at source row 7 is sorted to the top, the grid says 0 and this returns 7. It
// returns -1 when there is no current row.
int TVacacion::currentSourceRow() const
{
    const QModelIndex i = m_grid->currentIndex();
    return i.isValid() ? m_proxy->mapToSource(i).row() : -1;
}

// Returns a copy, so the values stay usable after the model is reloaded. An empty list means
// nobody is selected, and the actions test for that before they read a column.
QVariantList TVacacion::currentRow() const
{
    const int row = currentSourceRow();
    return row >= 0 && row < m_model->rows().size() ? m_model->rows().at(row) : QVariantList();
}

// Takes a source row, not a grid row. Values outside the list are ignored, so callers may pass the
// -1 that comes from an empty list.
void TVacacion::selectRow(int row)
{
    if (row < 0 || row >= m_model->rows().size())
        return;
    const QModelIndex view = m_proxy->mapFromSource(m_model->index(row, 0));
    // The row exists but the filter hides it; the selection stays as it is.
    if (!view.isValid())
        return;
    m_grid->setCurrentIndex(view);
    // The selection signal fires only when the current row changes. This call refreshes the panel
    // also when the same row is selected again, for example to show fresh values after an edit.
    showRow(row);
}

void TVacacion::showRow(int row)
{
    if (row < 0 || row >= m_model->rows().size())
        return;
    const QVariantList &r = m_model->rows().at(row);
    // Matches m_fields one to one: four columns for the contact page, then five for the documents
    // page. The loop runs over the fields, so this array must not be shorter than that list.
    const int values[] = {staff::Direccion, staff::Telefono1, staff::Telefono2, staff::Mail, staff::Dni,
                          staff::Fotocheck, staff::Autogenera, staff::Cusspp, staff::Cargo};
    for (int i = 0; i < m_fields.size(); ++i)
        m_fields[i]->setText(r.value(values[i]).toString());
    const QString code = r.value(staff::Codigo).toString();
    QPixmap picture;
    if (const auto stored = m_store.photo(code))
        picture.loadFromData(decodePhoto(*stored));
    // Covers both an employee with no stored photo and stored data that does not decode to a
    // picture.
    if (picture.isNull())
        picture.loadFromData(placeholderPicture());
    m_photo->setPixmap(picture.scaled(m_photo->minimumSize(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    // Cleared before the check below, so days of the previously shown employee do not remain when
    // Revision is off or the read fails.
    m_revision->setDays({});
    if (!m_revisionCheck->isChecked())
        return;
    std::optional<QList<RevisionDay>> days;
    {
        // The list's own message stands for the failure (which is still logged).
        ErrorBoxBatch quiet;
        days = m_store.revisionDays(code, m_fechaIni->date(), m_fechaFin->date());
    }
    // A missing value means the read failed. An empty list of days is a valid answer and simply
    // leaves the table empty, with no message.
    if (days)
        m_revision->setDays(*days);
    else
        msgStop(QStringLiteral("A ocurrido un error en el proceso , No habilite Revision \r\n Sobre un Filtrado Vacio o "
                               "Revision sin Marcas "),
                QStringLiteral("Precaucion  "));
}

// Shows one reviewed day in full: its six marks and remark, and below them the planned hours if
// the store has a programme for that employee and date. The row is an index into the days last
// loaded by showRow, so the employee is taken from the current grid row.
void TVacacion::mDetalle(int revisionRow)
{
    if (revisionRow < 0 || revisionRow >= m_revision->days().size())
        return;
    const RevisionDay &d = m_revision->days().at(revisionRow);
    QString text = QStringLiteral("Marcaciones Registradas ") + d.marca1 + QStringLiteral("  ") + d.marca2
                   + QStringLiteral("  ") + d.marca3 + QStringLiteral("  ") + d.marca4 + QStringLiteral("  ") + d.marca5
                   + QStringLiteral("  ") + d.marca6 + QStringLiteral("\r\nObs :  ") + d.observaci;
    if (const auto p = m_store.dayProgramme(currentRow().value(staff::Codigo).toString(), d.fecha)) {
        // The first pair is always listed, the second and third only when their start is not
        // blank. With starts 08:00 and 14:00 and ends 13:00 and 18:00 the line reads "08:00 a
        // 13:00 --- 14:00 a 18:00".
        QStringList pairs = {p->ing1 + QStringLiteral(" a ") + p->sal1};
        if (!p->ing2.trimmed().isEmpty())
            pairs << p->ing2 + QStringLiteral(" a ") + p->sal2;
        if (!p->ing3.trimmed().isEmpty())
            pairs << p->ing3 + QStringLiteral(" a ") + p->sal3;
        text += QStringLiteral("\r\n\r\nProgramacion del Dia   \r\n") + pairs.join(QStringLiteral(" --- "));
    }
    msgInfo(text, QStringLiteral("Ampliacion de Informacion"));
}

void TVacacion::mAgregar()
{
    if (!FAPRO(QStringLiteral("op3")) || globals().NNIVELACCESO <= 2)
        return;
    const int at = currentSourceRow();
    addEmployee(this, QStringLiteral("Adicionar Personal"), m_runDialog);
    mCargar();
    // Goes back to the row number held before, limited to the new list: row 12 with 10 rows left
    // gives 9. With nothing selected it starts at 0, and an empty list gives -1, which selectRow
    // ignores.
    selectRow(qMin(qMax(at, 0), static_cast<int>(m_model->rows().size()) - 1));
}

void TVacacion::mEditar()
{
    const QVariantList row = currentRow();
    // The level is tested here as well because a double click on the grid calls this method
    // directly, whatever the state of the Editar button.
    if (row.isEmpty() || globals().NNIVELACCESO <= 2)
        return;
    const QString code = row.value(staff::Codigo).toString();
    editEmployee(this, row, m_runDialog);
    mCargar();
    // Searches by code and not by row number, since an edit may have moved the employee within the
    // reloaded list. If the employee is no longer listed, the first row chosen by mCargar stays
    // selected.
    for (int i = 0; i < m_model->rows().size(); ++i)
        if (sameCode(m_model->rows().at(i).value(staff::Codigo).toString(), code))
            selectRow(i);
}

// Deletes the current employee after one confirmation, or two if punches are recorded. Any refusal
// or a failed delete leaves the list untouched.
void TVacacion::mAnular()
{
    const int row = currentSourceRow();
    if (row < 0 || !FAPRO(QStringLiteral("op3")) || globals().NNIVELACCESO <= 3)
        return;
    const QString code = m_model->rows().at(row).value(staff::Codigo).toString();
    // The extra question appears only when punches exist, and refusing it ends the action with a
    // notice. Accepting it still leads to the general question below.
    if (m_store.punchCount(code) > 0
        && !msgYesNo(QStringLiteral("Esta seguros de Anular este registro A pesar de Tener Movimientos?"),
                     QStringLiteral("Confirme para proceder bajo su Responsabilidad"))) {
        msgInfo(QStringLiteral("No se puede anular por tener registros "), QStringLiteral("Precaucion "));
        return;
    }
    if (!msgYesNo(QStringLiteral("Esta Ud. Seguro de Anular este registro?.."), QStringLiteral("Confirme por favor ")))
        return;
    if (!m_store.deleteEmployee(code)) {
        msgStop(QStringLiteral("Error al eliminar registro"));
        return;
    }
    // The photo goes only after the employee was deleted, so a failed delete does not cost a
    // remaining employee the picture.
    m_store.deletePhoto(code);
    m_model->removeRowAt(row);
    // After the removal the same number points at the next employee. Deleting row 9 of 10 leaves 9
    // rows, so the choice falls back to row 8; deleting the last remaining one gives -1 and
    // selects nothing.
    selectRow(qMin(row, static_cast<int>(m_model->rows().size()) - 1));
}

// Paints straight onto m_target when one is set, with no dialog; otherwise it opens a preview and
// returns once that is closed. The preview can ask for painting again, for instance after a change
// of page setup, so the paint function must give the same result on each call and not use up its
// data.
void TVacacion::print(const std::function<void(QPagedPaintDevice &)> &paint, const QString &jobTitle)
{
    if (m_target) {
        paint(*m_target);
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(jobTitle);
    QPrintPreviewDialog preview(&printer, this);
    preview.setWindowTitle(jobTitle);
    connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [&](QPrinter *p) { paint(*p); });
    preview.exec();
}

void TVacacion::paintCard(QPagedPaintDevice &device, const QVariantList &card, const QString &picture)
{
    const QStringList &names = PersonnelStore::cardColumns();
    // Looks a value up by column name. An unknown name gives index -1, for which value() returns
    // an empty variant, so the card shows blank text there. Dates are formatted and other values
    // trimmed.
    auto v = [&](const char *name) {
        const QVariant value = card.value(names.indexOf(QLatin1String(name)));
        return value.typeId() == QMetaType::QDate ? dmy(value) : value.toString().trimmed();
    };
    const AnalysisCompany company = m_store.company(v("gpempresa"));
    QPainter p(&device);
    // Device dots per millimetre, as an inch has 25.4 mm; at 254 dpi this is 10. Positions below
    // are in millimetres and multiplied by it, which keeps the layout independent of the
    // resolution.
    const double mm = device.logicalDpiX() / 25.4;
    auto at = [&](double x, double y, const QString &text, int size = 10, bool bold = false) {
        QFont f(QStringLiteral("DejaVu Sans"), size);
        f.setBold(bold);
        p.setFont(f);
        p.drawText(QPointF(x * mm, y * mm), text);
    };
    p.drawRect(QRectF(5 * mm, 5 * mm, 180 * mm, 250 * mm));
    at(10, 14, company.gprazonsoc.trimmed(), 12, true);
    at(10, 20, QStringLiteral("R.U.C. ") + company.gperuc.trimmed());
    at(10, 26, company.gpdireccio.trimmed());
    at(60, 38, QStringLiteral("   FICHA DE PERSONAL  "), 14, true);
    QPixmap photo(picture);
    // With an empty file name the pixmap is null, so an employee without a photo gets just the
    // empty frame. The picture is stretched to the 40 by 50 mm box and drawn first, leaving the
    // frame line on top.
    if (!photo.isNull())
        p.drawPixmap(QRectF(140 * mm, 45 * mm, 40 * mm, 50 * mm), photo, photo.rect());
    p.drawRect(QRectF(140 * mm, 45 * mm, 40 * mm, 50 * mm));
    at(10, 50, QStringLiteral("   DATOS PRINCIPALES  "), 11, true);
    const QList<QPair<QString, QString>> lines = {
        {QStringLiteral("Nombres  : "), v("nomperson")},
        {QStringLiteral("DNI  : "), v("dniperson")},
        {QStringLiteral("Direccion  : "), v("dirperson")},
        {QStringLiteral("Telefonos : "), v("telefono1") + QStringLiteral("  ") + v("telefono2") + QStringLiteral("  ") + v("fax")},
        {QStringLiteral("Fecha de Nacimiento  : "), v("fechanac")},
        {QStringLiteral("Fecha de Ingreso  : "), v("fechaing")},
        {QStringLiteral("Email : "), v("mail")}};
    // The running height in millimetres places everything below. Seven lines of 7 mm take it from
    // 58 to 107, the next heading stands at 111 and its lines start at 119; four more lines lead
    // to 147, with the last heading at 151 and the free text from 159.
    double y = 58;
    for (const auto &l : lines) {
        at(10, y, l.first + l.second);
        y += 7;
    }
    at(10, y + 4, QStringLiteral("   OTROS DATOS  "), 11, true);
    y += 12;
    for (const auto &l : QList<QPair<QString, QString>>{
             {QStringLiteral("Referencia Familiar  : "), v("referencia")},
             {QStringLiteral("Direccion Referencial : "), v("dirrefer")},
             {QStringLiteral("Nros .  CCUSSP  y Autogenerado   : "), v("cusspp") + QStringLiteral("  ") + v("autogenera")},
             {QStringLiteral("Cargo    : "), v("cargperson")}}) {
        at(10, y, l.first + l.second);
        y += 7;
    }
    at(10, y + 4, QStringLiteral("   DATOS COMPLEMENTARIOS  "), 11, true);
    y += 12;
    for (const QString &line : v("adiperson").split(QLatin1Char('\n'))) {
        at(10, y, line.trimmed());
        y += 6;
    }
}

// Prints the card of the current employee. The full record is read again from the store, since the
// card uses columns by name from cardColumns; without a record nothing is printed.
void TVacacion::mFicha()
{
    const QVariantList row = currentRow();
    if (row.isEmpty())
        return;
    const QString code = row.value(staff::Codigo).toString();
    const auto card = m_store.cardRow(code);
    if (!card)
        return;
    QString picture;
    if (const auto stored = m_store.photo(code)) {
        // The photo travels to paintCard as a file in the current folder, overwritten for each
        // card. It must be written before print, which loads it while painting; if writing fails,
        // the card is not printed at all.
        picture = QStringLiteral("cimagen.jpg");
        QString why;
        if (!writeFileWhole(picture, decodePhoto(*stored), &why)) {
            msgStop(fileWriteFailure(picture, why));
            return;
        }
    }
    print([&](QPagedPaintDevice &d) { paintCard(d, *card, picture); }, QStringLiteral("FICHA DE PERSONAL "));
}

// Collects the days of the chosen period, puts them in the work table, turns them into a text
// report and prints it, then offers to save a copy. The same day rows feed both the work table and
// the report.
void TVacacion::mRevisar()
{
    const QVariantList row = currentRow();
    if (row.isEmpty())
        return;
    const QString code = row.value(staff::Codigo).toString();
    const QDate start = m_fechaIni->date(), end = m_fechaFin->date();
    const QList<QVariantList> days = m_store.revisionRows(code, start, end);
    FCARGADATA(days, QStringLiteral("reporte"), QString::fromLatin1(kRevisionWorkTable), PersonnelStore::revisionColumns());
    AnalysisInput in;
    in.start = start;
    in.end = end;
    in.dni = row.value(staff::Dni).toString();
    in.name = row.value(staff::Nombre).toString();
    in.code = code;
    in.company = m_store.company(row.value(staff::Empresa).toString());
    in.marcas = m_marcas->checkedId();
    in.detailed = m_detallado->isChecked();
    in.days = days;
    // Names the positions in each day row, so it must be the same column list that the work table
    // was loaded with.
    in.columns = PersonnelStore::revisionColumns();
    in.notes = m_store.notes(code, start, end);
    // Kept in a member so that the painting and the saved copy use the identical text, without
    // building the report twice.
    m_analysis = periodAnalysisText(in);
    print(
        [&](QPagedPaintDevice &device) {
            QTextDocument doc;
            QFont font(QStringLiteral("Courier"), 6);
            font.setStyleHint(QFont::Monospace);
            doc.setDefaultFont(font);
            doc.setPlainText(m_analysis);
            doc.setPageSize(device.pageLayout().paintRectPixels(device.logicalDpiX()).size());
            QPainter painter(&device);
            doc.drawContents(&painter);
        },
        QStringLiteral("Resumen de Periodo Mensual  "));
    if (!msgYesNo(QStringLiteral("Desea Mantener Una Copia del Reporte "), QStringLiteral("Confirme ")))
        return;
    const QString folder = QDir::current().filePath(QStringLiteral("export"));
    const QString name = analysisFileName(in.name, QDateTime::currentDateTime());
    // This tells where the copy will go and comes before the write, so it does not confirm
    // success; a failure is reported afterwards in its own box.
    msgInfo(QStringLiteral("El Archivo se almacenara en la Carpeta") + QDir::currentPath() + QStringLiteral("/export ")
            + QStringLiteral("\r\nCon el Nombre :") + name);
    makePrivateFolder(folder, FileAccess::ReadableByAll); // writable by its owner only
    QString why;
    const QString path = QDir(folder).filePath(name);
    if (!reports::writeWholeFile(path, m_analysis.toUtf8(), &why))
        msgStop(QStringLiteral("Error al grabar copia del reporte: ") + fileWriteFailure(path, why));
}

// Hands the current employee and period to the punch review form. Does nothing without a
// selection, without the op4 right or when no opener is registered for that form.
void TVacacion::mAjustar()
{
    const QVariantList row = currentRow();
    if (row.isEmpty() || !FAPRO(QStringLiteral("op4")) || !formOpeners().has(kPunchReviewForm))
        return;
    msgInfo(QStringLiteral("Ingresando a Modo de ajuste de datos del Periodo "), QStringLiteral("Aviso "));
    // This is a reference to the request the form works from, not a copy, so every field has to be
    // set before open() is called. The company and group names are looked up from the codes just
    // stored in it.
    PunchReviewRequest &r = punchReviewRequest();
    r.cCodperson = row.value(staff::Codigo).toString();
    r.cDniperson = row.value(staff::Dni).toString();
    r.cEmpresa = row.value(staff::Empresa).toString();
    r.cGrupo = row.value(staff::Grupo).toString();
    r.cHorario = row.value(staff::Horario).toString();
    r.cNombreper = row.value(staff::Nombre).toString();
    r.cRazonSoc = m_store.companyName(r.cEmpresa);
    r.cNomgrupo = m_store.groupName(r.cGrupo);
    r.dfechai = m_fechaIni->date();
    r.dfechaf = m_fechaFin->date();
    formOpeners().open(kPunchReviewForm, this,
                       QStringLiteral("Relacion de Asistencia de ") + r.cNombreper + QStringLiteral(" en el Periodo desde : ")
                           + r.dfechai.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" al ")
                           + r.dfechaf.toString(QStringLiteral("dd/MM/yyyy")));
}

// Returns the rows as the grid shows them: only those passing the filter, in the current sort
// order. Walking the model directly would ignore both.
QList<QVariantList> TVacacion::listedRows() const
{
    QList<QVariantList> rows;
    rows.reserve(m_proxy->rowCount());
    for (int r = 0; r < m_proxy->rowCount(); ++r)
        rows.append(m_model->rows().at(m_proxy->mapToSource(m_proxy->index(r, 0)).row()));
    return rows;
}

void TVacacion::mListado()
{
    const QList<QVariantList> rows = listedRows();
    if (rows.isEmpty())
        return;
    const QStringList headers = {"Nro",        "Codigo",       "Nombre",    "DNI",      "Opcion",      "Grupo",
                                 "Referencia", "D/Referencia ", "Horario  ", "F/Ingreso", "FNacimiento"};
    reports::TGeneradorReport printer;
    // The eleven widths line up with the headers and with the cells built by staffTableRows. A set
    // m_target is passed on as the device to print to, as in print().
    printer.mGeneraReport(staffTableRows(rows), {QVariant(headers)},
                          {QStringLiteral("Reporte de Datos Personal "), QStringLiteral("... "), QStringLiteral(" ... ")},
                          QVariant(), {}, QStringLiteral("Listado de Personal"),
                          {45, 130, 600, 130, 250, 300, 300, 300, 350, 150, 150}, {}, {}, m_target);
}

// Returns what the export writer reports, or an empty string when the grid shows no rows and
// nothing is written.
QString TVacacion::mExportar()
{
    const QList<QVariantList> rows = listedRows();
    if (rows.isEmpty())
        return QString();
    return reports::writeListingExport(reports::listingExport(reports::ExportKind::ListadoPersonal), rows,
                                       reports::exportFolder());
}

void TVacacion::mKardex()
{
    msgInfo(QStringLiteral("Ingresando a Resumen de Movimiento personal del Periodo "), QStringLiteral("Aviso "));
}

void TVacacion::mSalir()
{
    // Empties the list before closing; accept() then ends in done(), where the connection is
    // dropped.
    m_model->setRows({});
    accept();
}

// Accepting, rejecting and closing the window all pass through here, which makes it the one place
// for the disconnect. It runs before the base class hides the dialog and ends its loop.
void TVacacion::done(int result)
{
    m_modulo.mDesconectar();
    QDialog::done(result);
}

} // namespace velmor
