#pragma once
// The result file "data.vel": the result text in the system's code page, followed by one
// end-of-file byte 0x1A; lines are separated by CR LF, with none after the last line.

#include <QByteArray>
#include <QFile>
#include <QString>

#include "PrivateFile.h"

#include <algorithm>
#include <memory>
#include <optional>

namespace velmor {

inline constexpr const char *kResultFileName = "data.vel";
inline constexpr char kEndOfFile = '\x1A';

QString resultFilePath(); // in the current directory

// The result text in the file's code page and back.
QByteArray encodeResultText(const QString &text);
QString decodeResultText(const QByteArray &bytes);

// Writes the file whole: a reader never sees half of it. The bytes are the result text
// already in the file's code page, without the end-of-file byte.
bool writeResultFile(const QString &text, const QString &path = resultFilePath());
bool writeResultBytes(const QByteArray &bytes, const QString &path = resultFilePath());
// The file written piece by piece beside its place, under a name of its own
// ("data.vel.<pid>.<random>", made exclusively, never through a link, readable by its owner
// only) and put there whole by commit(); a writer dropped before its commit leaves nothing,
// and neither does a program that ends on a signal (see removeResultPartNow). A "data.vel"
// that is a link or a FIFO is refused with the reason. The pieces that writers which no
// longer run have left there are removed when a writer starts.
class ResultFileWriter {
public:
    explicit ResultFileWriter(const QString &path = resultFilePath());
    ~ResultFileWriter();
    ResultFileWriter(const ResultFileWriter &) = delete;
    ResultFileWriter &operator=(const ResultFileWriter &) = delete;
    // Bytes of the text in the file's code page.
    bool write(const QByteArray &bytes);
    // The end-of-file byte, then the file in its place; a failed write is told through the
    // message service with the file and the reason.
    bool commit();

private:
    QString m_path;
    std::unique_ptr<FileReplacement> m_file;
};
// Removes the files "<path>.<pid>[.<any>]" beside `path` whose process no longer runs.
void removeLeftoverResultParts(const QString &path = resultFilePath());
// Removes the part a writer of this process is writing; safe in a signal handler, for a
// program that ends on a signal.
void removeResultPartNow();

// The text without its trailing 0x1A; nothing when the file cannot be read.
std::optional<QString> readResultFile(const QString &path = resultFilePath());

// A result text read piece by piece: `read` appends the characters [at, at + n) (fewer at
// the end) to `out`; it may be called from several threads at once.
class ResultTextSource {
public:
    virtual ~ResultTextSource() = default;
    virtual qint64 size() const = 0;
    virtual bool read(qint64 at, qint64 n, QString &out) const = 0;
    // The number of CR LF in the text.
    qint64 lineBreaks() const;
};

// A text already in memory.
class ResultStringText : public ResultTextSource {
public:
    explicit ResultStringText(QStringView text) : m_text(text) {}
    qint64 size() const override { return m_text.size(); }
    bool read(qint64 at, qint64 n, QString &out) const override;

private:
    QStringView m_text;
};

// The text of a result file, held open: the file removed or replaced meanwhile is still
// read as it was when opened.
class ResultFileText : public ResultTextSource {
public:
    ~ResultFileText() override;
    // Nothing when the file cannot be opened.
    static std::unique_ptr<ResultFileText> open(const QString &path = resultFilePath());
    qint64 size() const override { return m_size; }
    bool read(qint64 at, qint64 n, QString &out) const override;

private:
    ResultFileText(int fd, qint64 size) : m_fd(fd), m_size(size) {}
    int m_fd;
    qint64 m_size; // without the end-of-file byte
};

// The characters a result text is read in at a time.
inline constexpr qint64 kResultPieceCharacters = 64 * 1024;

// The lines of a result text, separated by CR LF, read in pieces from a place where a line
// starts: the text before the first CR LF is the first line, the text after the last one
// the last. A line given stays valid until the next call. Each character is looked at
// once, however long a line runs over pieces.
class ResultLines {
public:
    explicit ResultLines(const ResultTextSource &text, qint64 from = 0, qint64 pieceCharacters = kResultPieceCharacters)
        : m_text(text), m_pieceCharacters(std::max<qint64>(1, pieceCharacters)), m_pieceStart(from)
    {
    }
    // The next line; false after the last one, or when the text could not be read.
    bool next(QStringView &line);
    // Where the next line starts.
    qint64 position() const { return m_pieceStart + m_at; }
    bool failed() const { return m_failed; }

private:
    const ResultTextSource &m_text;
    const qint64 m_pieceCharacters;
    QString m_piece;
    qint64 m_pieceStart;
    qsizetype m_at = 0;
    qsizetype m_searched = 0; // the line from m_at holds no CR LF before this
    bool m_done = false;
    bool m_failed = false;
};

// A text from a terminal, made safe for a line of the file: line breaks and the
// end-of-file byte become blanks.
QString cleanTerminalText(const QString &text);

} // namespace velmor
