/*
 * A listing form for raw punches in which the user picks a terminal instead of company, group and
 * option. The constructor fills the terminal combo, the first show builds the print menu, and
 * processing runs the punch query and fills the two count fields. Prints reuse the processed rows:
 * the chosen title leads to a report code, the code decides whether the rows go out as they are or
 * summarised, and the result goes to the printer with a header naming the terminal.
 */
#include "TMarcas.h"

#include "PunchReview.h"
#include "ReportCatalogue.h"
#include "ReportPrinter.h"
#include "ui/MessageService.h"
#include "exports/HtmlExport.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmor::reports {

namespace {

// Combo entries that are not terminals. They are recognised by their text, so terminalItems(),
// chosenDevice() and the print header depend on the wording.
const QString kAll = QStringLiteral("[TODOS]");
const QString kNoTerminal = QStringLiteral("[INGRESE UN DISPOSITIVO]");

// Sets no print code or special prefix, because the form builds its own print menu from the report
// titles. The eight captions cover the first eight of a row's ten values; the repeated terminal
// name and the terminal number have none.
ListingSettings punchSettings()
{
    ListingSettings s;
    s.windowCaption = QStringLiteral("Revision de Marcas Directas ");
    s.statusText = QStringLiteral("Listado  de Marcaciones en Dispositivos ");
    s.waitText = QStringLiteral("Recolectando Marcaciones");
    s.helpTopic = QStringLiteral("Reporte de Marcacion en Dispositivos");
    s.helpCaption = QStringLiteral("Ayuda Listar Marcas");
    s.filterCaption = QStringLiteral(" Filtro especial");
    s.columns = {QStringLiteral("Dia"),    QStringLiteral("Fecha"), QStringLiteral("Hora"), QStringLiteral("Codigo"),
                 QStringLiteral("Nombre"), QStringLiteral("Reloj"), QStringLiteral("DNI"),  QStringLiteral("Modo")};
    return s;
}

QLineEdit *countField(QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setReadOnly(true);
    e->setMaximumWidth(80);
    e->setAlignment(Qt::AlignRight);
    return e;
}

// Fills short rows with empty text up to kPunchFields, since every print declares that many
// fields: a terminal summary row has 4 values and gains 6, an employee row has 5 and gains 5.
QList<QVariantList> padded(QList<QVariantList> rows)
{
    for (QVariantList &r : rows)
        while (r.size() < kPunchFields)
            r.append(QString());
    return rows;
}

} // namespace

TMarcas::TMarcas(const ReportContext &context, QWidget *parent) : TListadoBase(punchSettings(), context, parent), m_ctx(context)
{
    setObjectName(QStringLiteral("TMarcas"));
    setMinimumWidth(1024);
    // A terminal choice in place of the organisation filters.
    for (QComboBox *c : {empresaCombo(), grupoCombo(), opcionCombo()})
        c->hide();
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("RELOJES"), this));
    m_terminals = new QComboBox(this);
    m_terminals->setEditable(false); // typed characters are ignored
    m_terminals->setMinimumContentsLength(32);
    row->addWidget(m_terminals);
    row->addStretch(1);
    row->addWidget(new QLabel(QStringLiteral("Validadas"), this));
    m_validated = countField(this);
    row->addWidget(m_validated);
    row->addWidget(new QLabel(QStringLiteral("No Identificadas"), this));
    m_unidentified = countField(this);
    row->addWidget(m_unidentified);
    if (auto *box = qobject_cast<QVBoxLayout *>(layout()))
        box->insertLayout(1, row);
    // Comes last because it fills m_terminals, and it can already use oSqlopciones since the base
    // is constructed before this body runs.
    mCargaCboReloj();
}

// Has three outcomes: a failed read leaves the combo without items and sets m_loadFailed, an empty
// table leaves only the placeholder, and otherwise kAll comes first and is selected, followed by
// the terminals in table order.
void TMarcas::mCargaCboReloj()
{
    const auto terminals = PunchReviewStore(oSqlopciones).terminals();
    if (!terminals) {
        m_loadFailed = true;
        msgStop(QStringLiteral("Error al Cargar Reloj"));
        return;
    }
    m_terminals->clear();
    if (terminals->isEmpty()) {
        m_terminals->addItem(kNoTerminal);
        return;
    }
    m_terminals->addItem(kAll);
    for (const QStringList &t : *terminals)
        m_terminals->addItem(terminalItem(t.value(0), t.value(1)));
    m_terminals->setCurrentIndex(0);
}

int TMarcas::exec()
{
    // The constructor cannot return a failure, so the flag it left is checked here and the form
    // never opens. The user has already seen the message by then.
    if (m_loadFailed)
        return QDialog::Rejected;
    return TListadoBase::exec();
}

void TMarcas::cargaReportes()
{
    alreportes = m_ctx.ADATAREP;
    m_reports = new QMenu(this);
    // The title is captured by value because the loop variable is gone by the time the entry is
    // clicked.
    for (const QString &title : printTitles())
        connect(m_reports->addAction(title), &QAction::triggered, this, [this, title] { mImprimirfr(title); });
}

