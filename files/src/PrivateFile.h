#pragma once
// Files and folders no other user of the computer can redirect or read. The programs'
// folders may have been open to others once (a set-up under umask 0), so a name there may
// hold a link, a FIFO or a socket someone else planted: a file is made under a name of
// its own (created exclusively, never through a link) and renamed over its place, a fixed
// name that is not a regular file is refused with the reason, reads open regular files
// only (a FIFO never hangs the program), and modes are set on the open file, whatever the
// umask.

#include <QByteArray>
#include <QString>

#include <optional>

class QFile;

namespace velmor {

// Who may read a file the programs make.
enum class FileAccess {
    OwnerOnly,     // 0600: settings, punches, catalogues, logs, work and result files
    ReadableByAll, // 0644: read by another local program under another user
    Usual,         // what the operator's umask gives: a file the operator saves where they choose
};

// The reason a name that exists but is not a regular file is not used ("es un enlace...").
QString notRegularFileReason(unsigned mode);

// The reason a file could not be opened for reading, for a reader: a missing file is
// "el archivo no existe" (its folder exists), a refused one "no tiene permiso para leerlo".
QString fileReadReason(int error, const QString &path);
// "No se pudo abrir el archivo <path>: <reason>".
QString fileOpenFailure(const QString &path, const QString &reason);

// A file written beside its place, under a name of its own ("<name>.<pid>.<random>",
// created exclusively in the same folder, never through a link), with the mode of
// `access` set on it, and renamed over its place by commit(). The earlier file is never
// written into: a link there is replaced, not followed. A place that holds a link, a FIFO,
// a socket or a folder is refused before anything is written; a character device (only
// the administrator makes one) is written directly, as it has no content to keep.
// Dropped before its commit, it leaves nothing.
class FileReplacement {
public:
    enum class Flush { ToDisk, NotForced };
    explicit FileReplacement(const QString &path, FileAccess access = FileAccess::OwnerOnly,
                             Flush flush = Flush::ToDisk);
    ~FileReplacement();
    FileReplacement(const FileReplacement &) = delete;
    FileReplacement &operator=(const FileReplacement &) = delete;

    bool ok() const { return m_fd >= 0 && m_error.isEmpty(); }
    bool write(const char *bytes, qint64 size);
    bool write(const QByteArray &bytes) { return write(bytes.constData(), bytes.size()); }
    // The flush, then the file in its place; false with the reason when anything failed.
    bool commit();
    // The reason in Spanish of the first failure.
    const QString &error() const { return m_error; }
    // The name written to until commit(), in the local encoding; empty for a device.
    const QByteArray &partPath() const { return m_part; }

private:
    bool fail(int error);
    void discard();

    QByteArray m_path;
    QByteArray m_part;
    Flush m_flush;
    int m_fd = -1;
    QString m_error;
};

// Opens `path` only when it is a regular file, without following a link and without
// waiting on a FIFO; `flags` are open()'s (O_RDONLY, O_RDWR). -1 with the reason in `why`.
int openRegularFile(const QString &path, int flags, QString *why);
// The same into `file`, named by its fileName() (which the open clears), for QFile users.
bool openRegularFile(QFile &file, int flags, QString *why);
// The whole content of a regular file (or of a Qt resource, ":/..."); nothing, with the
// reason, otherwise.
std::optional<QByteArray> readRegularFile(const QString &path, QString *why = nullptr);

// Opens `path` for appending: made when missing with the mode of `access`; an existing
// regular file of this user loses the rights `access` does not give; a link, a FIFO or a
// socket is refused (a character device is taken as it is). -1 with the reason in `why`.
int openForAppending(const QString &path, FileAccess access, QString *why);

// Takes the rights of group and others off an existing regular file, on the open file;
// `changed` tells whether it had any. A missing file is fine; a link or a FIFO is refused.
bool makeFilePrivate(const QString &path, bool *changed = nullptr, QString *why = nullptr);

// Makes `path` (and missing folders above it) a folder only its owner can write: 0700 for
// OwnerOnly, 0755 otherwise, whatever the umask. An existing folder of this user that
// others can write loses that right and `note` says so; one of another user that others
// can write, a link or a non-folder is refused with the reason. A sticky folder (as /tmp)
// is left as it is.
bool makePrivateFolder(const QString &path, FileAccess access = FileAccess::OwnerOnly, QString *note = nullptr,
                       QString *why = nullptr);

} // namespace velmor
