/*
 * Loads, checks and creates the keys, mixing constant and master operator kept in one section of
 * an INI file, and holds the set in use by the process. Loading refuses anything but a regular
 * file and makes the file private before reading it. Ensuring generates values when the section is
 * absent, writes them and then goes through the same loader. Neither one installs its result: the
 * caller passes it to setCurrentSecurity, and until then currentSecurity gives a
 * default-constructed set.
 */
#include "SecuritySettings.h"

#include "Scramble.h"

#include "PrivateFile.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSettings>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmor {

namespace {
constexpr const char *kSection = "seguridad";

// The range leaves out the blank (0x20). Empty text passes, so callers test the length as well.
bool printableAscii(const QString &text)
{
    for (QChar ch : text)
        if (ch.unicode() < 0x21 || ch.unicode() > 0x7E)
            return false;
    return true;
}

QString randomText(int length)
{
    // Leaves out I, O, l, 0 and 1, which are easily confused when read or typed. Every character
    // here must satisfy printableAscii, or generated keys would be refused on loading.
    static const QString alphabet =
        QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789+-*@");
    QString out;
    auto *rng = QRandomGenerator::system();
    for (int i = 0; i < length; ++i)
        out.append(alphabet.at(rng->bounded(alphabet.size())));
    return out;
}

// Empty when `iniPath` is missing or a regular file; else why it is not used. A link
// planted there would take the secrets elsewhere, a FIFO would hang the reading.
QString notSettingsFile(const QString &iniPath)
{
    // lstat examines the link itself; stat would report the target, and a link to a regular file
    // would pass.
    struct stat place {};
    if (::lstat(QFile::encodeName(iniPath).constData(), &place) != 0 || S_ISREG(place.st_mode))
        return {};
    return QStringLiteral("%1: %2").arg(iniPath, notRegularFileReason(place.st_mode));
}

// The settings are written through a temporary file that takes the mode of the file it
// replaces; a file that exists, private and empty, before the secrets are written keeps
// them from other users from the first byte on. An existing file (other sections of the
// installation) is made private, on the open file, before the secrets go in.
bool prepareOwnerOnly(const QString &iniPath, QString *why)
{
    const QByteArray path = QFile::encodeName(iniPath);
    // O_EXCL makes the test and the creation one step: either this call creates the file or it
    // fails with EEXIST, with no gap in between.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd >= 0) {
        // The mode given to open is reduced by the umask; fchmod sets it exactly.
        const bool made = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0;
        ::close(fd);
        return made;
    }
    // Other errors leave `why` untouched, and the caller then gives its message without a reason.
    if (errno != EEXIST)
        return false;
    return makeFilePrivate(iniPath, nullptr, why);
}

SecuritySettings &current()
{
    // Built on first use, so it is ready even for code that runs during static initialisation.
    static SecuritySettings settings;
    return settings;
}
} // namespace

// Returns the first failure found, or empty text when the checks pass. The mixing constant is not
// covered, since any 32-bit value is accepted; whether its text is a number is tested on loading.
QString SecuritySettings::problem() const
{
    if (programKey.size() != 16 || !printableAscii(programKey))
        return QStringLiteral("clave: la clave del programa debe tener 16 caracteres imprimibles");
    if (legacyKey.size() != 4 || !printableAscii(legacyKey))
        return QStringLiteral("claveantigua: la clave de los archivos anteriores debe tener 4 caracteres imprimibles");
    if (optionsKey.size() != 4 || !printableAscii(optionsKey))
        return QStringLiteral("claveopciones: la clave de los comandos propios debe tener 4 caracteres imprimibles");
    if (masterCode.trimmed().isEmpty() || masterPassword.isEmpty())
        return QStringLiteral("operadormaestro, clavemaestra: faltan el codigo y la clave del operador maestro");
    // The sign-in takes at most kSignInCodeWidth characters, none of them a tab or another
    // control character, and turns them into capitals; the stored code keeps only what the
    // system's code page holds.
    const QString master = masterCode.trimmed();
    // Blanks around the code do not count, but masterCode itself keeps them because the trimming
    // works on a copy.
    if (master.size() > kSignInCodeWidth)
        return QStringLiteral("operadormaestro: el codigo del operador maestro debe tener a lo mas %1 caracteres, "
                              "los que admite el ingreso")
            .arg(kSignInCodeWidth);
    for (const QChar ch : master)
        if (ch.category() == QChar::Other_Control)
            return QStringLiteral("operadormaestro: el codigo del operador maestro tiene un tabulador u otro caracter "
                                  "de control, que el ingreso no admite");
    // Compares the whole text, so "Master" is refused while digits and signs, which have no
    // capitals, pass.
    if (master != master.toUpper())
        return QStringLiteral("operadormaestro: el codigo del operador maestro debe estar en mayusculas, pues el "
                              "ingreso pasa a mayusculas lo que se escribe");
    if (!legacyBytesHold(master))
        return QStringLiteral("operadormaestro: el codigo del operador maestro tiene caracteres que los codigos de "
                              "operador guardados no admiten");
    return {};
}