QStringList TMarcas::printTitles() const
{
    QStringList titles;
    // Offers active rows whose code begins with LMARC, ignoring case and outer blanks. Titles are
    // passed on unchanged, as mImprimirfr() finds the report again by its title.
    for (const ReportRow &r : m_ctx.ADATAREP)
        if (r.code.trimmed().toUpper().startsWith(QLatin1String("LMARC")) && r.active.trimmed() == QLatin1String("1"))
            titles.append(r.title);
    return titles;
}

void TMarcas::showEvent(QShowEvent *event)
{
    TListadoBase::showEvent(event);
    // A show event arrives each time the form is shown; without this check a second "Especiales"
    // would be added to the toolbar.
    if (m_menusBuilt)
        return;
    m_menusBuilt = true;
    cargaReportes();
    QAction *before = nullptr;
    for (QAction *a : toolBar()->actions()) {
        if (a->text() == QLatin1String(" Imprimir ")) {
            a->setMenu(m_reports);
            if (auto *button = qobject_cast<QToolButton *>(toolBar()->widgetForAction(a)))
                button->setPopupMode(QToolButton::InstantPopup);
        }
        // Keeps the first of the help and exit actions in toolbar order, so "Especiales" lands in
        // front of both. If neither is found, the null pointer makes insertAction() append at the
        // end.
        if (!before && (a == helpAction() || a->text() == QLatin1String(" Salir ")))
            before = a;
    }
    // "Especiales" offers nothing here.
    auto *specials = new QAction(QStringLiteral("Especiales"), this);
    specials->setMenu(new QMenu(this));
    toolBar()->insertAction(before, specials);
}

// The registered terminals without the two placeholders, so the list is empty when there are none.
QStringList TMarcas::terminalItems() const
{
    QStringList items;
    for (int i = 0; i < m_terminals->count(); ++i) {
        const QString text = m_terminals->itemText(i);
        if (text != kAll && text != kNoTerminal)
            items.append(text);
    }
    return items;
}

QString TMarcas::chosenDevice() const
{
    const QString text = m_terminals->currentText().trimmed();
    // Only kAll begins with "[T"; it yields an empty device, which punches() reads as no terminal
    // filter. For an item starting with "12" and its padding, the first three characters trim to
    // "12".
    return text.startsWith(QLatin1String("[T")) ? QString() : text.left(3).trimmed();
}

QList<QVariantList> TMarcas::runStatement(const ListingQuery &query, Progress &progress)
{
    QList<QVariantList> rows = PunchReviewStore(oSqlopciones).punches(query.start, query.end, chosenDevice());
    // The rows are already loaded here, so the progress only counts through them.
    progress.begin(settings().waitText, static_cast<int>(rows.size()));
    for (int i = 0; i < rows.size(); ++i)
        progress.advance(i + 1);
    const PunchCounts c = countPunches(rows);
    m_unidentified->setText(QString::number(c.unidentified).rightJustified(5));
    m_validated->setText(QString::number(c.identified).rightJustified(5));
    return rows;
}

// Selects the data of a print by report code. The detail report takes the rows as they are, while
// both summaries need at least one registered terminal. The terminal summary covers every terminal
// in the combo, so those outside the processed rows appear with zeros. An unknown code gives no
// rows, and the caller then prints nothing.
QList<QVariantList> TMarcas::printRows(const QString &code)
{
    const QString c = code.trimmed().toUpper();
    const QStringList items = terminalItems();
    if (c == QLatin1String("LMARC001"))
        return core().rows();
    if (c == QLatin1String("LMARC002"))
        return items.isEmpty() ? QList<QVariantList>() : padded(terminalSummary(core().rows(), items));
    if (c == QLatin1String("LMARC003"))
        return items.isEmpty() ? QList<QVariantList>() : padded(employeeSummary(core().rows()));
    return {};
}

void TMarcas::mImprimirfr(const QString &caption)
{
    if (core().rows().isEmpty()) {
        msgInfo(QStringLiteral("[No Hay Datos Para Imprimir]"), QStringLiteral("Aviso"));
        return;
    }
    // alreportes is filled on the first show; before that the context's own list serves, so a
    // print does not depend on the form having been shown.
    const ReportRow *row = findReportByTitle(alreportes.isEmpty() ? m_ctx.ADATAREP : alreportes, caption);
    if (!row)
        return;
    const QList<QVariantList> rows = printRows(row->code);
    if (rows.isEmpty())
        return;
    // Works on a copy, so the terminal text replaces the filters for this print alone and the
    // listing's header stays as it was.
    HeaderDataSet header = core().header();
    const QString terminal = m_terminals->currentText();
    header.replaceFiltersByTerminal(terminal == kAll ? QStringLiteral("TODOS") : terminal);
    ReportRun run;
    run.title = row->title.toUpper();
    run.dataSets = {ReportDataSet{QString::fromLatin1(kHeaderDataSet), header.fields, {header.row}},
                    ReportDataSet{QString::fromLatin1(kRowDataSet), letterFields(kPunchFields), rows}};
    // Only a failed print closes the form; after any other outcome it stays open.
    if (ReportPrinter(m_ctx, this).run(row, run, QStringLiteral("Error al imprimir"), QStringLiteral("Aviso"))
        == PrintOutcome::Failed)
        fsalir();
}

QString TMarcas::fexportar()
{
    // Runs no query: it writes the rows the grid holds, so the listing has to be processed first.
    return exportGrid(listingExport(ExportKind::MarcasDispositivos));
}

} // namespace velmor::reports
