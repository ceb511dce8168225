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
std::optional<SecuritySettings> loadSecuritySettings(const QString &iniPath, QString *why = nullptr);

// Fresh random values for a new installation.
SecuritySettings generateSecuritySettings();

// Writes the section unless the file already holds usable settings (they are never replaced).
// Returns the settings in force afterwards.
std::optional<SecuritySettings> ensureSecuritySettings(const QString &iniPath, QString *why = nullptr);

// The settings the running program uses for ENCRY/DECRY and the other secrets.
const SecuritySettings &currentSecurity();
void setCurrentSecurity(const SecuritySettings &settings);

} // namespace velmor
