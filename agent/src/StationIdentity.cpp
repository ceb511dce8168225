/*
 * Works out the serial number and name that identify a station in the command table. The serial
 * number comes from the root filesystem's UUID, else from the machine id, and the name from the
 * host name; the working folder's settings can replace either. Both stay plain in the struct and
 * are scrambled when cDevice() or cUser() is called.
 */
#include "StationIdentity.h"

#include "AgentSettings.h"

#include "security/Scramble.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QTextBoundaryFinder>

#include <algorithm>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace velmor {

namespace {

constexpr int kNameWidth = 15; // a PC's network name; the scrambled key columns hold 64

// The UUID of the filesystem mounted at "/", by the device links of the system.
QString rootFilesystemUuid()
{
    struct stat root {};
    if (::stat("/", &root) != 0)
        return {};
    const QDir links(QStringLiteral("/dev/disk/by-uuid"));
    for (const QFileInfo &link : links.entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
        struct stat device {};
        const QByteArray target = QFile::encodeName(link.canonicalFilePath());
        // `st_rdev` is the device a node stands for, `st_dev` the one a file lies on: equal
        // numbers mean this link's disk is mounted at "/". A filesystem with an anonymous device
        // number matches no link, which leaves the machine id.
        if (::stat(target.constData(), &device) == 0 && S_ISBLK(device.st_mode) && device.st_rdev == root.st_dev)
            return link.fileName();
    }
    return {};
}

// The name cut to kNameWidth units on a whole character: neither half of a character of
// two units nor a letter without its accents is kept.
QString stationName(const QString &name)
{
    if (name.size() <= kNameWidth)
        return name;
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, name);
    characters.setPosition(kNameWidth);
    // With a two-unit character at units 14 and 15 (from 0), position 15 falls inside it and the
    // cut goes back to 14. toPreviousBoundary() gives -1 when there is none, hence the max().
    const qsizetype cut = characters.isAtBoundary() ? kNameWidth : characters.toPreviousBoundary();
    return name.left(std::max<qsizetype>(cut, 0));
}

QString firstLine(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(file.readLine()).trimmed();
}

} // namespace

// Dashes are skipped and other characters end the number. Eight digits at most keep it within 32
// bits: "0000-0100" gives "256".
QString serialFromIdText(const QString &text)
{
    QString hex;
    for (const QChar c : text) {
        if (c.isDigit() || (c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f')))
            hex += c;
        else if (c != QLatin1Char('-'))
            break;
        if (hex.size() == 8)
            break;
    }
    if (hex.isEmpty())
        return {};
    return QString::number(hex.toUInt(nullptr, 16));
}

QString volumeSerialNumber()
{
    for (const QString &id : {rootFilesystemUuid(), firstLine(QStringLiteral("/etc/machine-id"))}) {
        const QString serial = serialFromIdText(id);
        if (!serial.isEmpty())
            return serial;
    }
    return QStringLiteral("0");
}

StationIdentity stationIdentity(const QString &folder)
{
    StationIdentity identity{volumeSerialNumber(), stationName(QSysInfo::machineHostName())};
    const QString ini = QDir(folder).filePath(QStringLiteral("velnremote.ini"));
    // Taken as written, uncut. It makes the row's key, so a changed `serie` registers the station
    // under another row.
    if (const auto serie = settingAsWritten(ini, QStringLiteral("estacion"), QStringLiteral("serie")))
        identity.serialNumber = *serie;
    if (const auto nombre = settingAsWritten(ini, QStringLiteral("estacion"), QStringLiteral("nombre")))
        identity.name = stationName(*nombre);
    return identity;
}

QString StationIdentity::cDevice() const
{
    return ENCRY(serialNumber);
}

QString StationIdentity::cUser() const
{
    return ENCRY(name);
}

} // namespace velmor
