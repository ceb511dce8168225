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

// The stored bytes of a column of the older table, scrambled under the four-character key.
QByteArray storedBytes(const QVariant &value)
{
    if (value.typeId() == QMetaType::QByteArray)
        return value.toByteArray();
    const QString text = value.toString();
    for (QChar ch : text)
        if (ch.unicode() > 0xFF)
            return toLegacyBytes(text);
    return text.toLatin1();
}

QString unscramble(const QVariant &value)
{
    return fromLegacyBytes(DECRYPT(storedBytes(value), currentSecurity().legacyKey.toLatin1())).trimmed();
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
    const Rows older = db.QuerySELECT(QStringLiteral("select * from operator"));
    int carried = 0;
    for (const QVariantList &row : older) {
        if (row.size() < 25)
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
