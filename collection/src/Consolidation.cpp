#include "Consolidation.h"

#include "log/StepFailure.h"
#include "OpenPunchReader.h"
#include "PunchLines.h"

#include "db/DatabaseThread.h"
#include "log/ErrorLog.h"
#include "ui/MessageService.h"
#include "worktables/CodeKey.h"
#include "work/OrderedWork.h"

#include <QHash>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QThread>
#include <QTime>

#include <algorithm>
#include <iterator>
#include <set>

namespace velmor {

QString punchKey(const QString &date, const QString &time)
{
    const QDate d = isoDate(QStringView(date).left(10));
    const auto s = secondsOfDay(QStringView(time).trimmed());
    if (!d.isValid() || !s)
        return QString();
    const qint64 ymd = qint64(d.year()) * 10000 + d.month() * 100 + d.day();
    return QString::number(ymd * 86400 + *s);
}

std::optional<qint64> punchInstant(const QString &date, const QString &time)
{
    const QDate d = isoDate(QStringView(date).left(10));
    const auto s = secondsOfDay(QStringView(time).trimmed());
    if (!d.isValid() || !s)
        return std::nullopt;
    return d.toJulianDay() * 86400 + *s;
}

QString employeeKey(const QString &code)
{
    return codeKey(code);
}

namespace {
// A cluster node that is not part of its cluster's primary view refuses every statement
// with this number ("WSREP has not yet prepared node for application use").
constexpr int kNodeNotReady = 1047;

// How long a statement on `db` waits for a lock another transaction holds.
bool setLockWait(TModulo &db, int seconds)
{
    return db.QueryDATA(QStringLiteral("SET SESSION innodb_lock_wait_timeout = %1").arg(seconds));
}

// What became of each open raw punch, decided in order.
enum class Decision : unsigned char { Taken, NotActive, InWindow, InAsiste };

struct Decided {
    QList<Decision> decisions; // one per raw punch of the piece
    QList<TakenPunch> taken;   // the taken ones, in order
    QList<TakenPunch> inAsiste; // those whose punch is in asiste already, in order
    QVariantList values;       // their asiste values, when asked for
    bool readFailed = false;   // the piece could not be read
};

// Adds the punches of `decisions` that no run can take to those left out of the takeable.
void countUntakeable(const QList<Decision> &decisions, ConsolidationOutcome &outcome)
{
    for (const Decision d : decisions) {
        if (d == Decision::NotActive)
            ++outcome.notActive;
        else if (d == Decision::InWindow || d == Decision::InAsiste)
            ++outcome.inWindow;
    }
}

// The punches of the run asiste holds, and those of them whose raw rows stay open.
QString takenText(const ConsolidationOutcome &outcome)
{
    const int stored = outcome.taken + outcome.unmarked;
    QString text = outcome.takeableKnown
                       ? QStringLiteral("se ingresaron %1 de %2 marcaciones.").arg(stored).arg(outcome.takeable())
                       : QStringLiteral("se ingresaron %1 marcaciones; no se pudo saber cuantas mas se pueden ingresar.")
                             .arg(stored);
    if (outcome.unmarked > 0)
        text += QStringLiteral(" %1 de ellas quedaron sin marcar como ingresadas en las marcaciones del reloj.")
                    .arg(outcome.unmarked);
    return text;
}

// The window test of a run: a raw punch is taken for an active employee with no punch
// within the window of it, counting the punches taken before it.
class PunchDecider {
public:
    PunchDecider(const QHash<QString, const ActiveEmployee *> &active, int windowSeconds)
        : m_active(active), m_window(windowSeconds)
    {
    }
    // The older consolidation form writes the terminal as 3 digits.
    void setThreeDigitDevice(bool on) { m_threeDigitDevice = on; }
    // The taken punches also come with their asiste values.
    void makeValues(const QString &operatorCode)
    {
        m_values = true;
        m_operatorCode = operatorCode;
    }
    // The instants of punches in asiste at the start, by employee.
    void addInAsiste(const QHash<QString, std::set<qint64>> &punches)
    {
        for (auto p = punches.cbegin(); p != punches.cend(); ++p) {
            Known &known = m_known[p.key()];
            known.atStart.insert(p->begin(), p->end());
            known.all.insert(p->begin(), p->end());
        }
    }
    // Each piece holds every raw punch of its employees but those of `spanning`: what is
    // known of the others is forgotten after their piece.
    void forgetAfterEachPiece(QSet<QString> spanning)
    {
        m_forget = true;
        m_spanning = std::move(spanning);
    }

