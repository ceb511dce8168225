#pragma once
// Rounds of a bulk path against its floor, for figures that hold on a busy machine: each
// round runs the two on the same data one right after the other (the path first in one
// round, the floor first in the next), so that a change of the machine's load weighs on
// both, and what is printed is the median of the rounds' ratios with their spread. Each
// side also counts the pages the server read from disk into its buffer pool while it ran.

#include <QSqlDatabase>
#include <QSqlQuery>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace velmor::bench {

// Rounds when none are asked for: large runs take minutes each.
inline int defaultRounds(int staff)
{
    return staff >= 10000 ? 3 : 5;
}

// Whether the floor runs before the path in this round (0 on): every other round.
inline bool floorFirst(int round)
{
    return round % 2 == 1;
}

// The server's count of pages read from disk into its buffer pool, since it started (of
// the whole server, whoever read them); -1 when it could not be asked.
inline long long bufferPoolReads(QSqlDatabase db)
{
    QSqlQuery q(db);
    if (q.exec(QStringLiteral("SHOW GLOBAL STATUS LIKE 'Innodb_buffer_pool_reads'")) && q.next())
        return q.value(1).toLongLong();
    return -1;
}

// One side of a round: its seconds and the buffer-pool reads while it ran.
struct Side {
    double seconds = 0;
    long long reads = 0;
};

// Runs `work` (which gives the seconds to count, below 0 when it failed) and counts the
// buffer-pool reads around it; false when the work failed.
template <typename Work>
bool measure(QSqlDatabase db, Side &side, Work &&work)
{
    const long long before = bufferPoolReads(db);
    side.seconds = work();
    const long long after = bufferPoolReads(db);
    side.reads = before >= 0 && after >= before ? after - before : 0;
    return side.seconds >= 0;
}

class Rounds {
public:
    // Keeps a round's figures and prints them at once.
    void add(const char *what, const Side &path, const Side &floor, bool floorWentFirst)
    {
        m_path.push_back(path);
        m_floor.push_back(floor);
        std::printf("%s, round %d (%s first): path %.2f s, floor %.2f s, ratio %.2f; buffer-pool reads: path %lld,"
                    " floor %lld\n",
                    what, count(), floorWentFirst ? "floor" : "path", path.seconds, floor.seconds,
                    floor.seconds > 0 ? path.seconds / floor.seconds : 0.0, path.reads, floor.reads);
        std::fflush(stdout);
    }
    int count() const { return int(m_path.size()); }
    double lastPathSeconds() const { return m_path.empty() ? 0 : m_path.back().seconds; }

    // Prints the medians and the spread of the ratios; `per` and `units` give the reads
    // per employee (or per punch) of each side.
    void print(const char *what, double target, const char *per, double units) const
    {
        if (m_path.empty())
            return;
        std::vector<double> ratios, path, floor, pathReads, floorReads;
        for (std::size_t i = 0; i < m_path.size(); ++i) {
            if (m_floor[i].seconds > 0)
                ratios.push_back(m_path[i].seconds / m_floor[i].seconds);
            path.push_back(m_path[i].seconds);
            floor.push_back(m_floor[i].seconds);
            pathReads.push_back(double(m_path[i].reads) / units);
            floorReads.push_back(double(m_floor[i].reads) / units);
        }
        if (ratios.empty())
            return;
        std::printf("%s: ratio %.2f, median of %d rounds (from %.2f to %.2f; target at most %.1f); path %.2f s,"
                    " floor %.2f s (medians); buffer-pool reads per %s: path %.2f, floor %.2f (medians)\n",
                    what, median(ratios), count(), *std::min_element(ratios.begin(), ratios.end()),
                    *std::max_element(ratios.begin(), ratios.end()), target, median(path), median(floor), per,
                    median(pathReads), median(floorReads));
    }

    static double median(std::vector<double> values)
    {
        if (values.empty())
            return 0;
        std::sort(values.begin(), values.end());
        const std::size_t n = values.size();
        return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    }

private:
    std::vector<Side> m_path, m_floor;
};

} // namespace velmor::bench
