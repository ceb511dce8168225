#pragma once
// The lines of "data.vel" as the main program reads them by column.

#include "ResultFile.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace velmor {

// A user number from the terminal as its numeric value: the blanks around it skipped,
// zero-padded to 8. A number too wide for 8 digits, or one that is empty or holds anything
// but digits ("12A"), is shown as 8 asterisks: the columns of the line still hold and no
// employee's code is made of it.
QString userNumber8(const QString &user);
// Whether userNumber8 gives the user's own number.
bool fitsUserNumber8(const QString &user);

struct Stamp {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// "00000015 - 2024-12-31 - 23:59:58 - 007": columns 1-8, 12-21, 25-32. The fields are
// written as the terminal gave them (its calendar has 31 days in every month). A user
// number that does not fit follows whole: "******** - ... - 007 - 123456789".
QString punchLine(const QString &user, const Stamp &when, int terminal);
QString dateText(const Stamp &when, QChar separator, bool dayFirst);
QString timeText(const Stamp &when);

// User number, 3 blanks, name cut or padded to 20, 3 blanks, card cut or padded to 15:
// columns 1-8, 12-31, and the card in columns 35-49. Where the 8 columns do not give back
// the terminal's own id of the user, the id follows as the terminal sent it:
// "********   ...   0               - 123456789", "00000007   ...   0               - 007".
QString userLine(const QString &user, const QString &name, const QString &card);

// A number right-aligned in 10 characters.
QString width10(qint64 value);

// The terminal number in 3 digits.
QString terminal3(int number);

// The result text of an operation as it goes into "data.vel": bytes of the file's code
// page, built line by line (a download is tens of thousands of lines).
class ResultText {
public:
    ResultText() = default;
    ResultText(const QString &text); // a whole text: the failure texts, short results
    void reserve(qsizetype lines, qsizetype lineWidth);
    // CR LF, then the line.
    void addLine(const QString &line);
    void addPunchLine(const QString &user, const Stamp &when, int terminal);
    bool isEmpty() const { return m_bytes.isEmpty() && m_written == 0; }
    // Whether the operation failed: the text is its failure text, or its file was not written.
    bool failed() const { return m_failed; }
    void setFailed(bool failed) { m_failed = failed; }
    const QByteArray &bytes() const { return m_bytes; }
    QString text() const;

    // From here on the lines go into the result file at `path` as they are added, a piece at
    // a time (a download is hundreds of thousands of lines); bytes() and text() then hold
    // only the piece not yet written. The file appears, whole, at finish(); a text dropped
    // before leaves none.
    void writeAlong(const QString &path);
    bool writesAlong() const { return m_file != nullptr; }
    bool finish();

private:
    void writePiece();

    QByteArray m_bytes;
    std::shared_ptr<ResultFileWriter> m_file;
    qint64 m_written = 0;
    bool m_failed = false;
};

} // namespace velmor
