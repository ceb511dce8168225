/*
 * Wraps the QW_ terminal library for Qt callers: each call turns Qt strings, byte arrays and int
 * references into the library's plain C types and hands its result code back. The one state these
 * methods share is m_handle, set by the three connect methods, cleared by DISCONNECT and positive
 * while a terminal is connected. Device calls go out with that handle, either after a check on the
 * spot or through connected(), while the USB-stick calls pass it on unchecked and so also run
 * without a terminal. Outputs are first received in locals and copied to the caller after QW_OK,
 * so a failed read leaves the caller's variables as they were; CONNECTGETIP has its own rule. The
 * end of the file converts between OLE date numbers and QDateTime.
 */
#include "TONDRASIL.h"

#include "ondrasil/OndrasilText.h"
#include "ondrasil/ondrasil.h"
#include "security/Scramble.h"

#include <QFile>

#include <cmath>
#include <vector>

namespace velmor {

namespace {
// Day 0 of an OLE date: the whole part of the number counts days from here and the fraction is the
// elapsed part of the day, so 1.5 is noon on 31 December 1899.
const QDate kOleEpoch(1899, 12, 30);

// The one answer for a call made without a handle. It is given before the library is entered, so
// callers can tell it from codes that came from a terminal.
int notConnected()
{
    return QW_NOT_CONNECTED;
}

// Bytes in a binary template buffer. The library receives a bare pointer with no size beside it,
// so buffers read into must be allocated at this length and buffers written from must be brought
// to it with padded().
constexpr int kTemplateSize = 1608;
// Bytes in a binary bell table buffer. As with templates, no size travels with the pointer, so the
// buffer has this length whatever number of bells is asked for or set.
constexpr int kLargestBellTable = 704;

// Texts and file names as the library takes them.
QByteArray utf8(const QString &text)
{
    return text.toUtf8();
}

QByteArray path(const QString &file)
{
    // encodeName gives the 8-bit form the platform uses for file names, which need not be UTF-8;
    // using utf8() here could miss files with accented names.
    return QFile::encodeName(file);
}

// A caller's buffer of at least `size` bytes (the rest zero), for functions that read a
// fixed-size table from it.
QByteArray padded(const QByteArray &bytes, int size)
{
    // left() cuts input that is too long and returns shorter input whole, which the next step
    // fills up. With size 1608, a template of 1600 bytes gains 8 zero bytes, one of 1700 loses its
    // last 92, and an empty one becomes 1608 zeros.
    QByteArray out = bytes.left(size);
    if (out.size() < size)
        out.append(size - out.size(), '\0');
    return out;
}

// One record of the loaded USB-stick enrolment image with every value; the outs are
// written after success only.
struct UsbRecord {
    // The library's code for this read; the other fields are to be used only when it is QW_OK.
    int result = 0;
    ondrasil::UsbEnrollRecord record;
    // Allocated at full size and zeroed beforehand, because the library writes straight into it
    // and bytes it leaves alone should read as zero.
    QByteArray templateData = QByteArray(kTemplateSize, '\0');
};

// The single place where a record is fetched for the four USBGETONEENROLLDATA variants that read
// one themselves. The handle is passed without a check, so 0 reaches the library when no terminal
// is connected. The caller must look at result before it takes any value over.
UsbRecord nextUsbRecord(int handle)
{
    UsbRecord r;
    r.result = ondrasil::usbGetOneEnrollData(handle, r.record,
                                             reinterpret_cast<std::uint8_t *>(r.templateData.data()));
    return r;
}

// Copies the values that the USB readers have in common; template, password, text and attribute
// are left to the caller. It does not look at r.result, so call it after QW_OK only.
void putUsbRecord(const UsbRecord &r, int &enrolNumber, int &backupNumber, int &privilege, int &enabled,
                  QString &name)
{
    enrolNumber = r.record.enrolNumber;
    backupNumber = r.record.backupNumber;
    privilege = r.record.privilege;
    enabled = r.record.enabled;
    // The name is UTF-8, unlike the record's text, which is read as Latin-1. Going through c_str()
    // ends it at the first zero byte.
    name = QString::fromUtf8(r.record.name.c_str());
}

} // namespace

TONDRASIL::TONDRASIL(QObject *parent) : QObject(parent) {}

// Gives an open handle back to the library, so an object destroyed while connected does not leave
// its connection behind.
TONDRASIL::~TONDRASIL()
{
    DISCONNECT();
}

// Opens a network connection and keeps its handle. The library answers with a positive handle or
// with a code of zero or less; the caller never sees the handle. If the library returns 3,
// m_handle becomes 3 and the caller gets QW_OK.
int TONDRASIL::CONNECTNET(int machine, const QString &ip, int port, int timeoutMs, int protocol, int password)
{
    // m_handle is overwritten below, so the old connection has to be closed first or its handle
    // would be lost. It also means that a failed attempt leaves the object disconnected, even if
    // it was connected before.
    DISCONNECT();
    const QByteArray address = ip.trimmed().toLatin1();
    const int result = QW_ConnectNet(machine, address.constData(), port, timeoutMs, protocol, password);
    if (result <= 0)
        return result;
    m_handle = result;
    return QW_OK;
}

// Can be called at any time and more than once: without a positive handle the library is not
// called.
void TONDRASIL::DISCONNECT()
{
    if (m_handle > 0)
        QW_DisConnect(m_handle);
    // Cleared so that later device calls answer QW_NOT_CONNECTED and a second DISCONNECT does not
    // close the same handle again.
    m_handle = 0;
}

int TONDRASIL::ENABLEDEVICE(int flag)
{
    return m_handle > 0 ? QW_EnableDevice(m_handle, flag) : notConnected();
}

int TONDRASIL::GETDEVICESTATUS(int kind, int &value)
{
    // The library writes through a std::int32_t pointer, so the value lands in a local of that
    // type and reaches the caller's int only after success. The other readers follow the same
    // pattern.
    std::int32_t v = 0;
    const int result = m_handle > 0 ? QW_GetDeviceStatus(m_handle, kind, &v) : notConnected();
    if (result == QW_OK)
        value = v;
    return result;
}

int TONDRASIL::GETDEVICEINFO(int kind, int &value)
{
    std::int32_t v = 0;
    const int result = m_handle > 0 ? QW_GetDeviceInfo(m_handle, kind, &v) : notConnected();
    if (result == QW_OK)
        value = v;
    return result;
}

int TONDRASIL::SETDEVICEINFO(int kind, int value)
{
    return m_handle > 0 ? QW_SetDeviceInfo(m_handle, kind, value) : notConnected();
}

int TONDRASIL::GETDEVICEVERSION(int &version)
{
    std::int32_t v = 0;
    const int result = m_handle > 0 ? QW_GetDeviceVersion(m_handle, &v) : notConnected();
    if (result == QW_OK)
        version = v;
    return result;
}

int TONDRASIL::GETPRODUCTDATA(int kind, QString &text)
{
    if (m_handle <= 0)
        return notConnected();
    // One byte longer than the longest text, for the closing zero. The size passed below includes
    // that byte.
    char buffer[ondrasil::kProductTextLength + 1] = {};
    const int result = ondrasil::getProductData(m_handle, kind, buffer, sizeof buffer);
    // The bytes up to the first zero are decoded by fromLegacyBytes, not as UTF-8 like user names,
    // so the two kinds of text must not share one conversion.
    if (result == QW_OK)
        text = fromLegacyBytes(QByteArray(buffer));
    return result;
}

int TONDRASIL::SAVEENROLLDATA()
{
    return m_handle > 0 ? QW_SaveEnrollData(m_handle) : notConnected();
}

int TONDRASIL::EMPTYENROLLDATA()
{
    return m_handle > 0 ? QW_EmptyEnrollData(m_handle) : notConnected();
}

int TONDRASIL::CLEARKEEPERDATA()
{
    return m_handle > 0 ? QW_ClearKeeperData(m_handle) : notConnected();
}

int TONDRASIL::GETDEVICETIME(double &date)
{
    double d = 0;
    const int result = m_handle > 0 ? QW_GetDeviceTime(m_handle, &d) : notConnected();
    if (result == QW_OK)
        date = d;
    return result;
}

int TONDRASIL::SETDEVICETIME(double date)
{
    return m_handle > 0 ? QW_SetDeviceTime(m_handle, date) : notConnected();
}

int TONDRASIL::LOADGENERALLOGDATA(int newOnly)
{
    return m_handle > 0 ? QW_LoadGeneralLogData(m_handle, newOnly) : notConnected();
}

int TONDRASIL::GETGENERALLOGDATA(int &enrolNumber, int &verifyMode, int &inOutMode, double &date)
{
    // Without a connection the log of a USB-stick file is read.
    std::int32_t user = 0, verify = 0, inOut = 0;
    double when = 0;
    // The handle goes in unchecked on purpose, as 0 is what the library gets when a file's log is
    // to be read. A check like that in the other calls would cut off the USB-stick logs.
    // GETGENERALLOGDATA_1 goes through connected() instead.
    const int result = QW_GetGeneralLogData(m_handle, &user, &verify, &inOut, &when);
    if (result == QW_OK) {
        enrolNumber = user;
        verifyMode = verify;
        inOutMode = inOut;
        date = when;
    }
    return result;
}

int TONDRASIL::EMPTYGENERALLOGDATA()
{
    return m_handle > 0 ? QW_EmptyGeneralLogData(m_handle) : notConnected();
}

int TONDRASIL::READALLUSERID()
{
    return m_handle > 0 ? QW_ReadAllUserID(m_handle) : notConnected();
}

// Hands out one user entry per call. All four outputs change together or not at all, so a loop
// that stops at the first result other than QW_OK still holds the last good entry.
int TONDRASIL::GETALLUSERID(int &enrolNumber, int &backupNumber, int &privilege, int &enabled)
{
    if (m_handle <= 0)
        return notConnected();
    std::int32_t user = 0, backup = 0, priv = 0, on = 0;
    const int result = QW_GetAllUserID(m_handle, &user, &backup, &priv, &on);
    if (result == QW_OK) {
        enrolNumber = user;
        backupNumber = backup;
        privilege = priv;
        enabled = on;
    }
    return result;
}

int TONDRASIL::GETUSERNAME(int enrolNumber, QString &name)
{
    if (m_handle <= 0)
        return notConnected();
    // Room for the longest name and its closing zero. The length counts bytes, not characters: in
    // UTF-8 an accented letter takes two or more.
    char buffer[ondrasil::kUserNameTextLength + 1] = {};
    const int result = ondrasil::getUserName(m_handle, enrolNumber, buffer, sizeof buffer);
    if (result == QW_OK)
        name = QString::fromUtf8(buffer);
    return result;
}

int TONDRASIL::SETUSERNAME(int enrolNumber, const QString &name)
{
    if (m_handle <= 0)
        return notConnected();
    const QByteArray text = name.toUtf8();
    return QW_SetUserName(m_handle, enrolNumber, text.constData());
}

int TONDRASIL::GETENROLLDATAWITHSTRING(int enrolNumber, int backupNumber, int &privilege, QString &text)
{
    if (m_handle <= 0)
        return notConnected();
    // Held on the heap through QByteArray and zeroed, with one byte over for the end of the text.
    // The decoding below stops at the first zero, so the unused rest of the buffer does not end up
    // in the string.
    QByteArray buffer(ondrasil::kEnrollTextLength + 1, '\0');
    std::int32_t priv = 0;
    const int result = ondrasil::getEnrollDataWithString(m_handle, enrolNumber, backupNumber, &priv, buffer.data(),
                                                         static_cast<std::size_t>(buffer.size()));
    if (result == QW_OK) {
        privilege = priv;
        text = QString::fromLatin1(buffer.constData());
    }
    return result;
}

int TONDRASIL::PUTENROLLDATAWITHSTRING(int enrolNumber, int backupNumber, int privilege, const QString &text)
{
    if (m_handle <= 0)
        return notConnected();
    // The text goes out one byte per character, the counterpart of the Latin-1 decoding in
    // GETENROLLDATAWITHSTRING. Characters outside Latin-1 do not survive this step.
    const QByteArray bytes = text.toLatin1();
    return QW_PutEnrollDataWithString(m_handle, enrolNumber, backupNumber, privilege, bytes.constData());
}

int TONDRASIL::ENABLEUSER(int enrolNumber, int backupNumber, int flag)
{
    return m_handle > 0 ? QW_EnableUser(m_handle, enrolNumber, backupNumber, flag) : notConnected();
}

int TONDRASIL::DELETEENROLLDATA(int enrolNumber, int backupNumber)
{
    return m_handle > 0 ? QW_DeleteEnrollData(m_handle, enrolNumber, backupNumber) : notConnected();
}

// Serial counterpart of CONNECTNET with the same handling of the handle: the old connection goes
// first, a positive result is kept in m_handle and reported as QW_OK, anything else is returned as
// it is.
int TONDRASIL::CONNECTCOMM(int machine, int comPort, int baudRate, const QString &dialString, int dialWait)
{
    DISCONNECT();
    const QByteArray dial = dialString.toLatin1();
    // An empty dial string is passed as a null pointer, not as a pointer to an empty text. The
    // pointer belongs to dial, which therefore has to live until the call is over.
    const int result = QW_ConnectComm(machine, comPort, baudRate, dial.isEmpty() ? nullptr : dial.constData(), dialWait);
    if (result <= 0)
        return result;
    m_handle = result;
    return QW_OK;
}

// Same handle rules as CONNECTNET. This connects to a terminal over USB and has nothing to do with
// the USB-stick file calls further down, which need no connection.
int TONDRASIL::CONNECTUSB(int machine)
{
    DISCONNECT();
    const int result = QW_ConnectUSB(machine);
    if (result <= 0)
        return result;
    m_handle = result;
    return QW_OK;
}

// Uses name in both directions and neither needs nor changes m_handle, so it can run before a
// connection exists.
int TONDRASIL::CONNECTGETIP(QString &name)
{
    std::string text = name.toLatin1().toStdString();
    const int result = ondrasil::connectGetIp(text);
    // Wider than the usual test for QW_OK: name is replaced after every result except
    // QW_NOT_CONNECTED, so a caller who still needs the text it passed in must keep a copy.
    if (result != QW_NOT_CONNECTED)
        name = QString::fromLatin1(text.c_str());
    return result;
}

// Has no result to return, so without a connection the call simply does nothing and the caller is
// not told.
void TONDRASIL::POWERONALLDEVICE()
{
    if (m_handle > 0)
        QW_PowerOnAllDevice(m_handle);
}

int TONDRASIL::POWEROFFDEVICE()
{
    // connected() supplies the handle to the lambda, which takes the place of the check written
    // out in the methods above.
    return connected([](int h) { return QW_PowerOffDevice(h); });
}

int TONDRASIL::BENUMBALLMANAGER()
{
    return connected([](int h) { return QW_BenumbAllManager(h); });
}

void TONDRASIL::SETFONTNAME(const QString &fontName)
{
    // The temporary byte array lives until the end of the full statement, so its pointer stays
    // valid throughout the library call.
    if (m_handle > 0)
        QW_SetFontName(m_handle, utf8(fontName).constData());
}

int TONDRASIL::GETDEVICETIME_1(int &year, int &month, int &day, int &hour, int &minute, int &second, int &dayOfWeek)
{
    // Filled in the order year, month, day, hour, minute, second, day of week. The copying below
    // relies on the same order.
    std::int32_t v[7] = {};
    const int result =
        connected([&](int h) { return QW_GetDeviceTime_1(h, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6]); });
    if (result == QW_OK) {
        year = v[0];
        month = v[1];
        day = v[2];
        hour = v[3];
        minute = v[4];
        second = v[5];
        dayOfWeek = v[6];
    }
    return result;
}

