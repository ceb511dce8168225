/*
 * Holds the state of a listing without its window: the query last processed and the rows it gave.
 * procesar checks the period, stores the query and runs the statement it is given; header, print
 * and totalText then work from what was stored, so they follow the last run and not the controls.
 * The static methods hold the rules that the form applies to its dates and combos.
 */
#include "ListingCore.h"

#include "ReportCatalogue.h"
#include "ui/MessageService.h"

namespace velmor::reports {

// The context is kept by reference, so it must outlive this object.
ListingCore::ListingCore(const ReportContext &context, int maxDays) : m_context(context), m_maxDays(maxDays) {}

// With maxDays 30, 1 to 31 January is accepted (30 days apart, 31 days listed) and 1 January to 1
// February is refused.
bool ListingCore::periodAccepted(const QDate &start, const QDate &end, int maxDays)
{
    return start.isValid() && end.isValid() && start <= end && start.daysTo(end) <= maxDays;
}

QDate ListingCore::endForStart(const QDate &start)
{
    return start.addDays(30);
}

QStringList ListingCore::comboItems(const QString &seleccione, const QStringList &granted)
{
    return QStringList{seleccione} + granted;
}

QString ListingCore::filterCode(const QString &comboText, const QString &seleccione)
{
    const QString text = comboText.trimmed();
    if (text.isEmpty() || text == seleccione.trimmed())
        return {};
    // The code is cut from the untrimmed text, so an entry must end in its five-character code
    // with nothing after it: "Planta Norte 00012" gives "00012".
    return comboText.right(5);
}

bool ListingCore::procesar(const ListingQuery &query, const ListingStatement &statement, Progress &progress)
{
    if (!periodAccepted(query.start, query.end, m_maxDays)) {
        msgInfo(QStringLiteral("Ingrese de Manera Correcta el Rango de fechas"));
        return false;
    }
    // The old rows go before the statement runs, so if it throws, they cannot be printed under the
    // new query's period.
    m_rows.clear();
    m_query = query;
    m_rows = statement(query, progress);
    return true;
}

QString ListingCore::totalText() const
{
    return QStringLiteral("%1").arg(m_rows.size(), 5);
}

HeaderDataSet ListingCore::header(const QDateTime &now) const
{
    return HeaderDataSet::listing(m_context, m_query.start, m_query.end, m_query.empresa, m_query.grupo, m_query.opcion,
                                  now);
}

PrintOutcome ListingCore::print(const ReportRow *row, const ListingPrint &how, const HeaderDataSet &header,
                                QWidget *owner) const
{
    return ReportPrinter(m_context, owner).print(row, m_rows, header, how);
}

QList<ReportRow> ListingCore::specialRows(const QString &prefix) const
{
    return reportsWithPrefix(m_context.ADATAREPS, prefix);
}

// Caption n stands for the report whose code ends in number n, not for the nth row found, so the
// codes of a prefix should run from 1 without gaps for each item to reach its report.
QStringList ListingCore::specialCaptions(const QString &prefix) const
{
    QStringList out;
    const auto rows = specialRows(prefix);
    for (int i = 1; i <= rows.size(); ++i)
        out.append(QStringLiteral("Reporte Especializado %1").arg(i));
    return out;
}

const ReportRow *ListingCore::specialRow(const QString &prefix, int n) const
{
    return findReportByCode(m_context.ADATAREPS, specialReportCode(prefix, n));
}

} // namespace velmor::reports