    // The next raw punches, in order.
    Decided decide(const QList<RawPunch> &raws)
    {
        Decided d;
        d.decisions.reserve(raws.size());
        for (const RawPunch &raw : raws)
            d.decisions.append(decideOne(raw, d));
        if (m_forget)
            m_known.removeIf([this](QHash<QString, Known>::iterator known) { return !m_spanning.contains(known.key()); });
        return d;
    }

private:
    struct Known {
        std::set<qint64> atStart; // in asiste at the start
        std::set<qint64> all;     // those and the ones taken
    };

    Decision decideOne(const RawPunch &raw, Decided &d)
    {
        const QString key = employeeKey(raw.code);
        const ActiveEmployee *employee = m_active.value(key);
        const auto at = punchInstant(raw.date, raw.time);
        if (!employee || !at)
            return Decision::NotActive;
        Known &known = m_known[key];
        if (known.atStart.count(*at)) {
            d.inAsiste.append({raw, QString(), employee});
            return Decision::InAsiste;
        }
        const auto near = known.all.lower_bound(*at - m_window);
        if (near != known.all.end() && *near <= *at + m_window)
            return Decision::InWindow;
        known.all.insert(*at);
        RawPunch taken = raw;
        if (m_threeDigitDevice)
            taken.device = raw.device.trimmed().rightJustified(3, QLatin1Char('0'));
        d.taken.append({taken, punchKey(raw.date, raw.time), employee});
        if (m_values)
            PunchStore::appendTakenValues(d.values, d.taken.last(), m_operatorCode);
        return Decision::Taken;
    }

