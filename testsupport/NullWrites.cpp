/*
 * Installs triggers that record each NULL written to a watched column, then reads the records back
 * as a list. The constructor makes the notes table first, because the trigger bodies insert into
 * it, then groups the columns found in information_schema by table and creates the triggers. From
 * there the server does the noting, and noted() and clear() only touch the notes table.
 */
#include "NullWrites.h"

#include <QMap>
#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace velmor::test {

namespace {

// Not transactional: a note survives the rollback of the statement that made it.
constexpr const char *kNotes = "velmor_null_writes";

struct WatchedColumns {
    QStringList onInsert;
    QStringList onUpdate;
};

// One IF per column, so a row with several NULLs leaves several notes. Column cargo of table
// persona with verb insert notes "persona.cargo (insert)". The four values go in through a single
// arg() call, so a percent sign inside a name is not taken for a place marker.
QString triggerBody(const QString &table, const QStringList &columns, const char *verb)
{
    QString body = QStringLiteral("BEGIN ");
    for (const QString &c : columns)
        body += QStringLiteral("IF NEW.`%1` IS NULL THEN INSERT INTO %2 (what) VALUES ('%3.%1 (%4)'); END IF; ")
                    .arg(c, QLatin1String(kNotes), table, QLatin1String(verb));
    return body + QStringLiteral("END");
}

} // namespace

NullWrites::NullWrites(const TestDatabase &db) : m_db(db)
{
    m_db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (id INT AUTO_INCREMENT PRIMARY KEY, what VARCHAR(200))"
                             " ENGINE=MyISAM")
                  .arg(QLatin1String(kNotes)));
    QSqlQuery q(m_db.connection());
    // The notes table is left out so that it gets no triggers of its own, and auto_increment
    // columns because a NULL there is the usual way to ask for the next number.
    if (!q.exec(QStringLiteral("SELECT c.table_name, c.column_name, c.column_default IS NOT NULL"
                               " FROM information_schema.columns c JOIN information_schema.tables t"
                               " ON t.table_schema = c.table_schema AND t.table_name = c.table_name"
                               " WHERE c.table_schema = DATABASE() AND t.table_type = 'BASE TABLE'"
                               " AND c.is_nullable = 'NO' AND c.table_name <> '%1'"
                               " AND c.extra NOT LIKE '%auto_increment%'"
                               " ORDER BY c.table_name, c.ordinal_position")
                    .arg(QLatin1String(kNotes)))) {
        ADD_FAILURE() << q.lastError().text().toStdString();
        return;
    }
    QMap<QString, WatchedColumns> tables;
    while (q.next()) {
        WatchedColumns &w = tables[q.value(0).toString()];
        w.onUpdate << q.value(1).toString();
        if (q.value(2).toBool())
            w.onInsert << q.value(1).toString();
    }
    // Every table in the map has at least one update column, but its insert list is empty when
    // none of its NOT NULL columns has a default; a trigger for it would have no statements.
    for (auto it = tables.cbegin(); it != tables.cend(); ++it) {
        const QString &table = it.key();
        if (!it->onInsert.isEmpty())
            m_db.exec(QStringLiteral("CREATE TRIGGER `%1_null_insert` BEFORE INSERT ON `%1` FOR EACH ROW %2")
                          .arg(table, triggerBody(table, it->onInsert, "insert")));
        m_db.exec(QStringLiteral("CREATE TRIGGER `%1_null_update` BEFORE UPDATE ON `%1` FOR EACH ROW %2")
                      .arg(table, triggerBody(table, it->onUpdate, "update")));
    }
}

QStringList NullWrites::noted() const
{
    QStringList out;
    QSqlQuery q(m_db.connection());
    if (!q.exec(QStringLiteral("SELECT what FROM %1 ORDER BY id").arg(QLatin1String(kNotes))))
        ADD_FAILURE() << q.lastError().text().toStdString();
    // After a failed query this loop finds no rows, so the result is empty and the failure
    // recorded above is what tells it from a clean run.
    while (q.next())
        if (!out.contains(q.value(0).toString()))
            out << q.value(0).toString();
    return out;
}

void NullWrites::clear() const
{
    m_db.exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(kNotes)));
}

} // namespace velmor::test
