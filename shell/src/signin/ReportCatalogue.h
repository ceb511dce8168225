#pragma once
// The report catalogues "velmor.re4" and "velmor.re5": each file holds, as scrambled
// hexadecimal text, an SQLite database whose table `fasreportes` lists the report
// templates (title, template, variants and form name scrambled again per column).
// This is the one reader of that format: the sign-in loads the catalogues with it, and
// the reports and their build tools read through it too.

#include "app/ProgramVariables.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace velmor {

struct SecuritySettings;

inline constexpr const char *kFirstCatalogueName = "velmor.re4";
inline constexpr const char *kSecondCatalogueName = "velmor.re5";
inline constexpr const char *kFirstCatalogueWorkFile = "velmorep.sas";
inline constexpr const char *kSecondCatalogueWorkFile = "velmoesp.sas";

// The rows of a catalogue database file, ordered by code. With `scrambled` the title,
// template, variants and form columns are unscrambled under those settings (and the 16
// blanks the scrambling appends dropped); without, they are read as they are (the plain
// catalogues of the build). Nothing, and why, when the file is missing or not a catalogue.
std::optional<QList<ReportTemplateRow>> readCatalogueDatabase(const QString &path, const SecuritySettings *scrambled,
                                                              QString *why = nullptr);

// The pause between unscrambling a catalogue and writing its work file.
inline constexpr int kCataloguePauseMs = 100;

// Unscrambles `catalogueFile` into `workFile` (after a pause of `pauseMs`), reads its
// templates and erases `workFile` again. Nothing, and why, when the file is missing, not
// scrambled text of these settings, or not a catalogue, or when `workFile` could not be
// written (the disk is full): `workFileFailed` tells that last case apart.
std::optional<QList<ReportTemplateRow>> readReportCatalogue(const QString &catalogueFile, const QString &workFile,
                                                            const SecuritySettings &settings, QString *why = nullptr,
                                                            int pauseMs = kCataloguePauseMs,
                                                            bool *workFileFailed = nullptr);
// The same under the settings of this installation.
std::optional<QList<ReportTemplateRow>> readReportCatalogue(const QString &catalogueFile, const QString &workFile,
                                                            QString *why = nullptr, bool *workFileFailed = nullptr);

} // namespace velmor