    const QHash<QString, const ActiveEmployee *> &m_active;
    QHash<QString, Known> m_known; // by employeeKey
    int m_window;
    bool m_forget = false;
    QSet<QString> m_spanning;
    bool m_threeDigitDevice = false;
    bool m_values = false;
    QString m_operatorCode;
};

} // namespace

Consolidation::Consolidation(TModulo &modulo, Progress &progress)
    : m_db(modulo), m_store(modulo), m_progress(progress)
{
}

Consolidation::~Consolidation() = default;

ConsolidationOutcome Consolidation::run(const QDate &from, const QDate &to, int windowSeconds,
                                        const QString &operatorCode)
{
    ConsolidationOutcome outcome;
    // A refused row is written again alone on the same connection.
    const KeepConnectionOnRefusal keep(m_db);
    // A first read that fails ends the run with one box: the form's words for it, with the
    // server's reason, or the database object's own box.
    const auto firstReadFailed = [&](ErrorBoxBatch &quiet) {
        outcome.readFailed = true;
        if (m_failureLead.isEmpty())
            quiet.showLast();
        else
            msgStop(withReason(m_failureLead, m_db.lastErrorText()));
        return outcome;
    };
    bool together = false;
    {
        ErrorBoxBatch quiet;
        together = m_store.transactional(QStringLiteral("asiste")) && m_store.transactional(QStringLiteral("fmarcas"));
        if (!together && m_store.lastFailed())
            return firstReadFailed(quiet); // no server to read from
    }
    const bool overlapped = m_overlapped && together;
    // The open raw punches: read on a second connection while the run writes, or at once.
    // (It outlives the work that decides the punches it reads.)
    // The punches already in asiste around the range count for the window; a window never
    // reaches past the neighbouring day.
    const QDate asisteFrom = from.addDays(-1), asisteTo = to.addDays(1);
    std::unique_ptr<OpenPunchReader> reader;
    QList<RawPunch> open;
    if (overlapped)
        reader = std::make_unique<OpenPunchReader>(m_db, from, to, asisteFrom, asisteTo, int(kPieceRows));
    else {
        ErrorBoxBatch quiet;
        open = m_store.openRawPunches(from, to);
        if (open.isEmpty() && m_store.lastFailed())
            return firstReadFailed(quiet);
    }
    if (!reader && open.isEmpty())
        return outcome;

    const QList<ActiveEmployee> staff = m_store.activeEmployees();
    QHash<QString, const ActiveEmployee *> active;
    for (const ActiveEmployee &e : staff)
        active.insert(employeeKey(e.code), &e);

    // The punches are decided in order, each taken one seen by the next test: one piece
    // after the other, on one thread (ahead of the writer) or on this one.
    PunchDecider decider(active, windowSeconds);
    decider.setThreeDigitDevice(m_threeDigitDevice);
    if (reader) {
        const auto total = reader->total();
        if (!total) {
            outcome.readFailed = true;
            if (m_failureLead.isEmpty())
                reader->failure().showFailure();
            else
                msgStop(m_failureLead);
            return outcome;
        }
        outcome.read = *total;
        // The reader's pieces bring the asiste punches of their employees: the run holds
        // those of a few pieces at a time.
        decider.forgetAfterEachPiece(reader->spanningPieces());
        decider.makeValues(operatorCode);
    } else {
        QHash<QString, std::set<qint64>> existing;
        for (const RawPunch &p : m_store.punchesBetween(asisteFrom, asisteTo))
            if (const auto at = punchInstant(p.date, p.time))
                existing[employeeKey(p.code)].insert(*at);
        decider.addInAsiste(existing);
        outcome.read = int(open.size());
    }
    if (outcome.read == 0)
        return outcome;

    const auto decide = [&](std::size_t piece) {
        if (!reader)
            return decider.decide(open.mid(qsizetype(piece) * kPieceRows, kPieceRows));
        auto read = reader->piece(qsizetype(piece));
        if (!read)
            return Decided{{}, {}, {}, {}, true};
        decider.addInAsiste(read->inAsiste);
        return decider.decide(read->raws);
    };
    const std::size_t pieces =
        reader ? std::size_t(reader->pieces()) : std::size_t((open.size() + kPieceRows - 1) / kPieceRows);
    OrderedWork<Decided> decided(pieces, decide, overlapped ? 1 : 0,
                                 std::size_t(2 * m_transactionRows / kPieceRows + 1));
    if (overlapped) {
        m_marker = std::make_unique<DatabaseThread>(m_db);
        m_later = std::make_unique<DatabaseThread>(m_db);
    }

    QList<TakenPunch> batch;
    batch.reserve(m_transactionRows);
    m_values.clear();
    m_values.reserve(m_transactionRows * PunchStore::kTakenColumns);
    m_progress.begin(QStringLiteral("Ingresando Al Sistema la Importacion "), outcome.read);
    int done = 0;
    bool readFailed = false;
    QList<TakenPunch> inAsiste;
    std::size_t piece = 0;
    for (; piece < pieces && !outcome.stopped() && !readFailed; ++piece) {
        Decided d = decided.take(piece);
        readFailed = d.readFailed;
        qsizetype nextTaken = 0;
        qsizetype nextInAsiste = 0;
        for (qsizetype i = 0; i < d.decisions.size(); ++i) {
            if (outcome.stopped()) {
                // The punches after the stop stay open: those that a later run cannot take
                // either are left out of what could be taken.
                countUntakeable(d.decisions.mid(i), outcome);
                break;
            }
            m_progress.advance(++done);
            switch (d.decisions.at(i)) {
            case Decision::NotActive:
                ++outcome.notActive;
                continue;
            case Decision::InAsiste:
                ++outcome.inAsiste;
                ++outcome.inWindow;
                inAsiste.append(std::move(d.inAsiste[nextInAsiste++]));
                if (inAsiste.size() >= m_transactionRows) {
                    markInAsiste(inAsiste, outcome);
                    inAsiste.clear();
                }
                continue;
            case Decision::InWindow:
                ++outcome.inWindow;
                continue;
            case Decision::Taken:
                break;
            }
            if (overlapped) {
                const auto values = d.values.begin() + nextTaken * PunchStore::kTakenColumns;
                std::move(values, values + PunchStore::kTakenColumns, std::back_inserter(m_values));
            }
            batch.append(std::move(d.taken[nextTaken++]));
            if (batch.size() >= m_transactionRows)
                flush(batch, operatorCode, outcome);
        }
    }
    // What was decided before a piece could not be read is written; the rest stays open.
    if (!outcome.stopped())
        flush(batch, operatorCode, outcome);
    // A stopped run still decides the pieces it did not reach, so that its message says how
    // many punches a later run can take; where the raw punches cannot be read any more
    // (the server is gone), that cannot be known.
    if (outcome.stopped() && !readFailed) {
        for (; piece < pieces && outcome.takeableKnown; ++piece) {
            if (reader && outcome.connectionLost) {
                outcome.takeableKnown = false;
                break;
            }
            const Decided d = decided.take(piece);
            if (d.readFailed)
                outcome.takeableKnown = false;
            else
                countUntakeable(d.decisions, outcome);
        }
    } else if (readFailed) {
        outcome.takeableKnown = false;
    }
    m_marker.reset();
    m_later.reset();
    if (!outcome.stopped())
        markInAsiste(inAsiste, outcome);
    m_progress.end();
    if (readFailed) {
        outcome.readFailed = true;
        if (reader->failure().connectionLost)
            outcome.connectionLost = true;
        else if (m_db.clusterNode() && reader->failure().errorNumber == kNodeNotReady)
            outcome.nodeNotReady = true;
        else if (!m_failureLead.isEmpty())
            msgStop(m_failureLead);
        else
            reader->failure().showFailure();
    }
    const QString lead = m_failureLead.isEmpty() ? QString() : m_failureLead + QStringLiteral(". ");
    if (outcome.connectionLost)
        msgStop(lead + QStringLiteral("Se perdio la conexion con el servidor: ") + takenText(outcome)
                + QStringLiteral(" Procese de nuevo cuando la conexion vuelva."));
    else if (outcome.writesRefused)
        msgStop(lead + QStringLiteral("El servidor no acepta mas datos (tabla o disco lleno, o solo lectura): ")
                + takenText(outcome) + QStringLiteral(" Procese de nuevo cuando el servidor los acepte."));
    else if (outcome.nodeNotReady)
        msgStop(lead + QStringLiteral("El servidor es un nodo de un cluster que quedo fuera de el y no atiende: ")
                + takenText(outcome) + QStringLiteral(" Procese de nuevo cuando el nodo vuelva al cluster."));
    else if (outcome.unmarked > 0)
        msgStop(lead + QStringLiteral("Se ingresaron %1 marcaciones, pero %2 de ellas quedaron sin marcar como "
                                      "ingresadas en las marcaciones del reloj. Procese de nuevo para terminar de "
                                      "marcarlas.")
                           .arg(outcome.taken + outcome.unmarked)
                           .arg(outcome.unmarked));
    return outcome;
}

bool Consolidation::stops(ConsolidationOutcome &outcome) const
{
    if (m_db.connectionLost())
        outcome.connectionLost = true;
    else if (m_db.refusesEveryRow())
        outcome.writesRefused = true;
    else if (m_db.clusterNode() && m_db.lastErrorNumber() == kNodeNotReady)
        outcome.nodeNotReady = true;
    return outcome.stopped();
}

bool Consolidation::waitForNode()
{
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        {
            // The node's own view, which a read that waits for the cluster could not ask.
            ErrorBoxBatch quiet;
            m_db.QueryDATA(QStringLiteral("SET SESSION wsrep_sync_wait = 0"));
            const Rows ready = m_db.QuerySELECT(QStringLiteral("SHOW STATUS LIKE 'wsrep_ready'"));
            const bool answered = !m_db.lastFailed();
            m_db.QueryDATA(QStringLiteral("SET SESSION wsrep_sync_wait = @@global.wsrep_sync_wait | 1"));
            quiet.forget();
            if (answered && !m_db.lastFailed() && !ready.isEmpty()
                && ready.first().value(1).toString().compare(QLatin1String("ON"), Qt::CaseInsensitive) == 0)
                return true;
        }
        if (waited.elapsed() >= kNodeReadySeconds * 1000)
            return false;
        QThread::msleep(500);
    }
}