std::optional<SecuritySettings> loadSecuritySettings(const QString &iniPath, QString *why, bool *madePrivate)
{
    if (madePrivate)
        *madePrivate = false;
    // Must come before anything opens the file, since opening a FIFO for reading can block.
    if (const QString refused = notSettingsFile(iniPath); !refused.isEmpty()) {
        if (why)
            *why = refused;
        return std::nullopt;
    }
    if (!QFile::exists(iniPath)) {
        if (why)
            *why = QStringLiteral("no existe %1").arg(iniPath);
        return std::nullopt;
    }
    QString reason;
    bool changed = false;
    // Done before the values are read, so a file that cannot be made private yields no settings.
    if (!makeFilePrivate(iniPath, &changed, &reason)) {
        if (why)
            *why = QStringLiteral("%1: %2").arg(iniPath, reason);
        return std::nullopt;
    }
    // Set before the values are checked, so the caller learns of the changed mode even when the
    // settings are then refused.
    if (madePrivate)
        *madePrivate = changed;
    QSettings ini(iniPath, QSettings::IniFormat);
    ini.beginGroup(kSection);
    SecuritySettings s;
    s.programKey = ini.value("clave").toString();
    bool ok = false;
    // Base 0 follows the C prefixes: "0x1F" and "31" both give 31, and "010" gives 8. A missing
    // entry, or a number over 32 bits, leaves ok false.
    s.mixConstant = ini.value("constante").toString().toUInt(&ok, 0);
    s.legacyKey = ini.value("claveantigua").toString();
    s.optionsKey = ini.value("claveopciones").toString();
    s.masterCode = ini.value("operadormaestro").toString();
    s.masterPassword = ini.value("clavemaestra").toString();
    QString problem = ok ? s.problem() : QStringLiteral("constante: la constante de mezcla no es un numero");
    if (!problem.isEmpty()) {
        if (why)
            *why = QStringLiteral("%1: %2").arg(iniPath, problem);
        return std::nullopt;
    }
    return s;
}

// The lengths have to match those that problem() demands, because ensureSecuritySettings loads
// what it has written and fails if the check does.
SecuritySettings generateSecuritySettings()
{
    SecuritySettings s;
    s.programKey = randomText(16);
    s.mixConstant = QRandomGenerator::system()->generate();
    s.legacyKey = randomText(4);
    s.optionsKey = randomText(4);
    s.masterCode = QStringLiteral("MASTER");
    s.masterPassword = randomText(12);
    return s;
}

// Generates only when the section is absent. A section with faulty values is reported and left as
// it is, since new keys would make values scrambled with the old ones unreadable.
std::optional<SecuritySettings> ensureSecuritySettings(const QString &iniPath, QString *why, bool *madePrivate)
{
    if (madePrivate)
        *madePrivate = false;
    if (const QString refused = notSettingsFile(iniPath); !refused.isEmpty()) {
        if (why)
            *why = refused;
        return std::nullopt;
    }
    if (QFile::exists(iniPath)) {
        QSettings probe(iniPath, QSettings::IniFormat);
        if (probe.childGroups().contains(kSection))
            return loadSecuritySettings(iniPath, why, madePrivate);
    }
    const SecuritySettings s = generateSecuritySettings();
    QString reason;
    // Has to precede the writing below, which puts the secrets into the file.
    if (!prepareOwnerOnly(iniPath, &reason)) {
        if (why)
            *why = reason.isEmpty() ? QStringLiteral("no se pudo dejar %1 legible solo por su propietario").arg(iniPath)
                                    : QStringLiteral("no se pudo dejar %1 legible solo por su propietario: %2").arg(iniPath, reason);
        return std::nullopt;
    }
    {
        QSettings ini(iniPath, QSettings::IniFormat);
        ini.beginGroup(kSection);
        ini.setValue("clave", s.programKey);
        // Pads to eight digits, so 31 is written as 0x0000001f. The prefix matters: without it the
        // loader's base 0 would take the leading zero as octal.
        ini.setValue("constante", QStringLiteral("0x%1").arg(s.mixConstant, 8, 16, QChar('0')));
        ini.setValue("claveantigua", s.legacyKey);
        ini.setValue("claveopciones", s.optionsKey);
        ini.setValue("operadormaestro", s.masterCode);
        ini.setValue("clavemaestra", s.masterPassword);
        ini.endGroup();
        // Forces the write now, so that status() reflects its outcome; otherwise it could wait for
        // the destructor, too late to report.
        ini.sync();
        if (ini.status() != QSettings::NoError) {
            if (why)
                *why = QStringLiteral("no se pudo escribir %1").arg(iniPath);
            return std::nullopt;
        }
    }
    // Reads the file back, so what the caller gets is what was stored and has passed problem().
    return loadSecuritySettings(iniPath, why);
}

// The reference is to the shared object, so a caller that keeps it sees the values change at the
// next setCurrentSecurity.
const SecuritySettings &currentSecurity()
{
    return current();
}

void setCurrentSecurity(const SecuritySettings &settings)
{
    current() = settings;
}

} // namespace velmor
