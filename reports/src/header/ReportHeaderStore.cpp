/*
 * Reads and writes the single ztitulo row with code '01' by running SQL on a database object it
 * only borrows. Both saves are upserts with bound values, and both loads pass the image column
 * through storedPictureBytes, so an older hexadecimal value also reaches the caller as picture
 * bytes. Each save takes its result from lastFailed straight after its own statement, before
 * another one on the same object can change it.
 */
#include "ReportHeaderStore.h"

#include "db/StoredPicture.h"
#include "db/TModulo.h"

namespace velmor::reports {

// The upsert relies on codtitulo being a unique key; without one, each save would add another row
// '01'.
bool ReportHeaderStore::saveHeader(const QString &titulo1, const QString &titulo2, const QString &titulo3,
                                   const QByteArray &picture)
{
    // The outcome is whether the statement ran: an update that leaves the row as it was
    // changes no row and is still a save.
    m_db.QueryDATA(QStringLiteral(
                       "INSERT INTO ztitulo (codtitulo, destitulo1, destitulo2, destitulo3, imagtitulo) "
                       "VALUES ('01', ?, ?, ?, ?) "
                       "ON DUPLICATE KEY UPDATE destitulo1 = VALUES(destitulo1), destitulo2 = VALUES(destitulo2), "
                       "destitulo3 = VALUES(destitulo3), imagtitulo = VALUES(imagtitulo)"),
                   {titulo1, titulo2, titulo3, picture});
    return !m_db.lastFailed();
}

std::optional<StoredHeader> ReportHeaderStore::loadHeader()
{
    const Rows rows = m_db.QuerySELECT(
        QStringLiteral("SELECT imagtitulo, destitulo1, destitulo2, destitulo3 FROM ztitulo WHERE codtitulo = '01'"));
    if (rows.isEmpty() || rows.first().size() < 4)
        return std::nullopt;
    // The image is selected first, so the titles sit at positions 1 to 3.
    const QVariantList &r = rows.first();
    return StoredHeader{r.at(1).toString(), r.at(2).toString(), r.at(3).toString(), storedPictureBytes(r.at(0).toByteArray())};
}

bool ReportHeaderStore::saveLogo(const QByteArray &picture)
{
    m_db.QueryDATA(QStringLiteral(
                       "INSERT INTO ztitulo (codtitulo, destitulo1, destitulo2, destitulo3, destitulo4, imagtitulo, "
                       "post1, post2, post3, post4, posti) VALUES ('01', '', '', '', '', ?, '', '', '', '', '') "
                       "ON DUPLICATE KEY UPDATE imagtitulo = VALUES(imagtitulo)"),
                   {picture});
    return !m_db.lastFailed();
}

std::optional<QByteArray> ReportHeaderStore::loadLogo()
{
    const Rows rows = m_db.QuerySELECT(QStringLiteral("SELECT imagtitulo FROM ztitulo WHERE codtitulo = '01'"));
    // Exactly one row is accepted here, while loadHeader takes the first of several.
    if (rows.size() != 1 || rows.first().isEmpty())
        return std::nullopt;
    return storedPictureBytes(rows.first().first().toByteArray());
}

} // namespace velmor::reports