int TONDRASIL::SETDEVICETIME_1(int year, int month, int day, int hour, int minute, int second, int dayOfWeek)
{
    return connected([&](int h) { return QW_SetDeviceTime_1(h, year, month, day, hour, minute, second, dayOfWeek); });
}

int TONDRASIL::GETBELLTIME(int &count, QByteArray &table)
{
    std::int32_t n = 0;
    // Sized for the largest table because the library is told only where to write, not how much
    // room there is.
    QByteArray bytes(kLargestBellTable, '\0');
    const int result =
        connected([&](int h) { return QW_GetBellTime(h, &n, reinterpret_cast<std::uint8_t *>(bytes.data())); });
    if (result == QW_OK) {
        count = n;
        // The caller gets the whole 704-byte buffer whatever count says; count, not the table's
        // size, tells how much of it is in use.
        table = bytes;
    }
    return result;
}

int TONDRASIL::SETBELLTIME(int count, const QByteArray &table)
{
    // The library reads a fixed-size table from the pointer, so a shorter table from the caller is
    // filled with zeros to 704 bytes. count is passed on as given and is not compared with the
    // table's size.
    const QByteArray bytes = padded(table, kLargestBellTable);
    return connected(
        [&](int h) { return QW_SetBellTime(h, count, reinterpret_cast<const std::uint8_t *>(bytes.constData())); });
}

