// Log files a terminal saved on a USB stick, read into the records of either log in each
// attendance format, then decoded as the readers hand them out.

#include "FuzzTarget.h"
#include "LogRecords.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace ondrasil;
    velmor::fuzz::FuzzInput input(data, size);
    const std::uint8_t choice = input.byte();
    const LogKind kind = choice & 1 ? LogKind::Management : LogKind::Attendance;
    const int format = choice & 2 ? 2 : 1;
    std::vector<std::uint8_t> records;
    const std::size_t count = parseUsbLogFile(input.rest(), kind, format, records);
    const std::size_t recordSize = kind == LogKind::Attendance ? attendanceRecordSize(format) : 16;
    if (count * recordSize > records.size())
        __builtin_trap(); // the count promises records the buffer does not hold
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t *record = records.data() + i * recordSize;
        if (kind == LogKind::Attendance) {
            AttendanceRecord r;
            decodeAttendance(record, format, r);
            validLogDate(r.when, 2100);
        } else {
            ManagementRecord r;
            decodeManagement(record, r);
            validLogDate(r.when, 2100);
        }
    }
    return 0;
}
