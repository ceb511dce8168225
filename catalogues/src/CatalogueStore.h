#pragma once
// The data access of the catalogues: companies, groups and options (by their
// CodeCatalogue), the concepts of gconceptos and the schedules of horario, through the
// database object of the form that uses it. Every value typed by the operator is a bound
// parameter.

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace velmor {

class TModulo;
struct CodeCatalogue;

// The outcome of an insert: written, refused by the table's key, or failed (the
// database object has logged and shown the fault).
enum class InsertOutcome { Inserted, Duplicate, Failed };

class CatalogueStore {
public:
    explicit CatalogueStore(TModulo &db) : m_db(db) {}

    // Company, group or option rows in the catalogue's order, the columns of
    // CodeCatalogue::columns(); nothing when the statement failed.
    std::optional<QList<QStringList>> rows(const CodeCatalogue &catalogue);
    // `values` holds the written columns, the code first.
    InsertOutcome insertRow(const CodeCatalogue &catalogue, const QStringList &values);
    bool updateRow(const CodeCatalogue &catalogue, const QStringList &values);
    bool deleteRow(const CodeCatalogue &catalogue, const QString &code);
    // The employees whose company, group or option is the code; nothing on a failure.
    std::optional<int> staffUsing(const CodeCatalogue &catalogue, const QString &code);

    // Concepts: codconcepto, desconcepto, abrconcepto, tconcepto, moticoncepto.
    std::optional<QList<QStringList>> concepts();
    InsertOutcome insertConcept(const QStringList &row);
    bool updateConcept(const QStringList &row);
    bool deleteConcept(const QString &code);
    // Whether leave rows of asiste (estado) or notes of incidencia still name the concept;
    // nothing on a failure.
    std::optional<bool> conceptInUse(const QString &code);

    // Schedules as list rows (the 61 values of ScheduleRow); nothing on a failure.
    std::optional<QList<QStringList>> schedules();
    // The schedule's columns from a list row with its day totals.
    InsertOutcome insertSchedule(const QStringList &row, const std::array<QString, 7> &dayHours);
    bool updateSchedule(const QStringList &row, const std::array<QString, 7> &dayHours);
    bool deleteSchedule(const QString &code);
    // Whether employees (personal.horario) or the shift programme (tareos) still name the
    // schedule; nothing on a failure.
    std::optional<bool> scheduleInUse(const QString &code);

private:
    InsertOutcome insert(const QString &statement, const QVariantList &values);
    std::optional<QList<QStringList>> select(const QString &statement, int columns);
    std::optional<bool> anyRow(const QStringList &statements, const QString &code);

    TModulo &m_db;
};

} // namespace velmor
