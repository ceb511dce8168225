#include "OpenPunchReader.h"

namespace velmor {

OpenPunchReader::OpenPunchReader(const TModulo &like, const QDate &from, const QDate &to, int pieceRows)
    : m_from(from), m_to(to), m_thread(like)
{
    m_counted = m_thread.run([from, to, pieceRows](TModulo &db) {
        std::pair<int, Ranges> counted{0, {}};
        // Every piece sees the rows as they were when the count was made.
        db.QueryDATA(QStringLiteral("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ"));
        if (db.lastFailed() || !db.begin())
            return counted;
        const QList<std::pair<QString, int>> counts = PunchStore(db).openRawCounts(from, to);
        int inPiece = 0;
        for (const auto &[code, count] : counts) {
            if (inPiece == 0)
                counted.second.append({code, code});
            counted.second.last().last = code;
            counted.first += count;
            inPiece += count;
            if (inPiece >= pieceRows)
                inPiece = 0;
        }
        return counted;
    });
}

OpenPunchReader::~OpenPunchReader()
{
    // The snapshot ends with the connection, which the thread closes: a rollback would wait
    // for a server that stopped answering once more.
    m_stopping = true;
}

std::optional<int> OpenPunchReader::total()
{
    auto counted = m_counted.get();
    if (counted.failures > 0) {
        m_failure = {false, counted.failures, counted.message, counted.connectionLost};
        return std::nullopt;
    }
    m_ranges = std::move(counted.value.second);
    readThrough(kReadAhead);
    return counted.value.first;
}

void OpenPunchReader::readThrough(qsizetype last)
{
    for (auto k = qsizetype(m_pieces.size()); k <= last && k < m_ranges.size(); ++k)
        m_pieces.push_back(m_thread.run([this, range = m_ranges.at(k)](TModulo &db) {
            if (m_stopping)
                return QList<RawPunch>();
            return PunchStore(db).openRawPunches(m_from, m_to, range);
        }));
}

std::optional<QList<RawPunch>> OpenPunchReader::piece(qsizetype k)
{
    readThrough(k + kReadAhead);
    auto read = m_pieces.at(std::size_t(k)).get();
    if (read.failures > 0) {
        m_failure = {false, read.failures, read.message, read.connectionLost};
        return std::nullopt;
    }
    return std::move(read.value);
}

} // namespace velmor
