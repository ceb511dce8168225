/*
 * Feeds the shared listing form with the vacation listing's settings, counters and lines. A run
 * reads the days, groups them while a wrapper drives both the form's own bar and the progress
 * passed in, and then fills the counters. A failed read shows a message, closes the form and
 * returns no lines.
 */
#include "tlistvacaciones.h"

#include "VacationListing.h"
#include "ui/MessageService.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTableView>
#include <QVBoxLayout>

namespace velmor {

namespace {

reports::ListingSettings vacationSettings()
{
    reports::ListingSettings s;
    s.windowCaption = QStringLiteral("Listado de Vacaciones");
    s.statusText = QStringLiteral("Listado  de Presencias o Ausencial de personal ");
    s.waitText = QStringLiteral("Cargando ");
    s.helpTopic = QStringLiteral("Resumen de Vacaciones por el periodo");
    s.helpCaption = QStringLiteral("Ayuda Lista Vacaciones");
    s.specialPrefix = QString::fromLatin1(kVacationSpecialPrefix);
    s.specialByPosition = true;
    s.specialTrapped = true; // a failed special print says "Error al Listar las Vacaciones" too
    s.columns = {QStringLiteral("Codigo"), QStringLiteral("Nombres"), QStringLiteral("Dni"), QStringLiteral("Fechas"),
                 QStringLiteral("Total dias"), QString()};
    // The sixth element of each line is empty and hidden, but it still reaches the print data as
    // field F.
    s.hiddenColumns = {5};
    // Compared with the distance between the dates: 1 January 2014 to 1 January 2015 is 365 and
    // passes, a day more is refused.
    s.maxDays = 365;
    s.printCode = QString::fromLatin1(kVacationListingCode);
    s.print.previewTitle = QStringLiteral("Reporte de Vacaciones");
    s.print.errorText = QStringLiteral("Error al Listar las Vacaciones");
    return s;
}

// The counter of day rows and the bar follow the walk; the form's own progress (the wait
// window) goes on as well.
class CounterProgress : public Progress {
public:
    // Owns none of the three, so it must not outlive them; runStatement keeps it on the stack.
    CounterProgress(Progress &inner, QLineEdit *counter, QProgressBar *bar) : m_inner(inner), m_counter(counter), m_bar(bar) {}
    void begin(const QString &text, int total) override
    {
        m_total = total;
        // A QProgressBar with the range 0 to 0 shows a busy animation, so an empty result gets a
        // maximum of 1.
        m_bar->setRange(0, qMax(total, 1));
        m_bar->setValue(0);
        m_counter->setText(QStringLiteral("%1").arg(total, 6));
        m_inner.setText(text);
    }
    void advance(int done) override
    {
        m_bar->setValue(done);
        // The inner progress gets a percentage: 3 of 6 rows gives 50. With no rows, 100 avoids a
        // division by zero.
        m_inner.advance(m_total > 0 ? done * 100 / m_total : 100);
    }
    void setText(const QString &text) override { m_inner.setText(text); }
    // The inner progress is not ended here; that is left to whoever passed it in.
    void end() override { m_bar->setValue(m_bar->maximum()); }

private:
    Progress &m_inner;
    QLineEdit *m_counter;
    QProgressBar *m_bar;
    int m_total = 0;
};

} // namespace

tlistvacaciones::tlistvacaciones(const reports::ReportContext &context, QWidget *owner)
    : TListadoBase(vacationSettings(), context, owner)
{
    setObjectName(QStringLiteral("tlistvacaciones"));
    setWindowFlags(windowFlags() & ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    setMinimumSize(1020, 680);
    grid()->setColumnWidth(1, 280);
    grid()->setColumnWidth(3, 300);
    for (QDateEdit *d : {fechaIni(), fechaFin()})
        d->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    auto *counters = new QHBoxLayout;
    m_personal = new QLineEdit(this);
    m_personal->setReadOnly(true);
    m_personal->setMaxLength(6);
    m_personal->setMaximumWidth(80);
    m_lines = new QLineEdit(this);
    m_lines->setReadOnly(true);
    m_lines->setMaxLength(5);
    m_lines->setMaximumWidth(80);
    m_linesLabel = new QLabel(QStringLiteral("Ausentes"), this);
    m_bar = new QProgressBar(this);
    counters->addWidget(new QLabel(QStringLiteral("Personal"), this));
    counters->addWidget(m_personal);
    counters->addWidget(m_linesLabel);
    counters->addWidget(m_lines);
    counters->addWidget(m_bar, 1);
    // Inserting at count - 1 puts the counters just above the last item of the base layout.
    if (auto *box = qobject_cast<QVBoxLayout *>(layout()))
        box->insertLayout(box->count() - 1, counters);
}

QList<QVariantList> tlistvacaciones::runStatement(const reports::ListingQuery &query, Progress &progress)
{
    const auto days = vacationDays(oSqlopciones, query);
    if (!days) {
        msgStop(QStringLiteral("Error en la conexion con la base de datos"));
        fsalir();
        return {};
    }
    CounterProgress counters(progress, m_personal, m_bar);
    const QList<QVariantList> lines = vacationLines(*days, counters);
    // From here the second counter holds employees, while the first holds day rows: six days of
    // one person show 6 and 1.
    m_linesLabel->setText(QStringLiteral("Personal "));
    m_lines->setText(QStringLiteral("%1").arg(lines.size(), 5));
    cTipo = QStringLiteral(" VACACIONES REGISTRADAS ");
    return lines;
}

} // namespace velmor
