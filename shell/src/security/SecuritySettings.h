#pragma once
// Installation secrets: read from velmor.ini ([seguridad]) in the installation folder,
// written once with random values for a new installation, never compiled in.

#include <QString>
#include <cstdint>
#include <optional>

namespace velmor {

struct SecuritySettings {
    QString programKey;        // 16 printable characters, key of ENCRY/DECRY
    std::uint32_t mixConstant = 0;
    QString legacyKey;         // 4 characters: older connection file and older operator table
    QString optionsKey;        // 4 characters: the custom-commands file
    QString masterCode;        // built-in master operator
    QString masterPassword;

    // Empty text when the settings can be used, else what is wrong with them.
    QString problem() const;
};

inline constexpr const char *kSettingsFileName = "velmor.ini";

// Characters the sign-in's code field takes.
inline constexpr int kSignInCodeWidth = 13;

// Reads the [seguridad] section; nothing when the file or a value is missing or unusable.
// A file other users may read is made readable by its owner only first (it holds every
// secret of the installation); `madePrivate` tells whether that was done now, so the
// program says so once.
std::optional<SecuritySettings> loadSecuritySettings(const QString &iniPath, QString *why = nullptr,
                                                     bool *madePrivate = nullptr);

// What the operator is told when the program made the settings file private.
inline constexpr const char *kSettingsMadePrivateMessage =
    "El archivo velmor.ini podia ser leido por otros usuarios de este equipo, y con el las claves de la "
    "instalacion y la clave del operador maestro. Desde ahora solo su propietario puede leerlo";

// Fresh random values for a new installation.
SecuritySettings generateSecuritySettings();

// Writes the section unless the file already holds usable settings (they are never replaced).
// Returns the settings in force afterwards.
std::optional<SecuritySettings> ensureSecuritySettings(const QString &iniPath, QString *why = nullptr,
                                                       bool *madePrivate = nullptr);

// The settings the running program uses for ENCRY/DECRY and the other secrets.
const SecuritySettings &currentSecurity();
void setCurrentSecurity(const SecuritySettings &settings);

} // namespace velmor
