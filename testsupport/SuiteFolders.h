#pragma once
// The folders of one run of a suite: a suite and its run through ODBC go at the same time,
// beside the other suites, so what the programs under test keep in their working folder,
// their runtime folder (the controller's instance lock) or their data, configuration and
// cache folders is the run's alone. The run works in them from the start of main() to
// its end; they are removed with it.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace velmor::test {

class SuiteFolders {
public:
    SuiteFolders();
    ~SuiteFolders();
    SuiteFolders(const SuiteFolders &) = delete;
    SuiteFolders &operator=(const SuiteFolders &) = delete;

    bool ready() const { return m_ready; }
    QString root() const { return m_root.path(); }

private:
    QTemporaryDir m_root;
    QString m_previousFolder;
    bool m_ready = false;
};

} // namespace velmor::test
