#pragma once
// The entry point every fuzz target defines (libFuzzer's), and small helpers to split one
// input into the choices a target makes and the bytes it parses.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);

namespace velmor::fuzz {

// Reads the input front to back: a few choice bytes, then the rest as the parsed bytes.
class FuzzInput {
public:
    FuzzInput(const std::uint8_t *data, std::size_t size) : m_data(data), m_size(size) {}
    // The next byte, 0 when none is left.
    std::uint8_t byte()
    {
        return m_at < m_size ? m_data[m_at++] : 0;
    }
    std::vector<std::uint8_t> rest()
    {
        std::vector<std::uint8_t> bytes(m_data + m_at, m_data + m_size);
        m_at = m_size;
        return bytes;
    }
    QByteArray restBytes()
    {
        QByteArray bytes(reinterpret_cast<const char *>(m_data + m_at), static_cast<qsizetype>(m_size - m_at));
        m_at = m_size;
        return bytes;
    }
    // The rest as text of the files' 8-bit code page.
    QString restLatin1() { return QString::fromLatin1(restBytes()); }

private:
    const std::uint8_t *m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

// The folder the targets' files go in: $TMPDIR when set, else /dev/shm when it can be
// written (memory: no input waits for a disk), else /tmp.
std::string workFolder();

// The folder of this process's files in the work folder, made at the first call.
std::string inputFolder();

// A file named `name` in this process's folder holding `bytes`, for parsers that read
// files; replaced on every call, and removed when the process ends.
std::string writeInputFile(const char *name, const std::uint8_t *data, std::size_t size);

} // namespace velmor::fuzz