int TONDRASIL::GETBELLTIMEWITHSTRING(int &count, QString &text)
{
    std::int32_t n = 0;
    QByteArray buffer(ondrasil::kBellTextLength + 1, '\0');
    // Unlike the binary call in GETBELLTIME, this one is told the buffer's size, closing zero
    // included.
    const int result = connected([&](int h) {
        return ondrasil::getBellTimeWithString(h, &n, buffer.data(), static_cast<std::size_t>(buffer.size()));
    });
    if (result == QW_OK) {
        count = n;
        text = QString::fromLatin1(buffer.constData());
    }
    return result;
}

int TONDRASIL::SETBELLTIMEWITHSTRING(int count, const QString &text)
{
    const QByteArray bytes = text.toLatin1();
    return connected([&](int h) { return QW_SetBellTimeWithString(h, count, bytes.constData()); });
}

namespace {

// A per-user value read by the function `get`.
template <typename Get>
int userValue(int handle, Get get, int enrolNumber, int &value)
{
    // Checks the handle itself instead of using connected(), because it is a free function that
    // gets the handle as an argument and cannot reach the object's members.
    if (handle <= 0)
        return notConnected();
    std::int32_t v = 0;
    // Any library function that takes a handle, an enrol number and a pointer to a 32-bit result
    // fits here, which is how the getters for news number, verify mode and access time share this
    // code.
    const int result = get(handle, enrolNumber, &v);
    if (result == QW_OK)
        value = v;
    return result;
}

} // namespace

