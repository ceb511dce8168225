#pragma once
// Local work tables: dBase files in the working folder that a form fills from a query, so
// it can walk, seek and print them. Nine fixed structures ("templates") are known.

#include "dbase/DbfTable.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

namespace velmor {

struct WorkTemplate {
    QString name; // "ASISTE", "TAREOS", ...
    QList<DbfField> fields;
};

// The nine templates in the order they are matched.
const QList<WorkTemplate> &workTemplates();
// The first template whose name, in capitals, begins the given name ("asiste" and
// "asistexx" select "ASISTE"); null when none does.
const WorkTemplate *findWorkTemplate(const QString &name);
// The file of a work table: the name as given, with ".dbf" added when it has no extension.
QString workTablePath(const QString &tableName);

// Creates the table from the template (replacing one of that name) and fills it with the
// rows, except "BPASISTE" tables, which always stay empty. An unknown template creates
// nothing and fails. `columnNames`, when given, name the values of each row: a field takes
// the column of its own name; a field without one takes the column at its own position,
// unless that column went to a field by name. Without names every value goes by position.
bool FCARGADATA(const QList<QVariantList> &rows, const QString &templateName, const QString &tableName,
                const QStringList &columnNames = {}, QString *error = nullptr);

// Appends the rows to an existing work table, opened exclusively. Missing values are left
// blank, values beyond the fields ignored, texts cut to their field. A value that does not
// fit a date, numeric or logical field fails the load before anything is written.
bool FCARGARDA(const QList<QVariantList> &rows, const QString &tableName, const QStringList &columnNames = {},
               QString *error = nullptr);

// The whole of a work table, with its field names; deleted records are left out.
struct WorkTableData {
    QStringList names;
    QList<QVariantList> rows;
};
std::optional<WorkTableData> readWorkTable(const QString &tableName, QString *error = nullptr);

} // namespace velmor
