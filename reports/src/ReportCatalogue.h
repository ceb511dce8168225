#pragma once
// Lookups in the report catalogues, the catalogue files the sign-in reads, and the build
// and installation of those files from the template sources.

#include "ReportRow.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace velmor {
struct SecuritySettings;
}

namespace velmor::reports {

inline constexpr const char *kNormalCatalogue = "velmor.re4";
inline constexpr const char *kSpecialCatalogue = "velmor.re5";
inline constexpr const char *kNormalCatalogueTemp = "velmorep.sas";
inline constexpr const char *kSpecialCatalogueTemp = "velmoesp.sas";
inline constexpr const char *kHelpDatabase = "velmohlp.sas";
// The plain catalogues the build leaves beside the programs, sealed by the installation.
inline constexpr const char *kPlainCatalogueFolder = "catalogue";
inline constexpr const char *kPlainNormalCatalogue = "velmor.re4.sqlite";
inline constexpr const char *kPlainSpecialCatalogue = "velmor.re5.sqlite";

// The row whose code equals `code` (trimmed, without regard to case); nullptr when none.
const ReportRow *findReportByCode(const QList<ReportRow> &rows, const QString &code);
// The first row whose trimmed title equals the trimmed caption, without regard to case.
const ReportRow *findReportByTitle(const QList<ReportRow> &rows, const QString &caption);
// The rows whose trimmed, upper-cased code begins with `prefix`, in catalogue order.
QList<ReportRow> reportsWithPrefix(const QList<ReportRow> &rows, const QString &prefix);
// The code of special item n: the prefix and n as three digits ("RELTARD002").
QString specialReportCode(const QString &prefix, int n);

// Reads a scrambled catalogue file through the sign-in's reader: unscrambles the whole
// file, writes the database to `tempFile` in the working folder, reads its rows (scrambled
// columns unscrambled), and erases the temporary file again. Nothing when the file is
// missing or unreadable.
std::optional<QList<ReportRow>> loadReportCatalogue(const QString &file, const QString &tempFile,
                                                    const SecuritySettings &settings, QString *why = nullptr);

// --- Build and installation ---

// The catalogue rows of a folder of template sources, one file "<code>.xml" per report,
// the catalogue columns taken from the attributes of its <report> element and the whole
// file as the template text. Every template must parse; a fault names file and line.
std::optional<QList<ReportRow>> readTemplateSources(const QString &folder, QString *why = nullptr);
// Writes rows as a plain catalogue (SQLite, table fasreportes, unscrambled columns).
bool writePlainCatalogue(const QList<ReportRow> &rows, const QString &path, QString *why = nullptr);
std::optional<QList<ReportRow>> readPlainCatalogue(const QString &path, QString *why = nullptr);
// Writes the scrambled catalogue file an installation reads, with its settings. The file
// is left untouched when it already holds the same content.
bool writeScrambledCatalogue(const QList<ReportRow> &rows, const QString &path, const SecuritySettings &settings,
                             QString *why = nullptr);

// Help topics: one HTML file per topic, its <title> the topic key (ccp), an optional
// <meta name="descripcion" content="..."> the ccad text, the file itself the document.
struct HelpTopic {
    QString key;
    QString description;
    QByteArray document;
};
std::optional<QList<HelpTopic>> readHelpSources(const QString &folder, QString *why = nullptr);
// Writes the help database (SQLite, table ayudas: ccp, ccad, ccdet as hexadecimal text).
bool writeHelpDatabase(const QList<HelpTopic> &topics, const QString &path, QString *why = nullptr);

} // namespace velmor::reports
