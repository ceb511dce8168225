#pragma once
// The weekly teaching schedule of one teacher without a window: the seven weekdays by eight
// lesson slots, the text a slot cell holds, the slot check, the day's total and the order of
// a day's slots.

#include <QList>
#include <QString>
#include <QStringList>

#include <array>

namespace velmor::school {

inline constexpr int kSlots = 8;
inline constexpr int kWeekdays = 7;

// "Lun" ... "Dom".
const QStringList &weekdays();
// The weekday index 0..6 of a stored `cdia` (compared in capitals), -1 when unknown.
int weekdayIndex(const QString &cdia);

// Codes that stand in a new lesson until the operator types them; never stored.
inline const QString kMateriaPlaceholder = QStringLiteral("mmmmmmmmmm");
inline const QString kEscuelaPlaceholder = QStringLiteral("eeeeeeeeee");
inline const QString kCicloPlaceholder = QStringLiteral("cccccccccc");
inline const QString kSeccionPlaceholder = QStringLiteral("ssssssssss");

struct Slot {
    QString start, end; // "hh:mm"; empty for an empty slot
    QString materia, escuela, ciclo, seccion;

    bool isEmpty() const { return start.trimmed().isEmpty(); }
    // The slot as stored: placeholders removed.
    Slot withoutPlaceholders() const;
    bool operator==(const Slot &) const = default;
};

using DaySlots = std::array<Slot, kSlots>;

struct StoredDay {
    QString cdia;
    DaySlots lessonSlots;
    QString horas;
};

// The cell text: start (5) + end (5) + "-" + subject + "-" + school + "-" + cycle + "-" +
// section; a blank for an empty slot.
QString slotText(const Slot &slot);
// The slot of a cell text; an empty slot for a blank or malformed text.
Slot parseSlot(const QString &text);
// A new lesson: "00:00" twice and the placeholders.
Slot newLesson();

// Time as "hh:mm" (the first five characters of "hh:mm:ss").
QString clock(const QString &time);
// The lesson's duration "hh:mm".
QString slotDuration(const Slot &slot);
// The sum of the durations of the day's slots, empty when "00:00".
QString dayTotal(const DaySlots &lessonSlots);

// The slot check: refused when start is not before end, or when the lesson overlaps another
// non-empty slot of the day (starts before its end and ends after its start). A lesson may
// begin exactly when another ends.
bool horaCorrecta2(const QString &start, const QString &end, const QList<Slot> &others);

// True when the texts are in ascending order.
bool estaOrdenado(const QStringList &texts);
// The day's non-empty slots in ascending text order (so by start), empty slots last.
DaySlots orderedSlots(const DaySlots &lessonSlots);

// The seven days of a teacher from his stored rows (a weekday without a row is empty).
std::array<DaySlots, kWeekdays> weekFromStored(const QList<StoredDay> &stored);

} // namespace velmor::school