bool Consolidation::markStored(const QList<TakenPunch> &rows, ConsolidationOutcome &outcome)
{
    if (rows.isEmpty())
        return true;
    ErrorBoxBatch quiet;
    if (m_db.clusterNode() && !waitForNode()) {
        outcome.nodeNotReady = true;
        return false;
    }
    const bool marked = m_db.transaction([this, &rows] {
        if (!m_store.begin())
            return false;
        if (!m_store.markTakenTogether(rows)) {
            m_store.rollback();
            return false;
        }
        return m_store.commit();
    });
    if (!marked)
        stops(outcome);
    return marked;
}

void Consolidation::markInAsiste(const QList<TakenPunch> &rows, ConsolidationOutcome &outcome)
{
    for (qsizetype at = 0; at < rows.size(); at += m_batchRows) {
        ErrorBoxBatch quiet;
        if (m_store.markTaken(rows.mid(at, m_batchRows)))
            continue;
        if (!stops(outcome))
            quiet.showLast();
        return;
    }
}

void Consolidation::flush(QList<TakenPunch> &pending, const QString &operatorCode, ConsolidationOutcome &outcome)
{
    if (pending.isEmpty())
        return;
    const auto done = qScopeGuard([&] {
        pending.clear();
        m_values.clear();
    });
    if (m_store.transactional(QStringLiteral("asiste")) && m_store.transactional(QStringLiteral("fmarcas"))) {
        // After a conflict the transaction is tried again on one connection: the halves'
        // connections may have been waiting for each other.
        bool halves = m_marker != nullptr;
        for (int attempt = 1;; ++attempt) {
            Written written;
            bool mayTryAgain = false;
            {
                // A refused transaction is written again piece by piece, where each failure is shown.
                ErrorBoxBatch quiet;
                const bool locked = m_store.lockWrites();
                const auto unlock = qScopeGuard([&] {
                    if (locked && !m_store.connectionLost())
                        m_store.unlockWrites();
                });
                if (halves) {
                    written = writeAlongside(pending, mayTryAgain);
                    halves = written == Written::Stored || !mayTryAgain;
                } else {
                    written = writeTogether(pending, operatorCode) ? Written::Stored
                              : m_store.connectionLost()            ? Written::Lost
                              : m_store.refusesEveryRow()           ? Written::Full
                                                                    : Written::Refused;
                    mayTryAgain = written != Written::Stored && m_store.mayTryAgain();
                }
            }
            switch (written) {
            case Written::Stored:
                reportTaken(pending, outcome);
                return;
            case Written::StoredUnmarked: {
                // asiste holds the first rows: their marks are written again here, and the
                // rest is written as a refused transaction is.
                const QList<TakenPunch> stored = pending.first(m_storedAhead);
                pending.remove(0, m_storedAhead);
                if (markStored(stored, outcome))
                    reportTaken(stored, outcome);
                else
                    outcome.unmarked += int(stored.size());
                if (pending.isEmpty() || outcome.stopped())
                    return;
                halves = false;
                continue;
            }
            case Written::Lost:
                // A cluster node whose view changed under the transaction is asked again.
                if (!mayTryAgain || attempt >= TModulo::kTransactionAttempts) {
                    outcome.connectionLost = true;
                    return;
                }
                break;
            case Written::Full:
                outcome.writesRefused = true;
                return;
            case Written::Refused:
                break;
            }
            if (attempt >= TModulo::kTransactionAttempts)
                break;
            if (mayTryAgain)
                m_db.waitBeforeAttempt(attempt + 1);
            if (written == Written::Lost) {
                // The other connections' transactions end with them, or here.
                for (DatabaseThread *side : {m_marker.get(), m_later.get()})
                    if (side)
                        side->run([](TModulo &db) {
                                db.rollback();
                                return true;
                            })
                            .get();
                ErrorBoxBatch quiet;
                if (!m_db.fConectar()) {
                    outcome.connectionLost = true;
                    return;
                }
            }
            // A node out of its cluster refuses everything until it is back in it.
            if (mayTryAgain && m_db.clusterNode() && !waitForNode()) {
                outcome.nodeNotReady = true;
                return;
            }
            qsizetype dropped = 0;
            {
                ErrorBoxBatch quiet;
                if (!dropStoredMeanwhile(pending, outcome, dropped)) {
                    if (m_store.connectionLost()) {
                        outcome.connectionLost = true;
                        return;
                    }
                    break;
                }
            }
            if (pending.isEmpty() || outcome.stopped())
                return;
            // A row refused for its own values: written piece by piece, where it is shown.
            if (!mayTryAgain && dropped == 0)
                break;
            // An attempt on three connections gives its values away: the next one sends
            // those of the rows still to be written.
            if (halves) {
                m_values.clear();
                for (const TakenPunch &p : std::as_const(pending))
                    PunchStore::appendTakenValues(m_values, p, operatorCode);
            }
        }
    }
    for (qsizetype at = 0; at < pending.size() && !outcome.stopped(); at += m_batchRows)
        writeBatch(pending.mid(at, m_batchRows), operatorCode, outcome);
}

