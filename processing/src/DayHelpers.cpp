/*
 * Picks, counts, cleans and adds up the punch texts of one day; the functions keep no state
 * between calls. FCALCULUMARCA, MARCAPAR, FPHORA and limpiarDuplicadas each stand alone.
 * CALDIFHORA walks the times as ten in/out pairs, has FTIEMPO2 measure a pair and hands the
 * results to SUMARH for the total.
 */
#include "DayHelpers.h"

#include "time/TimeText.h"

namespace velmor {

namespace {
bool isLeaveMark(const QString &t)
{
    return t.trimmed().compare(QLatin1String("xx"), Qt::CaseInsensitive) == 0;
}
} // namespace

QString FCALCULUMARCA(const QStringList &times)
{
    QString last = kNoTime;
    for (int i = 0; i < times.size() && i < 16; ++i) {
        const QString t = times[i].trimmed();
        if (!t.isEmpty() && t != kNoTime && t != QLatin1String("xx"))
            last = t;
    }
    return last;
}

bool MARCAPAR(const QStringList &times)
{
    // The comparison adds 1 or 0, so a plain "xx" or an empty slot does not count, and an empty
    // list gives true.
    int n = 0;
    for (int i = 0; i < times.size() && i < 16; ++i)
        n += times[i].size() > 4;
    return n % 2 == 0;
}

QString FPHORA(const QString &time)
{
    const QString t = time.trimmed();
    if (t.startsWith(QLatin1String("xx")))
        return QStringLiteral("00:00:00");
    if (t.size() == 5)
        return t + QStringLiteral(":00");
    return time;
}

void limpiarDuplicadas(const QStringList &times, DayRow &row)
{
    QStringList kept;
    for (int i = 0; i < times.size() && i < 20; ++i) {
        const QString &t = times[i];
        if (t.size() <= 4 && t.toLower() != QLatin1String("xx"))
            continue;
        const QString five = t.left(5);
        if (!kept.contains(five))
            kept.append(five);
    }
    for (int n = 1; n <= 20; ++n)
        row[bp::marca(n)] = n <= kept.size() ? kept[n - 1] : QString(QLatin1String(""));
}

QString SUMARH(const QStringList &times)
{
    int total = 0;
    for (int i = 0; i < times.size() && i < 10; ++i) {
        // One invalid pair makes the whole sum invalid instead of leaving it too small.
        if (times[i].startsWith(kInvalidTime))
            return kInvalidTime;
        total += minutesOfClock(times[i]);
    }
    return minutesText(total);
}

QString FTIEMPO2(const QString &a, const QString &b, bool sameDay)
{
    const int ma = minutesOfClock(a);
    const int mb = minutesOfClock(b);
    // Over midnight, 22:00 to 06:00 gives 1440 - 1320 + 360 = 480 minutes.
    return minutesText(sameDay ? mb - ma : 1440 - ma + mb);
}

QString CALDIFHORA(const QStringList &times)
{
    if (times.value(0).size() < 8)
        return kNoTime;
    QStringList pairs;
    for (int i = 0; i + 1 < 20; i += 2) {
        const QString in = times.value(i);
        const QString out = times.value(i + 1);
        if (out.size() == 5 && in.size() > 5) {
            pairs.append(kInvalidTime);
            continue;
        }
        // The times compare as text, and an entry later than its exit means the exit fell on the
        // next day. "xx" sorts after the digits, so without the second test a leave mark would
        // look like a night shift.
        const bool crosses = in > out && !isLeaveMark(in);
        pairs.append(FTIEMPO2(in, out, !crosses));
    }
    return SUMARH(pairs);
}

} // namespace velmor
