#pragma once
// The open raw punches of a date range, read on a connection of their own while the
// consolidation writes: first the number of each code's punches, then the punches in
// pieces of consecutive codes, all inside one snapshot, so that together they are the
// rows one read at the start would give, in the same order. The pieces are read a few
// ahead of the one asked for, so that the run holds a few pieces at a time, not all.

#include "PunchStore.h"

#include "db/DatabaseThread.h"

#include <atomic>
#include <future>
#include <optional>
#include <vector>

namespace velmor {

class OpenPunchReader {
public:
    // Starts the reads; `pieceRows` is about the number of punches of one piece.
    OpenPunchReader(const TModulo &like, const QDate &from, const QDate &to, int pieceRows);
    // Ends the snapshot; the pieces not yet read are not read.
    ~OpenPunchReader();

    // The number of punches, waiting for the count; nothing when the count failed.
    std::optional<int> total();
    qsizetype pieces() const { return m_ranges.size(); }
    // Piece `k` of `pieces()`, waiting for it; nothing when its read failed. The pieces are
    // asked for in order, from one thread.
    std::optional<QList<RawPunch>> piece(qsizetype k);
    // The failure of the last read that failed, to be shown on the window thread.
    const DatabaseJobResult<bool> &failure() const { return m_failure; }

private:
    using Ranges = QList<PunchStore::CodeRange>;
    // Pieces read ahead of the one being asked for.
    static constexpr qsizetype kReadAhead = 2;

    // Asks for the reads of the pieces through `last` that were not asked for yet.
    void readThrough(qsizetype last);

    QDate m_from, m_to;
    std::atomic<bool> m_stopping{false};
    DatabaseJobResult<bool> m_failure;
    std::future<DatabaseJobResult<std::pair<int, Ranges>>> m_counted;
    Ranges m_ranges; // of the pieces
    std::vector<std::future<DatabaseJobResult<QList<RawPunch>>>> m_pieces;
    DatabaseThread m_thread; // last: its jobs use the members above until it has ended
};

} // namespace velmor
