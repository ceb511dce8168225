#include "ReportCatalogue.h"

#include "security/Scramble.h"
#include "security/SecuritySettings.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>

#include <atomic>

namespace velmor {

namespace {
std::atomic<int> g_stores{0};
// A scrambled column: its text without the 16 blanks the scrambling appended.
QString decryColumn(const QVariant &value)
{
    QString text = DECRY(value.toString().trimmed());
    if (text.endsWith(QString(16, ' ')))
        text.chop(16);
    return text;
}
} // namespace

std::optional<QList<ReportTemplateRow>> readReportCatalogue(const QString &catalogueFile, const QString &workFile)
{
    QFile in(catalogueFile);
    if (!in.open(QIODevice::ReadOnly))
        return std::nullopt;
    const auto content = DECRYBYTES(in.readAll());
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
