#pragma once
// The device object behind one handle: its link to the terminal, the terminal's device
// header and the state of the conversation (last result, status and value words, the
// loaded log, the user-ID list and the USB-stick enrolment image with their cursors, the
// glyph renderer of names and messages).

#include "EnrolImage.h"
#include "EnrolRecords.h"
#include "GlyphRenderer.h"
#include "LogRecords.h"
#include "ondrasil/OndrasilTuning.h"
#include "vemlink/QWViaDev.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ondrasil {

struct LogState {
    std::size_t count = 0;
    std::size_t cursor = 1; // 1-based
    std::size_t recordSize = 0;
};

class QWDevice {
public:
    QWDevice();
    QWDevice(const QWDevice &) = delete;
    QWDevice &operator=(const QWDevice &) = delete;

    // Connecting: the previous link is closed first; any failure leaves the object not
    // connected. Network links sign on with the password before the header is read.
    std::int32_t connectComm(std::int32_t machine, std::int32_t comPort, std::int32_t baudRate, const char *dial,
                             std::int32_t dialWait);
    std::int32_t connectNet(std::int32_t machine, const char *ip, std::int32_t port, std::int32_t timeoutMs,
                            std::int32_t protocol, std::int32_t password);
    std::int32_t connectUsb(std::int32_t machine);
    void disconnect();

    // The command patterns: each stores the link's result as the last result.
    std::int32_t command(std::uint8_t code, std::uint32_t parameter, int timeoutMs = 0);
    std::int32_t readData(std::uint8_t code, void *buffer, std::size_t length, std::uint32_t parameter,
                          int timeoutMs = 0);
    // Reads into `buffer`, which grows as the data arrives (never sized from a count the
    // terminal sends before its data is there).
    std::int32_t readInto(std::uint8_t code, std::vector<std::uint8_t> &buffer, std::size_t length,
                          std::uint32_t parameter, int timeoutMs = 0);
    std::int32_t writeData(std::uint8_t code, const void *buffer, std::size_t length, std::uint32_t parameter,
                           int timeoutMs = 0);
    std::int32_t finish(std::int32_t result)
    {
        lastResult = result;
        return result;
    }

    // Fields of the device header.
    std::uint16_t firmwareLevel() const;
    std::uint16_t layoutKind() const;
    bool hasAccessControl() const { return header[13] != 0; }
    int bellFormat() const { return header[43]; }

    // Logs.
    std::int32_t loadLog(LogKind kind, bool newOnly);
    std::int32_t loadUsbLogFile(LogKind kind, const char *path);
    std::int32_t nextAttendance(AttendanceRecord &record);
    std::int32_t nextManagement(ManagementRecord &record);
    const LogState &logState(LogKind kind) const { return kind == LogKind::Attendance ? m_attendance : m_management; }

    // The user-ID list (its own buffer: reading it while building an enrolment image or
    // loading a log disturbs neither).
    std::int32_t loadUserIds();
    std::int32_t nextUserId(UserIdRecord &record);

    // The header as the terminal gives it now (read again; the one kept when the read
    // fails). Names and messages take their record layout from it.
    std::array<std::uint8_t, 48> freshHeader();

    // The renderer of names and messages, in the code page of the library's setting and
    // with this object's font.
    velmor::glyphs::GlyphRenderer &glyphs();
    void setFontName(const char *name);

    // The USB-stick enrolment image: a loaded file (read by the get functions, `imageCount`
    // records, 1-based cursor) or a new image being built (`imagePresent`).
    std::unique_ptr<EnrolImage> image;
    bool imagePresent = false;
    std::size_t imageCount = 0;
    std::size_t imageCursor = 1;
    void releaseImage()
    {
        image.reset();
        imagePresent = false;
        imageCount = 0;
        imageCursor = 1;
    }

    vemlink::CQWViaDev link;
    std::array<std::uint8_t, 48> header{};
    std::int32_t lastResult = 1;
    std::int32_t machine = 0;
    std::uint16_t statusWord = 0;
    std::uint32_t valueWord = 0;
    std::string fontName = "Arial";

private:
    std::int32_t finishConnect(std::int32_t machine, bool network, std::int32_t password);
    void closeLink();
    void applyHeader();
    LogState &state(LogKind kind) { return kind == LogKind::Attendance ? m_attendance : m_management; }
    void releaseBuffer();
    void setDateBound();

    std::vector<std::uint8_t> m_userIds;
    std::size_t m_userCount = 0;
    std::size_t m_userCursor = 1;
    std::unique_ptr<velmor::glyphs::GlyphRenderer> m_glyphs;
    std::uint64_t m_codePageGeneration = 0;

    LogState m_attendance;
    LogState m_management;
    // One record buffer at a time: the last loaded log.
    // It keeps the record size it was filled with: a reconnect to a terminal of another
    // format must not change how its records are read.
    std::vector<std::uint8_t> m_buffer;
    std::size_t m_bufferRecordSize = 0;
    enum class Owner { None, Attendance, Management } m_owner = Owner::None;
    std::size_t m_readOffset = 0;
    int m_boundYear = 0;
    bool m_boundFailed = false;
};

} // namespace ondrasil