int TONDRASIL::GETUSERNEWSID(int enrolNumber, int &messageNumber)
{
    return userValue(m_handle, QW_GetUserNewsID, enrolNumber, messageNumber);
}

int TONDRASIL::SETUSERNEWSID(int enrolNumber, int messageNumber)
{
    return connected([&](int h) { return QW_SetUserNewsID(h, enrolNumber, messageNumber); });
}

int TONDRASIL::GETVERIFYMODE(int enrolNumber, int &mode)
{
    return userValue(m_handle, QW_GetVerifyMode, enrolNumber, mode);
}

int TONDRASIL::SETVERIFYMODE(int enrolNumber, int mode)
{
    return connected([&](int h) { return QW_SetVerifyMode(h, enrolNumber, mode); });
}

int TONDRASIL::GETACCESSTIME(int enrolNumber, int &value)
{
    return userValue(m_handle, QW_GetAccessTime, enrolNumber, value);
}

int TONDRASIL::SETACCESSTIME(int enrolNumber, int value)
{
    return connected([&](int h) { return QW_SetAccessTime(h, enrolNumber, value); });
}

int TONDRASIL::GETADJUSTINFO(std::array<int, 10> &values)
{
    // Ten separate pointers go to the library, so the values gather in one plain array and are
    // copied to the caller in a single step after success. The positions match those SETADJUSTINFO
    // sends.
    std::int32_t v[10] = {};
    const int result = connected(
        [&](int h) { return QW_GetAdjustInfo(h, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9]); });
    if (result == QW_OK)
        std::copy(std::begin(v), std::end(v), values.begin());
    return result;
}

int TONDRASIL::SETADJUSTINFO(const std::array<int, 10> &v)
{
    return connected(
        [&](int h) { return QW_SetAdjustInfo(h, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]); });
}

int TONDRASIL::GETREALTIMEINFO(std::array<std::uint32_t, 4> &words)
{
    // A separate array is filled so that a read that fails halfway cannot leave the caller with a
    // mix of old and new words.
    std::array<std::uint32_t, 4> w{};
    const int result = connected([&](int h) { return QW_GetRealTimeInfo(h, w.data()); });
    if (result == QW_OK)
        words = w;
    return result;
}

int TONDRASIL::SETREALTIMEINFO(const std::array<std::uint32_t, 4> &words)
{
    return connected([&](int h) { return QW_SetRealTimeInfo(h, words.data()); });
}

