#pragma once
// Data access of the personnel records: the staff list, the employee row with its photo
// and memberships, the processed days shown and printed per employee, and the catalogue
// names the staff browse shows.

#include "EmployeeRecord.h"
#include "PeriodAnalysis.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

namespace velmor {

class TModulo;

// Positions of a staff list row (28 values, in the list query's order).
namespace staff {
enum Value {
    Codigo, Nombre, Dni, Fotocheck, Empresa, Grupo, Opcion, Horario, Tipo, Huella,
    Direccion, FechaNac, Telefono1, Telefono2, Mail, Cusspp, Autogenera, Cargo,
    Ingreso1, Salida1, Ingreso3, Salida3, Referencia, DirRefer, NomGrupo, NomOpcion,
    FechaIng, Activo,
    Count
};
} // namespace staff

// One processed day of the revision list.
struct RevisionDay {
    QString dia;
    QString diaMes; // day of the month, two digits
    QString marca1, marca2, observaci, marca3, marca4, marca5, marca6;
    QDate fecha;
};

struct DayProgramme {
    QString ing1, sal1, ing2, sal2, ing3, sal3;
};

struct StoredPhoto {
    QString code;
    QByteArray text; // "0x" + hexadecimal
};

class PersonnelStore {
public:
    explicit PersonnelStore(TModulo &db) : m_db(db) {}

    // --- staff browse ---
    // Every employee once, ordered by name and code, with his fingerprint mark; `ok`
    // false when the statement failed.
    QList<QVariantList> staffRows(bool *ok = nullptr);
    static QString staffStatement();
    // The stored photo text of an employee; nothing without a photo row.
    std::optional<QByteArray> photo(const QString &code);
    QList<StoredPhoto> photos(const QStringList &codes);
    // Nothing when the days could not be read.
    std::optional<QList<RevisionDay>> revisionDays(const QString &code, const QDate &start, const QDate &end);
    std::optional<DayProgramme> dayProgramme(const QString &code, const QDate &date);
    int punchCount(const QString &code);
    // Deletes the employee row; false when none was deleted.
    bool deleteEmployee(const QString &code);
    bool hasPhotoRow(const QString &code);
    bool deletePhoto(const QString &code);
    QString companyName(const QString &empresa, bool *found = nullptr);
    QString groupName(const QString &grupo, bool *found = nullptr);
    AnalysisCompany company(const QString &empresa);
    // The incidence notes of an employee from start to end.
    QList<AnalysisNote> notes(const QString &code, const QDate &start, const QDate &end);

    // --- employee edit form ---
    bool codeExists(const QString &code, bool *ok = nullptr);
    // The largest code read as a number; nothing for an empty table.
    std::optional<qlonglong> highestCode(bool *ok = nullptr);
    std::optional<EmployeeRecord> employee(const QString &code);
    QList<ScheduleChoice> schedules(bool *ok = nullptr);
    // Writes the employee, his main membership and his photo in one transaction; the
    // membership moves from `stored` to the new triple (see membershipChange). Stops at
    // the first failed statement and rolls back.
    enum class SaveResult { Saved, CodeTaken, Failed };
    SaveResult save(const EmployeeRecord &record, bool adding, const QByteArray &photo);

    // --- staff reports ---
    // The staff card's row (27 named columns) and the company name.
    std::optional<QVariantList> cardRow(const QString &code);
    static const QStringList &cardColumns();
    // The 136 revision columns of the employee's processed days, start to end inclusive.
    QList<QVariantList> revisionRows(const QString &code, const QDate &start, const QDate &end);
    static const QStringList &revisionColumns();

private:
    bool writeMembership(const EmployeeRecord &record, bool adding);
    bool writeEmployee(const EmployeeRecord &record, bool adding);
    bool writePhoto(const EmployeeRecord &record, const QByteArray &photo);

    TModulo &m_db;
};

} // namespace velmor
