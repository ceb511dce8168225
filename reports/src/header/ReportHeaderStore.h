#pragma once
// The data access of the report header: row '01' of ztitulo (three titles and the logo).

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace velmor::reports {

struct StoredHeader {
    QString titulo1, titulo2, titulo3;
    QByteArray picture;
};

class ReportHeaderStore {
public:
    explicit ReportHeaderStore(QSqlDatabase db);

    // Inserts row '01' or replaces its titles and picture; false (with the database's
    // reason) when the statement failed. The other columns are left as they are.
    bool saveHeader(const QString &titulo1, const QString &titulo2, const QString &titulo3, const QByteArray &picture,
                    QString *why = nullptr);
    // Row '01'; nothing when it is missing or the statement failed.
    std::optional<StoredHeader> loadHeader(QString *why = nullptr);

private:
    QSqlDatabase m_db;
};

} // namespace velmor::reports
