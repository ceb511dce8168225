/*
 * Holds the rules of the terminal register as free functions without shared state: checking and
 * joining the IP fields, numbering terminals, choosing a port and reading the result of a terminal
 * test. readTerminalTest is the largest: it sorts out the failure answers first, then reads the
 * counters by line position, which differs between the QN family and the others. For QN the free
 * places are worked out from the table in qnModelOf, while other terminals report them.
 */
#include "TerminalRegister.h"

#include <algorithm>

namespace velmor {

std::optional<int> badIpField(const QStringList &fields)
{
    for (int i = 0; i < 4; ++i) {
        // value() gives an empty string for a missing field, so a list of three fields returns 3.
        const QString f = fields.value(i).trimmed();
        bool ok = false;
        const int v = f.toInt(&ok);
        // toInt accepts a sign, so "+5" and "-0" would pass the range test; the sign tests refuse
        // them.
        if (f.isEmpty() || f.size() > 3 || !ok || v < 0 || v > 255 || f.startsWith(QLatin1Char('-'))
            || f.startsWith(QLatin1Char('+')))
            return i;
    }
    return std::nullopt;
}

QString joinIp(const QStringList &fields)
{
    QStringList trimmed;
    for (int i = 0; i < 4; ++i)
        trimmed << fields.value(i).trimmed();
    return trimmed.join(QLatin1Char('.'));
}

bool isTerminalNumber(const QString &number)
{
    // Compared with '0' to '9' because QChar::isDigit would also accept the digits of other
    // scripts.
    return number.size() == 3 && std::all_of(number.begin(), number.end(), [](QChar c) {
               return c >= QLatin1Char('0') && c <= QLatin1Char('9');
           });
}

QString nextTerminalNumber(std::optional<int> highest)
{
    // A highest number of 7 gives "008".
    return QString::number(highest ? *highest + 1 : 1).rightJustified(3, QLatin1Char('0'));
}

QString familyPort(const QString &family)
{
    // Any family other than "QN", an empty one included, gets 4370.
    return family == QLatin1String("QN") ? QStringLiteral("5005") : QStringLiteral("4370");
}

const QnModel *qnModelOf(const QString &product)
{
    // Two models of 3000 fingerprints and users and 60000 records, one of 1000 and 100000.
    static const QnModel models[] = {
        {"QW-3000", 3000, 3000, 60000},
        {"QW-3100", 3000, 3000, 60000},
        {"QW-1000", 1000, 1000, 100000},
    };
    // Only the start is compared, in capitals, so " qw-1000 v2" finds "QW-1000". The table is
    // static, so the returned pointer stays valid.
    const QString text = product.trimmed().toUpper();
    for (const QnModel &m : models)
        if (text.startsWith(QLatin1String(m.name)))
            return &m;
    return nullptr;
}

namespace {

// A free place count: capacity minus what is used, never below 0; blank when the used
// count is not a number.
QString freePlaces(int capacity, const QString &used)
{
    bool ok = false;
    const qint64 n = used.toLongLong(&ok);
    // With 3000 places, "2990" gives "10" and "3010" gives "0".
    return ok ? QString::number(std::max<qint64>(0, capacity - n)) : QString();
}

} // namespace

TerminalTest readTerminalTest(const QString &resultText, const QString &family, const QString &zkModel)
{
    TerminalTest t;
    const QStringList lines = resultText.split(QStringLiteral("\r\n"));
    const QString first = lines.value(0).trimmed();
    if (first == QLatin1String("NO")) {
        t.kind = TerminalTest::Kind::NotCompatible;
        return t;
    }
    // An empty result counts as no connection, so a QN result with a blank first line still gets
    // through if a later line has text.
    if (first == QLatin1String("NOCONEX") || resultText.trimmed().isEmpty()) {
        t.kind = TerminalTest::Kind::NoConnection;
        return t;
    }
    t.kind = TerminalTest::Kind::Tested;
    t.serial = first;
    // Counts lines from 1; a line the result lacks reads as empty, leaving its counter blank.
    auto line = [&](int n) { return lines.value(n - 1).trimmed(); };
    if (family == QLatin1String("QN")) {
        // Line 1 is the product text, lines 2 to 4 the users, fingerprints and records.
        // A terminal that gives no product text is known by its family.
        t.model = first.isEmpty() ? family : first.left(kModelNameWidth);
        t.users = line(2);
        t.fingerprints = line(3);
        t.records = line(4);
        // "QW-1000" with 75 fingerprints and 20000 records leaves 925 and 80000 free. For an
        // unknown model the capacity and free places stay blank.
        if (const QnModel *m = qnModelOf(first)) {
            t.userCapacity = QString::number(m->users);
            t.freeFingerprints = freePlaces(m->fingerprints, t.fingerprints);
            t.freeRecords = freePlaces(m->records, t.records);
        }
        return t;
    }
    const QString model = zkModel.trimmed();
    t.model = model.isEmpty() ? QStringLiteral("ZK") : model.left(kModelNameWidth);
    t.fingerprints = line(2);
    t.records = line(3);
    t.userCapacity = line(4);
    t.users = line(5);
    t.freeFingerprints = line(6);
    t.freeRecords = line(7);
    // Decided by the model name, so without a zkModel the fallback "ZK" leaves the face counters
    // unread.
    t.showFaces = t.model.startsWith(QLatin1String("ZF"), Qt::CaseInsensitive);
    if (t.showFaces) {
        t.faces = line(8);
        t.freeFaces = line(9);
    }
    return t;
}

} // namespace velmor
