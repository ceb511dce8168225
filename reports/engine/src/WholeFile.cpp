#include "WholeFile.h"

#include "FileWrite.h"

namespace velmor::reports {

bool writeWholeFile(const QString &path, const QByteArray &bytes, QString *why)
{
    return writeFileWhole(path, bytes, why);
}

} // namespace velmor::reports
