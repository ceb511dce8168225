#include "OperatorTableSetup.h"

#include "db/TModulo.h"
#include "operators/OperatorCodes.h"
#include "operators/OperatorRights.h"
#include "security/Scramble.h"
#include "security/SecuritySettings.h"

#include <QStringList>

namespace velmor {

namespace {
QString createStatement()
{
    QString rights;
    for (int i = 1; i <= 22; ++i)
        rights += QStringLiteral("op%1 char(1) NOT NULL DEFAULT '',").arg(i);
    return QStringLiteral("create table if not exists aoperador (operator char(64) NOT NULL DEFAULT ' ', "
                          "claveop varchar(%1) NOT NULL DEFAULT ' ', nivel char(1) NOT NULL DEFAULT '', %2"
                          "coperator varchar(96) NOT NULL DEFAULT ' ', goperator varchar(5) NOT NULL DEFAULT ' ', "
                          "eoperator varchar(64) NOT NULL DEFAULT ' ', gpempresa char(5) NOT NULL DEFAULT '', "
                          "gpgrupo char(5) NOT NULL DEFAULT '', PRIMARY KEY (operator)) engine=InnoDB default charset=utf8")
        .arg(kPasswordColumnWidth)
        .arg(rights);
}

// The code, password and name of the older table hold bytes scrambled under the
// four-character key in text columns; they are read as the hexadecimal text of those bytes,
// since a text read through some sources is not the stored bytes (through ODBC a zero byte
// ends it, and a few other bytes are lost).
constexpr int kOlderColumns = 25;
bool scrambledColumn(int column)
{
    return column == 0 || column == 1 || column == kOlderColumns - 1;
}

// Its columns in their order, the scrambled ones as hexadecimal text; empty when the table
// cannot be read.
QString olderSelect(TModulo &db)
{
    db.QuerySELECT(QStringLiteral("select * from operator limit 0"));
    if (db.lastFailed())
        return {};
    const QStringList names = db.lastColumns();
    if (names.size() < kOlderColumns)
        return QStringLiteral("select * from operator");
    QStringList columns;
    for (int i = 0; i < names.size(); ++i) {
        const QString name = QLatin1Char('`') + QString(names[i]).replace(QLatin1Char('`'), QLatin1String("``"))
                             + QLatin1Char('`');
        columns << (scrambledColumn(i) ? QStringLiteral("HEX(%1)").arg(name) : name);
    }
    return QStringLiteral("select %1 from operator").arg(columns.join(QLatin1Char(',')));
}

QString unscramble(const QVariant &hex)
{
    const QByteArray bytes = QByteArray::fromHex(hex.toString().toLatin1());
    return fromLegacyBytes(DECRYPT(bytes, currentSecurity().legacyKey.toLatin1())).trimmed();
}

QString insertStatement(const QString &verb)
{
    QStringList cols{QStringLiteral("operator"), QStringLiteral("claveop"), QStringLiteral("nivel")};
    for (int i = 1; i <= kRightCount; ++i)
        cols << QStringLiteral("op%1").arg(i);
    cols << QStringLiteral("coperator");
    return QStringLiteral("%1 INTO aoperador(%2,op22,goperator,eoperator,gpempresa,gpgrupo) VALUES(%3,'',' ',' ',' ',' ')")
        .arg(verb, cols.join(','), QStringList(cols.size(), QStringLiteral("?")).join(','));
}
} // namespace

bool mActualizaoperador(TModulo &db)
{
    db.QueryDATA(createStatement());
    if (db.lastFailed())
        return false;
    // Older table: code, password, level, op1..op21, name; code, password and name scrambled.
    const QString select = olderSelect(db);
    const Rows older = select.isEmpty() ? Rows() : db.QuerySELECT(select);
    int carried = 0;
    for (const QVariantList &row : older) {
        if (row.size() < kOlderColumns)
            continue;
        QVariantList values{storedCodeKey(unscramble(row[0])), hashPassword(unscramble(row[1])),
                            row[2].toString().trimmed().left(1)};
        for (int i = 3; i < 24; ++i)
            values << row[i].toString().left(1);
        values << ENCRY(unscramble(row[24]));
        db.QueryDATA(insertStatement(QStringLiteral("INSERT")), values);
        carried += db.lastFailed() ? 0 : 1;
    }
    if (carried == 0) {
        const SecuritySettings &s = currentSecurity();
        QVariantList values{storedCodeKey(s.masterCode), hashPassword(s.masterPassword), QStringLiteral("A")};
        for (int i = 0; i < kRightCount; ++i)
            values << QStringLiteral("S");
        values << ENCRY(QStringLiteral("ADMINISTRADOR"));
        db.QueryDATA(insertStatement(QStringLiteral("INSERT IGNORE")), values);
    }
    return true;
}

} // namespace velmor