bool Consolidation::dropStoredMeanwhile(QList<TakenPunch> &pending, ConsolidationOutcome &outcome,
                                        qsizetype &dropped)
{
    dropped = 0;
    const auto stored = m_store.inAsiste(pending);
    if (!stored)
        return false;
    if (stored->isEmpty())
        return true;
    QList<TakenPunch> rest, meanwhile;
    rest.reserve(pending.size() - stored->size());
    qsizetype next = 0;
    for (qsizetype i = 0; i < pending.size(); ++i) {
        if (next < stored->size() && stored->at(next) == i) {
            ++next;
            meanwhile.append(pending.at(i));
        } else {
            rest.append(pending.at(i));
        }
    }
    dropped = meanwhile.size();
    outcome.inAsiste += int(dropped);
    outcome.inWindow += int(dropped);
    markInAsiste(meanwhile, outcome);
    pending = std::move(rest);
    return true;
}

namespace {
// Begins a transaction and writes; a refused write rolls it back. The commit is the caller's.
template <typename Write>
bool beginAndWrite(PunchStore &store, Write write)
{
    if (!store.begin())
        return false;
    if (write())
        return true;
    store.rollback();
    return false;
}
} // namespace

Consolidation::Written Consolidation::writeAlongside(const QList<TakenPunch> &pending, bool &mayTryAgain)
{
    // The halves' connections wait for no lock longer than the later half's does; the
    // form's connection then waits as the server says again.
    if (!m_store.connectionLost())
        setLockWait(m_db, kHalvesLockWaitSeconds);
    const auto usualWaits = qScopeGuard([this] {
        if (!m_store.connectionLost())
            m_db.QueryDATA(QStringLiteral("SET SESSION innodb_lock_wait_timeout = DEFAULT"));
    });
    auto marked = m_marker->run([&pending](TModulo &db) {
        PunchStore marks(db);
        return beginAndWrite(marks, [&] { return marks.markTakenTogether(pending); });
    });
    // A large transaction's later half goes into asiste on a connection of its own.
    const qsizetype firstHalf = pending.size() >= 2 * kHalfRows ? pending.size() / 2 : pending.size();
    const qsizetype split = firstHalf * PunchStore::kTakenColumns;
    // The values are not needed again: a refused transaction is written from `pending`.
    const QVariantList laterValues(std::make_move_iterator(m_values.begin() + split),
                                   std::make_move_iterator(m_values.end()));
    m_values.resize(split);
    auto later = m_later->run([&laterValues](TModulo &db) {
        PunchStore rows(db);
        if (laterValues.isEmpty())
            return true;
        // Set again each time: a connection that was closed after a refused rollback is made
        // again with the server's wait. (A statement that changes no row may count as failed
        // for the program; one that did fail fails the transaction's start too.)
        setLockWait(db, kHalvesLockWaitSeconds);
        return beginAndWrite(rows, [&] { return rows.insertTakenTogether(laterValues); });
    });
    const bool begun = m_store.begin();
    const bool inserted = begun && m_store.insertTakenTogether(m_values);
    const auto mark = marked.get();
    const auto laterInserted = later.get();
    // Ends the transaction of the other connection (a rollback where it has none is nothing).
    const auto end = [](DatabaseThread &side, bool commit) {
        return side
            .run([commit](TModulo &db) {
                if (commit)
                    return db.commit();
                db.rollback();
                return true;
            })
            .get();
    };
    if (!inserted || !mark.value || !laterInserted.value) {
        mayTryAgain = (!inserted && m_store.mayTryAgain()) || (!mark.value && mark.mayTryAgain)
                      || (!laterInserted.value && laterInserted.mayTryAgain);
        if (begun)
            m_store.rollback();
        const bool lost = m_store.connectionLost() || mark.connectionLost || laterInserted.connectionLost;
        // A server that is gone ends the other transactions itself, when their connections
        // close; one that stopped answering would hold each rollback for a time-out.
        if (lost)
            return Written::Lost;
        end(*m_marker, false);
        end(*m_later, false);
        const bool full = m_store.refusesEveryRow() || mark.refusesEveryRow || laterInserted.refusesEveryRow;
        return full ? Written::Full : Written::Refused;
    }
    if (!m_store.commit()) {
        mayTryAgain = m_store.mayTryAgain();
        if (m_store.connectionLost())
            return Written::Lost;
        end(*m_marker, false);
        end(*m_later, false);
        return m_store.refusesEveryRow() ? Written::Full : Written::Refused;
    }
    // asiste holds rows now: rows and marks that do not reach the server after this leave
    // their raw rows open, and a later run takes them or finds their punch and marks them.
    // The form's connection marks what the run knows asiste holds, and the rest is written
    // again (a later half whose commit lost its answer is found in asiste then).
    if (firstHalf < pending.size()) {
        const auto laterCommitted = end(*m_later, true);
        if (!laterCommitted.value) {
            end(*m_marker, false);
            m_storedAhead = firstHalf;
            return Written::StoredUnmarked;
        }
    }
    const auto committed = end(*m_marker, true);
    if (committed.value)
        return Written::Stored;
    m_storedAhead = pending.size();
    return Written::StoredUnmarked;
}

