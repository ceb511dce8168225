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

    // Stores the logo alone: a missing row '01' is created with empty titles and
    // positions, an existing one keeps them. False when the statement failed.
    bool saveLogo(const QByteArray &picture);
    // The logo of row '01' (an older "0x" + hexadecimal value decoded); nothing when the
    // row is missing or the statement failed.
    std::optional<QByteArray> loadLogo();

private:
    TModulo &m_db;
};

} // namespace velmor::reports