int TONDRASIL::GETGENERALLOGDATA_1(int &enrolNumber, int &verifyMode, int &inOutMode, int &year, int &month,
                                   int &day, int &hour, int &minute, int &second)
{
    std::int32_t v[9] = {};
    const int result = connected([&](int h) {
        return QW_GetGeneralLogData_1(h, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8]);
    });
    if (result == QW_OK) {
        // Pairs each output with the position the library filled: v[0] is the enrol number, v[3]
        // the year, v[8] the second. Changing the order in one list without the other would swap
        // values silently, since all are plain ints.
        int *outs[9] = {&enrolNumber, &verifyMode, &inOutMode, &year, &month, &day, &hour, &minute, &second};
        for (int i = 0; i < 9; ++i)
            *outs[i] = v[i];
    }
    return result;
}

int TONDRASIL::LOADSUPERLOGDATA(int newOnly)
{
    return connected([&](int h) { return QW_LoadSuperLogData(h, newOnly); });
}

int TONDRASIL::GETSUPERLOGDATA(int &first, int &second, int &third, int &fourth, double &date)
{
    // Without a connection the log of a USB-stick file is read.
    std::int32_t v[4] = {};
    double when = 0;
    // As in GETGENERALLOGDATA, the handle is passed unchecked so that the log of a file can be
    // read with handle 0.
    const int result = QW_GetSuperLogData(m_handle, &v[0], &v[1], &v[2], &v[3], &when);
    if (result == QW_OK) {
        first = v[0];
        second = v[1];
        third = v[2];
        fourth = v[3];
        date = when;
    }
    return result;
}

int TONDRASIL::GETSUPERLOGDATA_1(int &first, int &second, int &third, int &fourth, int &year, int &month, int &day,
                                 int &hour, int &minute, int &seconds)
{
    std::int32_t v[10] = {};
    const int result = connected([&](int h) {
        return QW_GetSuperLogData_1(h, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9]);
    });
    if (result == QW_OK) {
        // Must stay in step with the pointers passed above: four log values come first, then the
        // date from v[4] to v[6] and the time from v[7] to v[9].
        int *outs[10] = {&first, &second, &third, &fourth, &year, &month, &day, &hour, &minute, &seconds};
        for (int i = 0; i < 10; ++i)
            *outs[i] = v[i];
    }
    return result;
}

int TONDRASIL::EMPTYSUPERLOGDATA()
{
    return connected([](int h) { return QW_EmptySuperLogData(h); });
}

int TONDRASIL::USBLOADGENERALLOGDATAFROMFILE(const QString &file)
{
    // No check for a connection, since a file is read and not a terminal. The encoded path is a
    // temporary that lasts until the call has returned.
    return QW_USBLoadGeneralLogDataFromFile(m_handle, path(file).constData());
}

int TONDRASIL::USBLOADSUPERLOGDATAFROMFILE(const QString &file)
{
    return QW_USBLoadSuperLogDataFromFile(m_handle, path(file).constData());
}

int TONDRASIL::GETENROLLDATA(int enrolNumber, int backupNumber, int &privilege, QByteArray &templateData,
                             int &password)
{
    std::int32_t priv = 0, value = 0;
    // Full template size, as QW_GetEnrollData gets no length. After success the caller always
    // receives 1608 bytes, so the size of templateData says nothing about how much the terminal
    // filled.
    QByteArray bytes(kTemplateSize, '\0');
    const int result = connected([&](int h) {
        return QW_GetEnrollData(h, enrolNumber, backupNumber, &priv, reinterpret_cast<std::uint8_t *>(bytes.data()),
                                &value);
    });
    if (result == QW_OK) {
        privilege = priv;
        password = value;
        templateData = bytes;
    }
    return result;
}

int TONDRASIL::PUTENROLLDATA(int enrolNumber, int backupNumber, int privilege, const QByteArray &templateData,
                             int password)
{
    // The library reads a whole template even if the caller has less to give, for example an empty
    // array when a password is stored; the missing bytes are sent as zeros.
    const QByteArray bytes = padded(templateData, kTemplateSize);
    return connected([&](int h) {
        return QW_PutEnrollData(h, enrolNumber, backupNumber, privilege,
                                reinterpret_cast<const std::uint8_t *>(bytes.constData()), password);
    });
}

int TONDRASIL::MODIFYPRIVILEGE(int enrolNumber, int backupNumber, int privilege)
{
    return connected([&](int h) { return QW_ModifyPrivilege(h, enrolNumber, backupNumber, privilege); });
}

int TONDRASIL::GETNEWSMESSAGE(int messageNumber, QString &message)
{
    // The length is in bytes of UTF-8, the encoding SETNEWSMESSAGE sends, with one more for the
    // closing zero.
    QByteArray buffer(ondrasil::kMessageTextLength + 1, '\0');
    const int result = connected([&](int h) {
        return ondrasil::getNewsMessage(h, messageNumber, buffer.data(), static_cast<std::size_t>(buffer.size()));
    });
    if (result == QW_OK)
        message = QString::fromUtf8(buffer.constData());
    return result;
}

int TONDRASIL::SETNEWSMESSAGE(int messageNumber, const QString &message)
{
    const QByteArray text = utf8(message);
    return connected([&](int h) { return QW_SetNewsMessage(h, messageNumber, text.constData()); });
}

int TONDRASIL::GETDOORSTATUS(int &state)
{
    std::int32_t v = 0;
    const int result = connected([&](int h) { return QW_GetDoorStatus(h, &v); });
    if (result == QW_OK)
        state = v;
    return result;
}

int TONDRASIL::SETDOORSTATUS(int state)
{
    return connected([&](int h) { return QW_SetDoorStatus(h, state); });
}

