/*
 * Builds the single header row of a report as two parallel lists, names in fields and values in
 * row, paired by position. A factory, listing or catalogue, fills both, the chained modifiers then
 * change both at the same index, and value looks a field up by name. Any new edit must keep the
 * two lists equally long and in the same order.
 */
#include "HeaderDataSet.h"

namespace velmor::reports {

namespace {
// An invalid date gives an empty string.
QString dmy(const QDate &d)
{
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}
} // namespace

// A code of blanks alone also counts as empty; any other code is returned untrimmed.
QString filterValue(const QString &code)
{
    return code.trimmed().isEmpty() ? QStringLiteral("TODOS") : code;
}

HeaderDataSet HeaderDataSet::listing(const ReportContext &c, const QDate &start, const QDate &end,
                                     const QString &empresa, const QString &grupo, const QString &opcion,
                                     const QDateTime &now)
{
    HeaderDataSet h;
    h.fields = {QStringLiteral("figura"),  QStringLiteral("titulo1"),     QStringLiteral("titulo2"),
                QStringLiteral("titulo3"), QStringLiteral("fechainicio"), QStringLiteral("fechafin"),
                QStringLiteral("version"), QStringLiteral("operador"),    QStringLiteral("empresa"),
                QStringLiteral("grupo"),   QStringLiteral("opcion"),      QStringLiteral("fecha"),
                QStringLiteral("hora")};
    // Same order as the names above; date and time both come from the one `now`, so they cannot
    // straddle midnight.
    h.row = {c.CLOGO,          c.CDESTITULO1,       c.CDESTITULO2,     c.CDESTITULO3,
             dmy(start),       dmy(end),            c.CVERSION,        c.COPERADOR,
             filterValue(empresa), filterValue(grupo), filterValue(opcion), dmy(now.date()),
             now.time().toString(QStringLiteral("hh:mm:ss"))};
    return h;
}

HeaderDataSet HeaderDataSet::catalogue(const ReportContext &c, const QDateTime &now)
{
    HeaderDataSet h;
    // Here date and time precede version and operator, unlike in listing, and the values below
    // follow suit.
    h.fields = {QStringLiteral("figura"), QStringLiteral("titulo1"), QStringLiteral("titulo2"), QStringLiteral("titulo3"),
                QStringLiteral("fecha"),  QStringLiteral("hora"),    QStringLiteral("version"), QStringLiteral("operador")};
    h.row = {c.CLOGO,         c.CDESTITULO1, c.CDESTITULO2,
             c.CDESTITULO3,   dmy(now.date()), now.time().toString(QStringLiteral("hh:mm:ss")),
             c.CVERSION,      c.COPERADOR};
    return h;
}

HeaderDataSet &HeaderDataSet::appendTitle(const QString &titulo)
{
    fields.append(QStringLiteral("titulo"));
    row.append(titulo);
    return *this;
}

HeaderDataSet &HeaderDataSet::insertConcept(const QString &concepto)
{
    const qsizetype at = fields.indexOf(QStringLiteral("opcion"));
    // In a listing "opcion" has index 10, so the concept goes to 11 and "fecha" moves to 12.
    // Without "opcion" it goes to the end.
    const qsizetype pos = at < 0 ? fields.size() : at + 1;
    fields.insert(pos, QStringLiteral("concepto"));
    row.insert(pos, concepto);
    return *this;
}

HeaderDataSet &HeaderDataSet::replaceFiltersByTerminal(const QString &reloj)
{
    const qsizetype at = fields.indexOf(QStringLiteral("empresa"));
    if (at < 0)
        return *this;
    // Each removal shifts the next field into `at`, so this relies on empresa, grupo and opcion
    // being adjacent. A listing goes from 13 fields to 11.
    for (int i = 0; i < 3; ++i) {
        fields.removeAt(at);
        row.removeAt(at);
    }
    fields.insert(at, QStringLiteral("reloj"));
    row.insert(at, reloj);
    return *this;
}

QVariant HeaderDataSet::value(const QString &field) const
{
    const qsizetype i = fields.indexOf(field);
    // An unknown name gives an invalid QVariant, not an error.
    return i < 0 ? QVariant() : row.value(i);
}

QStringList letterFields(int n)
{
    QStringList out;
    for (int i = 0; i < n; ++i) {
        QString name;
        int k = i;
        do {
            name.prepend(QChar(u'A' + k % 26));
            // The minus one makes "AA" follow "Z": 25 gives Z and k = -1, which stops; 26 gives A
            // and k = 0, which prepends another A.
            k = k / 26 - 1;
        } while (k >= 0);
        out.append(name);
    }
    return out;
}

QStringList conceptFields()
{
    return {QStringLiteral("cCodoncepto"), QStringLiteral("cDesconcepto"), QStringLiteral("cAbrConcepto"),
            QStringLiteral("cTconcepto"), QStringLiteral("cMoticoncepto")};
}

} // namespace velmor::reports
