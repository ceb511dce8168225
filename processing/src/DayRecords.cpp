/*
 * Turns the ordered punches of one employee into rows of values for the older day records.
 * buildDayRecords first groups the punches by working day, then works out the worked time,
 * lateness, overtime and overtime pay of a group, with the day's entry, exit and hours from
 * scheduledTimes. The values leave without names, in the order dayRecordFields lists them, so the
 * two must change together. Without a schedule there is no lateness, and overtime arises only on
 * holidays.
 */
#include "DayRecords.h"

#include "time/Calendar.h"
#include "time/TimeText.h"

#include <QTime>

namespace velmor {

namespace {
constexpr int kMaxPunches = 20;

int clockSeconds(const QString &text)
{
    // Seconds are cut off, so 08:00:59 counts as 08:00. Empty or unreadable text gives 0, the same
    // as midnight, which is why the code tests for more than 0 to see whether a time is set.
    const QTime t = QTime::fromString(text.left(5), QStringLiteral("hh:mm"));
    return t.isValid() ? t.msecsSinceStartOfDay() / 1000 : 0;
}

QString clock(int seconds)
{
    return seconds <= 0 ? QStringLiteral("00:00") : FTIME(seconds);
}

double hours(int seconds)
{
    return seconds / 3600.0;
}

struct DayTimes {
    QString entry, exit, tolerance, scheduled;
};

DayTimes scheduledTimes(const Schedule &s, const QDate &day)
{
    DayTimes t;
    t.tolerance = s.tolerance.at(0);
    if (s.isNormal()) {
        t.entry = s.ingreso1;
        // The search goes from the last shift back, so a schedule with two shifts ends at salida2.
        // An exit of 00:00 is passed over like an empty one.
        const QString exits[] = {s.salida3, s.salida2, s.salida1};
        for (const QString &e : exits)
            if (clockSeconds(e) > 0) {
                t.exit = e;
                break;
            }
        t.scheduled = scheduledDayHours({s.ingreso1, s.salida1, s.ingreso2, s.salida2, s.ingreso3, s.salida3});
    } else {
        const auto &w = s.week.at(weekdayIndex(day));
        t.entry = w.at(0);
        t.exit = clockSeconds(w.at(3)) > 0 ? w.at(3) : w.at(1);
        t.scheduled = scheduledDayHours({w.at(0), w.at(1), w.at(2), w.at(3), w.at(4), w.at(5)});
    }
    return t;
}
} // namespace

const QStringList &dayRecordFields()
{
    static const QStringList fields = [] {
        QStringList f{"dia", "fechain", "fechafin", "entrada"};
        for (int i = 1; i <= kMaxPunches; ++i)
            f << QStringLiteral("marca%1").arg(i);
        for (int i = 2; i <= kMaxPunches; ++i)
            f << QStringLiteral("lmarca%1").arg(i);
        f << "codperson" << "codsoc" << "horario" << "empresa" << "grupo" << "opcion" << "horasdia" << "sueldodia"
          << "sueldohora" << "nhorastrab" << "chorastrab" << "ingreso" << "tolerancia" << "tardanza" << "bptardanza"
          << "bphoraext1" << "bphoraext2" << "bphoraext3" << "bphoraexj1" << "bphoraexj2" << "bphoraexj3"
          << "chorasextr" << "bphoranoct" << "valhoraex1" << "valhoraex2" << "valhoraex3" << "valtothora"
          << "bpsalida" << "ultmarca" << "bpldescans" << "bplferiado" << "observacio" << "zfnumero";
        return f;
    }();
    return fields;
}

QList<QVariantList> buildDayRecords(const RecordEmployee &employee, const Schedule *schedule,
                                    const HolidayCalendar &holidays, const QList<RecordPunch> &punches,
                                    const QDate &first, const QDate &last)
{
    // Without a schedule the cut is 0 and no punch moves to the day before.
    const int cut = schedule ? clockSeconds(schedule->corteds) : 0;
    // Working days: a punch before the cut closes the day before.
    QList<QDate> days;
    QList<QList<RecordPunch>> groups;
    for (const RecordPunch &p : punches) {
        // With a cut of 05:00, a punch at 02:10 on the 6th belongs to the 5th, while one at
        // exactly 05:00 stays on the 6th.
        const QDate day = clockSeconds(p.time) < cut ? p.date.addDays(-1) : p.date;
        if (day < first || day > last)
            continue;
        // Only the newest group is compared, so punches out of order could split one day into two
        // records. A group is created together with its first punch and is never empty, which the
        // first() and last() calls below rely on.
        if (days.isEmpty() || days.last() != day) {
            days.append(day);
            groups.append(QList<RecordPunch>());
        }
        groups.last().append(p);
    }
    // A month counts as 30 days of 8 hours: a salary of 3000 gives 100 a day and 12.5 an hour.
    const double dayRate = employee.salary / 30.0;
    const double hourRate = dayRate / 8.0;
    QList<QVariantList> out;
    for (int g = 0; g < days.size(); ++g) {
        const QDate day = days.at(g);
        const QList<RecordPunch> &group = groups.at(g);
        QStringList marks;
        QList<bool> sameDay;
        for (int i = 0; i < group.size() && i < kMaxPunches; ++i) {
            marks << group.at(i).time.left(5);
            // sameDay starts at the second punch, so it is one shorter than marks and its entry 0
            // belongs to marca2.
            if (i > 0)
                sameDay << (group.at(i).date == day);
        }
        const DayTimes t = schedule ? scheduledTimes(*schedule, day) : DayTimes{};
        const QString worked = FCALCULAHORAS(punchesOfDay(marks), sameDay);
        // A worked text with an asterisk counts as zero seconds in the sums, though the record
        // still carries the text itself.
        const int workedSeconds = worked.contains(QLatin1Char('*')) ? 0 : clockSeconds(worked);
        const bool rest = schedule && FIDESCANSO(day, schedule->descanso);
        const HolidayLookup holiday = FFERIADO(holidays, day);
        int late = 0;
        if (schedule && clockSeconds(t.entry) > 0) {
            const int entry = clockSeconds(marks.first());
            // The tolerance decides whether the day is late but is not deducted: for an entry of
            // 08:00 and a tolerance of 00:10, 08:10 is on time and 08:11 is 11 minutes late.
            if (entry > clockSeconds(t.entry) + clockSeconds(t.tolerance))
                late = entry - clockSeconds(t.entry);
        }
        int ext[3] = {0, 0, 0};
        // This test comes before the schedule because on such a day the whole worked time is
        // overtime, not just the part beyond the scheduled hours.
        if (rest || holiday.found) {
            ext[2] = workedSeconds;
        } else if (schedule) {
            const int extra = workedSeconds - clockSeconds(t.scheduled);
            if (extra > 0) {
                // Eleven hours worked on an eight-hour day leave 10800 seconds: 7200 go to the
                // first kind and 3600 to the second.
                ext[0] = qMin(extra, kFirstOvertimeSeconds);
                ext[1] = extra - ext[0];
            }
        }
        const double value[3] = {hours(ext[0]) * hourRate * kOvertimeFactor25,
                                 hours(ext[1]) * hourRate * kOvertimeFactor35,
                                 hours(ext[2]) * hourRate * kOvertimeFactor100};
        QVariantList r{FDIASEM(day).left(3), day, group.last().date, marks.first()};
        for (int i = 0; i < kMaxPunches; ++i)
            r << marks.value(i);
        // lmarca states the opposite of sameDay. Slots without a punch get false, so the row keeps
        // its length and later values stay under their fields.
        for (int i = 0; i < kMaxPunches - 1; ++i)
            r << (i < sameDay.size() ? QVariant(!sameDay.at(i)) : QVariant(false));
        r << employee.code << employee.dni << employee.schedule << employee.company << employee.group
          << employee.option << t.scheduled << dayRate << hourRate << hours(workedSeconds) << worked << t.entry
          << t.tolerance << QString(late > 0 ? "S" : "N") << clock(late) << clock(ext[0]) << clock(ext[1])
          << clock(ext[2]) << hours(ext[0]) << hours(ext[1]) << hours(ext[2]) << clock(ext[0] + ext[1] + ext[2])
          << FCALCULANOCT(marks.first(), QString::fromLatin1(kNightStart), worked, marks.value(1), marks.value(2),
                          QString())
          << value[0] << value[1] << value[2] << value[0] + value[1] + value[2] << t.exit << marks.last() << rest
          << holiday.found << (holiday.found ? holiday.name : (rest ? QStringLiteral("DESCANSO") : QString()))
          << group.first().terminal;
        out.append(r);
    }
    return out;
}

} // namespace velmor
