/*
 * Lays out an attendance report for one employee as fixed-width plain text and makes a file name
 * for it. The head line serves as the column map: fill finds where its heads start and places the
 * values of each day there, so the order of values must follow the order of heads. While the days
 * are written, their minutes are added to a weekly and a general total. The week is printed and
 * reset on each Sunday row, and the general total and the list of notes close the text.
 */
#include "PeriodAnalysis.h"

#include "time/TimeText.h"

namespace velmor {

namespace {

// The spacing is significant, as fill takes the column positions from it. This part and kPair end
// in at least two blanks, so that whatever is appended begins a new column.
const QString kHeads4 = QStringLiteral("Dia  Fecha       TH  Ho/in  Tard.  Ingr.  Salid  Ingre  Salid   ");
const QString kPair = QStringLiteral("Ingr.  Salid  ");
const QString kHeadsTail =
    QStringLiteral("Ho/la   Ho/Tr   H/Ext    H25%    H35 %   HE100%  Observaciones              ");
// The five heads repeated three times match the five values that periodAnalysisText adds for each
// of its three passes.
const QString kDetailHeads = QStringLiteral("Dia  Fecha       TH  ")
                             + QStringLiteral("H/in1  H/Sa1  Tard.  Ingr.  Salid  ").repeated(3)
                             + QStringLiteral("Ho/la  Ho/tr  Observaciones");

// Pads on the left only and does not cut: a 20-character text in a width of 128 gets 54 blanks,
// and one wider than the line gets none.
QString centred(const QString &text, int width)
{
    const int pad = qMax(0, (width - static_cast<int>(text.size())) / 2);
    return QString(pad, QLatin1Char(' ')) + text;
}

// Reads the values of a row by column name. It keeps references, so the row and the column list
// must outlive it.
class Day {
public:
    Day(const QVariantList &row, const QStringList &columns) : m_row(row), m_columns(columns) {}
    QString operator()(const char *name) const
    {
        // An unknown name gives index -1, for which value() returns an empty QVariant, so a
        // missing column reads as empty text.
        const QVariant v = m_row.value(m_columns.indexOf(QLatin1String(name)));
        if (v.typeId() == QMetaType::QDate)
            return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
        return v.toString().trimmed();
    }

private:
    const QVariantList &m_row;
    const QStringList &m_columns;
};

// Values written into the columns of a head line: each value starts where its head starts
// (heads are apart by two blanks or more; "H35 %" is one head).
QString fill(const QString &heads, const QStringList &values)
{
    QList<int> starts;
    for (int i = 0; i < heads.size(); ++i)
        if (heads.at(i) != QLatin1Char(' ')
            && (i == 0 || (i >= 2 && heads.at(i - 1) == QLatin1Char(' ') && heads.at(i - 2) == QLatin1Char(' '))))
            starts.append(i);
    QString line;
    for (int i = 0; i < values.size() && i < starts.size(); ++i) {
        // A value is cut one short of the next start, which keeps a blank between columns: with
        // Dia at 0 and Fecha at 5, the day gets 4 characters. The last column has no successor and
        // gets 26.
        const int end = i + 1 < starts.size() ? starts.at(i + 1) : starts.at(i) + 27;
        line = line.leftJustified(starts.at(i), QLatin1Char(' '));
        line += values.at(i).left(end - starts.at(i) - 1);
    }
    while (line.endsWith(QLatin1Char(' ')))
        line.chop(1);
    return line;
}

// An empty time counts as no minutes and does not reach the parser.
int minutes(const QString &t)
{
    return t.trimmed().isEmpty() ? 0 : minutesFirstLast(t.trimmed());
}

// Seven totals in minutes, in the order of the day array in periodAnalysisText: tardanza, horalab,
// horas, horasextra, hed25, hed35, hed100.
struct Sums {
    int v[7] = {};
    bool any() const
    {
        for (int x : v)
            if (x)
                return true;
        return false;
    }
};

// The columns begin where the label ends, so labels must be padded to equal length for the weekly
// and general lines to align.
QString sumsLine(const QString &label, const Sums &s)
{
    QString line = label;
    for (int x : s.v)
        line += FCMINUTO(x).rightJustified(8, QLatin1Char(' '));
    return line;
}

} // namespace

// The number of marks falls into steps: up to 5 gives 128, 6 and 7 give 142, and 8 or more give
// 154.
int analysisWidth(int marcas, bool detailed)
{
    if (detailed)
        return 178;
    return marcas >= 8 ? 154 : marcas >= 6 ? 142 : 128;
}

QString periodAnalysisText(const AnalysisInput &in)
{
    const int w = analysisWidth(in.marcas, in.detailed);
    const QString dmyStart = in.start.toString(QStringLiteral("dd/MM/yyyy"));
    const QString dmyEnd = in.end.toString(QStringLiteral("dd/MM/yyyy"));
    const QString rule(w, QLatin1Char('-'));
    QStringList out;
    out << centred(QStringLiteral("REPORTE DE CONTROL DE ASISTENCIA  DEL PERIODO : ") + dmyStart + QStringLiteral(" AL  ")
                       + dmyEnd,
                   w);
    out << centred(in.company.gprazonsoc.trimmed(), w);
    out << centred(QStringLiteral("R.U.C.") + in.company.gperuc.trimmed(), w);
    out << centred(in.company.gpdireccio.trimmed(), w);
    out << QString();
    // Integer division leaves a remainder that goes to the last part: a width of 142 splits into
    // 35, 70 and 37.
    const int quarter = w / 4;
    out << (QStringLiteral("DNI : ") + in.dni.trimmed()).leftJustified(quarter, QLatin1Char(' '), true)
               + centred(QStringLiteral("Nombres : ") + in.name.trimmed(), 2 * quarter)
                     .leftJustified(2 * quarter, QLatin1Char(' '), true)
               + (QStringLiteral(" Codigo : ") + in.code.trimmed()).rightJustified(w - 3 * quarter, QLatin1Char(' '));
    out << rule;
    QString heads;
    if (in.detailed) {
        heads = kDetailHeads;
    } else {
        heads = kHeads4;
        // The first four marks are in kHeads4, so 8 marks add two pairs. Heads and values agree
        // for an even count of at least 4, as the rows write exactly marcas mark values.
        for (int extra = 4; extra < in.marcas; extra += 2)
            heads += kPair;
        heads += kHeadsTail;
    }
    out << heads;
    out << rule;

    Sums week, total;
    auto closeWeek = [&] {
        out << rule << sumsLine(QStringLiteral("Resumen Semanal             "), week) << rule;
        week = Sums{};
    };
    for (const QVariantList &row : in.days) {
        const Day d(row, in.columns);
        QStringList values = {d("dia"), d("fecha"), d("ho")};
        if (in.detailed) {
            // Pass p takes marks 2p-1 and 2p, so the second pass reads ing2, sal2, tar2, marca3
            // and marca4.
            for (int p = 1; p <= 3; ++p) {
                const QString n = QString::number(p);
                const QByteArray ing = ("ing" + n).toLatin1(), sal = ("sal" + n).toLatin1(), tar = ("tar" + n).toLatin1();
                const QByteArray m1 = ("marca" + QString::number(2 * p - 1)).toLatin1();
                const QByteArray m2 = ("marca" + QString::number(2 * p)).toLatin1();
                values << d(ing.constData()) << d(sal.constData()) << d(tar.constData()) << d(m1.constData())
                       << d(m2.constData());
            }
            values << d("horalab") << d("horas") << d("observaci");
        } else {
            values << d("entrada") << d("tardanza");
            for (int m = 1; m <= in.marcas; ++m)
                values << d(QStringLiteral("marca%1").arg(m).toLatin1().constData());
            values << d("horalab") << d("horas") << d("horasextra") << d("hed25") << d("hed35") << d("hed100")
                   << d("observaci");
        }
        out << fill(heads, values);
        const int day[7] = {minutes(d("tardanza")), minutes(d("horalab")), minutes(d("horas")), minutes(d("horasextra")),
                            minutes(d("hed25")),    minutes(d("hed35")),   minutes(d("hed100"))};
        for (int i = 0; i < 7; ++i) {
            week.v[i] += day[i];
            total.v[i] += day[i];
        }
        // DOM is the Sunday row and ends the week; its own minutes are already included.
        if (d("dia").toUpper() == QLatin1String("DOM"))
            closeWeek();
    }
    // Closes a period that ends in mid-week. After a final Sunday the sums are zero, so no second
    // summary appears. Index 2 is horas: without any, the summary is skipped, though the other
    // minutes still count in the general total.
    if (week.v[2] != 0)
        closeWeek();
    out << sumsLine(QStringLiteral("Resumen General ------>     "), total);
    out << QString();
    out << QStringLiteral("Lista de Incidencias registradas    ");
    out << rule;
    for (const AnalysisNote &n : in.notes)
        out << n.fecha.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral("----") + n.hora.trimmed()
                   + QStringLiteral("  ----> ") + n.descripcio.trimmed() + QStringLiteral(" Ingresado por :  ")
                   + n.operador.trimmed();
    return out.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// Characters other than letters, digits, blanks, hyphens and underscores become underscores one
// for one, so "A/B" gives "A_B". A blank name becomes "personal". The time is written with
// hyphens, since Windows does not allow colons in file names.
QString analysisFileName(const QString &name, const QDateTime &when)
{
    QString safe;
    for (const QChar c : name.trimmed())
        safe += c.isLetterOrNumber() || c == QLatin1Char(' ') || c == QLatin1Char('-') || c == QLatin1Char('_')
                    ? c
                    : QLatin1Char('_');
    if (safe.isEmpty())
        safe = QStringLiteral("personal");
    return safe + QLatin1Char('-') + when.date().toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('-')
           + when.time().toString(QStringLiteral("hh-mm-ss")) + QStringLiteral(".txt");
}

} // namespace velmor
