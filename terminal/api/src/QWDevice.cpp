/*
 * Drives one terminal over its link: connects, exchanges commands and data blocks, and hands out
 * user IDs and log records one at a time. The three connect methods drop the old link and meet in
 * finishConnect, which reads the device header; applyHeader takes the block size and log record
 * sizes from it. Lists are loaded whole and then stepped through with a cursor that starts at 1.
 * Both logs share one buffer, so filling it for one ends the other. Timings and the code page are
 * shared by all devices, each under its own lock.
 */
#include "QWDevice.h"

#include "ondrasil/ondrasil.h"
#include "vemlink/LinkFrames.h"

#include <chrono>
#include <climits>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <mutex>
#include <new>
#include <thread>

namespace ondrasil {

namespace {

constexpr std::uint8_t kCmdDeviceHeader = 19;
constexpr std::uint8_t kCmdSignOn = 128;
constexpr std::uint8_t kCmdMarkRead = 162;
constexpr std::uint8_t kCmdStatus = 180;
constexpr std::uint16_t kSmallBlockLayout = 0x0103;

constexpr std::uint8_t kCmdUserIds = 151;
// loadUserIds adds up the counts the terminal reports for these three status kinds to learn how
// many records to ask for.
constexpr std::uint32_t kUserIdStatusKinds[] = {3, 4, 9};

std::mutex g_timingsLock;
DeviceTimings g_timings;

std::mutex g_codePageLock;
std::string g_codePage = velmor::glyphs::kDefaultCodePage;
// Raised with each accepted code page, so that glyphs() can tell by comparing numbers whether its
// renderer still has to be switched.
std::uint64_t g_codePageGeneration = 1;

void pauseMs(int ms)
{
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace

void setDeviceTimings(const DeviceTimings &timings)
{
    std::lock_guard guard(g_timingsLock);
    g_timings = timings;
}

DeviceTimings deviceTimings()
{
    std::lock_guard guard(g_timingsLock);
    return g_timings;
}

bool setLegacyCodePage(const std::string &name)
{
    // The name is tried before anything is stored, so an unusable one leaves the current code page
    // in force.
    if (!velmor::glyphs::LegacyCodePage::open(name))
        return false;
    std::lock_guard guard(g_codePageLock);
    g_codePage = name;
    ++g_codePageGeneration;
    return true;
}

std::string legacyCodePage()
{
    std::lock_guard guard(g_codePageLock);
    return g_codePage;
}

QWDevice::QWDevice() = default;

velmor::glyphs::GlyphRenderer &QWDevice::glyphs()
{
    if (!m_glyphs) {
        m_glyphs = std::make_unique<velmor::glyphs::GlyphRenderer>();
        m_glyphs->setFontName(fontName);
    }
    // Held across setCodePage so that the page and the generation noted with it belong together,
    // even if another thread changes the code page meanwhile.
    std::lock_guard guard(g_codePageLock);
    if (m_codePageGeneration != g_codePageGeneration) {
        m_glyphs->setCodePage(g_codePage);
        m_codePageGeneration = g_codePageGeneration;
    }
    return *m_glyphs;
}

void QWDevice::setFontName(const char *name)
{
    if (!name)
        return;
    // Kept even when no renderer exists yet; glyphs() applies it when it creates one.
    fontName = name;
    if (m_glyphs)
        m_glyphs->setFontName(fontName);
}

std::array<std::uint8_t, 48> QWDevice::freshHeader()
{
    std::array<std::uint8_t, 48> fresh{};
    // The block is read into a separate array, so the stored header stays unchanged and can serve
    // as the answer when the read fails.
    if (readData(kCmdDeviceHeader, fresh.data(), fresh.size(), 0) == QW_OK)
        return fresh;
    return header;
}

// ---- user-ID list

std::int32_t QWDevice::loadUserIds()
{
    // Reset before the first command, so after a failed load nextUserId finds cursor 1 beyond
    // count 0 and reports the end.
    m_userCount = 0;
    m_userCursor = 1;
    std::size_t count = 0;
    for (const std::uint32_t kind : kUserIdStatusKinds) {
        const std::int32_t counted = command(kCmdStatus, kind);
        if (counted != QW_OK)
            return counted;
        // The next command overwrites valueWord, so each count has to be added at once.
        count += valueWord;
    }
    if (count == 0)
        return finish(QW_ERR_NOTHING);
    const std::size_t bytes = count * kUserIdRecordSize;
    // Swapping with an empty vector gives the memory back before the new list is read; clear()
    // would keep the capacity.
    std::vector<std::uint8_t>().swap(m_userIds);
    if (bytes > static_cast<std::size_t>(INT32_MAX))
        return finish(QW_ERR_MEMORY);
    // An answer of the wrong length is treated like a failed read, because the count and the
    // records would no longer match.
    if (readInto(kCmdUserIds, m_userIds, bytes, static_cast<std::uint32_t>(bytes)) != QW_OK ||
        m_userIds.size() != bytes) {
        std::vector<std::uint8_t>().swap(m_userIds);
        return finish(QW_ERR_MEMORY);
    }
    m_userCount = count;
    return finish(QW_OK);
}

std::int32_t QWDevice::nextUserId(UserIdRecord &record)
{
    // Record k starts at (k - 1) * kUserIdRecordSize, so the second test makes sure record k lies
    // wholly inside the list. Reaching the end frees the list, and further calls keep reporting
    // the end until the next load.
    if (m_userCursor > m_userCount || m_userCursor * kUserIdRecordSize > m_userIds.size()) {
        std::vector<std::uint8_t>().swap(m_userIds);
        m_userCount = 0;
        m_userCursor = 1;
        return finish(QW_ERR_NO_MORE);
    }
    record = decodeUserIdRecord(m_userIds.data() + (m_userCursor - 1) * kUserIdRecordSize);
    ++m_userCursor;
    return finish(QW_OK);
}

std::uint16_t QWDevice::firmwareLevel() const
{
    return vemlink::getU16(header.data() + 6);
}

std::uint16_t QWDevice::layoutKind() const
{
    return vemlink::getU16(header.data() + 12);
}

void QWDevice::closeLink()
{
    // The link is closed while `machine` still holds its number. A loaded log and its record size
    // are left alone, so its records can still be read after a disconnect.
    link.QV_DisConnect(machine);
    header.fill(0);
    machine = 0;
}

void QWDevice::disconnect()
{
    closeLink();
}

std::int32_t QWDevice::connectComm(std::int32_t newMachine, std::int32_t comPort, std::int32_t baudRate,
                                   const char *dial, std::int32_t dialWait)
{
    closeLink();
    // The link gets its timings here, after the old link is closed, so a later setDeviceTimings
    // reaches this link only at its next connect.
    link.timings() = deviceTimings().link;
    if (link.QV_ConnectComm(newMachine, comPort, baudRate, dial, dialWait) != vemlink::kLinkSuccess)
        return finish(QW_ERR_LINK);
    return finishConnect(newMachine, false, 0);
}

std::int32_t QWDevice::connectNet(std::int32_t newMachine, const char *ip, std::int32_t port,
                                  std::int32_t timeoutMs, std::int32_t protocol, std::int32_t password)
{
    closeLink();
    link.timings() = deviceTimings().link;
    // Any protocol value other than 1 is passed on as 0.
    if (link.QV_ConnectNet(newMachine, ip, port, protocol == 1 ? 1 : 0, timeoutMs) != vemlink::kLinkSuccess)
        return finish(QW_ERR_LINK);
    return finishConnect(newMachine, true, password);
}

std::int32_t QWDevice::connectUsb(std::int32_t newMachine)
{
    closeLink();
    link.timings() = deviceTimings().link;
    if (link.QV_ConnectUSB(newMachine) != vemlink::kLinkSuccess)
        return finish(QW_ERR_LINK);
    return finishConnect(newMachine, false, 0);
}

std::int32_t QWDevice::finishConnect(std::int32_t newMachine, bool network, std::int32_t password)
{
    if (network) {
        // Only network links sign on with the password. The number is passed directly because
        // `machine` is still 0 at this point and is set only once the terminal has accepted.
        const std::int32_t signOn = link.QV_SendCommandToQW(newMachine, kCmdSignOn, static_cast<std::uint32_t>(password),
                                                           &statusWord, &valueWord, 0);
        if (signOn != vemlink::kLinkSuccess) {
            pauseMs(deviceTimings().signOnFailurePauseMs);
            closeLink();
            return finish(signOn);
        }
    }
    // Must precede the header read, since readData addresses the terminal through this member. If
    // the read fails, closeLink sets it back to 0.
    machine = newMachine;
    link.blockSize = 1024; // a small-block terminal sets 512 for its own connection only
    const std::int32_t read = readData(kCmdDeviceHeader, header.data(), header.size(), 0);
    if (read != QW_OK) {
        closeLink();
        return finish(read);
    }
    applyHeader();
    return finish(QW_OK);
}

void QWDevice::applyHeader()
{
    if (layoutKind() == kSmallBlockLayout)
        link.blockSize = 512;
    // A format byte that is not known gives record size 0, which loadLog takes as the sign that
    // this log cannot be read.
    m_management.recordSize = managementRecordSize(header[14]);
    m_attendance.recordSize = attendanceRecordSize(header[15]);
}

std::int32_t QWDevice::command(std::uint8_t code, std::uint32_t parameter, int timeoutMs)
{
    // statusWord and valueWord are members that each exchange may overwrite; callers such as
    // loadLog must take valueWord before sending anything else.
    return finish(link.QV_SendCommandToQW(machine, code, parameter, &statusWord, &valueWord, timeoutMs));
}

std::int32_t QWDevice::readData(std::uint8_t code, void *buffer, std::size_t length, std::uint32_t parameter,
                                int timeoutMs)
{
    // The link takes a signed 32-bit length, so a larger size must be refused before the cast
    // changes its value.
    if (length > static_cast<std::size_t>(INT32_MAX))
        return finish(QW_ERR_TRANSFER);
    return finish(link.QV_ReadDataFromQW(machine, code, buffer, static_cast<std::int32_t>(length), parameter,
                                         &statusWord, &valueWord, timeoutMs, nullptr));
}

std::int32_t QWDevice::readInto(std::uint8_t code, std::vector<std::uint8_t> &buffer, std::size_t length,
                                std::uint32_t parameter, int timeoutMs)
{
    if (length > static_cast<std::size_t>(INT32_MAX))
        return finish(QW_ERR_TRANSFER);
    return finish(link.QV_ReadDataInto(machine, code, buffer, static_cast<std::int32_t>(length), parameter,
                                       &statusWord, &valueWord, timeoutMs, nullptr));
}

std::int32_t QWDevice::writeData(std::uint8_t code, const void *buffer, std::size_t length,
                                 std::uint32_t parameter, int timeoutMs)
{
    if (length > static_cast<std::size_t>(INT32_MAX))
        return finish(QW_ERR_NO_ANSWER);
    return finish(link.QV_WriteDataToQW(machine, code, buffer, static_cast<std::int32_t>(length), parameter,
                                        &statusWord, &valueWord, timeoutMs, nullptr));
}

// ---- logs

void QWDevice::releaseBuffer()
{
    // The buffer belongs to one log; the other log, whose records it no longer holds,
    // has nothing left to hand out.
    if (m_owner == Owner::Attendance)
        m_attendance.count = 0;
    // Without this the other log's cursor would still promise records after their bytes are gone.
    if (m_owner == Owner::Management)
        m_management.count = 0;
    std::vector<std::uint8_t>().swap(m_buffer);
    m_bufferRecordSize = 0;
    m_owner = Owner::None;
    m_readOffset = 0;
}

void QWDevice::setDateBound()
{
    // Looking ten days ahead lets records from a terminal whose clock runs slightly fast pass at
    // the turn of the year: on 25 December 2024 the bound is already 2025, while on 10 March it is
    // the current year.
    const std::time_t later = std::time(nullptr) + 10 * 24 * 3600;
    std::tm local{};
    m_boundFailed = localtime_r(&later, &local) == nullptr;
    m_boundYear = m_boundFailed ? 0 : local.tm_year + 1900;
}

std::int32_t QWDevice::loadLog(LogKind kind, bool newOnly)
{
    const bool attendance = kind == LogKind::Attendance;
    LogState &log = state(kind);
    if (!attendance && log.recordSize == 0)
        return finish(QW_ERR_LINK);
    // Only this log is reset here. The other one stays readable if the count fails or is zero,
    // because the shared buffer is not released until later.
    log.cursor = 1;
    log.count = 0;
    // Status kinds 6 and 8 count the new and all attendance records, 5 and 7 the new and all
    // management records.
    const std::uint32_t countKind = attendance ? (newOnly ? 6 : 8) : (newOnly ? 5 : 7);
    const std::int32_t counted = command(kCmdStatus, countKind);
    if (counted != QW_OK)
        return counted;
    const std::size_t count = valueWord;
    if (count == 0)
        return finish(QW_ERR_NOTHING);
    // An unknown attendance format: no record buffer can be made for it (the last result
    // says so; the load itself answers 0).
    const std::size_t bytes = count * log.recordSize;
    if (log.recordSize == 0 || bytes > static_cast<std::size_t>(INT32_MAX)) {
        finish(QW_ERR_MEMORY);
        return attendance ? QW_NOT_CONNECTED : QW_ERR_MEMORY;
    }
    // Frees the old records before memory for the new ones is taken, and sets m_readOffset back to
    // 0, which nothing further down does.
    releaseBuffer();
    const std::uint8_t readCommand = attendance ? (newOnly ? 161 : 164) : (newOnly ? 160 : 163);
    const std::int32_t read = readInto(readCommand, m_buffer, bytes, 0);
    if (read != QW_OK || m_buffer.size() != bytes) {
        releaseBuffer();
        return read != QW_OK ? read : finish(QW_ERR_TRANSFER);
    }
    m_owner = attendance ? Owner::Attendance : Owner::Management;
    m_bufferRecordSize = log.recordSize;
    log.count = count;
    // The mark is sent only after the records are in the buffer; a failed read has returned by
    // now, so it does not mark records as read.
    if (newOnly) {
        const std::int32_t marked = command(kCmdMarkRead, attendance ? 2 : 1);
        if (marked != QW_OK)
            return marked;
        const DeviceTimings timings = deviceTimings();
        // Integer division counts only full ten thousands: 25000 records wait twice
        // logSettlePer10000Ms plus the base.
        pauseMs(static_cast<int>(count / 10000) * timings.logSettlePer10000Ms + timings.logSettleBaseMs);
    }
    setDateBound();
    return finish(QW_OK);
}

std::int32_t QWDevice::loadUsbLogFile(LogKind kind, const char *path)
{
    const bool attendance = kind == LogKind::Attendance;
    LogState &log = state(kind);
    // A device that has no attendance format yet gets format 2, the 12-byte record, and its header
    // byte is set to agree.
    if (attendance && log.recordSize == 0) {
        log.recordSize = attendanceRecordSize(2);
        header[15] = 2;
    }
    if (!attendance && log.recordSize == 0)
        return finish(QW_ERR_LINK);
    log.cursor = 1;
    log.count = 0;
    if (path == nullptr)
        return finish(QW_ERR_ARGUMENT);
    // Opening at the end lets tellg give the file size; the seek to 0 below is needed before
    // reading.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return finish(QW_ERR_ARGUMENT);
    const std::streamoff size = in.tellg();
    if (size <= 0)
        return finish(QW_ERR_ARGUMENT);
    std::vector<std::uint8_t> file;
    try {
        file.resize(static_cast<std::size_t>(size));
    } catch (const std::bad_alloc &) {
        return finish(QW_ERR_MEMORY);
    }
    in.seekg(0);
    if (!in.read(reinterpret_cast<char *>(file.data()), size))
        return finish(QW_ERR_TRANSFER);
    std::vector<std::uint8_t> records;
    // The format is worked out from the record size: 8 bytes mean format 1, otherwise 2. For
    // management files the parser ignores it.
    const int format = log.recordSize == 8 ? 1 : 2;
    const std::size_t count = parseUsbLogFile(std::move(file), kind, format, records);
    // The old records go even when the file yields none, so a file without the marker also ends
    // the other log if that one held the buffer.
    releaseBuffer();
    if (count == 0)
        return finish(QW_ERR_MEMORY);
    m_buffer = std::move(records);
    m_bufferRecordSize = log.recordSize;
    m_owner = attendance ? Owner::Attendance : Owner::Management;
    m_readOffset = 0;
    log.count = count;
    setDateBound();
    return finish(QW_OK);
}

std::int32_t QWDevice::nextAttendance(AttendanceRecord &record)
{
    LogState &log = m_attendance;
    while (log.cursor <= log.count) {
        if (log.recordSize == 0 || m_owner != Owner::Attendance)
            return finish(QW_ERR_LINK);
        if (m_readOffset + m_bufferRecordSize > m_buffer.size())
            break;
        // The size noted at loading decides the format, not log.recordSize, which a reconnect may
        // have changed while these records were still in the buffer.
        decodeAttendance(m_buffer.data() + m_readOffset, m_bufferRecordSize == 8 ? 1 : 2, record);
        m_readOffset += m_bufferRecordSize;
        ++log.cursor;
        // The offset and cursor have already moved on, so a record with a bad date is skipped for
        // good and the loop tries the next. If the bound could not be worked out, every record is
        // skipped and the caller gets QW_ERR_NO_MORE.
        if (!m_boundFailed && validLogDate(record.when, m_boundYear))
            return finish(QW_OK);
    }
    // The owner is checked so that reaching the end of this log does not throw away records loaded
    // for the other.
    if (m_owner == Owner::Attendance)
        releaseBuffer();
    return finish(QW_ERR_NO_MORE);
}

std::int32_t QWDevice::nextManagement(ManagementRecord &record)
{
    LogState &log = m_management;
    while (log.cursor <= log.count) {
        if (log.recordSize == 0 || m_owner != Owner::Management)
            return finish(QW_ERR_LINK);
        if (m_readOffset + m_bufferRecordSize > m_buffer.size())
            break;
        decodeManagement(m_buffer.data() + m_readOffset, record);
        m_readOffset += m_bufferRecordSize;
        ++log.cursor;
        // As in nextAttendance, `record` is filled before this test, so after QW_ERR_NO_MORE it
        // may hold a rejected entry; callers should use it only on QW_OK.
        if (!m_boundFailed && validLogDate(record.when, m_boundYear))
            return finish(QW_OK);
    }
    if (m_owner == Owner::Management)
        releaseBuffer();
    return finish(QW_ERR_NO_MORE);
}

} // namespace ondrasil
