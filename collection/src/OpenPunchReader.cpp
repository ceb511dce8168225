#include "OpenPunchReader.h"

#include "Consolidation.h"

namespace velmor {

OpenPunchReader::OpenPunchReader(const TModulo &like, const QDate &from, const QDate &to, const QDate &asisteFrom,
                                 const QDate &asisteTo, int pieceRows)
    : m_from(from), m_to(to), m_thread(like)
{
    m_counted = m_thread.run([from, to, asisteFrom, asisteTo, pieceRows](TModulo &db) {
        return count(db, from, to, asisteFrom, asisteTo, pieceRows);
    });
}

OpenPunchReader::~OpenPunchReader()
{
    // The snapshot ends with the connection, which the thread closes: a rollback would wait
    // for a server that stopped answering once more.
    m_stopping = true;
}

OpenPunchReader::Counted OpenPunchReader::count(TModulo &db, const QDate &from, const QDate &to,
                                                const QDate &asisteFrom, const QDate &asisteTo, int pieceRows)
{
    Counted counted;
    PunchStore store(db);
    // The copy of asiste is made before the snapshot, in a statement of its own, so that
    // its locks end with it.
    if (!store.stagePunchesBetween(asisteFrom, asisteTo))
        return counted;
    const auto asisteCodes = store.stagedCodes();
    if (!asisteCodes)
        return counted;
    for (const QString &code : *asisteCodes)
        counted.asisteCodes[employeeKey(code)].append(code);
    // Every piece sees the rows as they were when the count was made.
    db.QueryDATA(QStringLiteral("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ"));
    if (db.lastFailed() || !db.begin())
        return counted;
    const QList<std::pair<QString, int>> counts = store.openRawCounts(from, to);
    if (db.lastFailed())
        return counted;
    int inPiece = 0;
    for (const auto &[code, count] : counts) {
        if (inPiece == 0)
            counted.ranges.append({code, code});
        counted.ranges.last().last = code;
        counted.total += count;
        inPiece += count;
        if (inPiece >= pieceRows)
            inPiece = 0;
        // A code with blanks around it belongs to the employee of the code trimmed, whose
        // other punches the server orders elsewhere.
        if (code.trimmed() != code) {
            const auto spellings = store.openRawSpellings(from, to, code);
            if (!spellings)
                return counted;
            for (const QString &spelling : *spellings)
                counted.spanning.insert(employeeKey(spelling));
        }
    }
    return counted;
}

std::optional<int> OpenPunchReader::total()
{
    auto counted = m_counted.get();
    if (counted.failures > 0) {
        m_failure = {false, counted.failures, counted.message, counted.connectionLost};
        return std::nullopt;
    }
    m_ranges = std::move(counted.value.ranges);
    m_asisteCodes = std::move(counted.value.asisteCodes);
    m_spanning = std::move(counted.value.spanning);
    readThrough(kReadAhead);
    return counted.value.total;
}

OpenPiece OpenPunchReader::read(TModulo &db, const PunchStore::CodeRange &range) const
{
    OpenPiece piece;
    if (m_stopping)
        return piece;
    PunchStore store(db);
    piece.raws = store.openRawPunches(m_from, m_to, range);
    if (db.lastFailed() || m_asisteCodes.isEmpty())
        return piece;
    QSet<QString> employees;
    QStringList codes;
    for (const RawPunch &raw : std::as_const(piece.raws)) {
        const QString employee = employeeKey(raw.code);
        if (!employees.contains(employee)) {
            employees.insert(employee);
            codes += m_asisteCodes.value(employee);
        }
    }
    const auto punches = store.stagedPunchesOf(codes);
    if (!punches)
        return piece;
    for (const RawPunch &p : *punches)
        if (const QString employee = employeeKey(p.code); employees.contains(employee))
            if (const auto at = punchInstant(p.date, p.time))
                piece.inAsiste[employee].insert(*at);
    return piece;
}

void OpenPunchReader::readThrough(qsizetype last)
{
    for (auto k = qsizetype(m_pieces.size()); k <= last && k < m_ranges.size(); ++k)
        m_pieces.push_back(
            m_thread.run([this, range = m_ranges.at(k)](TModulo &db) { return read(db, range); }));
}

std::optional<OpenPiece> OpenPunchReader::piece(qsizetype k)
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
