#include "ShellTables.h"

#include "operators/OperatorCodes.h"
#include "security/Scramble.h"

#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace velmor::test {

namespace {
QString rightColumnsDdl()
{
    QString out;
    for (int i = 1; i <= 22; ++i)
        out += QStringLiteral("op%1 char(1) NOT NULL DEFAULT '',").arg(i);
    return out;
}

void insertRow(const TestDatabase &db, const QString &storedCode, const QString &name, const QString &storedPassword,
               const QString &nivel, const QList<int> &rights)
{
    QSqlQuery q(db.connection());
    QString cols = QStringLiteral("operator,claveop,coperator,nivel");
    QString marks = QStringLiteral("?,?,?,?");
    for (int i = 1; i <= 21; ++i) {
        cols += QStringLiteral(",op%1").arg(i);
        marks += QStringLiteral(",?");
    }
    q.prepare(QStringLiteral("INSERT INTO aoperador(%1) VALUES(%2)").arg(cols, marks));
    q.addBindValue(storedCode);
    q.addBindValue(storedPassword);
    q.addBindValue(ENCRY(name));
    q.addBindValue(nivel);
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

void createOperatorTables(const TestDatabase &db)
{
    db.exec(QStringLiteral("create table if not exists aoperador (operator char(64) NOT NULL DEFAULT '', "
                           "claveop varchar(128) NOT NULL DEFAULT '', nivel char(1) NOT NULL DEFAULT '', %1"
                           "coperator varchar(96) NOT NULL DEFAULT ' ', goperator varchar(5) NOT NULL DEFAULT ' ', "
                           "eoperator varchar(64) NOT NULL DEFAULT ' ', gpempresa char(5) NOT NULL DEFAULT '', "
                           "gpgrupo char(5) NOT NULL DEFAULT '', PRIMARY KEY (operator)) engine=InnoDB default charset=utf8")
                .arg(rightColumnsDdl()));
    db.exec(QStringLiteral("create table if not exists csystem (csystem varchar(8) NOT NULL, csysgrupo char(5) NOT NULL, "
                           "csysopcion char(5) NOT NULL, csysemp char(5) NOT NULL, "
                           "PRIMARY KEY (csystem,csysgrupo,csysopcion,csysemp)) engine=InnoDB default charset=utf8"));
    db.exec(QStringLiteral("create table if not exists usoperat (operator char(8) NOT NULL DEFAULT '', "
                           "fecha date NOT NULL DEFAULT '0000-00-00', hora char(10) NOT NULL DEFAULT '', "
                           "idoperacio int(8) NOT NULL DEFAULT 0, userdet text, PRIMARY KEY (operator,fecha,hora)) "
                           "engine=InnoDB default charset=utf8"));
}

void createOrganisationTables(const TestDatabase &db)
{
    db.exec(QStringLiteral("create table if not exists gpempres (gpempresa char(5) NOT NULL DEFAULT '', "
                           "gperuc char(11) NOT NULL DEFAULT '', gpdireccio char(50) NOT NULL DEFAULT '', "
                           "gprazonsoc char(50) NOT NULL DEFAULT '', gpdat1 char(40) NOT NULL DEFAULT '', "
                           "gpdat2 char(40) NOT NULL DEFAULT '', gpdat3 char(40) NOT NULL DEFAULT '', "
                           "PRIMARY KEY (gpempresa)) engine=InnoDB default charset=utf8"));
    db.exec(QStringLiteral("create table if not exists gpgrupo (gpgrupo char(5) NOT NULL DEFAULT '', "
                           "gpdesgrup char(100) NOT NULL DEFAULT '', gpdesgrup1 char(25) NOT NULL DEFAULT '', "
                           "gpdesgrup2 char(25) NOT NULL DEFAULT '', gpopcion char(5) NOT NULL DEFAULT '', "
                           "PRIMARY KEY (gpgrupo)) engine=InnoDB default charset=utf8"));
    db.exec(QStringLiteral("create table if not exists gpopcion (gpopcion char(5) NOT NULL DEFAULT '', "
                           "gpdesopc1 char(50) NOT NULL DEFAULT '', gpdesopc2 char(25) NOT NULL DEFAULT '', "
                           "gpdesopc3 char(25) NOT NULL DEFAULT '', PRIMARY KEY (gpopcion)) engine=InnoDB default charset=utf8"));
}

void createWorkingTables(const TestDatabase &db)
{
    db.exec(QStringLiteral("create table if not exists gconceptos (codconcepto char(1) NOT NULL DEFAULT '', "
                           "desconcepto char(30) NOT NULL DEFAULT '', abrconcepto char(5) NOT NULL DEFAULT '', "
                           "tconcepto char(1) NOT NULL DEFAULT '', moticoncepto varchar(1) NOT NULL DEFAULT ' ', "
                           "PRIMARY KEY (codconcepto)) engine=InnoDB default charset=utf8"));
    db.exec(QStringLiteral("create table if not exists zfreloj (zfnumero varchar(3) NOT NULL DEFAULT ' ', "
                           "zfnombre varchar(25) NOT NULL DEFAULT ' ', zftipo varchar(1) NOT NULL DEFAULT ' ', "
                           "zfip varchar(15) NOT NULL DEFAULT ' ', zfpict blob, zfmodelo varchar(12) NOT NULL DEFAULT ' ', "
                           "zfserie varchar(64) NOT NULL DEFAULT ' ', zfcom varchar(4) NOT NULL DEFAULT ' ', "
                           "zkpuerto varchar(4) NOT NULL DEFAULT ' ', modo varchar(1) NOT NULL DEFAULT ' ', "
                           "PRIMARY KEY (zfnumero)) engine=InnoDB default charset=utf8"));
    db.exec(QStringLiteral("create table if not exists ztitulo (codtitulo char(2) NOT NULL DEFAULT '', "
                           "destitulo1 char(70) NOT NULL, destitulo2 char(70) NOT NULL, "
                           "destitulo3 char(70) NOT NULL DEFAULT '', destitulo4 char(70) NOT NULL DEFAULT '', "
                           "imagtitulo blob, post1 char(1) NOT NULL DEFAULT '', post2 char(1) NOT NULL DEFAULT '', "
                           "post3 char(1) NOT NULL DEFAULT '', post4 char(1) NOT NULL DEFAULT '', "
                           "posti char(1) NOT NULL DEFAULT '', PRIMARY KEY (codtitulo)) engine=InnoDB default charset=utf8"));
}

void createLookupTables(const TestDatabase &db)
{
    db.exec(QStringLiteral("create table if not exists personal (codperson char(8) NOT NULL DEFAULT '', "
                           "nomperson char(50) NOT NULL DEFAULT '', dniperson char(9) NOT NULL DEFAULT '', "
                           "gpempresa char(5) NOT NULL DEFAULT '', gpgrupo char(5) NOT NULL DEFAULT '', "
                           "gpopcional char(5) NOT NULL DEFAULT '', PRIMARY KEY (codperson)) engine=InnoDB default charset=utf8"));
    db.exec(QStringLiteral("create table if not exists horario (codhorario char(2) NOT NULL DEFAULT '', "
                           "ingreso1 char(5) NOT NULL DEFAULT '', salida1 char(5) NOT NULL DEFAULT '', "
                           "ingreso2 char(5) NOT NULL DEFAULT '', salida2 char(5) NOT NULL DEFAULT '', "
                           "ingreso3 char(5) NOT NULL DEFAULT '', salida3 char(5) NOT NULL DEFAULT '', "
                           "toleranci1 char(5) NOT NULL DEFAULT '', thorario char(1) NOT NULL DEFAULT '', "
                           "PRIMARY KEY (codhorario)) engine=InnoDB default charset=utf8"));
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
    const QString storedPassword = oldGeneration ? ENCRY(password).left(32) : ENCRY(password);
    insertRow(db, storedCode, name, storedPassword, QStringLiteral("A"), rights);
}

} // namespace velmor::test
