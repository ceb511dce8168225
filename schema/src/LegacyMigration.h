#pragma once
// The migration of an older local-file installation: its ten dBase tables, read record by
// record (deleted records skipped, the files only read), are written into the database
// table of the same name by key, and the employees' photos of its "imagen" subfolder into
// fpersonal. Rows go in batches of multi-row INSERT ... ON DUPLICATE KEY UPDATE (INSERT
// IGNORE for the raw punches, which are never changed), each batch in a transaction; a
// batch the server refuses is written again row by row, so only the bad rows are lost.
// A server that is gone, or that takes no rows at all now (full, read-only), stops the
// run at once: what was committed stays, and a second run writes the rest.

#include <QList>
#include <QMap>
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
class ErrorBoxBatch;
class Progress;
class TModulo;
}

namespace velmor::schema {

// An older table that cannot be read (in use, a field missing): the whole run ends.
class MigrationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Values of one kind found in an older table: by column, the older records (1-based)
// that held them.
using ValueFindings = QMap<QString, QList<quint32>>;

struct TableCounts {
    QString table;
    QString file;     // the older file
    int records = 0;  // records read, deleted ones left out
    int deleted = 0;  // deleted records skipped
    int inserted = 0;
    int updated = 0;  // existing rows whose values changed (both as the server counted them)
    int failed = 0;   // rows the server refused
    // What the file's header counts and the whole records the file holds; they differ in a
    // damaged file (cut short, or a count never brought up to date), of which only the
    // records both agree on are read.
    quint32 headerRecords = 0;
    quint32 fileRecords = 0;
    quint32 readable = 0; // the records read of them
    bool damaged() const { return headerRecords != fileRecords; }
    // Values that are no value of their older field's type. They are not written: a row
    // keeps the database's own value of that column (a new row the column's default), and
    // a record whose key holds one is not migrated at all.
    ValueFindings overflowed;       // numbers dBase could not fit (stored as asterisks)
    ValueFindings impossibleDates;  // dates that are no date
    QList<quint32> leftOut;         // records not migrated: their key held such a value
    // Texts wider than their database column (the server cuts or refuses them).
    ValueFindings tooWide;
    QMap<QString, int> columnWidths; // of those columns

    // Records of the file that did not reach the database: refused by the server, left
    // out for a key that could not be read, or beyond what a damaged file let be read.
    int notMigrated() const;
};

struct MigrationReport {
    // Why the run stopped before its end: the server was lost, or it took no rows at all.
    enum class Stop { None, ConnectionLost, WritesRefused };
    Stop stop = Stop::None;
    QList<TableCounts> tables; // as far as the run came; the last one unfinished when stopped
    int photos = 0;
    const TableCounts *of(const QString &table) const;
    bool stopped() const { return stop != Stop::None; }
    int notMigrated() const;
};

class LegacyMigration {
public:
    explicit LegacyMigration(TModulo &db) : m_db(db) {}

    // Rows per multi-row statement (fewer for wide tables, so a statement stays within the
    // server's placeholder limit).
    void setBatchSize(int rows) { m_batch = rows; }

    // Migrates the older tables found in `folder`; throws MigrationError. Stops at once,
    // with what was stored so far and why (MigrationReport::stop), when the server is lost
    // or takes no rows at all.
    MigrationReport migrate(const QString &folder, Progress &files, Progress &records);

private:
    void migrateTables(const QString &folder, Progress &files, Progress &records, MigrationReport &report,
                       ErrorBoxBatch &boxes);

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
    // What the file's header counts, and the whole records the file holds.
    quint32 headerRecordCount() const;
    quint32 recordsInFile() const;
    // Nothing for a deleted record. `unreadable` receives the columns whose older field
    // holds no value of its type (blank in the row), and `numeric` whether each was a number.
    std::optional<QVariantList> row(quint32 index, QList<int> *unreadable = nullptr,
                                    QList<bool> *numeric = nullptr) const;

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

// What the operator is told at the end: "Proceso de Actualizacion Terminada" (when records
// were not migrated, how many; when the run stopped, why and that it did not finish), then
// a line per migrated table with its records read and the rows the server inserted,
// changed and refused, a line for each damaged file and each kind of value not written as
// it stood, and the photos stored.
QString migrationSummary(const MigrationReport &report);
// Whether the summary is told as a warning (a stop box) rather than as information.
bool migrationEndsWithWarning(const MigrationReport &report);

// The step of the schema form: asks for the folder, migrates it with the form's database
// object and bars, and says when it is done and what was written.
void runLegacyMigration(TModulo &db, Progress &files, Progress &records, QWidget *parent);
// The folder dialog (tests answer it).
void setLegacyFolderChooser(std::function<QString(QWidget *parent)> chooser);

} // namespace velmor::schema
