#include "ReportHeaderStore.h"

#include <QSqlError>
#include <QSqlQuery>

namespace velmor::reports {

ReportHeaderStore::ReportHeaderStore(QSqlDatabase db) : m_db(std::move(db)) {}

bool ReportHeaderStore::saveHeader(const QString &titulo1, const QString &titulo2, const QString &titulo3,
                                   const QByteArray &picture, QString *why)
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral(
        "INSERT INTO ztitulo (codtitulo, destitulo1, destitulo2, destitulo3, imagtitulo) VALUES ('01', ?, ?, ?, ?) "
        "ON DUPLICATE KEY UPDATE destitulo1 = VALUES(destitulo1), destitulo2 = VALUES(destitulo2), "
        "destitulo3 = VALUES(destitulo3), imagtitulo = VALUES(imagtitulo)"));
    q.addBindValue(titulo1);
    q.addBindValue(titulo2);
    q.addBindValue(titulo3);
    q.addBindValue(picture);
    if (!q.exec()) {
        if (why)
            *why = q.lastError().text();
        return false;
    }
    return true;
}

std::optional<StoredHeader> ReportHeaderStore::loadHeader(QString *why)
{
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("SELECT imagtitulo, destitulo1, destitulo2, destitulo3 FROM ztitulo WHERE codtitulo='01'"))) {
        if (why)
            *why = q.lastError().text();
        return std::nullopt;
    }
    if (!q.next())
        return std::nullopt;
    return StoredHeader{q.value(1).toString(), q.value(2).toString(), q.value(3).toString(), q.value(0).toByteArray()};
}

} // namespace velmor::reports
