// The user check's matching of 3,000 terminal users against 10,000 employees, against a
// plain hash join of the same two lists (target: at most 1.5).
//   build/bin/bench_user_check

#include "BenchMessages.h"
#include "RatioReporter.h"
#include "terminalops/UserCheck.h"

#include <QHash>
#include <benchmark/benchmark.h>

#include <cstdio>

using namespace velmor;

namespace {

// Builds both lists from fixed formulas, so repeated runs match the same data, and hands them to
// two registered benchmarks. Both build their input before the clock starts and work on a fresh
// copy of the staff in every pass, because matching writes marks into that list. main looks the
// two times up by their registered names and divides them.
constexpr int kEmployees = 10000;
constexpr int kUsers = 3000;

QString code(int i)
{
    // Pads with zeros to eight digits: code(42) is "00000042". Staff and users both get their
    // codes here, so equal numbers give equal keys.
    return QString::number(i).rightJustified(8, QLatin1Char('0'));
}

QList<StaffUser> staffList()
{
    QList<StaffUser> staff;
    for (int i = 1; i <= kEmployees; ++i)
        staff.append(StaffUser{code(i), QString::number(10000000 + i), QStringLiteral("EMPLEADO %1").arg(i),
                               QStringLiteral("Habilitado"), QStringLiteral("EMP01"), QStringLiteral("GRU01"), false, {},
                               QStringLiteral("OPC01")});
    return staff;
}

// Two of three users are employees; the others have codes the staff table lacks.
QList<TerminalUser> terminalList()
{
    QList<TerminalUser> users;
    // User 4 gets code 12, an employee; user 3 gets 10003, past the last one. The largest matching
    // code is 2999 * 3 = 8997, still within the 10,000, so exactly 2,000 users match.
    for (int i = 1; i <= kUsers; ++i)
        users.append(
            TerminalUser{code(i % 3 == 0 ? kEmployees + i : i * 3), QStringLiteral("USUARIO %1").arg(i), false, {}});
    return users;
}

void userCheck(benchmark::State &state)
{
    const QList<StaffUser> staff = staffList();
    const QList<TerminalUser> users = terminalList();
    for (auto _ : state) {
        QList<StaffUser> s = staff;
        benchmark::DoNotOptimize(checkUsers(s, users));
    }
}

void hashJoin(benchmark::State &state)
{
    const QList<StaffUser> staff = staffList();
    const QList<TerminalUser> users = terminalList();
    for (auto _ : state) {
        QList<StaffUser> s = staff;
        QHash<QString, qsizetype> byCode;
        byCode.reserve(s.size());
        // Indexing the non-const s detaches it from staff, so the list copy falls inside the timed
        // pass and the marks set below do not reach the next one.
        for (qsizetype i = 0; i < s.size(); ++i)
            byCode.insert(s[i].code, i);
        QList<TerminalUser> joined;
        joined.reserve(users.size());
        for (const TerminalUser &u : users) {
            const auto hit = byCode.constFind(u.code);
            if (hit != byCode.constEnd())
                s[*hit].found = true;
            joined.append(TerminalUser{u.code, u.name, hit != byCode.constEnd(), u.id});
        }
        benchmark::DoNotOptimize(joined);
    }
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    const bench::EndOnStop endOnStop; // a failed statement ends the run with its message
    benchmark::RegisterBenchmark("UserCheck/3000x10000", userCheck)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("HashJoin/3000x10000", hashJoin)->Unit(benchmark::kMicrosecond);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // No fixed iteration count is set, so the run names equal the registered names; a change there
    // must be repeated here.
    const auto a = reporter.times.find("UserCheck/3000x10000"), b = reporter.times.find("HashJoin/3000x10000");
    if (a != reporter.times.end() && b != reporter.times.end() && b->second > 0)
        std::printf("user check / hash join: %.2f (target: at most 1.5)\n", a->second / b->second);
    benchmark::Shutdown();
    return 0;
}
