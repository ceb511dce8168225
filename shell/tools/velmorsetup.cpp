// Prepares an installation folder: the installation secrets of velmor.ini (written once,
// never replaced) and the connection file for a database server.
//
//   velmorsetup init-settings CARPETA
//   velmorsetup write-connection CARPETA BASE_DE_DATOS SERVIDOR PUERTO USUARIO
//       (the password is read from the environment variable VELMOR_SETUP_PASSWORD, so it
//        never shows in a process list)

#include "db/ConnectionFile.h"
#include "security/SecuritySettings.h"

#include "FileWrite.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

using namespace velmor;

namespace {
int fail(const QString &text)
{
    std::fprintf(stderr, "velmorsetup: %s\n", qPrintable(text));
    return 1;
}

int usage()
{
    return fail(QStringLiteral("uso: velmorsetup init-settings CARPETA | write-connection CARPETA BASE_DE_DATOS SERVIDOR PUERTO USUARIO"));
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    velmor::handleFileSizeSignal(); // a full limit fails the write, which is reported
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2)
        return usage();
    const QDir folder(args[1]);
    if (!folder.exists())
        return fail(QStringLiteral("%1 no existe").arg(args[1]));
    QString why;
    bool madePrivate = false;
    const auto settings = ensureSecuritySettings(folder.filePath(kSettingsFileName), &why, &madePrivate);
    if (madePrivate)
        std::fprintf(stderr, "velmorsetup: otros usuarios de este equipo podian leer %s; ahora solo puede leerlo "
                             "su propietario\n",
                     qPrintable(folder.filePath(kSettingsFileName)));
    if (!settings)
        return fail(why);
    if (args[0] == QLatin1String("init-settings"))
        return 0;
    if (args[0] != QLatin1String("write-connection") || args.size() != 6)
        return usage();
    setCurrentSecurity(*settings);
    ConnectionSettings c;
    c.database = args[2];
    c.host = args[3];
    c.port = args[4];
    c.user = args[5];
    c.password = qEnvironmentVariable("VELMOR_SETUP_PASSWORD");
    c.kind = QStringLiteral("mysql");
    c.timeout = QStringLiteral("5000");
    c.type = QStringLiteral("lan");
    for (const QString *v : {&c.database, &c.host, &c.user, &c.password})
        if (v->size() > kLongValueWidth)
            return fail(QStringLiteral("'%1' tiene mas de %2 caracteres").arg(v == &c.password ? QStringLiteral("la clave") : *v).arg(kLongValueWidth));
    const QString connection = folder.filePath(kConnectionFileName);
    const bool exposed = readableByOthers(connection);
    if (!writeConnectionFile(connection, c, &why))
        return fail(why);
    if (exposed)
        std::fprintf(stderr, "velmorsetup: otros usuarios de este equipo podian leer %s; ahora solo puede leerlo "
                             "su propietario\n",
                     qPrintable(connection));
    return 0;
}