namespace {

// For buffers the library writes into. data() gives the array its own copy of the bytes if they
// are shared, so writing through the pointer cannot change another QByteArray.
std::uint8_t *bytesOf(QByteArray &buffer)
{
    return reinterpret_cast<std::uint8_t *>(buffer.data());
}

// Chosen for const arrays, as in the setters. constData() does not copy shared bytes, and the
// pointer is good only while the array lives unchanged.
const std::uint8_t *bytesOf(const QByteArray &buffer)
{
    return reinterpret_cast<const std::uint8_t *>(buffer.constData());
}

// The library takes lengths as int, while QByteArray's own size type can be wider.
int sizeOf(const QByteArray &buffer)
{
    return static_cast<int>(buffer.size());
}

// A text out of the library's size-checked functions, into a buffer of `length` bytes.
template <typename Get>
int textOut(std::size_t length, QString &text, Get get)
{
    // The extra byte holds the closing zero, so length is the longest text itself. get is told the
    // full size, length + 1.
    std::vector<char> buffer(length + 1, '\0');
    const int result = get(buffer.data(), buffer.size());
    // The caller's text is replaced only after success and ends at the first zero byte.
    if (result == QW_OK)
        text = QString::fromLatin1(buffer.data());
    return result;
}

} // namespace

int TONDRASIL::GETPASSTIME(int timeZone, QByteArray &buffer, int length)
{
    // Only the allocation is clamped: a length of -1 gives an empty array, while the library still
    // receives -1 and decides on the result. The same holds for the other readers that take a
    // length.
    QByteArray bytes(std::max(length, 0), '\0');
    const int result = connected([&](int h) { return QW_GetPassTime(h, timeZone, bytesOf(bytes), length); });
    if (result == QW_OK)
        buffer = bytes;
    return result;
}

int TONDRASIL::SETPASSTIME(int timeZone, const QByteArray &buffer)
{
    // Sends exactly the bytes the caller has, with their number. Nothing is padded here, unlike
    // templates and bell tables, because this call carries a length.
    return connected([&](int h) { return QW_SetPassTime(h, timeZone, bytesOf(buffer), sizeOf(buffer)); });
}

int TONDRASIL::GETUSERPASSTIME(int enrolNumber, int &group, QByteArray &buffer, int length)
{
    std::int32_t g = 0;
    // The group and the table come from one call and are handed over together, so a caller never
    // sees a new group with an old table.
    QByteArray bytes(std::max(length, 0), '\0');
    const int result =
        connected([&](int h) { return QW_GetUserPassTime(h, enrolNumber, &g, bytesOf(bytes), length); });
    if (result == QW_OK) {
        group = g;
        buffer = bytes;
    }
    return result;
}

int TONDRASIL::SETUSERPASSTIME(int enrolNumber, int group, const QByteArray &buffer)
{
    return connected(
        [&](int h) { return QW_SetUserPassTime(h, enrolNumber, group, bytesOf(buffer), sizeOf(buffer)); });
}

int TONDRASIL::GETGROUPPASSTIME(int group, QByteArray &buffer, int length)
{
    QByteArray bytes(std::max(length, 0), '\0');
    const int result = connected([&](int h) { return QW_GetGroupPassTime(h, group, bytesOf(bytes), length); });
    if (result == QW_OK)
        buffer = bytes;
    return result;
}

int TONDRASIL::SETGROUPPASSTIME(int group, const QByteArray &buffer)
{
    return connected([&](int h) { return QW_SetGroupPassTime(h, group, bytesOf(buffer), sizeOf(buffer)); });
}

int TONDRASIL::GETGROUPMATCH(QByteArray &buffer, int length)
{
    QByteArray bytes(std::max(length, 0), '\0');
    const int result = connected([&](int h) { return QW_GetGroupMatch(h, bytesOf(bytes), length); });
    if (result == QW_OK)
        buffer = bytes;
    return result;
}

int TONDRASIL::SETGROUPMATCH(const QByteArray &buffer)
{
    return connected([&](int h) { return QW_SetGroupMatch(h, bytesOf(buffer), sizeOf(buffer)); });
}

int TONDRASIL::GETPASSTIMEWITHSTRING(int timeZone, QString &text)
{
    return connected([&](int h) {
        // textOut owns the buffer and sets text itself, so nothing remains to be copied once
        // connected() returns.
        return textOut(ondrasil::kPassTimeTextLength, text, [&](char *buffer, std::size_t size) {
            return ondrasil::getPassTimeWithString(h, timeZone, buffer, size);
        });
    });
}

int TONDRASIL::SETPASSTIMEWITHSTRING(int timeZone, const QString &text)
{
    const QByteArray bytes = text.toLatin1();
    return connected([&](int h) { return QW_SetPassTimeWithString(h, timeZone, bytes.constData()); });
}

int TONDRASIL::GETUSERPASSTIMEWITHSTRING(int enrolNumber, int &group, QString &text)
{
    std::int32_t g = 0;
    // The two outputs take different ways: textOut sets text inside the call, while the group
    // waits in g until the result is known.
    const int result = connected([&](int h) {
        return textOut(ondrasil::kTimeZonesTextLength, text, [&](char *buffer, std::size_t size) {
            return ondrasil::getUserPassTimeWithString(h, enrolNumber, &g, buffer, size);
        });
    });
    if (result == QW_OK)
        group = g;
    return result;
}

