/*
 * Shows the staff the signed-in operator may see and opens the fingerprint form for one of them.
 * mCargar reads the rows into m_rows and copies their first columns into the model, which the grid
 * shows through a filtering proxy. Each item in column 0 carries its index in m_rows, so
 * currentRow can go from a filtered line back to the whole row. A change of line puts the employee
 * into the program variables; mEditar runs the form and reloads the list when LOPPENDIENTE comes
 * back true.
 */
#include "TPERSONAL1.h"

#include "FingerprintStore.h"
#include "ForedicionHuella.h"
#include "app/ProgramVariables.h"
#include "dialogs/FormBackground.h"
#include "dialogs/FormLife.h"
#include "log/StepFailure.h"
#include "operators/StaffVisibility.h"
#include "ui/MessageService.h"
#include "ui/OpeningSize.h"

#include <QAction>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace velmor {

namespace {
// Has to equal the number of header labels in build(); a row of m_rows may hold more values than
// these.
constexpr int kShownColumns = 10;
}

TPERSONAL1::TPERSONAL1(TCZKEM &zkem, TONDRASIL &tqw, QWidget *owner)
    : QDialog(owner), m_zkem(zkem), m_tqw(tqw), m_modulo(std::make_unique<TModulo>(this))
{
    setObjectName(QStringLiteral("TPERSONAL1"));
    setWindowTitle(globals().CVERSION + QStringLiteral(" - Registrar y Enrolar Huella Digital"));
    // The runner must not return before the form is done: mEditar reads LOPPENDIENTE right after
    // it.
    m_runDialog = [](QDialog &d) { execForm(d); };
    build();
    applyFormBackground(this);
}

TPERSONAL1::~TPERSONAL1() = default;

void TPERSONAL1::build()
{
    auto *layout = new QVBoxLayout(this);
    auto *menuBar = new QMenuBar(this);
    QMenu *archivo = menuBar->addMenu(QStringLiteral("Archivo"));
    archivo->addAction(QStringLiteral("Editar"), this, &TPERSONAL1::mEditar);
    menuBar->addAction(QStringLiteral("Salir"), this, [this] {
        // Emptying the model leaves no current line; rowChanged then returns early and the program
        // variables keep the last employee.
        m_model->removeRows(0, m_model->rowCount());
        close();
    });
    layout->setMenuBar(menuBar);

    auto *tools = new QToolBar(this);
    tools->addAction(QStringLiteral("Editar"), this, &TPERSONAL1::mEditar);
    tools->addAction(QStringLiteral("Salir"), this, &TPERSONAL1::mSalir);
    layout->addWidget(tools);

    m_filtro = new QCheckBox(QStringLiteral("Activar Filtro"), this);
    m_filterEdit = new QLineEdit(this);
    m_filterEdit->setVisible(false);
    layout->addWidget(m_filtro);
    layout->addWidget(m_filterEdit);

    m_model = new QStandardItemModel(0, kShownColumns, this);
    m_model->setHorizontalHeaderLabels({QStringLiteral("Codigo"), QStringLiteral("Nombre "), QStringLiteral("DNI"),
                                        QStringLiteral("Fotocheck"), QStringLiteral("Local"), QStringLiteral("Grupo"),
                                        QStringLiteral("Opcion"), QStringLiteral("Ho"), QStringLiteral("Tipo"),
                                        QStringLiteral("HD")});
    m_proxy = new QSortFilterProxyModel(this);
    m_proxy->setSourceModel(m_model);
    // Column -1 makes the filter look in all the columns, so a typed text may match the name as
    // well as the code.
    m_proxy->setFilterKeyColumn(-1);
    m_proxy->setFilterCaseSensitivity(Qt::CaseInsensitive);
    m_grid = new QTableView(this);
    m_grid->setModel(m_proxy);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    layout->addWidget(m_grid, 1);

    auto *status = new QStatusBar(this);
    status->showMessage(QStringLiteral("Mantenimiento de los Datos de Personal "));
    layout->addWidget(status);

    // Switching the filter off clears its text, and textChanged passes the empty text on to the
    // proxy: no hidden text goes on narrowing the list.
    connect(m_filtro, &QCheckBox::toggled, this, [this](bool on) {
        m_filterEdit->setVisible(on);
        if (!on)
            m_filterEdit->clear();
    });
    // The text is matched literally: a dot or an asterisk typed by the operator is no pattern.
    connect(m_filterEdit, &QLineEdit::textChanged, m_proxy, &QSortFilterProxyModel::setFilterFixedString);
    connect(m_grid, &QTableView::doubleClicked, this, [this] { mEditar(); });
    // Connected only after setModel, which gives the grid a new selection model; a connection made
    // earlier would hang on the old one.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { rowChanged(); });
    openAt(*this, QSize(1100, 600));
}

