#include "TerminalRegister.h"

namespace velmor {

std::optional<int> badIpField(const QStringList &fields)
{
    for (int i = 0; i < 4; ++i) {
        const QString f = fields.value(i).trimmed();
        bool ok = false;
        const int v = f.toInt(&ok);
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

QString nextTerminalNumber(std::optional<int> highest)
{
    return QString::number(highest ? *highest + 1 : 1).rightJustified(3, QLatin1Char('0'));
}

QString familyPort(const QString &family)
{
    return family == QLatin1String("QN") ? QStringLiteral("5005") : QStringLiteral("4370");
}

TerminalTest readTerminalTest(const QString &resultText, const QString &family)
{
    TerminalTest t;
    const QStringList lines = resultText.split(QStringLiteral("\r\n"));
    const QString first = lines.value(0).trimmed();
    if (first == QLatin1String("NO")) {
        t.kind = TerminalTest::Kind::NotCompatible;
        return t;
    }
    if (first == QLatin1String("NOCONEX") || resultText.trimmed().isEmpty()) {
        t.kind = TerminalTest::Kind::NoConnection;
        return t;
    }
    t.kind = TerminalTest::Kind::Tested;
    t.serial = first;
    auto line = [&](int n) { return lines.value(n - 1).trimmed(); };
    if (family == QLatin1String("QN")) {
        t.model = QStringLiteral("QN");
        t.users = line(2);
        return t;
    }
    // The serial of an emulated or real ZK terminal starts with its model's letters.
    t.model = QStringLiteral("ZK");
    t.fingerprints = line(2);
    t.records = line(3);
    t.userCapacity = line(4);
    t.users = line(5);
    t.freeFingerprints = line(6);
    t.freeRecords = line(7);
    t.showFaces = t.model.startsWith(QLatin1String("ZF"));
    if (t.showFaces) {
        t.faces = line(8);
        t.freeFaces = line(9);
    }
    return t;
}

} // namespace velmor
