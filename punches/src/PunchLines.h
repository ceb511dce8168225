#pragma once
// The punch lines of a download (the main program's "data.vel", the text the remote agent
// reads) and the three layouts of terminal log files (USB stick and web page), one reader
// for the main program and the agent. Every field is checked: a line whose code is not
// digits, whose date is not a real date or whose time is not a real time gives no punch.

#include "RawPunch.h"

#include <QDate>
#include <QStringList>

#include <optional>

namespace velmor {

// The code trimmed, filled with zeros on the left and cut to its last 8 characters;
// nothing when it is empty or holds anything but digits.
std::optional<QString> employeeCode8(const QString &field);
// "YYYY-MM-DD" of a real day, "HH:MM:SS" of a real time.
bool isRealDate(const QString &text);
bool isRealTime(const QString &text);
// The day of "YYYY-MM-DD"; an invalid date for anything else.
QDate isoDate(QStringView text);
// The seconds since midnight of "HH:MM:SS" or "HH:MM"; nothing for anything else.
std::optional<int> secondsOfDay(QStringView text);

// The terminal number as 3 digits ("1" -> "001"); nothing when it is not 1 to 3 digits.
std::optional<QString> terminalNumber3(const QString &text);

// A download line: code in columns 1-8, date 12-21, time 25-32, each trimmed; `device` as
// given.
std::optional<RawPunch> downloadLine(QStringView line, const QString &device);
std::optional<RawPunch> downloadLine(const QString &line, const QString &device);
// The same fields as parts of the line (the code not yet filled to 8 digits).
struct DownloadFields {
    QStringView code;
    QStringView date;
    QStringView time;
};
std::optional<DownloadFields> downloadFields(QStringView line);
// What keeps a download line from giving a punch: the first of its fields, in the line's
// order, that is not what it must be.
enum class DownloadLineFault { None, UserNumber, Date, Time };
DownloadLineFault downloadLineFault(QStringView line);
// Why lines give no punch, as the operator reads it: each reason with the number of its
// lines ("1 codigo de usuario no valido, 2 fecha no valida").
QString downloadLineFaults(const QStringList &lines);

enum class FileLayout {
    UsbDat, // ZK stick file: code 1-10, date 13-22, time 24-31
    Txt,    // QN file (stick or web page): code 13-20, date 45-54, time 57-64
    WebDat, // ZK web-page file: code 1-10, date found after the code, time 11 after the date
};

std::optional<RawPunch> fileLine(FileLayout layout, const QString &line, const QString &device);

// A file's text split as the memo shows it: tabs expanded to 4-column stops, lines of at
// most 76 characters (longer ones wrap onto the next line).
QStringList fileLines(const QString &text);

} // namespace velmor
