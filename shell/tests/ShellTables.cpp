/*
 * Fills a test database with shell tables and operator rows. The table helpers pass fixed name
 * lists to createTableIfMissing. Both operator helpers encode the code and password in their own
 * way, then hand them to insertRow, which scrambles the name and spreads the rights over 21
 * columns. aoperador has to exist before a row goes in.
 */
#include "ShellTables.h"

#include "SchemaTables.h"

#include "operators/OperatorCodes.h"
#include "security/Scramble.h"

#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace velmor::test {

namespace {
// The code and password are stored exactly as given, so the caller encodes them; the name arrives
// plain.
void insertRow(const TestDatabase &db, const QString &storedCode, const QString &name, const QString &storedPassword,
               const QString &nivel, const QList<int> &rights)
{
    QSqlQuery q(db.connection());
    QString cols = QStringLiteral("operator,claveop,coperator,nivel");
    QString marks = QStringLiteral("?,?,?,?");
    // Columns and marks grow in the same pass, which keeps them equal: 4 + 21 = 25.
    for (int i = 1; i <= 21; ++i) {
        cols += QStringLiteral(",op%1").arg(i);
        marks += QStringLiteral(",?");
    }
    q.prepare(QStringLiteral("INSERT INTO aoperador(%1) VALUES(%2)").arg(cols, marks));
    q.addBindValue(storedCode);
    q.addBindValue(storedPassword);
    q.addBindValue(ENCRY(name));
    q.addBindValue(nivel);
    // Binding is positional, so this follows the order of cols. Rights {2} puts "S" in op2 and a
    // blank elsewhere; numbers outside 1 to 21 are ignored.
    for (int i = 1; i <= 21; ++i)
        q.addBindValue(rights.contains(i) ? QStringLiteral("S") : QStringLiteral(" "));
    if (!q.exec())
        ADD_FAILURE() << q.lastError().text().toStdString();
}
} // namespace

QList<int> allRights()
{
    QList<int> all;
    for (int i = 1; i <= 21; ++i)
        all << i;
    return all;
}

namespace {
void createTables(const TestDatabase &db, std::initializer_list<const char *> tables)
{
    for (const char *table : tables)
        createTableIfMissing(db, QString::fromLatin1(table));
}
} // namespace

void createOperatorTables(const TestDatabase &db)
{
    createTables(db, {"aoperador", "csystem", "usoperat"});
}

void createOrganisationTables(const TestDatabase &db)
{
    createTables(db, {"gpempres", "gpgrupo", "gpopcion"});
}

void createWorkingTables(const TestDatabase &db)
{
    createTables(db, {"gconceptos", "zfreloj", "ztitulo"});
}

void createLookupTables(const TestDatabase &db)
{
    createTables(db, {"personal", "horario"});
}

void createAllShellTables(const TestDatabase &db)
{
    createOperatorTables(db);
    createOrganisationTables(db);
    createWorkingTables(db);
    createLookupTables(db);
}

void insertOperator(const TestDatabase &db, const QString &code, const QString &name, const QString &password,
                    const QString &nivel, const QList<int> &rights)
{
    insertRow(db, storedCodeKey(code), name, hashPassword(password), nivel, rights);
}

void insertLegacyOperator(const TestDatabase &db, const QString &code, const QString &name, const QString &password,
                          bool oldGeneration, const QList<int> &rights)
{
    const QString storedCode = oldGeneration ? oldStoredCodeKey(code) : storedCodeKey(code);
    // The old generation keeps just the first 32 scrambled characters of the password.
    const QString storedPassword = oldGeneration ? ENCRY(password).left(32) : ENCRY(password);
    insertRow(db, storedCode, name, storedPassword, QStringLiteral("A"), rights);
}

} // namespace velmor::test
