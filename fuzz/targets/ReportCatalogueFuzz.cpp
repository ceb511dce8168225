// The report catalogue files: a plain catalogue database, the same database scrambled
// into the catalogue file form the sign-in reads, or any bytes as that scrambled file.

#include "FuzzSecurity.h"
#include "FuzzTarget.h"
#include "security/Scramble.h"
#include "security/SecuritySettings.h"
#include "signin/ReportCatalogue.h"

#include <QCoreApplication>
#include <QFile>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace velmor;
    static int argc = 1;
    static char name[] = "fuzz_reportcatalogue";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv); // the SQLite driver wants an application
    fuzz::useFixedSecurity();
    fuzz::FuzzInput input(data, size);
    const std::uint8_t choice = input.byte() % 3;
    QByteArray bytes = input.restBytes();
    if (choice == 1)
        bytes = ENCRYBYTES(bytes);
    const std::string catalogue = fuzz::writeInputFile("catalogue", reinterpret_cast<const std::uint8_t *>(bytes.constData()),
                                                       static_cast<std::size_t>(bytes.size()));
    const QString path = QString::fromStdString(catalogue);
    if (choice == 0)
        readCatalogueDatabase(path, nullptr);
    else
        readReportCatalogue(path, path + QStringLiteral(".sas"), currentSecurity(), nullptr, 0); // no pause: no time to waste
    QFile::remove(path + QStringLiteral(".sas"));
    return 0;
}
