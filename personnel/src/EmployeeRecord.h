#pragma once
// The employee row of the edit form and the rules of that form that need no window: the
// code padding and the next code, the photo text and its size limit, the codes chosen in
// the catalogue and schedule combos, and how the main membership follows a change.

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace velmor {

// The columns of `personal` the edit form reads and writes.
struct EmployeeRecord {
    QString codperson, dniperson, clavereloj, nomperson, dirperson, adiperson, fotocheck, rfnumero;
    QString rucperson, lmven, telefono1, telefono2, fax, estado, sexo, referencia, dirrefer, dirpadre, mail,
        contugue;
    double sueldo = 0;
    QString modalidad, activo, cusspp, autogenera, gpempresa, gpgrupo, gpopcional, horario, cargperson,
        supervisor;
    QDate fechanac, fechaing, fecharet; // an invalid date is stored as the zero date
    QString tipotrab, seguro;
};

inline constexpr int kCodeLength = 8;
// Longest photo text ("0x" and the hexadecimal bytes) the form stores.
inline constexpr int kPhotoTextLimit = 64000;
// Hexadecimal characters of a stored photo that are shown or printed.
inline constexpr int kPhotoShownLimit = 650000;
// What `supervisor` can hold; the field takes no more, so nothing typed is cut away.
inline constexpr int kSupervisorLength = 20;

// A typed code with leading zeros to 8 digits.
QString padEmployeeCode(const QString &typed);
// "00000000" for an empty table, else the highest code + 1, zero-padded to 8.
QString nextEmployeeCode(std::optional<qlonglong> highest);

// "0x" followed by the bytes in upper-case hexadecimal.
QByteArray photoText(const QByteArray &bytes);
bool photoTextFits(const QByteArray &text);
// The picture bytes of a stored photo text: from its third character on, at most
// kPhotoShownLimit hexadecimal characters.
QByteArray decodePhoto(const QByteArray &text);

// Company, group or option of a combo text: blank when it begins with "No" (the "No
// Definido" item), else its last 5 characters.
QString catalogueComboCode(const QString &text);
// Schedule of a combo text: two blanks when it begins with "No", else its first 2 characters.
QString scheduleComboCode(const QString &text);

struct ScheduleChoice {
    QString codhorario, ingreso1, thorario, descanso;
};
// The schedule combo's item of a `horario` row.
QString scheduleItemText(const ScheduleChoice &s);
// The index of the catalogue combo entry whose last 5 characters equal the code, or -1.
int catalogueIndex(const QStringList &entries, const QString &code);

// The civil states of the form, in the order of its radio buttons, and their codes.
const QStringList &civilStateCaptions();
const QStringList &civilStateCodes();

// How the main membership row follows a save.
enum class MembershipChange {
    Insert, // new employee, or no row for his stored triple: insert the new triple
    Move,   // the stored triple's row becomes the new triple
    Keep,   // a row of the new triple exists already: nothing is written
};
MembershipChange membershipChange(bool storedRowExists, bool oldTripleExists, bool newTripleExists);

} // namespace velmor
