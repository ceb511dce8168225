#pragma once
// Who this station is in the command table: its key (the scrambled decimal serial number
// of its system volume) and its scrambled network name.

#include <QString>

namespace velmor {

struct StationIdentity {
    QString serialNumber; // decimal, as the system volume's 32-bit serial number
    QString name;         // the PC's network name, at most 15 characters

    QString cDevice() const; // `desmachine`
    QString cUser() const;   // `cingreso`
};

// The serial number of this PC: the first 32 bits of the root filesystem's UUID, else of
// /etc/machine-id, in decimal; "0" when neither can be read.
QString volumeSerialNumber();
// The 32-bit number at the start of a UUID or machine id text, in decimal; empty when it
// holds no hexadecimal digits.
QString serialFromIdText(const QString &text);
// This PC's identity; a working folder's "velnremote.ini" may name another serial number
// and name ([estacion] serie=, nombre=) for a second station on one PC.
StationIdentity stationIdentity(const QString &folder);

} // namespace velmor
