/*
 * Turns the raw day rows of AttendanceListingStore into the text rows the listings show. The days
 * of a listing go through one function, which passes over them once and reads cells by the enum of
 * its statement; lateness totals and the weekly order are applied afterwards, in place. Fields
 * have no names inside a row, so rows and name lists match by position alone. The ordinals of
 * condensedRows, the totals of totalLateness and the rows of observedRows are right only while
 * each employee's days stand together, which the ORDER BY of the statements provides.
 */
#include "AttendanceRows.h"

#include "TemplateFunctions.h"
#include "time/TimeText.h"

#include <algorithm>

namespace velmor::reports::attendance {

namespace {

QString text(const QVariantList &row, int column)
{
    // value() gives an invalid QVariant for a column past the end, so a short row yields empty
    // text instead of an out-of-range access.
    return row.value(column).toString();
}

QString minutesField(const QVariantList &row, int column)
{
    return QString::number(FCONVEMIN(text(row, column)));
}

// A description of a joined row: three blanks when the row is missing.
QString description(const QVariantList &row, int column)
{
    const QVariant v = row.value(column);
    return v.isNull() ? QStringLiteral("   ") : v.toString();
}

QStringList fieldNames(std::initializer_list<const char *> names)
{
    QStringList out;
    out.reserve(static_cast<qsizetype>(names.size()));
    for (const char *n : names)
        out.append(QString::fromLatin1(n));
    return out;
}

// Builds the 56 fields both day listings share, in the exact order of attendanceFields(): a field
// added or moved here must move there too, and kEmployeeField in sortWeekRows counts on the place
// of codperson.
QVariantList attendanceFieldsOf(const QVariantList &d, int week)
{
    // A blank value becomes kNoTime once, for both the text field and the minutes field further
    // down.
    const QString antes = text(d, day::antes).trimmed().isEmpty() ? kNoTime : text(d, day::antes);
    const QVariant fecha = d.value(day::fecha);
    // Also joined with the date below into a key for the day: employee 0012 on 5 March 2024 gives
    // 001220240305.
    const QString codperson = text(d, day::codperson);
    QVariantList r;
    r.reserve(79);
    r << text(d, day::dia) << dmyText(fecha) << text(d, day::dni) << text(d, day::nombre) << text(d, day::entrada)
      << text(d, day::marca1) << text(d, day::marca2) << text(d, day::marca3) << text(d, day::marca4)
      << text(d, day::empresa) << text(d, day::grupo) << text(d, day::horas) << text(d, day::hed25)
      << text(d, day::hed35) << text(d, day::hed100) << text(d, day::horasextra) << text(d, day::observaci)
      << text(d, day::tar1) << text(d, day::ho) << text(d, day::marca5) << text(d, day::marca6)
      << text(d, day::marca7) << text(d, day::marca8) << antes << text(d, day::marcae)
      << codperson + fecha.toDate().toString(QStringLiteral("yyyyMMdd")) << text(d, day::salida) << codperson
      << text(d, day::horalab) << text(d, day::trefrigerio) << text(d, day::limhorextr)
      << text(d, day::mantesentrada) << text(d, day::calculohe) << minutesField(d, day::horas)
      << minutesField(d, day::hed25) << minutesField(d, day::hed35) << minutesField(d, day::hed100)
      << minutesField(d, day::horasextra) << minutesField(d, day::tar1) << QString::number(week)
      << description(d, day::gpdesgrup) << description(d, day::gprazonsoc) << description(d, day::gperuc)
      << description(d, day::gpdesopc1) << QString::number(FCONVEMIN(antes)) << minutesField(d, day::horalab)
      << minutesField(d, day::trefrigerio) << minutesField(d, day::mantesentrada) << text(d, day::tft)
      << text(d, day::tet) << text(d, day::activo) << dmyText(d.value(day::fecharet)) << text(d, day::seguro)
      << dmyText(d.value(day::fechaing)) << text(d, day::laborado) << text(d, day::demora);
    return r;
}

// The day's schedule tolerance; one blank when the schedule is missing.
QString tolerance(const QVariantList &d, int column)
{
    // The joined schedule code tells a missing schedule from one whose tolerance is merely empty;
    // the latter gives empty text.
    return d.value(day::horario).isNull() ? QStringLiteral(" ") : text(d, column);
}

// Raises the week number on a Sunday before the row is taken.
int nextWeek(int week, const QVariantList &d)
{
    // The Sunday itself already belongs to the new week: Sab, Dom, Lun give 1, 2, 2, and a list
    // that opens on a Sunday starts at 2.
    return text(d, day::dia).trimmed().compare(QLatin1String("Dom"), Qt::CaseInsensitive) == 0 ? week + 1 : week;
}

} // namespace

const QStringList &attendanceFields()
{
    static const QStringList fields = fieldNames(
        {"cDia",      "dfecha",    "cDni",      "cNombre",     "cEntrada",      "cMar1ca",    "cMar2ca",
         "cMar3ca",   "cMar4ca",   "cEmpresa",  "cGrupo",      "cHoras",        "cH25E",      "cH35E",
         "cH100E",    "cHoraextra", "cObser",   "cTardanza",   "cHor",          "cMar5ca",    "cMar6ca",
         "cMar7ca",   "cMar8ca",   "cAntes",    "cMarcae",     "cCodigo",       "cSalida",    "cCodperson",
         "cHoralab",  "cRefrig",   "climhex",   "cmantesent",  "cCalHe",        "nHoras",     "nho25e",
         "nhor35e",   "nhor100e",  "nhoext",    "ntard",       "nsema",         "cdesgrup",   "crazonsoc",
         "cruc",      "cdesopcion", "nantes",   "nhoralab",    "nrefrig",       "nantesentrada", "tft",
         "tet",       "activo",    "fecharet",  "npervac",     "fingreso",      "laborado",   "demora "});
    return fields;
}

const QStringList &condensedFields()
{
    static const QStringList fields = [] {
        QStringList f = attendanceFields();
        // Replaces the name that ends in a blank; this must come before the append, while that
        // name is still the last one.
        f.last() = QStringLiteral("demora");
        f += fieldNames({"cdiaextra", "cestado", "cDescanso", "cFeriado", "cvacacion", "cdesmedi", "cfalta",
                         "cpermiso", "cnatal", "csuspen", "cpersingoce", "cremunera", "ccomision", "claborado",
                         "ctmae", "ctmds", "cGestionesp", "nSueldo", "ctipotrab", "cTol3r", "cTol4r", "cTol5r",
                         "Nro"});
        return f;
    }();
    return fields;
}

QString dmyText(const QVariant &date)
{
    const QDate d = date.toDate();
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

int clockMinutes(const QString &time)
{
    const QString t = time.trimmed();
    const qsizetype colon = t.indexOf(QLatin1Char(':'));
    if (colon <= 0)
        return 0;
    bool okHours = false, okMinutes = false;
    const int hours = t.left(colon).toInt(&okHours);
    // Reads two characters at most, so seconds are ignored: 08:05:30 gives 8 * 60 + 5 = 485.
    // Minutes above 59 are not rejected.
    const int minutes = t.mid(colon + 1, 2).toInt(&okMinutes);
    return okHours && okMinutes && hours >= 0 && minutes >= 0 ? hours * 60 + minutes : 0;
}

QString clockText(int minutes)
{
    // 485 gives 08:05 and 6005 gives 100:05. Expects a count of zero or more.
    return QStringLiteral("%1:%2").arg(minutes / 60, 2, 10, QLatin1Char('0')).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QList<QVariantList> attendanceRows(const QList<QVariantList> &days)
{
    QList<QVariantList> rows;
    rows.reserve(days.size());
    int week = 1;
    for (const QVariantList &d : days) {
        week = nextWeek(week, d);
        rows.append(attendanceFieldsOf(d, week));
    }
    return rows;
}

QList<QVariantList> condensedRows(const QList<QVariantList> &days)
{
    QList<QVariantList> rows;
    rows.reserve(days.size());
    int week = 1;
    int ordinal = 0;
    QString previousEmployee;
    for (const QVariantList &d : days) {
        week = nextWeek(week, d);
        const QString employee = text(d, day::codperson);
        // The test for 0 makes the first row count even when its employee code is empty and so
        // equals the initial previousEmployee.
        if (ordinal == 0 || employee != previousEmployee)
            ++ordinal;
        previousEmployee = employee;
        QVariantList r = attendanceFieldsOf(d, week);
        r << text(d, day::diasextra) << text(d, day::estado) << text(d, day::descanso) << text(d, day::feriado)
          << text(d, day::vacacion) << text(d, day::descmedi) << text(d, day::falta) << text(d, day::permiso)
          << text(d, day::natalidad) << text(d, day::suspension) << text(d, day::persingoc)
          << text(d, day::remunerab) << text(d, day::comision) << text(d, day::laborado) << text(d, day::tmae)
          << text(d, day::tmds) << text(d, day::gestionesp)
          << QString::number(d.value(day::sueldo).toDouble(), 'f', 2) << text(d, day::tipotrab)
          << tolerance(d, day::toleranci3) << tolerance(d, day::toleranci4) << tolerance(d, day::toleranci5)
          << QString::number(ordinal);
        rows.append(r);
    }
    return rows;
}

bool isLateDay(const QString &tar1, const QString &entrada)
{
    return !tar1.trimmed().isEmpty() && !tar1.startsWith(kNoTime) && !entrada.isEmpty();
}

QList<QVariantList> latenessRows(const QList<QVariantList> &days)
{
    QList<QVariantList> rows;
    for (const QVariantList &d : days) {
        const QString entrada = text(d, late::entrada);
        if (!isLateDay(text(d, late::tar1), entrada))
            continue;
        // tar1 only decides whether the day is listed; the lateness shown is worked out anew from
        // the entry time and the first punch. The total stays at kNoTime until totalLateness fills
        // it.
        const QString first = text(d, late::marca1).left(5);
        rows.append({text(d, late::dia), dmyText(d.value(late::fecha)), text(d, late::dni), text(d, late::nombre),
                     entrada, first, FCALCTARD(entrada.left(5), first), kNoTime, text(d, late::toleranci1),
                     text(d, late::codigo)});
    }
    return rows;
}

void totalLateness(QList<QVariantList> &rows)
{
    // Each pass handles one run: lateness of 00:10, 00:25 and 01:30 adds up to 125 minutes, so the
    // first row gets 02:05 and the others kNoTime. The sum is taken from G and overwrites H, so
    // the totals can be computed again after the rows are reordered.
    for (qsizetype r = 0; r < rows.size();) {
        const QString employee = rows[r].value(kEmployeeColumn).toString();
        qsizetype end = r;
        int total = 0;
        for (; end < rows.size() && rows[end].value(kEmployeeColumn).toString() == employee; ++end) {
            total += clockMinutes(rows[end].value(kLatenessColumn).toString());
            rows[end][kTotalColumn] = kNoTime;
        }
        rows[r][kTotalColumn] = clockText(total);
        r = end;
    }
}

QList<QVariantList> incompleteRows(const QList<QVariantList> &days)
{
    QList<QVariantList> rows;
    rows.reserve(days.size());
    for (const QVariantList &d : days) {
        QVariantList r;
        r.reserve(wrong::ColumnCount);
        for (int c = 0; c < wrong::ColumnCount; ++c)
            r.append(c == wrong::fecha ? dmyText(d.value(c)) : text(d, c));
        rows.append(r);
    }
    return rows;
}

namespace {

// One employee's observations while his days are read.
struct Observations {
    // Indexed by List, whose order also fixes the order of the fields in observedRow.
    QStringList lists[5]; // absences, lateness, beyond the limit, early departures, incomplete
    bool observed = false;

    void add(int list, const QString &dayOfMonth)
    {
        lists[list].append(dayOfMonth);
        observed = true;
    }
};

enum List { Faltas, Tardanzas, FueraDeTiempo, Antes, Incompleta };

// Files one day under the lists it belongs to. The checks for lateness, worked time and remark are
// independent, so a day can stand in up to three lists.
void observeDay(Observations &o, const QVariantList &d)
{
    const QString dayOfMonth = QStringLiteral("%1").arg(d.value(observed::fecha).toDate().day(), 2, 10, QLatin1Char('0'));
    const int late = clockMinutes(text(d, observed::tardanza));
    // A single minute is ignored. With tft 00:10 and tet 00:30, 20 minutes late counts in
    // Tardanzas, 45 in FueraDeTiempo and 5 in neither. A blank limit reads as 0, so a blank tet
    // sends every lateness above one minute to FueraDeTiempo.
    if (late > 1) {
        if (late > clockMinutes(text(d, observed::tet).trimmed()))
            o.add(FueraDeTiempo, dayOfMonth);
        else if (late > clockMinutes(text(d, observed::tft).trimmed()))
            o.add(Tardanzas, dayOfMonth);
    }
    const QString antes = text(d, observed::antes).trimmed();
    // An invalid worked time takes precedence, so such a day is not listed under Antes as well.
    if (text(d, observed::horas).startsWith(kInvalidTime))
        o.add(Incompleta, dayOfMonth);
    else if (!antes.isEmpty() && antes != kNoTime)
        o.add(Antes, dayOfMonth);
    if (text(d, observed::observaci).toUpper().contains(QLatin1String("ALTA")))
        o.add(Faltas, dayOfMonth);
}

// Entry, exit, company and group are those of the employee's last day. Each list becomes text such
// as 03,17, and its size follows in a later field, padded with blanks to three places.
QVariantList observedRow(const Observations &o, const QVariantList &last)
{
    QVariantList r{text(last, observed::codigo), text(last, observed::dni), text(last, observed::nombre),
                   text(last, observed::entrada), text(last, observed::salida)};
    for (const QStringList &l : o.lists)
        r.append(l.join(QLatin1Char(',')));
    for (const QStringList &l : o.lists)
        r.append(QStringLiteral("%1").arg(l.size(), 3));
    r << text(last, observed::empresa) << text(last, observed::grupo) << QString();
    return r;
}

} // namespace

ObservedSummary observedRows(const QList<QVariantList> &days, const std::function<void(int)> &progress)
{
    ObservedSummary out;
    Observations current;
    for (qsizetype i = 0; i < days.size(); ++i) {
        const QVariantList &d = days[i];
        const QDate date = d.value(observed::fecha).toDate();
        // The range covers all days read, also those of employees who get no row.
        if (date.isValid()) {
            if (!out.first.isValid() || date < out.first)
                out.first = date;
            if (!out.last.isValid() || date > out.last)
                out.last = date;
        }
        observeDay(current, d);
        if (progress)
            progress(static_cast<int>(i + 1));
        // Looks one row ahead to close the employee; testing for the last index first keeps days[i
        // + 1] within the list. If the days were not ordered by code, one employee could get
        // several rows.
        const bool lastOfEmployee = i + 1 == days.size() || text(days[i + 1], observed::codigo) != text(d, observed::codigo);
        if (!lastOfEmployee)
            continue;
        if (!text(d, observed::codigo).trimmed().isEmpty() && current.observed)
            out.rows.append(observedRow(current, d));
        current = Observations{};
    }
    return out;
}

void sortWeekRows(QList<QVariantList> &rows, WeekOrder order)
{
    // cCodperson: the employee's days stay together when names or DNIs are shared.
    constexpr int kEmployeeField = 27;
    // Every branch must return the same tuple type, so the orders with one key less fill the gap
    // with an empty QString.
    const auto key = [order](const QVariantList &r) {
        // The date is parsed back because its text would sort by day of the month first,
        // 02/01/2024 before 31/12/2023.
        const QDate date = QDate::fromString(r.value(1).toString(), QStringLiteral("dd/MM/yyyy"));
        const QString dni = r.value(2).toString();
        const QString name = r.value(3).toString();
        const QString employee = r.value(kEmployeeField).toString();
        switch (order) {
        case WeekOrder::Fecha:
            return std::make_tuple(dni, name, employee, date);
        case WeekOrder::Dni:
            return std::make_tuple(dni, QString(), employee, date);
        case WeekOrder::Nombre:
            break;
        }
        return std::make_tuple(name, QString(), employee, date);
    };
    std::stable_sort(rows.begin(), rows.end(), [&key](const QVariantList &a, const QVariantList &b) { return key(a) < key(b); });
}

} // namespace velmor::reports::attendance
