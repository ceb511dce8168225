/*
 * Adds a choice of concept to the common listing window and lists the leave rows that match it.
 * The constructor puts the combo and a count box below the base's filters and fills the combo from
 * the context. The combo's text is the only record of the choice: runStatement reads the code from
 * it for the query, and headerFor reads it for the printed header. The print command is completed
 * on the first show, once the base has built its tool bar.
 */
#include "tlistconceptos.h"

#include "LeaveListingStore.h"
#include "ui/MessageService.h"
#include "exports/HtmlExport.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QVBoxLayout>

namespace velmor::reports {

namespace {

ListingSettings conceptSettings()
{
    ListingSettings s;
    s.windowCaption = QStringLiteral("Listado especial de conceptos registrados ");
    s.statusText = QStringLiteral("Listado  de Conceptos  y fechas  ");
    s.waitText = QStringLiteral("Por Favor espere .. Procesando ");
    s.helpTopic = QStringLiteral("Reporte de Conceptos Registrados en el P");
    s.helpCaption = QStringLiteral("Ayuda Listar Conceptos");
    s.specialPrefix = QStringLiteral("RELCONC");
    s.columns = {QStringLiteral("Codigo"), QStringLiteral("Nombres"), QStringLiteral("Dni"),    QStringLiteral("Fecha"),
                 QStringLiteral("Detalle"), QStringLiteral("Empresa"), QStringLiteral("Grupo"), QStringLiteral("Opcion")};
    s.printCode = QStringLiteral("LCONC001");
    s.print.previewTitle = QStringLiteral("Reporte de Conceptos Asociados");
    s.print.errorText = QStringLiteral("Error al Listar los Conceptos");
    // There are nine print fields for eight captions: the ninth value of each row is the empty
    // text that conceptRows adds, which the print receives but the grid has no column for.
    s.print.fields = letterFields(9);
    return s;
}

const QString kTodos = QStringLiteral("Todos");

} // namespace

tlistconceptos::tlistconceptos(const ReportContext &context, QWidget *parent)
    : TListadoBase(conceptSettings(), context, parent)
{
    setObjectName(QStringLiteral("tlistconceptos"));
    setMinimumWidth(1024);
    auto *group = new QGroupBox(QStringLiteral("Conceptos"), this);
    auto *row = new QHBoxLayout(group);
    row->addWidget(new QLabel(QStringLiteral("Seleccione el Concepto"), group));
    m_concept = new QComboBox(group);
    m_concept->setEditable(false); // typed characters are ignored
    m_concept->setMinimumContentsLength(30);
    row->addWidget(m_concept);
    m_countLabel = new QLabel(group);
    row->addWidget(m_countLabel);
    m_count = new QLineEdit(group);
    m_count->setReadOnly(true);
    m_count->setMaximumWidth(80);
    m_count->setAlignment(Qt::AlignRight);
    row->addWidget(m_count);
    row->addStretch(1);
    // The base constructor has already made the layout. Its item 0 holds the filters, so index 1
    // puts this group right below them.
    if (auto *box = qobject_cast<QVBoxLayout *>(layout()))
        box->insertWidget(1, group);
    mCargaConceptos(context);
}

// Each entry is the code, three spaces and the second value of the concept. The code must stay
// first, because chosenConcept cuts it from the start of the text.
void tlistconceptos::mCargaConceptos(const ReportContext &context)
{
    m_concept->clear();
    m_concept->addItem(kTodos);
    for (const QVariantList &c : context.ACONCEPTOS)
        m_concept->addItem(c.value(0).toString().trimmed() + QStringLiteral("   ") + c.value(1).toString().trimmed());
    m_concept->setCurrentIndex(0);
}

QString tlistconceptos::chosenConcept() const
{
    const QString text = m_concept->currentText();
    if (text.left(5).toUpper() == QLatin1String("TODOS"))
        return {};
    return text.left(1);
}

QString tlistconceptos::headerConcept() const
{
    const QString code = chosenConcept();
    return code.isEmpty() ? QStringLiteral("TODOS") : code;
}

QList<QVariantList> tlistconceptos::runStatement(const ListingQuery &query, Progress &progress)
{
    QList<QVariantList> rows = LeaveListingStore(oSqlopciones).conceptRows(query, chosenConcept());
    progress.begin(settings().waitText, static_cast<int>(rows.size()));
    for (int i = 0; i < rows.size(); ++i)
        progress.advance(i + 1);
    // The count is of listed rows, so an employee with three leave days counts three times. It is
    // padded to five places, as the base's total is.
    m_countLabel->setText(QStringLiteral("Personal "));
    m_count->setText(QString::number(rows.size()).rightJustified(5));
    return rows;
}

// The concept is added to the base's header rather than replacing it, so the period and the
// organisation filters stay in the print.
HeaderDataSet tlistconceptos::headerFor(const ReportRow &row) const
{
    HeaderDataSet h = TListadoBase::headerFor(row);
    h.insertConcept(headerConcept());
    return h;
}

void tlistconceptos::fimprimir()
{
    if (core().rows().isEmpty()) {
        msgInfo(QStringLiteral("Primero procese los Datos"));
        return;
    }
    mImprimir(0);
}

// The base must run first: its first showEvent creates the " Imprimir " action looked for here.
// The flag keeps later shows from connecting again, which would repeat the message once for every
// show.
void tlistconceptos::showEvent(QShowEvent *event)
{
    TListadoBase::showEvent(event);
    // The pattern's " Imprimir " prints; with nothing processed it says so.
    if (m_printHooked)
        return;
    m_printHooked = true;
    // The action is found by its exact text, spaces included, so a change of that caption in the
    // base must be made here too. The base's own connection stays and does the printing; it does
    // nothing without rows, so this one only adds the message.
    for (QAction *a : toolBar()->actions())
        if (a->text() == QLatin1String(" Imprimir "))
            connect(a, &QAction::triggered, this, [this] {
                if (core().rows().isEmpty())
                    msgInfo(QStringLiteral("Primero procese los Datos"));
            });
}

QString tlistconceptos::fexportar()
{
    return exportGrid(listingExport(ExportKind::Conceptos));
}

} // namespace velmor::reports
