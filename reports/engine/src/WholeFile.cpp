#include "WholeFile.h"

#include "FileWrite.h"

namespace velmor::reports {

bool writeWholeFile(const QString &path, const QByteArray &bytes, QString *why)
{
    // A file the operator saves where they choose: the usual mode, never through a link.
    return writeFileWhole(path, bytes, why, FileAccess::Usual);
}

} // namespace velmor::reports
