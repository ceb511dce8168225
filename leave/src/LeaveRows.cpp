/*
 * Builds the `asiste` rows and `incidencia` notes that stand for leave, and tells the kinds of row
 * apart again when they are read. The builders start from baseRow() or baseNote() and add what is
 * particular to their kind; the tests look at the same fields, mainly `hora`, `estado` and
 * `atiempo`. A change to what a builder puts there therefore needs a matching change in the tests.
 * columns(), values() and fromValues() depend on one shared column order.
 */
#include "LeaveRows.h"

#include "worktables/RowFields.h"

namespace velmor {

namespace {

constexpr int kNameWidth = 30;
constexpr int kNoteWidth = 60;
constexpr int kHourWidth = 8;

// The DNI goes to `codsoc` and the employee code to `codpersona`. Fields not set here stay empty
// unless the builder fills them.
AsisteRow baseRow(const LeaveEmployee &e, const QDate &day)
{
    AsisteRow r;
    r.codpersona = e.code;
    r.fecha = day;
    r.nombre = e.name.left(kNameWidth);
    r.codsoc = e.dni;
    r.aempresa = e.company;
    r.agrupo = e.group;
    r.tipo = e.schedule;
    return r;
}

// Both ends are included, so the 1st to the 15th gives 15 rows; a `last` before `first` gives
// none.
QList<AsisteRow> leaveDays(const LeaveEmployee &e, const QString &conceptCode, const QDate &first, const QDate &last,
                           const QString &control, const QString &modified)
{
    QList<AsisteRow> rows;
    for (QDate d = first; d.isValid() && d <= last; d = d.addDays(1)) {
        AsisteRow r = baseRow(e, d);
        r.hora = kLeaveHour;
        r.estado = conceptCode;
        r.control = control;
        r.cmodif = modified;
        rows.append(r);
    }
    return rows;
}

// `hora` is "xx" in each note built from this, also for an hour permission, whose times are only
// in its `asiste` row.
IncidenciaRow baseNote(const LeaveEmployee &e, const QDate &day)
{
    IncidenciaRow n;
    n.codpersona = e.code;
    n.codsoc = e.dni;
    n.fecha = day;
    n.hora = kLeaveHour;
    return n;
}

} // namespace

QStringList AsisteRow::columns()
{
    return {"codsoc",   "fecha",    "nombre",     "apellidos", "hora",    "acceso",  "tipo",
            "estado",   "archivo",  "codpersona", "aempresa",  "agrupo",  "control", "cmodif",
            "incidencia", "tareo",  "equipo",     "tipomarca", "tordenac", "atiempo"};
}

// Must follow columns() item by item: a value out of place would be stored under another column's
// name.
QVariantList AsisteRow::values() const
{
    return {codsoc, fecha, nombre, apellidos, hora, acceso, tipo, estado, archivo, codpersona, aempresa, agrupo,
            control, cmodif, incidencia, tareo, equipo, tipomarca, tordenac, atiempo};
}

AsisteRow AsisteRow::fromValues(const QVariantList &v)
{
    AsisteRow r;
    // The position in this array is the column's index. The two nullptr entries keep the places of
    // `fecha` (1) and `tordenac` (18), which are no texts and are read after the loop. A new
    // column shifts these numbers and the loop's bound.
    QString *texts[] = {&r.codsoc, nullptr, &r.nombre, &r.apellidos, &r.hora, &r.acceso, &r.tipo,
                        &r.estado, &r.archivo, &r.codpersona, &r.aempresa, &r.agrupo, &r.control, &r.cmodif,
                        &r.incidencia, &r.tareo, &r.equipo, &r.tipomarca, nullptr, &r.atiempo};
    for (int i = 0; i < 20; ++i)
        if (texts[i])
            *texts[i] = valueText(v.value(i));
    r.fecha = valueDate(v.value(1));
    r.tordenac = v.value(18).toInt();
    return r;
}

QStringList IncidenciaRow::columns()
{
    return {"codsoc", "fecha", "operador", "hora", "horaf", "tipo", "codpersona", "descripcio", "estado"};
}

QVariantList IncidenciaRow::values() const
{
    return {codsoc, fecha, operador, hora, horaf, tipo, codpersona, descripcio, estado};
}

// Trimming lets the padded "xx" of reviewLeaveRow() count as well.
bool isLeaveDay(const QString &hora)
{
    return hora.trimmed().compare(kLeaveHour, Qt::CaseInsensitive) == 0;
}

bool isVacationDay(const QString &hora, const QString &estado)
{
    return isLeaveDay(hora) && codeKey(estado) == kVacationConcept;
}

// The complement of isVacationDay() among leave days, so a leave day with an empty concept counts
// as a permission too.
bool isDayPermission(const QString &hora, const QString &estado)
{
    return isLeaveDay(hora) && codeKey(estado) != kVacationConcept;
}

// A colon as third character is taken as the sign of a time: "10:00" passes, "9:00" does not.
// `hora` only has to be something other than "xx".
bool isHourPermission(const QString &hora, const QString &atiempo)
{
    return !isLeaveDay(hora) && atiempo.size() >= 3 && atiempo[2] == QLatin1Char(':');
}

// The end time is what separates the two kinds: "08:00" with an empty `atiempo` is a punch,
// "08:00" with "10:00" is an hour permission.
bool isRealPunch(const QString &hora, const QString &atiempo)
{
    const bool timeInHour = hora.size() >= 3 && hora[2] == QLatin1Char(':');
    const bool timeInEnd = atiempo.size() >= 3 && atiempo[2] == QLatin1Char(':');
    return timeInHour && !timeInEnd;
}

// Looks at `control`, not at `hora`: the "XX" here is a different mark from the "xx" of a leave
// day, though they differ only in capitals.
bool isAnnulled(const QString &control)
{
    return codeKey(control) == kAnnulled;
}

// `control` and `cmodif` stay empty here, whereas vacationRows() sets them to "OK" and "S".
QList<AsisteRow> dayPermissionRows(const LeaveEmployee &e, const QString &conceptCode, const QDate &first,
                                   const QDate &last)
{
    return leaveDays(e, conceptCode, first, last, QString(), QString());
}

QList<AsisteRow> vacationRows(const LeaveEmployee &e, const QDate &first, const QDate &last)
{
    return leaveDays(e, kVacationConcept, first, last, QStringLiteral("OK"), QStringLiteral("S"));
}

AsisteRow hourPermissionRow(const LeaveEmployee &e, const QDate &day, const QString &conceptCode, const QString &start,
                            const QString &end)
{
    AsisteRow r = baseRow(e, day);
    // Cutting to five characters drops the seconds, "08:30:00" to "08:30". The end in `atiempo` is
    // what makes isHourPermission() recognise the row.
    r.hora = start.left(5);
    r.atiempo = end.left(5);
    r.estado = conceptCode;
    r.control = QStringLiteral("OK");
    return r;
}

AsisteRow reviewLeaveRow(const LeaveEmployee &e, const QDate &day, const QString &conceptCode)
{
    AsisteRow r = baseRow(e, day);
    r.hora = kLeaveHour.leftJustified(kHourWidth, QLatin1Char(' '));
    // Clears the schedule that baseRow() has copied from the employee, so this must come after it.
    r.tipo = QString();
    r.estado = conceptCode;
    r.control = QStringLiteral("OK");
    r.cmodif = QStringLiteral("S");
    return r;
}

// Unlike the other two notes, this one leaves `horaf` and `tipo` empty and trims the authoriser
// before cutting it to the column's width.
IncidenciaRow dayPermissionNote(const LeaveEmployee &e, const QDate &firstDay, const QString &authoriserCode,
                                const QString &operatorCode)
{
    IncidenciaRow n = baseNote(e, firstDay);
    n.descripcio = authoriserCode.trimmed().left(kNoteWidth);
    n.operador = operatorCode;
    return n;
}

// `operador` is left empty: the caller passes no operator for a vacation.
IncidenciaRow vacationNote(const LeaveEmployee &e, const QDate &firstDay, const QString &authoriser)
{
    IncidenciaRow n = baseNote(e, firstDay);
    n.horaf = kLeaveHour;
    n.tipo = QStringLiteral("X");
    n.descripcio = authoriser.left(kNoteWidth);
    return n;
}

IncidenciaRow hourPermissionNote(const LeaveEmployee &e, const QDate &day, const QString &conceptCode,
                                 const QString &authoriser, const QString &operatorCode)
{
    IncidenciaRow n = baseNote(e, day);
    n.horaf = kLeaveHour;
    n.tipo = conceptCode;
    n.descripcio = authoriser.left(kNoteWidth);
    n.operador = operatorCode;
    n.estado = QStringLiteral(" ");
    return n;
}

// Several concepts share a column, and the code is normalised first, so "m" and "M" both give
// "descmedi". Callers have to test for an empty result before they use it as a column name.
QString conceptFlagColumn(const QString &conceptCode)
{
    const QString c = codeKey(conceptCode);
    if (c == QLatin1String("D") || c == QLatin1String("M"))
        return QStringLiteral("descmedi");
    if (c == QLatin1String("V"))
        return QStringLiteral("vacacion");
    if (c == QLatin1String("C"))
        return QStringLiteral("comision");
    if (c == QLatin1String("N"))
        return QStringLiteral("natalidad");
    if (c == QLatin1String("G"))
        return QStringLiteral("gestionesp");
    if (c == QLatin1String("H") || c == QLatin1String("O") || c == QLatin1String("P") || c == QLatin1String("R"))
        return QStringLiteral("permiso");
    if (c == QLatin1String("L"))
        return QStringLiteral("persingoc");
    if (c == QLatin1String("S"))
        return QStringLiteral("suspension");
    return QString();
}

} // namespace velmor
