#pragma once
// The report catalogues "velmor.re4" and "velmor.re5": each file holds, as scrambled
// hexadecimal text, an SQLite database whose table `fasreportes` lists the report
// templates (title, template, variants and form name scrambled again per column).

#include "app/ProgramVariables.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace velmor {

inline constexpr const char *kFirstCatalogueName = "velmor.re4";
inline constexpr const char *kSecondCatalogueName = "velmor.re5";
inline constexpr const char *kFirstCatalogueWorkFile = "velmorep.sas";
inline constexpr const char *kSecondCatalogueWorkFile = "velmoesp.sas";

// Unscrambles `catalogueFile` into `workFile`, reads its templates and erases `workFile`
// again. Nothing when the file is missing, not scrambled text, or not a catalogue.
std::optional<QList<ReportTemplateRow>> readReportCatalogue(const QString &catalogueFile, const QString &workFile);

} // namespace velmor