int TONDRASIL::SETUSERPASSTIMEWITHSTRING(int enrolNumber, int group, const QString &text)
{
    const QByteArray bytes = text.toLatin1();
    return connected([&](int h) { return QW_SetUserPassTimeWithString(h, enrolNumber, group, bytes.constData()); });
}

int TONDRASIL::GETGROUPPASSTIMEWITHSTRING(int group, QString &text)
{
    return connected([&](int h) {
        return textOut(ondrasil::kTimeZonesTextLength, text, [&](char *buffer, std::size_t size) {
            return ondrasil::getGroupPassTimeWithString(h, group, buffer, size);
        });
    });
}

int TONDRASIL::SETGROUPPASSTIMEWITHSTRING(int group, const QString &text)
{
    const QByteArray bytes = text.toLatin1();
    return connected([&](int h) { return QW_SetGroupPassTimeWithString(h, group, bytes.constData()); });
}

int TONDRASIL::GETGROUPMATCHWITHSTRING(QString &text)
{
    return connected([&](int h) {
        return textOut(ondrasil::kGroupMatchTextLength, text, [&](char *buffer, std::size_t size) {
            return ondrasil::getGroupMatchWithString(h, buffer, size);
        });
    });
}

int TONDRASIL::SETGROUPMATCHWITHSTRING(const QString &text)
{
    const QByteArray bytes = text.toLatin1();
    return connected([&](int h) { return QW_SetGroupMatchWithString(h, bytes.constData()); });
}

int TONDRASIL::USBREADALLENROLLDATAFROMFILE(const QString &file)
{
    // The USB-stick calls from here on pass m_handle as it stands, 0 included, so enrolment files
    // can be read and written with no terminal connected.
    return QW_USBReadAllEnrollDataFromFile(m_handle, path(file).constData());
}

int TONDRASIL::USBREADALLENROLLDATAFROMFILE_COLOR(const QString &file)
{
    return QW_USBReadAllEnrollDataFromFile_Color(m_handle, path(file).constData());
}

int TONDRASIL::USBREADALLENROLLDATACOUNT(int &count)
{
    std::int32_t n = 0;
    const int result = QW_USBReadAllEnrollDataCount(m_handle, &n);
    if (result == QW_OK)
        count = n;
    return result;
}

int TONDRASIL::USBGETONEENROLLDATA(int &enrolNumber, int &backupNumber, int &privilege, QByteArray &templateData,
                                   int &password, int &enabled, QString &name)
{
    // Fetches the record complete, then hands out the binary side of it: the template bytes and
    // the password value. The variant with a string reads the same kind of record and hands out
    // its text instead.
    const UsbRecord r = nextUsbRecord(m_handle);
    if (r.result == QW_OK) {
        putUsbRecord(r, enrolNumber, backupNumber, privilege, enabled, name);
        templateData = r.templateData;
        password = r.record.value;
    }
    return r.result;
}

int TONDRASIL::USBGETONEENROLLDATAWITHSTRING(int &enrolNumber, int &backupNumber, int &privilege, QString &text,
                                             int &enabled, QString &name)
{
    const UsbRecord r = nextUsbRecord(m_handle);
    if (r.result == QW_OK) {
        putUsbRecord(r, enrolNumber, backupNumber, privilege, enabled, name);
        // Latin-1 like the other enrolment texts; only the name in the same record is UTF-8.
        text = QString::fromLatin1(r.record.text.c_str());
    }
    return r.result;
}

int TONDRASIL::USBGETONEENROLLDATA_1(int &enrolNumber, int &backupNumber, int &attribute, int &privilege,
                                     QByteArray &templateData, int &password, int &enabled, QString &name)
{
    const UsbRecord r = nextUsbRecord(m_handle);
    if (r.result == QW_OK) {
        putUsbRecord(r, enrolNumber, backupNumber, privilege, enabled, name);
        // The attribute is what the _1 variants add; the plain variants read it too but do not
        // report it.
        attribute = r.record.attribute;
        templateData = r.templateData;
        password = r.record.value;
    }
    return r.result;
}

int TONDRASIL::USBGETONEENROLLDATAWITHSTRING_1(int &enrolNumber, int &backupNumber, int &attribute, int &privilege,
                                               QString &text, int &enabled, QString &name)
{
    const UsbRecord r = nextUsbRecord(m_handle);
    if (r.result == QW_OK) {
        putUsbRecord(r, enrolNumber, backupNumber, privilege, enabled, name);
        attribute = r.record.attribute;
        text = QString::fromLatin1(r.record.text.c_str());
    }
    return r.result;
}

// Reading needs no colour version of its own: the call goes to the plain reader and the last
// argument is ignored. Writing differs, as the _COLOR setters call library functions of their own.
int TONDRASIL::USBGETONEENROLLDATA_COLOR(int &enrolNumber, int &backupNumber, int &privilege,
                                         QByteArray &templateData, int &password, int &enabled, QString &name, int)
{
    return USBGETONEENROLLDATA(enrolNumber, backupNumber, privilege, templateData, password, enabled, name);
}

int TONDRASIL::USBGETONEENROLLDATAWITHSTRING_COLOR(int &enrolNumber, int &backupNumber, int &privilege,
                                                   QString &text, int &enabled, QString &name, int)
{
    return USBGETONEENROLLDATAWITHSTRING(enrolNumber, backupNumber, privilege, text, enabled, name);
}

