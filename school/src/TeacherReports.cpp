/*
 * Turns a teacher's reviewed days and punches into rows for the reports, the summary table and the
 * workbook. Days pass through FREVISARMARCAS, whose result gives both the text of each lesson and
 * the minutes added up in TeacherTotals; minutes become text only when a row is built. Rows are
 * plain value lists without names, so the order of values must stay in step with the matching
 * field list, the table's columns and the workbook's column picks.
 */
#include "TeacherReports.h"

#include "dbase/DbfTable.h"
#include "exports/Workbook.h"
#include "time/Calendar.h"
#include "time/TimeText.h"
#include "worktables/WorkTables.h"

#include <QFile>

namespace velmor::school {

namespace {

// A blank time prints as dashes, so a missing mark is visible and cannot be read as midnight.
QString shown(const QString &value)
{
    return value.trimmed().isEmpty() ? QStringLiteral("--:--") : value.trimmed();
}

QString hhmm(int minutes)
{
    return minutesText(minutes);
}

QString dmy(const QDate &d)
{
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace

// Interleaves starts and ends so that lesson n, counted from 0, has its start at 2n and its end at
// 2n+1. The loops over lessons rely on these pairs.
LessonTimes lessonTimes(const ReviewDay &d)
{
    return {d.ing[0], d.sal[0], d.ing[1], d.sal[1], d.ing[2], d.sal[2]};
}

Marks dayMarks(const ReviewDay &d)
{
    return {d.marks[0], d.marks[1], d.marks[2], d.marks[3], d.marks[4], d.marks[5]};
}

// The names stand in the order in which attendanceData() appends the values of a line; a change in
// one needs the same change in the other.
QStringList attendanceLineFields()
{
    return {QStringLiteral("fecha"),   QStringLiteral("asignatura"), QStringLiteral("inicio"),
            QStringLiteral("fin"),     QStringLiteral("entrada"),    QStringLiteral("salida"),
            QStringLiteral("estado"),  QStringLiteral("tard"),       QStringLiteral("fh"),
            QStringLiteral("ah"),      QStringLiteral("falta"),      QStringLiteral("dia"),
            QStringLiteral("escuela"), QStringLiteral("ciclo")};
}

// Same order as the totals list at the end of attendanceData().
QStringList attendanceTotalFields()
{
    return {QStringLiteral("programadas"), QStringLiteral("laboradas"), QStringLiteral("omisiones"),
            QStringLiteral("ntardanzas"),  QStringLiteral("nfaltas"),   QStringLiteral("tardanzas"),
            QStringLiteral("fh"),          QStringLiteral("ah"),        QStringLiteral("faltas")};
}

AttendanceData attendanceData(const QList<ReviewDay> &days, const LessonDetail &detail)
{
    AttendanceData out;
    TeacherTotals totals;
    int omissions = 0;
    for (const ReviewDay &d : days) {
        const LessonTimes times = lessonTimes(d);
        // A day whose first lesson has no start gives no lines and adds nothing to the totals.
        if (!filled(times[0]))
            continue;
        const Review r = FREVISARMARCAS(dayMarks(d), times);
        totals.add(r);
        const int lessons = lessonCount(times);
        for (int n = 0; n < lessons; ++n) {
            // Lessons count from 1 for the callback and from 0 here. Without a callback the
            // subject, school and cycle stay empty.
            const auto [subject, school, cycle] = detail ? detail(d.dia, n + 1) : std::array<QString, 3>{};
            // The review result holds the marks in pairs and the other values in groups with one
            // entry per lesson. For the second lesson, n = 1, the marks are r[2] and r[3] and the
            // status is r[element::status + 1].
            const QString status = r[element::status + n];
            // Adds 1 for a status that begins with the letter O, otherwise 0.
            omissions += status.startsWith(QLatin1Char('O'));
            out.lines.append({dmy(d.fecha), subject, clock(times[2 * n]), clock(times[2 * n + 1]),
                              shown(r[2 * n]), shown(r[2 * n + 1]), status, shown(r[element::tard + n]),
                              shown(r[element::fh + n]), shown(r[element::ah + n]), shown(r[element::absent + n]),
                              d.dia, school, cycle});
        }
    }
    out.totals = {hhmm(totals.programmed), hhmm(totals.worked()), omissions, totals.lateLessons, totals.absentLessons,
                  hhmm(totals.tardanza),   hhmm(totals.fh),       hhmm(totals.ah), hhmm(totals.faltas)};
    return out;
}

QList<QVariantList> punchLines(const QList<PunchRow> &punches)
{
    QList<QVariantList> out;
    QDate current;
    QStringList marks;
    // Writes the row of the date collected so far. The date is invalid before the first punch, so
    // that first call writes nothing.
    auto flush = [&] {
        if (current.isValid())
            out.append({FDIASEM(current).left(2), dmy(current), marks.join(QStringLiteral("   "))});
    };
    for (const PunchRow &p : punches) {
        // A row closes whenever the date changes, so the punches must arrive grouped by date;
        // otherwise one date would be spread over several rows.
        if (p.fecha != current) {
            flush();
            current = p.fecha;
            marks.clear();
        }
        marks.append(p.hora.left(5) + QLatin1Char(' ') + p.terminal.left(12));
    }
    // No later date closes the last group, so without this call the final day would be lost.
    flush();
    return out;
}

// Adds up the same kind of review as the attendance report, but passes the tolerances explicitly
// and keeps no lines.
TeacherTotals mjaltotales(const QList<ReviewDay> &days)
{
    TeacherTotals totals;
    for (const ReviewDay &d : days)
        totals.add(FREVISARMARCAS(dayMarks(d), lessonTimes(d), kTolerance, kTolerance));
    return totals;
}

QStringList summaryFields()
{
    return {QStringLiteral("Codigo"),   QStringLiteral("Dni"),    QStringLiteral("Nombre"),
            QStringLiteral("Nrotardanz"), QStringLiteral("Nrofaltas"), QStringLiteral("Tardanza"),
            QStringLiteral("AH"),       QStringLiteral("FH"),     QStringLiteral("TFH"),
            QStringLiteral("Faltas"),   QStringLiteral("TFHF"),   QStringLiteral("Laboradas"),
            QStringLiteral("Horatra")};
}

// TFH adds early and late deductions FH, AH and Tardanza, and TFHF adds Faltas to that. With 10
// minutes of Tardanza, no AH, 20 of FH and 60 of Faltas, TFH is 30 minutes, TFHF is 90 and AH
// stays blank. Laboradas receives the programmed time and Horatra the worked time.
QVariantList summaryRow(const StaffRow &t, const TeacherTotals &x)
{
    return {t.codigo,
            t.dni,
            t.nombre,
            x.lateLessons,
            x.absentLessons,
            hhmm(x.tardanza),
            x.ah == 0 ? QString() : hhmm(x.ah),
            hhmm(x.fh),
            hhmm(x.fh + x.ah + x.tardanza),
            hhmm(x.faltas),
            hhmm(x.faltas + x.fh + x.ah + x.tardanza),
            hhmm(x.programmed),
            hhmm(x.worked())};
}

bool writeSummaryTable(const QList<QVariantList> &rows, QString *error)
{
    // The columns follow the order of summaryRow(), because records are appended by position.
    // Names keep to the ten characters a DBF field allows, hence Nrotardanz, and the time columns
    // are five wide for hh:mm.
    QList<DbfField> fields = {{QStringLiteral("Codigo"), 'C', 20, 0},   {QStringLiteral("Dni"), 'C', 20, 0},
                              {QStringLiteral("Nombre"), 'C', 50, 0},   {QStringLiteral("Nrotardanz"), 'N', 4, 0},
                              {QStringLiteral("Nrofaltas"), 'N', 4, 0}};
    for (const char *name : {"Tardanza", "AH", "FH", "TFH", "Faltas", "TFHF", "Laboradas", "Horatra"})
        fields.append({QString::fromLatin1(name), 'C', 5, 0});
    const QString path = workTablePath(kSummaryTable);
    if (!DbfTable::create(path, fields, 0, error))
        return false;
    DbfTable table;
    if (!table.open(path, DbfTable::OpenMode::Exclusive, error))
        return false;
    for (const QVariantList &r : rows)
        if (!table.appendRecord(r)) {
            // The caller may pass no error pointer. A failure here ends the writing with the
            // earlier rows already appended.
            if (error)
                *error = table.errorString();
            return false;
        }
    return true;
}

bool writeSummaryWorkbook(const QString &path, const QString &title, const QList<QVariantList> &rows, QString *why)
{
    const QStringList heads = {QStringLiteral("CODIGO"),     QStringLiteral("DNI"),    QStringLiteral("NOMBRE"),
                               QStringLiteral("TARDANZA"),   QStringLiteral("F/H"),    QStringLiteral("A/H"),
                               QStringLiteral("TOT/H/DESC"), QStringLiteral("FALTAS"), QStringLiteral("TOT/H/DESC")};
    // The columns of the printed summary, by field.
    const int columns[] = {0, 1, 2, 5, 7, 6, 8, 9, 10};
    // The picks skip the lesson counts (3 and 4) and the two last times (11 and 12), and take FH
    // (7) before AH (6) to match the heads. A change of order in summaryRow() must be carried over
    // to them.
    QList<QStringList> cells;
    cells.reserve(rows.size());
    for (const QVariantList &r : rows) {
        QStringList line;
        for (int c : columns)
            line.append(r.value(c).toString());
        cells.append(line);
    }
    // The title, an empty row, then the headers from the third row on.
    return reports::writeWorkbook(path, QStringLiteral("Resumen de Asistencia"), title, heads, cells, why, 2);
}

reports::ReportDataSet teacherHeader(const reports::ReportContext &c, const StaffRow &t, const QString &titulo,
                                     const QDate &start, const QDate &end, const QDateTime &now)
{
    // One data row whose values follow the field names by position; facultad is filled from the
    // teacher's empresa. Date and time both come from `now`, so they cannot fall on either side of
    // midnight.
    return {QStringLiteral("oDataSet0"),
            {QStringLiteral("titulo"), QStringLiteral("nombre"), QStringLiteral("codigo"), QStringLiteral("dni"),
             QStringLiteral("facultad"), QStringLiteral("inicio"), QStringLiteral("fin"), QStringLiteral("version"),
             QStringLiteral("operador"), QStringLiteral("fecha"), QStringLiteral("hora")},
            {{titulo, t.nombre, t.codigo, t.dni, t.empresa, dmy(start), dmy(end), c.CVERSION, c.COPERADOR, dmy(now.date()),
              now.time().toString(QStringLiteral("hh:mm:ss"))}}};
}

} // namespace velmor::school
