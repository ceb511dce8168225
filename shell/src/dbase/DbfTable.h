#pragma once
// A small dBase III table reader and writer: the connection file, the local error
// tables and the work tables. Character fields longer than 255 use the common
// extension in which the length and decimal bytes together hold the width.
// Texts are stored in the Windows code page of the system's installations.

#include <QFile>
#include <QList>
#include <QString>
#include <QVariant>

namespace velmor {

struct DbfField {
    QString name;      // at most 10 characters
    char type = 'C';   // C character, N numeric, D date (yyyymmdd), L logical
    int length = 10;
    int decimals = 0;
};

class DbfTable {
public:
    enum class OpenMode { ReadOnly, ReadWrite, Exclusive };

    DbfTable() = default;
    ~DbfTable();
    DbfTable(const DbfTable &) = delete;
    DbfTable &operator=(const DbfTable &) = delete;

    // Who may read a file the table creates: its owner only (the tables the programs keep
    // for themselves), or every local user (a table another program reads).
    enum class Access { Shared, OwnerOnly };

    // Creates (or replaces) the file with the given fields and `emptyRecords` blank records.
    // The file is written whole under a name of its own and renamed into place, with its
    // mode from the start; a link or a FIFO under `path` is refused.
    static bool create(const QString &path, const QList<DbfField> &fields, int emptyRecords = 0,
                       QString *error = nullptr, Access access = Access::OwnerOnly);

    // Exclusive fails at once when another process holds the file open exclusively.
    bool open(const QString &path, OpenMode mode, QString *error = nullptr);
    void close();
    bool isOpen() const { return m_file.isOpen(); }
    // True when the last open failed because another process held the file.
    bool sharingViolation() const { return m_sharingViolation; }

    const QList<DbfField> &fields() const { return m_fields; }
    int fieldIndex(const QString &name) const; // case-insensitive, -1 when absent
    // The records that can be read: the header's count, or the whole records the file
    // holds when it is cut short or its header counts none.
    quint32 recordCount() const { return m_recordCount; }
    // What the header says, and the whole records the file's size holds. They differ in a
    // damaged table (cut short, or a count never brought up to date).
    quint32 headerRecordCount() const { return m_headerRecordCount; }
    quint32 recordsInFile() const { return m_recordsInFile; }

    // Values by field: C as QString (trailing blanks removed), N as double or qlonglong,
    // D as QDate (invalid when blank), L as bool. Empty list when the record cannot be read.
    // `unreadable` receives the fields whose stored bytes are neither blank nor a value of
    // their type (a number dBase could not fit, stored as asterisks; a date that is no
    // date); they read as blank.
    QVariantList readRecord(quint32 index, QList<int> *unreadable = nullptr);
    bool isDeleted(quint32 index);
    // The stored bytes of one field, unconverted (for fields holding scrambled bytes).
    QByteArray readRawField(quint32 index, int field);
    bool writeRawField(quint32 index, int field, const QByteArray &raw);

    // Values are converted to each field's type and cut or padded to its width;
    // missing trailing values are left blank.
    bool appendRecord(const QVariantList &values);
    bool writeRecord(quint32 index, const QVariantList &values);
    bool writeField(quint32 index, int field, const QVariant &value);

    QString errorString() const { return m_error; }

private:
    bool readHeader();
    bool writeCount();
    QByteArray encodeField(const DbfField &field, const QVariant &value) const;
    QVariant decodeField(const DbfField &field, const QByteArray &raw, bool *unreadable) const;
    qint64 recordOffset(quint32 index) const;
    bool fail(const QString &why);
    // A failed write of the file: its name and the system's reason (error number `error`).
    bool failedWrite(int error);

    QFile m_file;
    QString m_path; // the file opened (its QFile, opened on a descriptor, has no name)
    int m_lockFd = -1;
    bool m_sharingViolation = false;
    QList<DbfField> m_fields;
    QList<int> m_offsets; // of each field inside a record, after the deletion flag
    quint32 m_recordCount = 0;
    quint32 m_headerRecordCount = 0;
    quint32 m_recordsInFile = 0;
    quint16 m_headerSize = 0;
    quint16 m_recordSize = 0;
    QString m_error;
};

} // namespace velmor
