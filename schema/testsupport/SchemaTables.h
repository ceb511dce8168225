#pragma once
// A table of the schema, as a new database gets it, created in a suite's own test
// database (optionally on another engine).

#include "TestDatabase.h"

#include <QString>

namespace velmor::test {

// "asiste", "incidencia", "bpdata", "tareos", "horario", "feriado", "gconceptos",
// "personal", "gpempres", "gpgrupo", "gpopcion". `engine` "InnoDB" or "MyISAM".
void createTable(const TestDatabase &db, const QString &table, const QString &engine = QStringLiteral("InnoDB"));
// The same, leaving a table that exists as it is.
void createTableIfMissing(const TestDatabase &db, const QString &table);

} // namespace velmor::test
