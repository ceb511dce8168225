// The agent's settings file "velnremote.ini" as the agent reads it at start: its intervals
// ([agente] sondeo=, espera=) and the station it stands for ([estacion] serie=, nombre=).
// The first byte chooses the input's form: the whole file as it is, or four values
// (separated by 0x1F) written into a file of the usual shape, whose reading is then
// checked: every interval is positive (a value that is not a positive whole number gives
// the default), a plain positive number is taken as it stands, a plain serial number and
// name (letters, digits, "_.-", also several joined by commas) are read whole, and the
// name is cut to 15 whole characters.

#include "AgentSettings.h"
#include "FuzzSecurity.h"
#include "FuzzTarget.h"
#include "StationIdentity.h"
#include "ui/MessageService.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <cstdio>
#include <cstdlib>

namespace {

// Messages of the agent (a refused interval) go nowhere.
class QuietMessages : public velmor::MessageService {
public:
    void stop(const QString &, const QString &) override {}
    void info(const QString &, const QString &) override {}
    bool ask(const QString &, const QString &) override { return false; }
};

[[noreturn]] void fault(const char *what, const QString &value, const QString &read)
{
    std::fprintf(stderr, "%s: written \"%s\", read \"%s\"\n", what, qPrintable(value), qPrintable(read));
    std::abort();
}

bool plainValue(const QString &value)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_.-]+(,[A-Za-z0-9_.-]+)*$"));
    return plain.match(value).hasMatch();
}

// The whole number a plain decimal text stands for, 0 when it is none or not above 0.
int positiveNumber(const QString &value)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,9}$"));
    return digits.match(value).hasMatch() ? value.toInt() : 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace velmor;
    static int argc = 1;
    static char name[] = "fuzz_agentsettings";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static QuietMessages quiet;
    setMessageService(&quiet);
    fuzz::useFixedSecurity();
    fuzz::FuzzInput input(data, size);
    const bool shaped = input.byte() % 2 == 1;
    const QByteArray rest = input.restBytes();

    QByteArray file = rest;
    QStringList values;
    if (shaped) {
        for (const QByteArray &part : rest.split('\x1f'))
            values.append(QString::fromUtf8(part));
        while (values.size() < 4)
            values.append(QString());
        file = "[agente]\nsondeo=" + values.at(0).toUtf8() + "\nespera=" + values.at(1).toUtf8() +
               "\n[estacion]\nserie=" + values.at(2).toUtf8() + "\nnombre=" + values.at(3).toUtf8() + "\n";
    }
    // The agent reads the file of its working folder: the folder of this process's files.
    fuzz::writeInputFile("velnremote.ini", reinterpret_cast<const std::uint8_t *>(file.constData()),
                         static_cast<std::size_t>(file.size()));
    const QString folder = QString::fromStdString(fuzz::inputFolder());
    const AgentSettings settings = readAgentSettings(folder);
    const StationIdentity identity = stationIdentity(folder);

    if (settings.pollMs <= 0 || settings.settleMs <= 0)
        fault("an interval that is not positive", QString(), QString::number(std::min(settings.pollMs, settings.settleMs)));
    if (identity.name.size() > 15)
        fault("a name longer than 15 characters", QString(), identity.name);
    if (!identity.name.isEmpty() && identity.name.back().isHighSurrogate())
        fault("a name cut inside a character", QString(), identity.name);
    // A value that breaks its line, opens a quoted text or carries a backslash (the settings
    // reader's escape, and at a line's end its continuation) makes a file of another shape:
    // only the checks above.
    if (!shaped || values.join(QString()).contains(QRegularExpression(QStringLiteral("[\\r\\n\"\\\\]"))))
        return 0;
    if (const int ms = positiveNumber(values.at(0)); ms > 0 && settings.pollMs != ms)
        fault("sondeo", values.at(0), QString::number(settings.pollMs));
    if (const int ms = positiveNumber(values.at(1)); ms > 0 && settings.settleMs != ms)
        fault("espera", values.at(1), QString::number(settings.settleMs));
    if (plainValue(values.at(2)) && identity.serialNumber != values.at(2))
        fault("serie", values.at(2), identity.serialNumber);
    if (plainValue(values.at(3)) && identity.name != values.at(3).left(15))
        fault("nombre", values.at(3), identity.name);
    return 0;
}
