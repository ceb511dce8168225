/*
 * Shows the shift programme held in two local work tables as a grid of employees by dates, and
 * prints that grid. The three processing actions share one load, which reads both tables again,
 * builds the grid for its view, keeps it in m_grid and copies it into the model. Printing works
 * from m_grid, not from the model, so a processing action must have given rows before fimprimir
 * does anything.
 */
#include "tresumentrab.h"

#include "app/ProgramVariables.h"
#include "dialogs/FormBackground.h"
#include "ui/HelpService.h"
#include "ui/OpeningSize.h"
#include "worktables/WorkTables.h"
#include "worktables/CodeKey.h"

#include <QStandardItemModel>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace velmor::reports {

namespace {
// Matches whatever the letter case. A missing name gives -1, which callers hand to
// QVariantList::value, where it yields an empty value rather than an error.
int column(const QStringList &names, const char *name)
{
    for (int i = 0; i < names.size(); ++i)
        if (names.at(i).compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}
} // namespace

// Both tables are read before anything is stored, so a false result leaves the two containers as
// they were. Rows are appended, so the caller passes empty containers.
bool readProgramme(QList<ProgrammeDay> *days, QHash<QString, QString> *names)
{
    const auto staff = readWorkTable(QString::fromLatin1(kStaffWorkTable));
    const auto programme = readWorkTable(QString::fromLatin1(kProgrammeWorkTable));
    if (!staff || !programme)
        return false;
    const int code = column(staff->names, "codperson"), name = column(staff->names, "nomperson");
    // The names go in under codeKey because programmeGrid looks them up that way; of two equal
    // keys the later name stays.
    for (const QVariantList &r : staff->rows)
        names->insert(codeKey(r.value(code).toString()), r.value(name).toString().trimmed());
    const QStringList &n = programme->names;
    const int c[] = {column(n, "codperson"), column(n, "fecha"), column(n, "horario"), column(n, "horas"),
                     column(n, "ing1"),      column(n, "sal1"),  column(n, "ing2"),    column(n, "sal2")};
    for (const QVariantList &r : programme->rows) {
        // The members are filled by position, so the order of c must follow the field order of
        // ProgrammeDay.
        ProgrammeDay d{codeText(r.value(c[0]).toString()), workTableDate(r.value(c[1])), r.value(c[2]).toString(),
                       r.value(c[3]).toString(), r.value(c[4]).toString(), r.value(c[5]).toString(),
                       r.value(c[6]).toString(), r.value(c[7]).toString()};
        // The grid has one column per date, so a row without a readable date has no place in it.
        if (d.fecha.isValid())
            days->append(d);
    }
    return true;
}

tresumentrab::tresumentrab(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("tresumentrab"));
    setWindowTitle(QStringLiteral("Reporte Resumido"));
    applyFormBackground(this);
    auto *layout = new QVBoxLayout(this);
    auto *toolBar = new QToolBar(this);
    toolBar->addAction(QStringLiteral(" Proc- Horarios "), this, &tresumentrab::fgenerar);
    toolBar->addAction(QStringLiteral(" Procesar Horas Dia "), this, &tresumentrab::fproceshora);
    toolBar->addAction(QStringLiteral(" Proc. Por Horas "), this, &tresumentrab::ProcHoras);
    toolBar->addAction(QStringLiteral(" Imprimir "), this, &tresumentrab::fimprimir);
    toolBar->addAction(QStringLiteral(" Salir "), this, &tresumentrab::fsalir);
    if (helpAvailable(QStringLiteral("asd")))
        toolBar->addAction(QStringLiteral(" Ayuda "), this,
                           [this] { help()->show(QStringLiteral("asd"), QStringLiteral("Ayuda Lista Resumida"), this); });
    layout->addWidget(toolBar);
    m_model = new QStandardItemModel(0, 2, this);
    m_model->setHorizontalHeaderLabels({QStringLiteral("Codigo"), QStringLiteral("Nombre")});
    m_view = new QTableView(this);
    m_view->setModel(m_model);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(m_view, 1);
    auto *status = new QStatusBar(this);
    status->showMessage(QStringLiteral("Reportes de Programacion de Tareos "));
    layout->addWidget(status);
    openAt(*this, QSize(1300, 640));
}

void tresumentrab::load(ProgrammeView view)
{
    QList<ProgrammeDay> days;
    QHash<QString, QString> names;
    readProgramme(&days, &names);
    m_grid = programmeGrid(days, names, view);
    atitulos = m_grid.dateTitles;
    // clear() drops the columns and header labels as well as the rows, so both are set again
    // before the rows go in.
    m_model->clear();
    m_model->setColumnCount(m_grid.headers.size());
    m_model->setHorizontalHeaderLabels(m_grid.headers);
    for (const QVariantList &r : m_grid.rows) {
        QList<QStandardItem *> items;
        for (const QVariant &v : r)
            items.append(new QStandardItem(v.toString()));
        // The model takes ownership of the items.
        m_model->appendRow(items);
    }
    // The width follows the length of the cell text of each view; the loop starts at 2 to pass
    // over code and name.
    const int width = view == ProgrammeView::Schedules ? 25 : view == ProgrammeView::Hours ? 43 : 135;
    for (int c = 2; c < m_model->columnCount(); ++c)
        m_view->setColumnWidth(c, width);
}

void tresumentrab::fgenerar()
{
    load(ProgrammeView::Schedules);
}

void tresumentrab::fproceshora()
{
    load(ProgrammeView::Hours);
}

void tresumentrab::ProcHoras()
{
    load(ProgrammeView::Times);
}

void tresumentrab::fimprimir()
{
    if (m_grid.rows.isEmpty())
        return;
    const TableReportInput in = programmeTable(m_grid, globals().CDESTITULO1);
    QList<QVariantList> fonts;
    // The printer takes each font as a plain list in the order name, size, width, weight.
    for (const auto &f : in.fonts)
        fonts.append({f->name, f->size, f->width, f->weight});
    TGeneradorReport printer;
    printer.mGeneraReport(in.rows, {QVariant(in.headers)}, in.titles, QVariant(), fonts, in.jobTitle, in.widths, {}, {},
                          m_target);
}

void tresumentrab::fsalir()
{
    reject();
}

} // namespace velmor::reports
