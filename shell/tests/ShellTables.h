#pragma once
// The tables the sign-in, the operators form and the main window read, created in a test
// database from the schema registry.

#include "TestDatabase.h"

namespace velmor::test {

void createOperatorTables(const TestDatabase &db);     // aoperador, csystem, usoperat
void createOrganisationTables(const TestDatabase &db); // gpempres, gpgrupo, gpopcion
void createWorkingTables(const TestDatabase &db);      // gconceptos, zfreloj, ztitulo
void createLookupTables(const TestDatabase &db);       // personal, horario (the columns the lookup reads)
void createAllShellTables(const TestDatabase &db);

// An operator row: plain code, name and password; rights "op1".."op21" ticked as given.
void insertOperator(const TestDatabase &db, const QString &code, const QString &name, const QString &password,
                    const QString &nivel, const QList<int> &rights);
// An operator row stored the way earlier versions stored it: scrambled password, and
// optionally the old-generation code (first 32 characters of the scrambled code).
void insertLegacyOperator(const TestDatabase &db, const QString &code, const QString &name, const QString &password,
                          bool oldGeneration, const QList<int> &rights);

QList<int> allRights();

} // namespace velmor::test
