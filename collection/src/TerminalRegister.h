#pragma once
// The rules of the terminal register: the IP address check, the next terminal number,
// the port of each family, and the reading of a terminal test's result.

#include <QStringList>

#include <optional>

namespace velmor {

// The index (0-3) of the first IP field that is empty, not digits or above 255; nothing
// when all four are good.
std::optional<int> badIpField(const QStringList &fields);
QString joinIp(const QStringList &fields);
// "001" for an empty register, else the highest number + 1, zero-padded to 3.
QString nextTerminalNumber(std::optional<int> highest);
QString familyPort(const QString &family); // "ZK" 4370, "QN" 5005
// A terminal number as the register keeps it: three digits ("001"). A row written by other
// means may hold anything; such a number never becomes part of a file name.
bool isTerminalNumber(const QString &number);

// What a QN model holds; its name is the start of the product text the terminal reports.
struct QnModel {
    const char *name;
    int fingerprints;
    int users;
    int records;
};
// The QN models the register knows; nullptr for a product text of none of them.
const QnModel *qnModelOf(const QString &product);

// The width of zfmodelo: a longer model name is kept cut.
inline constexpr int kModelNameWidth = 12;
// The longest serial number zfserie keeps scrambled (its 64 characters hold 16 and the 16
// blanks of the scramble, two digits a byte).
inline constexpr int kSerialWidth = 16;

// The counters of a test ("data.vel" of verb RELO).
struct TerminalTest {
    enum class Kind { Tested, NotCompatible, NoConnection };
    Kind kind = Kind::NoConnection;
    QString serial;
    QString model;
    QString fingerprints, records, userCapacity, users, freeFingerprints, freeRecords, faces, freeFaces;
    bool showFaces = false;
};

// `zkModel` is the model name a ZK terminal gave of itself (the result file of a ZK test
// holds its serial number, not its model); without one the family stands for the model.
// A QN terminal's model is the product text of its result file, the family when it is empty.
TerminalTest readTerminalTest(const QString &resultText, const QString &family, const QString &zkModel = {});

} // namespace velmor
