#pragma once
// Leave has no table of its own: vacations, day permissions and hour permissions are rows
// of the punch table `asiste` with a conceptCode code in `estado`, plus one `incidencia` note
// per employee and day. These are the row layouts every writer uses and the tests every
// reader applies.

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace velmor {

// One row of `asiste`, its columns in table order.
struct AsisteRow {
    QString codsoc; // DNI
    QDate fecha;
    QString nombre, apellidos, hora, acceso, tipo, estado, archivo, codpersona, aempresa, agrupo, control, cmodif,
        incidencia, tareo, equipo, tipomarca;
    int tordenac = 0;
    QString atiempo;

    static QStringList columns();
    QVariantList values() const;
    static AsisteRow fromValues(const QVariantList &values); // in columns() order
};

// One row of `incidencia`, its columns in table order.
struct IncidenciaRow {
    QString codsoc;
    QDate fecha;
    QString operador, hora, horaf, tipo, codpersona, descripcio, estado;

    static QStringList columns();
    QVariantList values() const;
};

// The employee a leave row is written for.
struct LeaveEmployee {
    QString code;     // codperson
    QString name;     // nomperson
    QString dni;      // dniperson
    QString company;  // gpempresa
    QString group;    // gpgrupo
    QString schedule; // horario
};

inline const QString kLeaveHour = QStringLiteral("xx");
inline const QString kVacationConcept = QStringLiteral("V");
inline const QString kAnnulled = QStringLiteral("XX");

// Tests every reader applies to a row of `asiste`.
bool isLeaveDay(const QString &hora);
bool isVacationDay(const QString &hora, const QString &estado);
bool isDayPermission(const QString &hora, const QString &estado);
bool isHourPermission(const QString &hora, const QString &atiempo);
bool isRealPunch(const QString &hora, const QString &atiempo);
bool isAnnulled(const QString &control);

// Row builders, one row per day from `first` to `last` in date order.
QList<AsisteRow> dayPermissionRows(const LeaveEmployee &e, const QString &conceptCode, const QDate &first,
                                   const QDate &last);
QList<AsisteRow> vacationRows(const LeaveEmployee &e, const QDate &first, const QDate &last);
AsisteRow hourPermissionRow(const LeaveEmployee &e, const QDate &day, const QString &conceptCode, const QString &start,
                            const QString &end);
// The leave day the punch review form writes: "xx" padded to the column, no schedule.
AsisteRow reviewLeaveRow(const LeaveEmployee &e, const QDate &day, const QString &conceptCode);

// Leave notes: the "xx" note of an employee's day.
IncidenciaRow dayPermissionNote(const LeaveEmployee &e, const QDate &firstDay, const QString &authoriserCode,
                                const QString &operatorCode);
IncidenciaRow vacationNote(const LeaveEmployee &e, const QDate &firstDay, const QString &authoriser);
IncidenciaRow hourPermissionNote(const LeaveEmployee &e, const QDate &day, const QString &conceptCode,
                                 const QString &authoriser, const QString &operatorCode);

// The column of the processed day that a leave conceptCode sets to "S"; empty for a conceptCode
// that sets none.
QString conceptFlagColumn(const QString &conceptCode);

} // namespace velmor
