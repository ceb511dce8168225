/*
 * Links the photo files of the terminals with the table `monitorf`. A file name is parsed into
 * code, date and time, and these three together are the key by which a photo is looked up,
 * inserted, read and marked. The picture itself is kept as hexadecimal text and turned back into
 * bytes when read. PhotoStore holds a reference to the caller's TModulo, which must outlive it.
 */
#include "PunchPhotos.h"

#include "db/TModulo.h"
#include "time/TimeText.h"

namespace velmor {

// "20240315083000_1234.jpg" gives 15 March 2024, "08:30:00" and code "00001234"; the character at
// index 14 is passed over unchecked. Any part that does not parse gives nullopt, so a half-read
// key is not returned.
std::optional<PhotoName> parsePhotoName(const QString &fileName)
{
    const QString date = fileName.left(8);
    bool ok = false;
    const qlonglong dateValue = date.toLongLong(&ok);
    if (!ok || date.size() < 8 || dateValue <= 20100101)
        return std::nullopt;
    // The number test above lets 20240230 through; QDate refuses it here.
    const QDate d = QDate::fromString(date, QStringLiteral("yyyyMMdd"));
    const QTime t = QTime::fromString(fileName.mid(8, 6), QStringLiteral("HHmmss"));
    // The code's value: its leading digits, as the terminals write them.
    const int codeValue = textValue(QStringView(fileName).mid(15, 8));
    if (!d.isValid() || !t.isValid() || codeValue <= 0)
        return std::nullopt;
    return PhotoName{d, t.toString(QStringLiteral("HH:mm:ss")), QString::number(codeValue).rightJustified(8, QLatin1Char('0'))};
}

QString pictureText(const QByteArray &bytes)
{
    return QStringLiteral("0x") + QString::fromLatin1(bytes.toHex().toUpper());
}

QByteArray pictureBytes(const QString &text)
{
    const QString t = text.trimmed();
    // Text without the prefix, an empty one included, gives an empty array.
    if (!t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        return {};
    return QByteArray::fromHex(t.mid(2).toLatin1());
}

bool PhotoStore::has(const PhotoName &p)
{
    return m_db.QueryVALUE(QStringLiteral("SELECT COUNT(*) FROM monitorf WHERE codperson=? AND fecha=? AND hora=?"),
                           {p.code, p.date.toString(Qt::ISODate), p.time})
               .toInt()
           > 0;
}

// `fcheck` starts as a blank, not NULL: in SQL NULL <> 'X' is not true, so the SinSeparar filter
// of photos() would miss such a row.
bool PhotoStore::insert(const PhotoName &p, const QByteArray &bytes, const QString &fileName)
{
    return m_db.QueryDATA(QStringLiteral("INSERT INTO monitorf (codperson, fecha, hora, fmarca, fcheck, carchivo)"
                                         " VALUES (?,?,?,?,' ',?)"),
                          {p.code, p.date.toString(Qt::ISODate), p.time, pictureText(bytes).toLatin1(), fileName.left(25)});
}

// The inner join leaves out photos whose code is not in `personal`. The picture text is not
// selected, so a long range stays light; photo() fetches it for one row.
QList<PhotoRow> PhotoStore::photos(const QDate &from, const QDate &to, PhotoFilter filter)
{
    QString sql = QStringLiteral("SELECT m.codperson, p.nomperson, p.dniperson, m.fecha, m.hora, m.fcheck FROM monitorf m"
                                 " INNER JOIN personal p ON p.codperson = m.codperson WHERE m.fecha BETWEEN ? AND ?");
    if (filter == PhotoFilter::SinSeparar)
        sql += QStringLiteral(" AND m.fcheck <> 'X'");
    else if (filter == PhotoFilter::Separadas)
        sql += QStringLiteral(" AND m.fcheck = 'X'");
    const Rows rows = m_db.QuerySELECT(sql + QStringLiteral(" ORDER BY m.fecha, m.hora, m.codperson"),
                                       {from.toString(Qt::ISODate), to.toString(Qt::ISODate)});
    QList<PhotoRow> out;
    for (const QVariantList &r : rows)
        out.append(PhotoRow{r.value(0).toString(), r.value(1).toString(), r.value(2).toString(), r.value(3).toDate(),
                            r.value(4).toString(), r.value(5).toString().trimmed()});
    return out;
}

QByteArray PhotoStore::photo(const PhotoRow &row)
{
    return pictureBytes(QString::fromLatin1(
        m_db.QueryVALUE(QStringLiteral("SELECT fmarca FROM monitorf WHERE codperson=? AND fecha=? AND hora=?"),
                        {row.code, row.date.toString(Qt::ISODate), row.time})
            .toByteArray()));
}

QByteArray PhotoStore::employeePicture(const QString &code)
{
    return pictureBytes(QString::fromLatin1(
        m_db.QueryVALUE(QStringLiteral("SELECT fimagen FROM fpersonal WHERE codperson=?"), {code}).toByteArray()));
}

bool PhotoStore::punchExists(const PhotoRow &row)
{
    return m_db.QueryVALUE(QStringLiteral("SELECT COUNT(*) FROM asiste WHERE codpersona=? AND fecha=? AND hora=?"),
                           {row.code, row.date.toString(Qt::ISODate), row.time})
               .toInt()
           > 0;
}

bool PhotoStore::mark(const PhotoRow &row)
{
    return m_db.QueryDATA(QStringLiteral("UPDATE monitorf SET fcheck='X' WHERE codperson=? AND fecha=? AND hora=?"),
                          {row.code, row.date.toString(Qt::ISODate), row.time});
}

bool PhotoStore::failed() const
{
    return m_db.lastFailed();
}

} // namespace velmor
