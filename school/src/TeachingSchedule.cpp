/*
 * Holds the rules of a teacher's weekly schedule as plain functions on values, without a window or
 * a database. A slot travels between its fields and the text of a grid cell through slotText() and
 * parseSlot(), which must agree on the layout. A slot counts as empty when its start is blank, and
 * the totals, the overlap check and the ordering all skip such slots. Ordering compares cell
 * texts, which works because the start comes first at a fixed width.
 */
#include "TeachingSchedule.h"

#include "time/TimeText.h"

#include <algorithm>

namespace velmor::school {

const QStringList &weekdays()
{
    static const QStringList days = {QStringLiteral("Lun"), QStringLiteral("Mar"), QStringLiteral("Mie"),
                                     QStringLiteral("Jue"), QStringLiteral("Vie"), QStringLiteral("Sab"),
                                     QStringLiteral("Dom")};
    return days;
}

// Blanks and case are ignored, so "lun " gives 0. Callers must handle -1 before using the result
// as an index.
int weekdayIndex(const QString &cdia)
{
    const QString wanted = cdia.trimmed().toUpper();
    for (int i = 0; i < kWeekdays; ++i)
        if (weekdays().at(i).toUpper() == wanted)
            return i;
    return -1;
}

namespace {
QString stripPlaceholder(const QString &code, const QString &placeholder)
{
    return code.trimmed() == placeholder ? QString() : code.trimmed();
}
int minutes(const QString &time)
{
    // Cutting to five characters first lets times stored with seconds be compared with those typed
    // without.
    return minutesOfClock(clock(time));
}
} // namespace

Slot Slot::withoutPlaceholders() const
{
    Slot s = *this;
    s.materia = stripPlaceholder(materia, kMateriaPlaceholder);
    s.escuela = stripPlaceholder(escuela, kEscuelaPlaceholder);
    s.ciclo = stripPlaceholder(ciclo, kCicloPlaceholder);
    s.seccion = stripPlaceholder(seccion, kSeccionPlaceholder);
    return s;
}

QString clock(const QString &time)
{
    return time.trimmed().left(5);
}

QString slotText(const Slot &slot)
{
    if (slot.isEmpty())
        return QStringLiteral(" ");
    // Both times are padded to five characters because parseSlot() cuts by position. A lesson from
    // 08:00 to 09:30 begins "08:0009:30-".
    return clock(slot.start).leftJustified(5, QLatin1Char(' ')) + clock(slot.end).leftJustified(5, QLatin1Char(' '))
           + QLatin1Char('-') + slot.materia.trimmed() + QLatin1Char('-') + slot.escuela.trimmed() + QLatin1Char('-')
           + slot.ciclo.trimmed() + QLatin1Char('-') + slot.seccion.trimmed();
}

Slot parseSlot(const QString &text)
{
    if (text.trimmed().isEmpty() || text.size() < 10)
        return {};
    Slot s;
    s.start = text.left(5).trimmed();
    s.end = text.mid(5, 5).trimmed();
    // The text after the times begins with a dash, so piece 0 is empty and the codes start at 1.
    // Missing pieces become empty codes, and a dash inside a code would shift those after it.
    const QStringList codes = text.mid(10).split(QLatin1Char('-'));
    s.materia = codes.value(1).trimmed();
    s.escuela = codes.value(2).trimmed();
    s.ciclo = codes.value(3).trimmed();
    s.seccion = codes.value(4).trimmed();
    return s;
}

Slot newLesson()
{
    // The start is "00:00" and not blank, so a new lesson already counts as filled.
    return {kNoTime, kNoTime, kMateriaPlaceholder, kEscuelaPlaceholder, kCicloPlaceholder, kSeccionPlaceholder};
}

QString slotDuration(const Slot &slot)
{
    if (slot.isEmpty())
        return kNoTime;
    return FCALCULAHORAS({clock(slot.start), clock(slot.end)});
}

QString dayTotal(const DaySlots &lessonSlots)
{
    int total = 0;
    for (const Slot &s : lessonSlots)
        if (!s.isEmpty())
            total += std::max(0, minutes(s.end) - minutes(s.start));
    const QString text = minutesText(total);
    return text == kNoTime ? QString() : text;
}

bool horaCorrecta2(const QString &start, const QString &end, const QList<Slot> &others)
{
    const int a = minutes(start);
    const int b = minutes(end);
    if (a >= b)
        return false;
    for (const Slot &o : others) {
        if (o.isEmpty())
            continue;
        // `others` must leave out the slot being checked, or it would overlap itself. Against
        // 08:00-09:00, a lesson from 09:00 passes since 540 < 540 is false, while 08:30-09:30 is
        // refused.
        if (a < minutes(o.end) && b > minutes(o.start))
            return false;
    }
    return true;
}

bool estaOrdenado(const QStringList &texts)
{
    // Equal neighbours count as ordered. A blank cell sorts before digits, so a gap after a filled
    // slot counts as unordered.
    return std::is_sorted(texts.begin(), texts.end());
}

DaySlots orderedSlots(const DaySlots &lessonSlots)
{
    QList<Slot> filled;
    for (const Slot &s : lessonSlots)
        if (!s.isEmpty())
            filled.append(s);
    std::stable_sort(filled.begin(), filled.end(),
                     [](const Slot &x, const Slot &y) { return slotText(x) < slotText(y); });
    // Starts with all slots empty, so filling from the front closes gaps and leaves the empty ones
    // last.
    DaySlots out{};
    for (int i = 0; i < filled.size(); ++i)
        out[i] = filled.at(i);
    return out;
}

std::array<DaySlots, kWeekdays> weekFromStored(const QList<StoredDay> &stored)
{
    std::array<DaySlots, kWeekdays> week{};
    for (int d = 0; d < kWeekdays; ++d) {
        for (const StoredDay &row : stored) {
            if (weekdayIndex(row.cdia) != d)
                continue;
            // The first slot is copied even when blank, later ones only when they have a start.
            // The break afterwards makes the first stored row of a weekday count and ignores
            // repeats.
            for (int n = 0; n < kSlots; ++n)
                if (n == 0 || !row.lessonSlots[n].start.trimmed().isEmpty())
                    week[d][n] = row.lessonSlots[n];
            break;
        }
    }
    return week;
}

} // namespace velmor::school
