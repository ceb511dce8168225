#pragma once
// The migration of an older local-file installation: its ten dBase tables, read record by
// record (deleted records skipped, the files only read), are written into the database
// table of the same name by key, and the employees' photos of its "imagen" subfolder into
// fpersonal. Rows go in batches of multi-row INSERT ... ON DUPLICATE KEY UPDATE (INSERT
// IGNORE for the raw punches, which are never changed), each batch in a transaction; a
// batch the server refuses is written again row by row, so only the bad rows are lost.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

class QWidget;

namespace velmor {
class DbfTable;
class Progress;
class TModulo;
}

namespace velmor::schema {

// An older table that cannot be read (in use, a field missing): the whole run ends.
class MigrationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TableCounts {
    QString table;
    int records = 0;  // records read, deleted ones left out
    int deleted = 0;  // deleted records skipped
    int inserted = 0;
    int updated = 0;  // existing rows whose values changed (both as the server counted them)
    int failed = 0;   // rows the server refused
};

struct MigrationReport {
    QList<TableCounts> tables;
    int photos = 0;
    const TableCounts *of(const QString &table) const;
};

class LegacyMigration {
public:
    explicit LegacyMigration(TModulo &db) : m_db(db) {}

    // Rows per multi-row statement (fewer for wide tables, so a statement stays within the
    // server's placeholder limit).
    void setBatchSize(int rows) { m_batch = rows; }

    // Migrates the older tables found in `folder`; throws MigrationError.
    MigrationReport migrate(const QString &folder, Progress &files, Progress &records);

private:
    TModulo &m_db;
    int m_batch = 1000;
};

// An older file read as the migration reads it: each record that is not deleted as the
// row of the columns its database table receives, in their order. Throws MigrationError
// when the file cannot be read or lacks a field.
class LegacyTableReader {
public:
    // `file`: one of legacyFiles().
    LegacyTableReader(const QString &path, const QString &file);
    ~LegacyTableReader();
    QString table() const;
    quint32 recordCount() const;
    // Nothing for a deleted record.
    std::optional<QVariantList> row(quint32 index) const;

private:
    int m_table = -1; // in the migration's own list of the older tables
    std::unique_ptr<DbfTable> m_older;
};

// The older files, in the order they are migrated.
QStringList legacyFiles();

// The photo file of an employee in `imageFolder`: the first existing of "IMF" + code +
// ".bmp", "IMF" + code + ".jpg", DNI + ".jpg", code + ".jpg", names built only from codes
// of digits and letters. Empty when there is none.
QString legacyPhotoFile(const QString &imageFolder, const QString &code, const QString &dni);

// What the operator is told at the end: "Proceso de Actualizacion Terminada", then a line
// per migrated table with its records read and the rows the server inserted, changed and
// refused, and the photos stored.
QString migrationSummary(const MigrationReport &report);

// The step of the schema form: asks for the folder, migrates it with the form's database
// object and bars, and says when it is done and what was written.
void runLegacyMigration(TModulo &db, Progress &files, Progress &records, QWidget *parent);
// The folder dialog (tests answer it).
void setLegacyFolderChooser(std::function<QString(QWidget *parent)> chooser);

} // namespace velmor::schema