bool Consolidation::writeTogether(const QList<TakenPunch> &pending, const QString &operatorCode)
{
    if (!m_store.begin())
        return false;
    if (!m_store.insertTakenTogether(pending, operatorCode) || !m_store.markTakenTogether(pending)) {
        m_store.rollback();
        return false;
    }
    return m_store.commit();
}

void Consolidation::reportTaken(const QList<TakenPunch> &rows, ConsolidationOutcome &outcome)
{
    outcome.taken += int(rows.size());
    if (m_taken)
        for (const TakenPunch &p : rows)
            m_taken(p.raw);
}

void Consolidation::writeBatch(const QList<TakenPunch> &batch, const QString &operatorCode,
                               ConsolidationOutcome &outcome)
{
    // Each write's failure shows its box, unless it will repeat for every row (the server
    // is gone or takes no more rows): that ends the run.
    auto write = [&](auto &&statement) {
        ErrorBoxBatch quiet;
        if (statement())
            return true;
        if (!stops(outcome))
            quiet.showLast();
        return false;
    };
    auto taken = [&](const QList<TakenPunch> &rows) {
        if (!write([&] { return m_store.markTaken(rows); })) {
            // The rows are in asiste; a later run finds their punch there and marks the
            // raw rows, which loses nothing.
            outcome.failed += int(rows.size());
            return;
        }
        reportTaken(rows, outcome);
    };
    QList<TakenPunch> rows = batch;
    bool stored;
    {
        ErrorBoxBatch quiet;
        stored = m_store.insertTaken(rows, operatorCode);
        if (!stored) {
            if (stops(outcome))
                return;
            // Punches another run stored meanwhile refuse the statement for their keys: they
            // count as in asiste, and the statement is sent again without them.
            qsizetype dropped = 0;
            bool asked;
            {
                ErrorBoxBatch recheck;
                asked = dropStoredMeanwhile(rows, outcome, dropped);
                if (!asked && stops(outcome))
                    return;
                recheck.forget();
            }
            if (dropped > 0) {
                quiet.forget();
                if (rows.isEmpty())
                    return;
            } else {
                quiet.showLast();
            }
        }
    }
    if (!stored)
        stored = !rows.isEmpty() && rows.size() < batch.size()
                 && write([&] { return m_store.insertTaken(rows, operatorCode); });
    if (stored) {
        taken(rows);
    } else if (!outcome.stopped()) {
        // One refused row refuses the statement: take the rows one by one so that each
        // row that can be stored is, and only those are marked. A row refused for its key
        // holds a punch another run stored meanwhile: it counts as in asiste.
        for (const TakenPunch &p : rows) {
            bool inserted;
            bool duplicate = false;
            {
                ErrorBoxBatch quiet;
                inserted = m_store.insertTaken({p}, operatorCode);
                if (!inserted && !stops(outcome)) {
                    duplicate = m_store.duplicateKey();
                    if (!duplicate)
                        quiet.showLast();
                }
            }
            if (inserted) {
                taken({p});
            } else if (duplicate) {
                ++outcome.inAsiste;
                ++outcome.inWindow;
                markInAsiste({p}, outcome);
            } else if (!outcome.stopped()) {
                ++outcome.failed;
            }
            if (outcome.stopped())
                break;
        }
    }
}

} // namespace velmor