bool TPERSONAL1::mCargar()
{
    // Each step that fails says which in one box, with the server's reason: entering (whom
    // the operator may see) or loading the staff.
    StepFailure step;
    FingerprintStore store(*m_modulo);
    bool entered = true;
    const StaffVisibility visibility = StaffVisibility::forSignedInOperator(*m_modulo, &entered);
    // The flag tells a failed query apart from an operator who may see few or no employees.
    if (!entered) {
        step.report(QStringLiteral("Error al ingresar a personal"), m_modulo->lastErrorText());
        return false;
    }
    const auto rows = store.staffRows(visibility);
    if (!rows) {
        step.report(QStringLiteral("Error al cargar personal"), m_modulo->lastErrorText());
        return false;
    }
    // Reached only when both queries succeeded, so a failed reload leaves the earlier list and its
    // rows as they were.
    m_rows = *rows;
    m_model->removeRows(0, m_model->rowCount());
    for (const QVariantList &r : m_rows) {
        QList<QStandardItem *> items;
        for (int c = 0; c < kShownColumns; ++c)
            items << new QStandardItem(r.value(c).toString());
        // Set before appendRow, while rowCount() is still the index of the coming row: with two
        // rows in the model the third gets 2, its place in m_rows.
        items.first()->setData(m_model->rowCount(), Qt::UserRole);
        m_model->appendRow(items);
    }
    fitColumns(*m_grid, true);
    // An empty list is no failure: the operator is told and the caller still gets true.
    if (m_rows.isEmpty()) {
        msgInfo(QStringLiteral("No Hay Datos de Personal a su Cargo "), QStringLiteral("Agregue Uno "));
        return true;
    }
    // After a reload the selection goes to the first line shown, not back to the employee just
    // edited.
    m_grid->selectRow(0);
    rowChanged();
    return true;
}

// Counts the lines that pass the filter: 1 when one of three employees matches, although m_rows
// holds 3.
int TPERSONAL1::rowCount() const
{
    return m_proxy->rowCount();
}

QVariantList TPERSONAL1::currentRow() const
{
    const QModelIndex at = m_grid->currentIndex();
    if (!at.isValid())
        return {};
    // The grid's index belongs to the proxy and may lie in any column, while the role is on column
    // 0 only. If the filter leaves just source row 4, proxy row 0 maps to 4 and the role there
    // gives m_rows[4].
    const QModelIndex source = m_proxy->mapToSource(m_proxy->index(at.row(), 0));
    const int row = m_model->item(source.row(), 0)->data(Qt::UserRole).toInt();
    return row >= 0 && row < m_rows.size() ? m_rows.at(row) : QVariantList();
}

void TPERSONAL1::rowChanged()
{
    const QVariantList row = currentRow();
    // Without a current line, as when the filter matches nobody, the variables keep the previous
    // employee.
    if (row.isEmpty())
        return;
    ProgramVariables &g = globals();
    g.CCODPERSON = row.value(fingerstaff::Codigo).toString();
    g.ODNI = row.value(fingerstaff::Dni).toString();
}

void TPERSONAL1::mEditar()
{
    const QVariantList row = currentRow();
    if (row.isEmpty())
        return;
    ProgramVariables &g = globals();
    // Cleared before the form runs, so that a true value afterwards comes from this run and not
    // from an earlier one.
    g.LOPPENDIENTE = false;
    g.CACCION = QStringLiteral("Editar");
    g.ADATA = row;
    const QString code = row.value(fingerstaff::Codigo).toString();
    ForedicionHuella form(m_zkem, m_tqw, this);
    form.lagregar = false;
    form.cCodperson = code;
    form.setWindowTitle(QStringLiteral("Edicion de Datos Codigo : ") + code + QStringLiteral(" Nombre :") +
                        row.value(fingerstaff::Nombre).toString());
    if (!form.mCargar())
        return;
    m_runDialog(form);
    if (g.LOPPENDIENTE)
        mCargar();
}

void TPERSONAL1::mSalir()
{
    m_modulo->mDesconectar();
    close();
}

// Closing by Escape or the window frame also ends here, so the connection is released without
// mSalir; through mSalir mDesconectar is called twice.
void TPERSONAL1::done(int result)
{
    m_modulo->mDesconectar();
    QDialog::done(result);
}

} // namespace velmor