int TONDRASIL::USBSETONEENROLLDATA(int enrolNumber, int backupNumber, int privilege, const QByteArray &templateData,
                                   int password, int enabled, const QString &name)
{
    // Brought to the full template size because the library gets a pointer without a length. It is
    // a named const local, so bytesOf picks the overload that does not copy, and the bytes last
    // through the call.
    const QByteArray bytes = padded(templateData, kTemplateSize);
    return QW_USBSetOneEnrollData(m_handle, enrolNumber, backupNumber, privilege, bytesOf(bytes), password, enabled,
                                  utf8(name).constData());
}

int TONDRASIL::USBSETONEENROLLDATAWITHSTRING(int enrolNumber, int backupNumber, int privilege, const QString &text,
                                             int enabled, const QString &name)
{
    // Text and name leave in different encodings, Latin-1 and UTF-8. Both temporaries live until
    // the call has returned.
    return QW_USBSetOneEnrollDataWithString(m_handle, enrolNumber, backupNumber, privilege,
                                            text.toLatin1().constData(), enabled, utf8(name).constData());
}

int TONDRASIL::USBSETONEENROLLDATA_1(int enrolNumber, int backupNumber, int attribute, int privilege,
                                     const QByteArray &templateData, int password, int enabled, const QString &name)
{
    const QByteArray bytes = padded(templateData, kTemplateSize);
    return QW_USBSetOneEnrollData_1(m_handle, enrolNumber, backupNumber, attribute, privilege, bytesOf(bytes),
                                    password, enabled, utf8(name).constData());
}

int TONDRASIL::USBSETONEENROLLDATAWITHSTRING_1(int enrolNumber, int backupNumber, int attribute, int privilege,
                                               const QString &text, int enabled, const QString &name)
{
    return QW_USBSetOneEnrollDataWithString_1(m_handle, enrolNumber, backupNumber, attribute, privilege,
                                              text.toLatin1().constData(), enabled, utf8(name).constData());
}

int TONDRASIL::USBSETONEENROLLDATA_COLOR(int enrolNumber, int backupNumber, int privilege,
                                         const QByteArray &templateData, int password, int enabled,
                                         const QString &name, int unused)
{
    const QByteArray bytes = padded(templateData, kTemplateSize);
    // The last argument is passed to the library as given, whatever its name says, while the
    // colour readers drop theirs.
    return QW_USBSetOneEnrollData_Color(m_handle, enrolNumber, backupNumber, privilege, bytesOf(bytes), password,
                                        enabled, utf8(name).constData(), unused);
}

int TONDRASIL::USBSETONEENROLLDATAWITHSTRING_COLOR(int enrolNumber, int backupNumber, int privilege,
                                                   const QString &text, int enabled, const QString &name, int unused)
{
    return QW_USBSetOneEnrollDataWithString_Color(m_handle, enrolNumber, backupNumber, privilege,
                                                  text.toLatin1().constData(), enabled, utf8(name).constData(),
                                                  unused);
}

int TONDRASIL::USBWRITEALLENROLLDATATOFILE(const QString &file)
{
    return QW_USBWriteAllEnrollDataToFile(m_handle, path(file).constData());
}

int TONDRASIL::USBWRITEALLENROLLDATATOFILE_COLOR(const QString &file, int tailKind)
{
    // tailKind goes through unchanged and unchecked; the plain variant has no such argument.
    return QW_USBWriteAllEnrollDataToFile_Color(m_handle, path(file).constData(), tailKind);
}

// Tells whether an enrolment result counts as stored. QW_ERR_ENROLL_REASON2 counts as well as
// QW_OK, so comparing with QW_OK alone would report a failure for entries this code treats as
// kept.
bool TONDRASIL::isStored(int result)
{
    return result == QW_OK || result == QW_ERR_ENROLL_REASON2;
}

QDateTime TONDRASIL::fromOleDate(double date)
{
    // Rounded to whole seconds before days and time are split, since a fraction of a day is rarely
    // exact in a double. Truncating could turn 18:00:00 into 17:59:59, and rounding later could
    // give a time of 24:00:00. 45000.75 becomes 3888064800 seconds.
    const long long seconds = std::llround(date * 86400.0);
    // Division in C++ rounds towards zero, so times before the epoch need their own formula to
    // round down. For -0.25 the seconds are -21600, and (21600 + 86399) / 86400 is 1, so days is
    // -1.
    const long long days = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
    // Always 0 to 86399 because days was rounded down. 45000.75 leaves 64800, which is 18:00 on 15
    // March 2023; -0.25 leaves -21600 + 86400 = 64800, which is 18:00 on 29 December 1899.
    const int rest = static_cast<int>(seconds - days * 86400);
    return QDateTime(kOleEpoch.addDays(days), QTime(0, 0).addSecs(rest));
}

// The reverse of fromOleDate, to the second: 15 March 2023, 18:00 gives 45000 + 64800 / 86400 =
// 45000.75. Date and time are taken as they stand in when, with no change of time zone.
double TONDRASIL::toOleDate(const QDateTime &when)
{
    // Negative for dates before the epoch, with the time still added on top, which matches how
    // fromOleDate splits such numbers. An invalid date counts as 0 days, so an invalid QDateTime
    // comes out as 0.0 and not as an error.
    const long long days = kOleEpoch.daysTo(when.date());
    // secsTo counts whole seconds, so milliseconds are dropped. Dividing by 86400.0 keeps the
    // fraction; an integer divisor would make every time of day 0.
    return static_cast<double>(days) + QTime(0, 0).secsTo(when.time()) / 86400.0;
}

} // namespace velmor
