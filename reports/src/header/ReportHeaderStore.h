#pragma once
// The data access of the report header: row '01' of ztitulo (three titles and the logo),
// through the database object of the form that edits it.

#include <QByteArray>
#include <QString>
#include <optional>

namespace velmor {
class TModulo;
}

namespace velmor::reports {

struct StoredHeader {
    QString titulo1, titulo2, titulo3;
    QByteArray picture;
};

class ReportHeaderStore {
public:
    explicit ReportHeaderStore(TModulo &db) : m_db(db) {}

    // Inserts row '01' or replaces its titles and picture; false when the statement
    // failed (the database object has logged it). The other columns are left as they are.
    bool saveHeader(const QString &titulo1, const QString &titulo2, const QString &titulo3, const QByteArray &picture);
    // Row '01'; nothing when it is missing or the statement failed.
    std::optional<StoredHeader> loadHeader();

private:
    TModulo &m_db;
};

} // namespace velmor::reports
