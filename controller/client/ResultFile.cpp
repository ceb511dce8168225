#include "ResultFile.h"

#include "FileWrite.h"
#include "security/Scramble.h"
#include "ui/MessageService.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <limits>

namespace velmor {

// The code page of the system, with a straight path for the characters it shares with
// Latin-1 (a download is tens of thousands of lines of digits).
QByteArray encodeResultText(const QString &text)
{
    QByteArray out(text.size(), Qt::Uninitialized);
    char *to = out.data();
    for (QChar c : text) {
        const char16_t u = c.unicode();
        *to++ = (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) ? static_cast<char>(u) : toLegacyBytes(QString(c)).at(0);
    }
    return out;
}

namespace {
// Appends the text of `n` bytes of the file's code page to `out`.
void appendDecoded(QString &out, const char *bytes, qsizetype n)
{
    const qsizetype at = out.size();
    out.resize(at + n);
    QChar *to = out.data() + at;
    for (qsizetype i = 0; i < n; ++i) {
        const auto u = static_cast<unsigned char>(bytes[i]);
        *to++ = (u < 0x80 || u >= 0xA0) ? QChar(char16_t(u)) : fromLegacyBytes(QByteArray(1, bytes[i])).at(0);
    }
}
} // namespace

QString decodeResultText(const QByteArray &bytes)
{
    QString out;
    appendDecoded(out, bytes.constData(), bytes.size());
    return out;
}

QString resultFilePath()
{
    return QDir::current().filePath(QString::fromLatin1(kResultFileName));
}

bool writeResultFile(const QString &text, const QString &path)
{
    return writeResultBytes(encodeResultText(text), path);
}

bool writeResultBytes(const QByteArray &bytes, const QString &path)
{
    ResultFileWriter file(path);
    const bool written = file.write(bytes);
    return file.commit() && written; // the commit says why a write failed
}

namespace {
// The part being written, for a signal handler: a fixed buffer it may read at any time.
char g_partPath[4096];
volatile std::sig_atomic_t g_partSet = 0;

void notePart(const QByteArray &path)
{
    g_partSet = 0;
    if (path.isEmpty() || size_t(path.size()) >= sizeof g_partPath)
        return;
    std::memcpy(g_partPath, path.constData(), size_t(path.size()) + 1);
    g_partSet = 1;
}
} // namespace

void removeResultPartNow()
{
    if (g_partSet)
        ::unlink(g_partPath);
}

// Written beside the file and renamed over it, so it appears whole. It is not forced to the
// disk: the file is a hand-over that its reader takes at once, and a lost file only means
// the operation is run again. It holds punches: its owner alone reads it.
ResultFileWriter::ResultFileWriter(const QString &path)
    : m_path(path)
{
    removeLeftoverResultParts(path);
    m_file = std::make_unique<FileReplacement>(path, FileAccess::OwnerOnly, FileReplacement::Flush::NotForced);
    notePart(m_file->partPath());
}

namespace {
bool processRuns(qint64 pid)
{
    // Another user's process answers EPERM: it runs.
    return pid > 0 && pid <= std::numeric_limits<pid_t>::max()
           && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}
} // namespace

void removeLeftoverResultParts(const QString &path)
{
    const QFileInfo file(path);
    const QString prefix = file.fileName() + QLatin1Char('.');
    QDir folder = file.absoluteDir();
    const QStringList parts = folder.entryList({prefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : parts) {
        const QStringView rest = QStringView(name).sliced(prefix.size());
        const qsizetype dot = rest.indexOf(QLatin1Char('.'));
        const QStringView digits = dot < 0 ? rest : rest.first(dot);
        bool isPid = false;
        const qint64 pid = digits.toLongLong(&isPid);
        // Only this user's own parts: whatever another user left is not theirs to remove.
        if (isPid && !digits.isEmpty() && digits.at(0).isDigit() && !processRuns(pid)
            && QFileInfo(folder.filePath(name)).ownerId() == ::geteuid())
            folder.remove(name);
    }
}

ResultFileWriter::~ResultFileWriter()
{
    g_partSet = 0;
}

bool ResultFileWriter::write(const QByteArray &bytes)
{
    return m_file->write(bytes);
}

bool ResultFileWriter::commit()
{
    const bool written = m_file->write(QByteArray(1, kEndOfFile));
    const bool done = m_file->commit() && written;
    g_partSet = 0;
    if (!done) {
        // The program that waits for the file finds none and calls the operation failed;
        // why is said here (in the log of an unattended program).
        msgStop(fileWriteFailure(m_path, m_file->error()));
        return false;
    }
    return true;
}

std::optional<QString> readResultFile(const QString &path)
{
    QFile file(path);
    if (!openRegularFile(file, O_RDONLY, nullptr))
        return std::nullopt;
    // Decoded piece by piece into the text: a download is megabytes, and its bytes need
    // not be held a second time.
    QString text;
    text.reserve(file.size());
    char piece[16 * 1024];
    for (;;) {
        const qint64 n = file.read(piece, sizeof piece);
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        appendDecoded(text, piece, static_cast<qsizetype>(n));
    }
    if (text.endsWith(QChar(kEndOfFile)))
        text.chop(1);
    return text;
}

namespace {
constexpr qint64 kPieceCharacters = kResultPieceCharacters;
const QString kCrLf = QStringLiteral("\r\n");
} // namespace

qint64 ResultTextSource::lineBreaks() const
{
    qint64 count = 0;
    bool afterCr = false;
    QString piece;
    for (qint64 at = 0; at < size(); at += kPieceCharacters) {
        piece.clear();
        if (!read(at, kPieceCharacters, piece))
            break;
        for (QChar c : std::as_const(piece)) {
            if (afterCr && c == u'\n')
                ++count;
            afterCr = c == u'\r';
        }
    }
    return count;
}

bool ResultStringText::read(qint64 at, qint64 n, QString &out) const
{
    if (at < m_text.size())
        out.append(m_text.sliced(at, std::min(n, m_text.size() - at)));
    return true;
}

ResultFileText::~ResultFileText()
{
    ::close(m_fd);
}

std::unique_ptr<ResultFileText> ResultFileText::open(const QString &path)
{
    const int fd = openRegularFile(path, O_RDONLY, nullptr);
    if (fd < 0)
        return nullptr;
    const off_t end = ::lseek(fd, 0, SEEK_END);
    char last = 0;
    if (end < 0 || (end > 0 && ::pread(fd, &last, 1, end - 1) != 1)) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<ResultFileText>(new ResultFileText(fd, end > 0 && last == kEndOfFile ? end - 1 : end));
}

bool ResultFileText::read(qint64 at, qint64 n, QString &out) const
{
    char piece[16 * 1024];
    const qint64 end = std::min(m_size, at + n);
    while (at < end) {
        const ssize_t got = ::pread(m_fd, piece, std::min<qint64>(sizeof piece, end - at), at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        appendDecoded(out, piece, got);
        at += got;
    }
    return true;
}

bool ResultLines::next(QStringView &line)
{
    if (m_done)
        return false;
    m_searched = std::max(m_searched, m_at);
    for (;;) {
        const qsizetype end = m_piece.indexOf(kCrLf, m_searched);
        if (end >= 0) {
            line = QStringView(m_piece).sliced(m_at, end - m_at);
            m_at = m_searched = end + kCrLf.size();
            return true;
        }
        const qint64 readTo = m_pieceStart + m_piece.size();
        if (readTo >= m_text.size()) {
            line = QStringView(m_piece).sliced(m_at);
            m_at = m_searched = m_piece.size();
            m_done = true;
            return true;
        }
        // The line goes on in the next piece: what is left of this one moves to the front,
        // and the search goes on where it stopped (a CR at the end may begin a CR LF).
        m_searched = std::max(m_at, m_piece.size() - 1) - m_at;
        m_piece.remove(0, m_at);
        m_pieceStart += m_at;
        m_at = 0;
        if (!m_text.read(readTo, m_pieceCharacters, m_piece)) {
            m_failed = m_done = true;
            return false;
        }
    }
}

QString cleanTerminalText(const QString &text)
{
    QString out = text;
    for (QChar &c : out)
        if (c == '\r' || c == '\n' || c == QChar(kEndOfFile))
            c = ' ';
    return out;
}

} // namespace velmor
