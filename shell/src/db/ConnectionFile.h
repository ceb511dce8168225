#pragma once
// The connection file "Conexvelf.da2": one dBase record of eight scrambled fields, and
// the older "Conexvelf.da1", read only to convert it.

#include <QString>
#include <optional>

namespace velmor {

inline constexpr const char *kConnectionFileName = "Conexvelf.da2";
inline constexpr const char *kOlderConnectionFileName = "Conexvelf.da1";

struct ConnectionSettings {
    QString database; // database name, or the ODBC connection text
    QString host;     // host name or address, or the ODBC data-source name
    QString user;
    QString password;
    QString port;
    QString kind;     // "mysql", "ODBC", "sqlse", "postg"
    QString timeout;
    QString type;     // "lan" or "wan"

    bool operator==(const ConnectionSettings &) const = default;
};

// Characters of each value that the file keeps: the first four fields 16, the rest 8.
inline constexpr int kLongValueWidth = 16;
inline constexpr int kShortValueWidth = 8;

// Reads and unscrambles the first record (values trimmed at both ends). Nothing, with
// `otherKeys` set, for a file whose values do not unscramble to text with a known server
// kind and connection type under this installation's keys (written by another
// installation).
std::optional<ConnectionSettings> readConnectionFile(const QString &path, QString *error = nullptr,
                                                     bool *otherKeys = nullptr);

// What the operator is told of such a file.
inline constexpr const char *kOtherKeysMessage =
    "El archivo de conexion Conexvelf.da2 no corresponde a las claves de esta instalacion (velmor.ini): "
    "fue escrito por otra instalacion. Vuelva a configurar la conexion";

// A new file: the eight fields and one empty record, readable and writable by its owner
// only (its scramble does not keep the values from someone who can read the file).
bool createConnectionFile(const QString &path, QString *error = nullptr);

// True when users other than the file's owner may read it (a file of an earlier version,
// or one copied in).
bool readableByOthers(const QString &path);

// Makes an existing connection file readable by its owner only (on the open file; a link
// or a FIFO in its place is refused); `changed` tells whether others could read it, so the
// program says so once.
bool makeConnectionFilePrivate(const QString &path, bool *changed, QString *why = nullptr);

// What the operator is told when the program made the connection file private.
inline constexpr const char *kConnectionMadePrivateMessage =
    "El archivo de conexion Conexvelf.da2 podia ser leido por otros usuarios de este equipo, y con el la "
    "base de datos. Desde ahora solo su propietario puede leerlo";

// What the operator is told of such a file.
inline constexpr const char *kExposedConnectionMessage =
    "El archivo de conexion Conexvelf.da2 puede ser leido por otros usuarios de este equipo, y con el la "
    "base de datos. Vuelva a guardar la Conexion con la Base de Datos (el archivo queda legible solo por su "
    "propietario) o quite a los demas usuarios el permiso de lectura (chmod 600 Conexvelf.da2)";

// Empty when every value, without its blanks at both ends, fits its field; else what the
// operator is told of the first one that does not.
QString connectionWidthProblem(const ConnectionSettings &settings);

// Creates the file when missing (eight fields, one empty record), makes an existing one
// readable by its owner only, opens it exclusively and writes the scrambled values (without
// their blanks at both ends, as readers take them). A value longer than its field keeps is
// refused (connectionWidthProblem in `error`) and nothing is written: a value cut short,
// a password or a connection text, would be saved only to fail at the next connect.
bool writeConnectionFile(const QString &path, const ConnectionSettings &settings, QString *error = nullptr);

// What the operator is told of an older file that does not read as a connection file.
inline constexpr const char *kOlderNotConnectionMessage =
    "El archivo Conexvelf.da1 no se lee como un archivo de conexion de esta instalacion (otras claves, un archivo "
    "danado o de otra version): no se convirtio. Vuelva a configurar la conexion";

// Reads the older file (raw bytes scrambled with the legacy four-character key; kind and
// "lan"/"wan" stored the other way round). Nothing, with kOlderNotConnectionMessage in
// `error`, for a file whose values are not text with a known kind and type.
std::optional<ConnectionSettings> readOlderConnectionFile(const QString &path, QString *error = nullptr);

// When `folder` has no "Conexvelf.da2" but has "Conexvelf.da1" that reads as a connection
// file, writes the new file from the older one (which stays in place, made readable by its
// owner only, since it holds the same password). True when a
// conversion was made; an older file that does not read as one writes nothing and says so
// in `error`.
bool convertOlderConnectionFile(const QString &folder, QString *error = nullptr);

} // namespace velmor
