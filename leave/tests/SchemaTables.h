#pragma once
// The tables the leave and processing suites need, with the columns a new database gives
// them, created in a suite's own test database.

#include "TestDatabase.h"

#include <QString>

namespace velmor::test {

// "asiste", "incidencia", "bpdata", "tareos", "horario", "feriado", "gconceptos",
// "personal", "gpempres", "gpgrupo", "gpopcion". `engine` "InnoDB" or "MyISAM".
void createTable(const TestDatabase &db, const QString &table, const QString &engine = QStringLiteral("InnoDB"));

} // namespace velmor::test
