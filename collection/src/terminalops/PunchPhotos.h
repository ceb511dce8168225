#pragma once
// The punch photos of the terminals with a camera: the name rule of the photo files, the
// picture text ("0x" and hexadecimal bytes) and the store of `monitorf`.

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace velmor {

class TModulo;

// What a photo's file name says: characters 1-8 the date YYYYMMDD (after 1 January 2010),
// 9-14 the time HHMMSS, 16-23 the employee code (its value zero-padded to 8).
struct PhotoName {
    QDate date;
    QString time; // HH:MM:SS
    QString code;
};
std::optional<PhotoName> parsePhotoName(const QString &fileName);

// "0x" followed by the bytes in upper-case hexadecimal, and back (whole, whatever its size).
QString pictureText(const QByteArray &bytes);
QByteArray pictureBytes(const QString &text);

struct PhotoRow {
    QString code, name, dni;
    QDate date;
    QString time;
    QString check; // "X" when marked
};

enum class PhotoFilter { Todas, SinSeparar, Separadas };

class PhotoStore {
public:
    explicit PhotoStore(TModulo &db) : m_db(db) {}

    bool has(const PhotoName &photo);
    bool insert(const PhotoName &photo, const QByteArray &bytes, const QString &fileName);
    // The photos of the range (inclusive) with their employee, by date, time and code.
    QList<PhotoRow> photos(const QDate &from, const QDate &to, PhotoFilter filter);
    QByteArray photo(const PhotoRow &row);
    QByteArray employeePicture(const QString &code);
    // Whether `asiste` holds a punch of that code, date and time.
    bool punchExists(const PhotoRow &row);
    bool mark(const PhotoRow &row);
    bool failed() const;

private:
    TModulo &m_db;
};

} // namespace velmor
