#pragma once
// The open raw punches of a date range, read on a connection of their own while the
// consolidation writes: first the number of each code's punches, then the punches in
// pieces of consecutive codes, all inside one snapshot, so that together they are the
// rows one read at the start would give, in the same order. The pieces are read a few
// ahead of the one asked for, so that the run holds a few pieces at a time, not all.
//
// Each piece comes with the asiste punches of its employees in the days around the range,
// as asiste held them when the reads began (copied then into a table keyed by employee).
// A code's raw punches all lie in one piece; an employee whose punches come under more than
// one code (blanks around the code) is named among those `spanningPieces`.

#include "PunchStore.h"

#include "db/DatabaseThread.h"

#include <QSet>

#include <atomic>
#include <future>
#include <optional>
#include <set>
#include <vector>

namespace velmor {

// The open raw punches of one piece, with the instants (punchInstant) of the asiste
// punches of their employees, by employeeKey.
struct OpenPiece {
    QList<RawPunch> raws;
    QHash<QString, std::set<qint64>> inAsiste;
};

class OpenPunchReader {
public:
    // Starts the reads; `pieceRows` is about the number of punches of one piece. The asiste
    // punches are those from `asisteFrom` to `asisteTo`.
    OpenPunchReader(const TModulo &like, const QDate &from, const QDate &to, const QDate &asisteFrom,
                    const QDate &asisteTo, int pieceRows);
    // Ends the snapshot; the pieces not yet read are not read.
    ~OpenPunchReader();

    // The number of punches, waiting for the count; nothing when the count failed.
    std::optional<int> total();
    qsizetype pieces() const { return m_ranges.size(); }
    // The employees (employeeKey) whose raw punches may lie in more than one piece; known
    // with total().
    const QSet<QString> &spanningPieces() const { return m_spanning; }
    // Piece `k` of `pieces()`, waiting for it; nothing when its read failed. The pieces are
    // asked for in order, from one thread.
    std::optional<OpenPiece> piece(qsizetype k);
    // The failure of the last read that failed, to be shown on the window thread.
    const DatabaseJobResult<bool> &failure() const { return m_failure; }

private:
    using Ranges = QList<PunchStore::CodeRange>;
    struct Counted {
        int total = 0;
        Ranges ranges;
        QHash<QString, QStringList> asisteCodes; // the codes of asiste by employeeKey
        QSet<QString> spanning;
    };
    // Pieces read ahead of the one being asked for.
    static constexpr qsizetype kReadAhead = 2;

    static Counted count(TModulo &db, const QDate &from, const QDate &to, const QDate &asisteFrom,
                         const QDate &asisteTo, int pieceRows);
    OpenPiece read(TModulo &db, const PunchStore::CodeRange &range) const;
    // Asks for the reads of the pieces through `last` that were not asked for yet.
    void readThrough(qsizetype last);

    QDate m_from, m_to;
    std::atomic<bool> m_stopping{false};
    DatabaseJobResult<bool> m_failure;
    std::future<DatabaseJobResult<Counted>> m_counted;
    Ranges m_ranges; // of the pieces
    QHash<QString, QStringList> m_asisteCodes;
    QSet<QString> m_spanning;
    std::vector<std::future<DatabaseJobResult<OpenPiece>>> m_pieces;
    DatabaseThread m_thread; // last: its jobs use the members above until it has ended
};

} // namespace velmor
