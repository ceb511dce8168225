#include "ReportCatalogue.h"

#include "security/Scramble.h"
#include "security/SecuritySettings.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>

#include <atomic>
#include <cctype>

namespace velmor {

namespace {
std::atomic<int> g_stores{0};
const QByteArray kTrailingBlanks(16, ' ');

QByteArray scrambleWithProgramKey(const QByteArray &bytes)
{
    const SecuritySettings &s = currentSecurity();
    return scrambleBytes(bytes, s.programKey.toLatin1(), s.mixConstant);
}

// A scrambled column: its text without the 16 blanks the scrambling appended.
QString decryColumn(const QVariant &value)
{
    QString text = DECRY(value.toString().trimmed());
    if (text.endsWith(QString(16, ' ')))
        text.chop(16);
    return text;
}
} // namespace

QString encryBytes(const QByteArray &bytes)
{
    return QString::fromLatin1(scrambleWithProgramKey(bytes + kTrailingBlanks).toHex().toUpper());
}

std::optional<QByteArray> decryBytes(const QString &text)
{
    const QByteArray hex = text.trimmed().toLatin1();
    if (hex.isEmpty() || hex.size() % 2 != 0)
        return std::nullopt;
    for (char c : hex)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return std::nullopt;
    QByteArray plain = scrambleWithProgramKey(QByteArray::fromHex(hex));
    if (plain.endsWith(kTrailingBlanks))
        plain.chop(kTrailingBlanks.size());
    return plain;
}

std::optional<QList<ReportTemplateRow>> readReportCatalogue(const QString &catalogueFile, const QString &workFile)
{
    QFile in(catalogueFile);
    if (!in.open(QIODevice::ReadOnly))
        return std::nullopt;
    const auto content = decryBytes(QString::fromLatin1(in.readAll()));
    in.close();
    if (!content)
        return std::nullopt;
    QThread::msleep(100);
    {
        QFile out(workFile);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(*content) != content->size())
            return std::nullopt;
    }
    std::optional<QList<ReportTemplateRow>> rows;
    const QString name = QStringLiteral("catalogue-%1").arg(++g_stores);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(workFile);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("select fsrcod,fsrdesc,fsrdata,fsractivo,fsrpriv , fsrcodv , fsrform from "
                                      "fasreportes order by fsrcod asc"))) {
                rows.emplace();
                while (q.next())
                    rows->append({q.value(0).toString(), decryColumn(q.value(1)), decryColumn(q.value(2)),
                                  q.value(3).toString(), q.value(4).toString(), decryColumn(q.value(5)),
                                  decryColumn(q.value(6))});
            }
            q.finish();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    QFile::remove(workFile);
    return rows;
}

} // namespace velmor
