// Attendance and management logs: loading from the terminal or a USB-stick file, and
// handing out one record per call.

#include "Dispatch.h"

using ondrasil::AttendanceRecord;
using ondrasil::LogKind;
using ondrasil::ManagementRecord;
using ondrasil::onConnected;
using ondrasil::onConnectedOrDefault;
using ondrasil::QWDevice;

namespace {

// A null out-parameter is skipped, so a caller can leave out any value it does not want. The
// 64-bit parameter takes signed and unsigned 32-bit values alike, and the cast then keeps the low
// 32 bits.
void put(int32_t *out, int64_t value)
{
    if (out)
        *out = static_cast<int32_t>(value);
}

void putDate(double *out, const ondrasil::DateParts &when)
{
    // The conversion goes into a local first, so the caller's variable changes only when
    // oleDateFromParts accepts the parts; otherwise it keeps its earlier content.
    double date = 0;
    if (out && ondrasil::oleDateFromParts(when, date))
        *out = date;
}

// Every part goes through put, so each pointer may be null independently of the others.
void putParts(const ondrasil::DateParts &when, int32_t *year, int32_t *month, int32_t *day, int32_t *hour,
              int32_t *minute, int32_t *second)
{
    put(year, when.year);
    put(month, when.month);
    put(day, when.day);
    put(hour, when.hour);
    put(minute, when.minute);
    put(second, when.second);
}

// The next record of a loaded log with its numbers put out; putWhen puts out its date and
// time in the form the caller's export hands them.
template <typename PutWhen>
int32_t nextAttendance(QWDevice &d, int32_t *enrolNumber, int32_t *verifyMode, int32_t *inOutMode, PutWhen putWhen)
{
    AttendanceRecord r;
    const int32_t result = d.nextAttendance(r);
    // Only QW_OK fills the out-parameters. At the end of the log or on a failure they keep the
    // values of the call before, so a caller's loop has to test the result and not the values.
    if (result == QW_OK) {
        put(enrolNumber, r.enrolNumber);
        put(verifyMode, r.verifyMode);
        put(inOutMode, r.inOutMode);
        putWhen(r.when);
    }
    return result;
}

// Same scheme as nextAttendance, for management records: the four numbers are passed on in record
// order, without any reading of their meaning.
template <typename PutWhen>
int32_t nextManagement(QWDevice &d, int32_t *first, int32_t *second, int32_t *third, int32_t *fourth, PutWhen putWhen)
{
    ManagementRecord r;
    const int32_t result = d.nextManagement(r);
    if (result == QW_OK) {
        put(first, r.first);
        put(second, r.second);
        put(third, r.third);
        put(fourth, r.fourth);
        putWhen(r.when);
    }
    return result;
}

} // namespace

extern "C" {

int32_t QW_LoadGeneralLogData(int32_t handle, int32_t newOnly)
{
    // Any non-zero newOnly counts as true, so -1 and 1 ask for the same thing.
    return onConnected(handle, [&](QWDevice &d) { return d.loadLog(LogKind::Attendance, newOnly != 0); });
}

int32_t QW_LoadSuperLogData(int32_t handle, int32_t newOnly)
{
    return onConnected(handle, [&](QWDevice &d) { return d.loadLog(LogKind::Management, newOnly != 0); });
}

int32_t QW_USBLoadGeneralLogDataFromFile(int32_t handle, const char *path)
{
    // The path is passed on as given, and the log kind is fixed by the export called, not found
    // out from the file.
    return onConnectedOrDefault(handle, [&](QWDevice &d) { return d.loadUsbLogFile(LogKind::Attendance, path); });
}

int32_t QW_USBLoadSuperLogDataFromFile(int32_t handle, const char *path)
{
    return onConnectedOrDefault(handle, [&](QWDevice &d) { return d.loadUsbLogFile(LogKind::Management, path); });
}

int32_t QW_GetGeneralLogData(int32_t handle, int32_t *enrolNumber, int32_t *verifyMode, int32_t *inOutMode,
                             double *date)
{
    return onConnectedOrDefault(handle, [&](QWDevice &d) {
        // The inner lambda may hold date by reference because nextAttendance calls it, if at all,
        // before it returns.
        return nextAttendance(d, enrolNumber, verifyMode, inOutMode,
                              [&](const ondrasil::DateParts &when) { putDate(date, when); });
    });
}

int32_t QW_GetGeneralLogData_1(int32_t handle, int32_t *enrolNumber, int32_t *verifyMode, int32_t *inOutMode,
                               int32_t *year, int32_t *month, int32_t *day, int32_t *hour, int32_t *minute,
                               int32_t *second)
{
    return onConnected(handle, [&](QWDevice &d) {
        // Draws on the same nextAttendance as QW_GetGeneralLogData; the time comes out as six
        // whole numbers instead of one OLE date.
        return nextAttendance(d, enrolNumber, verifyMode, inOutMode, [&](const ondrasil::DateParts &when) {
            putParts(when, year, month, day, hour, minute, second);
        });
    });
}

int32_t QW_GetSuperLogData(int32_t handle, int32_t *first, int32_t *second, int32_t *third, int32_t *fourth,
                           double *date)
{
    return onConnectedOrDefault(handle, [&](QWDevice &d) {
        return nextManagement(d, first, second, third, fourth,
                              [&](const ondrasil::DateParts &when) { putDate(date, when); });
    });
}

int32_t QW_GetSuperLogData_1(int32_t handle, int32_t *first, int32_t *second, int32_t *third, int32_t *fourth,
                             int32_t *year, int32_t *month, int32_t *day, int32_t *hour, int32_t *minute,
                             int32_t *seconds)
{
    return onConnected(handle, [&](QWDevice &d) {
        // The six time pointers are captured by reference and used only while nextManagement runs,
        // as in the attendance form.
        return nextManagement(d, first, second, third, fourth, [&](const ondrasil::DateParts &when) {
            putParts(when, year, month, day, hour, minute, seconds);
        });
    });
}

} // extern "C"
