// velmor_catalogue: builds the report catalogues and the help database from their sources,
// and installs the catalogues into an installation folder with that installation's keys.
//
//   velmor_catalogue compile <normal templates> <special templates> <help topics> <bin folder>
//       writes <bin>/velmohlp.sas and the plain catalogues <bin>/catalogue/velmor.re4.sqlite
//       and velmor.re5.sqlite
//   velmor_catalogue install <bin folder> <installation folder>
//       reads (or first creates) <installation>/velmor.ini, writes the scrambled
//       velmor.re4 and velmor.re5 there and copies velmohlp.sas
#include "ReportCatalogue.h"
#include "security/SecuritySettings.h"

#include "FileWrite.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

using namespace velmor;
using namespace velmor::reports;

namespace {

// Returns the exit status as well as printing, so a caller can end with "return fail(...)" and
// main passes the 1 on to the shell.
int fail(const QString &text)
{
    std::fprintf(stderr, "velmor_catalogue: %s\n", qPrintable(text));
    return 1;
}

// Stops at the first failure and removes nothing: when the help topics cannot be read, both plain
// catalogues have already been written.
int compile(const QStringList &args)
{
    if (args.size() != 4)
        return fail(QStringLiteral("compile needs <normal> <special> <help> <bin folder>"));
    const QDir bin(args[3]);
    // mkpath also creates missing parents and succeeds when the folder exists, so the bin folder
    // itself need not exist beforehand.
    if (!bin.mkpath(QString::fromLatin1(kPlainCatalogueFolder)))
        return fail(QStringLiteral("%1 cannot be created").arg(bin.filePath(QString::fromLatin1(kPlainCatalogueFolder))));
    QString why;
    // Pairs each source argument with its target by position: args[0] becomes the normal
    // catalogue, args[1] the special one.
    const struct {
        QString sources;
        const char *target;
    } catalogues[] = {{args[0], kPlainNormalCatalogue}, {args[1], kPlainSpecialCatalogue}};
    for (const auto &c : catalogues) {
        const auto rows = readTemplateSources(c.sources, &why);
        if (!rows)
            return fail(why);
        const QString target = bin.filePath(QString::fromLatin1(kPlainCatalogueFolder) + QLatin1Char('/')
                                            + QString::fromLatin1(c.target));
        if (!writePlainCatalogue(*rows, target, &why))
            return fail(why);
    }
    const auto topics = readHelpSources(args[2], &why);
    if (!topics)
        return fail(why);
    if (!writeHelpDatabase(*topics, bin.filePath(QString::fromLatin1(kHelpDatabase)), &why))
        return fail(why);
    return 0;
}

int install(const QStringList &args)
{
    if (args.size() != 2)
        return fail(QStringLiteral("install needs <bin folder> <installation folder>"));
    const QDir bin(args[0]);
    const QDir target(args[1]);
    // Unlike the bin folder of compile, this folder must already exist; a mistyped path ends here,
    // before any settings are created.
    if (!target.exists())
        return fail(QStringLiteral("%1 is missing").arg(args[1]));
    QString why;
    // Obtained once, before the loop, because both catalogues must be scrambled with the same
    // installation's settings.
    const auto settings = ensureSecuritySettings(target.filePath(QString::fromLatin1(kSettingsFileName)), &why);
    if (!settings)
        return fail(why);
    const struct {
        const char *plain;
        const char *scrambled;
    } catalogues[] = {{kPlainNormalCatalogue, kNormalCatalogue}, {kPlainSpecialCatalogue, kSpecialCatalogue}};
    for (const auto &c : catalogues) {
        const auto rows = readPlainCatalogue(
            bin.filePath(QString::fromLatin1(kPlainCatalogueFolder) + QLatin1Char('/') + QString::fromLatin1(c.plain)), &why);
        if (!rows)
            return fail(why);
        if (!writeScrambledCatalogue(*rows, target.filePath(QString::fromLatin1(c.scrambled)), *settings, &why))
            return fail(why);
    }
    const QString help = bin.filePath(QString::fromLatin1(kHelpDatabase));
    const QString helpTarget = target.filePath(QString::fromLatin1(kHelpDatabase));
    // When both arguments name the same folder, source and target are one file, and the remove
    // below would delete the only copy. A target that does not exist yet has an empty canonical
    // path, which differs from that of an existing source, so a first install copies.
    if (QFileInfo(help).canonicalFilePath() != QFileInfo(helpTarget).canonicalFilePath()) {
        // QFile::copy does not overwrite, so the old file has to go first. The result is not
        // checked: on a first install there is nothing to remove, and a file that stays makes the
        // copy fail.
        QFile::remove(helpTarget);
        if (!QFile::copy(help, helpTarget))
            return fail(QStringLiteral("%1 cannot be copied to %2").arg(help, helpTarget));
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    velmor::handleFileSizeSignal(); // a full limit fails the write, which is reported
    // Drops the program name; takeFirst then removes the command, so "install bin folder" hands
    // install exactly two arguments.
    QStringList args = app.arguments().mid(1);
    const QString command = args.isEmpty() ? QString() : args.takeFirst();
    if (command == QLatin1String("compile"))
        return compile(args);
    if (command == QLatin1String("install"))
        return install(args);
    return fail(QStringLiteral("usage: velmor_catalogue compile <normal> <special> <help> <bin> | install <bin> <folder>"));
}
