#pragma once
// Files of an installation folder for tests: the help database, the report catalogues
// and the other files the installation check looks for.

#include "app/ProgramVariables.h"

#include <QList>
#include <QPair>
#include <QString>

namespace velmor::test {

// "velmohlp.sas" with the topics (key, document text).
void writeHelpDatabase(const QList<QPair<QString, QString>> &topics, const QString &path = QStringLiteral("velmohlp.sas"));
// A scrambled report catalogue file holding the templates.
void writeReportCatalogue(const QString &path, const QList<ReportTemplateRow> &rows);
// Every file of the installation check, the catalogues with `firstCatalogue`.
void writeInstallation(const QList<ReportTemplateRow> &firstCatalogue = {});

} // namespace velmor::test
