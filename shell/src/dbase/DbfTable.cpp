/*
 * Creates, reads and updates dBase tables: a 32-byte header, one 32-byte descriptor for each
 * field, then fixed-width records that each begin with a deletion flag. open() takes the lock and
 * reads the header into the field list, offsets and record count, which all later reads and writes
 * use to find their bytes. encodeField() and decodeField() convert between values and the padded
 * bytes of a field, while the raw calls pass bytes through unconverted. Writers report a failure
 * through m_error and flush before they return. create() stands apart: it builds a complete new
 * file without opening it here.
 */
#include "DbfTable.h"

#include "FileWrite.h"

#include "security/Scramble.h"

#include <QDate>
#include <QtEndian>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

namespace velmor {

namespace {
constexpr char kVersion = 0x03;
constexpr char kWindowsAnsi = 0x03; // language driver: Windows code page 1252
// Closes the list of field descriptors; readHeader() stops at it. kFileEnd in turn follows the
// last record.
constexpr char kHeaderEnd = 0x0D;
constexpr char kFileEnd = 0x1A;

// Stamps today's date into bytes 1 to 3, so the buffer must hold at least four bytes. The year is
// stored as an offset from 1900: 2024 becomes 124.
void putDate(QByteArray &header)
{
    const QDate today = QDate::currentDate();
    header[1] = static_cast<char>(today.year() - 1900);
    header[2] = static_cast<char>(today.month());
    header[3] = static_cast<char>(today.day());
}
} // namespace

DbfTable::~DbfTable()
{
    close();
}

// Failures go only to `error`; m_error is not touched. Everything is checked before the file is
// written, so a refused definition leaves the disk as it was.
bool DbfTable::create(const QString &path, const QList<DbfField> &fields, int emptyRecords, QString *error,
                      Access access)
{
    auto failWith = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (fields.isEmpty())
        return failWith(QStringLiteral("a table needs at least one field"));
    // Starts at 1 for the deletion flag that precedes the fields of every record.
    int recordSize = 1;
    for (const DbfField &f : fields) {
        if (f.name.isEmpty() || f.name.size() > 10)
            return failWith(QStringLiteral("invalid field name '%1'").arg(f.name));
        // A descriptor has one byte for the width, hence 255. Text fields have no decimals, so
        // they borrow that byte as the high half of a 16-bit width.
        const int max = f.type == 'C' ? 65535 : 255;
        if (f.length < 1 || f.length > max)
            return failWith(QStringLiteral("invalid width of field %1").arg(f.name));
        recordSize += f.length;
    }
    // The header stores the record size in 16 bits.
    if (recordSize > 65535)
        return failWith(QStringLiteral("record too wide"));

    // The extra byte is the end mark after the descriptors: two fields give 32 + 64 + 1 = 97.
    const int headerSize = 32 + 32 * int(fields.size()) + 1;
    QByteArray header(headerSize, '\0');
    header[0] = kVersion;
    putDate(header);
    qToLittleEndian<quint32>(quint32(emptyRecords), header.data() + 4);
    qToLittleEndian<quint16>(quint16(headerSize), header.data() + 8);
    qToLittleEndian<quint16>(quint16(recordSize), header.data() + 10);
    header[29] = kWindowsAnsi;
    for (int i = 0; i < fields.size(); ++i) {
        const DbfField &f = fields[i];
        char *d = header.data() + 32 + 32 * i;
        const QByteArray name = f.name.toUpper().toLatin1();
        memcpy(d, name.constData(), size_t(name.size()));
        d[11] = f.type;
        // A width of 300 is stored as 44 and 1, which readHeader() puts together again as 44 + 256
        // * 1.
        if (f.type == 'C' && f.length > 255) {
            d[16] = static_cast<char>(f.length & 0xFF);
            d[17] = static_cast<char>(f.length >> 8);
        } else {
            d[16] = static_cast<char>(f.length);
            d[17] = static_cast<char>(f.decimals);
        }
    }
    header[headerSize - 1] = kHeaderEnd;

    QByteArray body;
    body.reserve(recordSize * emptyRecords + 1);
    // A record of spaces is a live one, as its flag is not '*', and its numbers read back as null.
    for (int r = 0; r < emptyRecords; ++r)
        body.append(QByteArray(recordSize, ' '));
    body.append(kFileEnd);
    // Written beside its place and renamed over it: private from the moment it exists, an
    // earlier table (or whatever else stood under the name) never written into.
    QString why;
    if (!writeFileWhole(path, header + body, &why,
                        access == Access::OwnerOnly ? FileAccess::OwnerOnly : FileAccess::ReadableByAll))
        return failWith(fileWriteFailure(path, why));
    return true;
}

// Returns false so that callers can record the reason and leave in one statement.
bool DbfTable::fail(const QString &why)
{
    m_error = why;
    return false;
}

// `error` is the errno of the failed call. Callers set errno to 0 before writing, so a code left
// by some earlier call is not reported as the reason.
bool DbfTable::failedWrite(int error)
{
    return fail(fileWriteFailure(m_path, fileErrorReason(m_file, error)));
}

// Closes the table held before, then opens, locks and reads the header. After a failure the table
// is closed again, while m_error and m_sharingViolation still tell why.
bool DbfTable::open(const QString &path, OpenMode mode, QString *error)
{
    close();
    m_sharingViolation = false;
    m_file.setFileName(path);
    m_path = path;
    // A regular file only: a link someone planted is not followed, a FIFO does not hang.
    QString why;
    bool ok = openRegularFile(m_file, mode == OpenMode::ReadOnly ? O_RDONLY : O_RDWR, &why);
    if (!ok) {
        fail(fileOpenFailure(path, why));
    } else {
        // Every open takes a lock on the file: shared for readers and writers, exclusive
        // for an exclusive open, so an exclusive user sees a sharing violation.
        const int op = (mode == OpenMode::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
        // LOCK_NB makes the call return at once instead of waiting for the other holder. Only
        // EWOULDBLOCK means that somebody else has the lock; other lock failures leave
        // m_sharingViolation false.
        if (flock(m_file.handle(), op) != 0) {
            m_sharingViolation = errno == EWOULDBLOCK;
            ok = fail(QStringLiteral("%1 is in use by another program").arg(path));
        } else {
            // Set only once the lock is held, so close() unlocks nothing it did not take.
            m_lockFd = m_file.handle();
            ok = readHeader();
        }
    }
    if (!ok) {
        if (error)
            *error = m_error;
        const bool sharing = m_sharingViolation;
        close();
        m_sharingViolation = sharing;
    }
    return ok;
}

// May be called on a table that is already closed. Resetting the counts to 0 makes the index
// checks refuse every record until the next open.
void DbfTable::close()
{
    if (m_file.isOpen()) {
        if (m_lockFd >= 0)
            flock(m_lockFd, LOCK_UN);
        m_file.close();
    }
    m_lockFd = -1;
    m_fields.clear();
    m_offsets.clear();
    m_recordCount = 0;
    m_headerRecordCount = 0;
    m_recordsInFile = 0;
}

// Expects the file position at the start of a freshly opened file.
bool DbfTable::readHeader()
{
    const QByteArray head = m_file.read(32);
    if (head.size() != 32)
        return fail(QStringLiteral("not a dBase table"));
    m_recordCount = qFromLittleEndian<quint32>(head.constData() + 4);
    m_headerSize = qFromLittleEndian<quint16>(head.constData() + 8);
    m_recordSize = qFromLittleEndian<quint16>(head.constData() + 10);
    // 33 is the fixed header plus the end mark; a record has at least its deletion flag. This also
    // keeps the division by m_recordSize below from dividing by zero.
    if (m_headerSize < 33 || m_recordSize < 1)
        return fail(QStringLiteral("not a dBase table"));
    const QByteArray descriptors = m_file.read(m_headerSize - 32);
    if (descriptors.size() != m_headerSize - 32)
        return fail(QStringLiteral("truncated dBase header"));
    // Offsets count from the start of the record, so the first field lies at 1. Fields 10 and 8
    // wide get offsets 1 and 11, and the sum ends at 19, which must equal the record size.
    int offset = 1;
    for (int pos = 0; pos + 32 <= descriptors.size() && descriptors[pos] != kHeaderEnd; pos += 32) {
        const char *d = descriptors.constData() + pos;
        DbfField f;
        // A name that fills all eleven bytes has no terminating zero, so the length is bounded.
        f.name = QString::fromLatin1(d, int(qstrnlen(d, 11)));
        f.type = d[11];
        const auto lo = static_cast<unsigned char>(d[16]);
        const auto hi = static_cast<unsigned char>(d[17]);
        if (f.type == 'C') {
            f.length = lo + 256 * hi;
        } else {
            f.length = lo;
            f.decimals = hi;
        }
        m_fields.append(f);
        m_offsets.append(offset);
        offset += f.length;
    }
    // This match guarantees that each field lies wholly inside the record, which the slicing in
    // readRecord() relies on.
    if (m_fields.isEmpty() || offset != m_recordSize)
        return fail(QStringLiteral("inconsistent dBase header"));
    // Keeps the count as the header states it, before it is adjusted to the file below.
    m_headerRecordCount = m_recordCount;
    // Integer division drops the end mark and any partial record: a 155-byte file with a 97-byte
    // header and 19-byte records gives 58 / 19 = 3.
    m_recordsInFile = m_file.size() > m_headerSize ? quint32((m_file.size() - m_headerSize) / m_recordSize) : 0;
    // A file cut short is read as far as it holds whole records. A header that counts no
    // record over whole records that follow is a count its writer never brought up to
    // date: the records are there, and they are read.
    if (m_recordsInFile < m_recordCount || m_recordCount == 0)
        m_recordCount = m_recordsInFile;
    return true;
}

// Ignores case, since create() stores names in upper case. Returns the first match, or -1, which
// the field writers refuse.
int DbfTable::fieldIndex(const QString &name) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Computed in 64 bits, because a 32-bit index times the record size can exceed 32 bits.
qint64 DbfTable::recordOffset(quint32 index) const
{
    return qint64(m_headerSize) + qint64(index) * m_recordSize;
}

// Returns exactly field.length bytes. A case that leaves `out` empty yields all spaces, the stored
// form of a missing value.
QByteArray DbfTable::encodeField(const DbfField &field, const QVariant &value) const
{
    QByteArray out;
    switch (field.type) {
    case 'N': {
        if (value.isNull() || (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty()))
            break;
        out = QByteArray::number(value.toDouble(), 'f', field.decimals);
        // A number too wide for its field becomes asterisks rather than losing digits: 1234.5 with
        // width 5 and two decimals is "1234.50", seven characters, so "*****" is stored.
        // decodeField() reports that as unreadable.
        if (out.size() > field.length)
            out = QByteArray(field.length, '*');
        out = out.rightJustified(field.length, ' ');
        break;
    }
    case 'D': {
        // Text is taken as a date only in the form yyyyMMdd; an invalid date is stored as blanks.
        const QDate date = value.typeId() == QMetaType::QString
                               ? QDate::fromString(value.toString(), QStringLiteral("yyyyMMdd"))
                               : value.toDate();
        if (date.isValid())
            out = date.toString(QStringLiteral("yyyyMMdd")).toLatin1();
        break;
    }
    case 'L':
        // Null is stored as a blank, which decodeField() reads back as false.
        if (!value.isNull())
            out = value.toBool() ? "T" : "F";
        break;
    default:
        out = toLegacyBytes(value.toString());
        break;
    }
    // Longer text is cut at the field width, so it cannot run into the next field.
    out.truncate(field.length);
    return out.leftJustified(field.length, ' ');
}

// `unreadable` is only ever set to true, never cleared, so the caller must start it at false.
// Blank fields do not count as unreadable.
QVariant DbfTable::decodeField(const DbfField &field, const QByteArray &raw, bool *unreadable) const
{
    switch (field.type) {
    case 'N': {
        const QByteArray t = raw.trimmed();
        if (t.isEmpty())
            return QVariant();
        bool ok = false;
        QVariant value;
        // Whole numbers stay integers, which keeps long ones exact. A decimal point found in a
        // field declared without decimals still reads as a double, so "12.5" gives 12.5.
        if (field.decimals == 0 && !t.contains('.')) {
            const qlonglong n = t.toLongLong(&ok);
            value = ok ? QVariant(n) : QVariant(); // "***" marks a value that did not fit
        } else {
            const double d = t.toDouble(&ok);
            value = ok ? QVariant(d) : QVariant();
        }
        if (!ok && unreadable)
            *unreadable = true;
        return value;
    }
    case 'D': {
        const QString t = QString::fromLatin1(raw.trimmed());
        const QDate date = QDate::fromString(t, QStringLiteral("yyyyMMdd"));
        // Blanks and eight zeros both stand for no date; other text that is not a date is flagged.
        if (!date.isValid() && !t.isEmpty() && t != QLatin1String("00000000") && unreadable)
            *unreadable = true;
        return date;
    }
    case 'L': {
        const char c = raw.isEmpty() ? ' ' : raw[0];
        return c == 'T' || c == 't' || c == 'Y' || c == 'y';
    }
    default: {
        // Only trailing padding is removed; leading spaces belong to the text.
        QByteArray t = raw;
        while (!t.isEmpty() && (t.endsWith(' ') || t.endsWith('\0')))
            t.chop(1);
        return fromLegacyBytes(t);
    }
    }
}

// Returns an empty list on failure, which differs from a blank record because an open table has at
// least one field. Deleted records are returned like others; isDeleted() tells them apart. Indexes
// of unreadable fields are appended to `unreadable` without clearing it first.
QVariantList DbfTable::readRecord(quint32 index, QList<int> *unreadable)
{
    if (!m_file.isOpen() || index >= m_recordCount || !m_file.seek(recordOffset(index)))
        return {};
    const QByteArray rec = m_file.read(m_recordSize);
    if (rec.size() != m_recordSize)
        return {};
    QVariantList values;
    values.reserve(m_fields.size());
    for (int i = 0; i < m_fields.size(); ++i) {
        bool bad = false;
        values.append(decodeField(m_fields[i], rec.mid(m_offsets[i], m_fields[i].length), &bad));
        if (bad && unreadable)
            unreadable->append(i);
    }
    return values;
}

// Also false for an index out of range or a failed read.
bool DbfTable::isDeleted(quint32 index)
{
    if (!m_file.isOpen() || index >= m_recordCount || !m_file.seek(recordOffset(index)))
        return false;
    char flag = ' ';
    return m_file.getChar(&flag) && flag == '*';
}

// Replaces a whole record, or appends when `index` equals the record count. Fields without a value
// are written blank, and surplus values are ignored.
bool DbfTable::writeRecord(quint32 index, const QVariantList &values)
{
    if (!m_file.isOpen() || !m_file.isWritable())
        return fail(QStringLiteral("table not open for writing"));
    if (index > m_recordCount)
        return fail(QStringLiteral("record %1 does not exist").arg(index + 1));
    // The flag is written as a space, so rewriting a deleted record makes it live again.
    QByteArray rec(1, ' ');
    rec.reserve(m_recordSize + 1);
    for (int i = 0; i < m_fields.size(); ++i)
        rec.append(encodeField(m_fields[i], i < values.size() ? values[i] : QVariant()));
    errno = 0;
    if (!m_file.seek(recordOffset(index)) || m_file.write(rec) != rec.size())
        return failedWrite(errno);
    if (index == m_recordCount) {
        if (!m_file.putChar(kFileEnd))
            return failedWrite(errno);
        // Raised before writeCount(), which writes m_recordCount into the header. The record and
        // the new end mark go out first, so the header counts the record only after them.
        ++m_recordCount;
        m_headerRecordCount = m_recordCount;
        m_recordsInFile = qMax(m_recordsInFile, m_recordCount);
        if (!writeCount())
            return false;
    }
    // QFile buffers writes, so a full disk may show only at the flush.
    return m_file.flush() || failedWrite(errno);
}

bool DbfTable::appendRecord(const QVariantList &values)
{
    return writeRecord(m_recordCount, values);
}

// Touches only the bytes of one field, leaving the deletion flag and the neighbouring fields
// alone. Unlike writeRecord(), it cannot append.
bool DbfTable::writeField(quint32 index, int field, const QVariant &value)
{
    if (!m_file.isOpen() || !m_file.isWritable() || index >= m_recordCount || field < 0
        || field >= m_fields.size())
        return fail(QStringLiteral("no such record or field"));
    const QByteArray raw = encodeField(m_fields[field], value);
    errno = 0;
    if (!m_file.seek(recordOffset(index) + m_offsets[field]) || m_file.write(raw) != raw.size())
        return failedWrite(errno);
    return m_file.flush() || failedWrite(errno);
}

// The stored bytes with their padding, without decoding; empty on failure.
QByteArray DbfTable::readRawField(quint32 index, int field)
{
    if (!m_file.isOpen() || index >= m_recordCount || field < 0 || field >= m_fields.size()
        || !m_file.seek(recordOffset(index) + m_offsets[field]))
        return {};
    return m_file.read(m_fields[field].length);
}

bool DbfTable::writeRawField(quint32 index, int field, const QByteArray &raw)
{
    if (!m_file.isOpen() || !m_file.isWritable() || index >= m_recordCount || field < 0
        || field >= m_fields.size())
        return fail(QStringLiteral("no such record or field"));
    // Cut or padded to the exact width, so that no old bytes remain and the next field is not
    // overwritten.
    const QByteArray bytes = raw.left(m_fields[field].length).leftJustified(m_fields[field].length, ' ');
    errno = 0;
    if (!m_file.seek(recordOffset(index) + m_offsets[field]) || m_file.write(bytes) != bytes.size())
        return failedWrite(errno);
    return m_file.flush() || failedWrite(errno);
}

// Rewrites only the first eight header bytes: version, date and record count. The sizes and
// descriptors after them stay as they are. The flush is left to writeRecord().
bool DbfTable::writeCount()
{
    QByteArray head(8, '\0');
    head[0] = kVersion;
    putDate(head);
    qToLittleEndian<quint32>(m_recordCount, head.data() + 4);
    errno = 0;
    if (!m_file.seek(0) || m_file.write(head) != head.size())
        return failedWrite(errno);
    return true;
}

} // namespace velmor
