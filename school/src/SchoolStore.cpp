/*
 * Reads and writes the school data through m_db: catalogues, periods, staff, teaching days in
 * hspperson, processed days in bpdata and punches in fmarcas. Table and column names come from the
 * definitions or literals and are put into the SQL text, while values are bound. Failure is read
 * from lastFailed() right after each statement, since it concerns the latest one. Lists report it
 * through ok, writes through their return value, and counts through an empty optional. The slot
 * helpers keep the column and value order of teaching days equal in reading, inserting and
 * updating.
 */
#include "SchoolStore.h"

#include "db/TModulo.h"
#include "operators/StaffVisibility.h"
#include "time/Calendar.h"

namespace velmor::school {

namespace {

QString text(const QVariant &v)
{
    return v.toString().trimmed();
}

QDate date(const QVariant &v)
{
    // The column may arrive as a date or as text. From text such as "2024-03-01 00:00:00" only the
    // first ten characters are read; anything that does not parse gives an invalid date.
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    return QDate::fromString(v.toString().left(10), QStringLiteral("yyyy-MM-dd"));
}

void setOk(bool *ok, bool value)
{
    // The ok pointer is optional, so callers that don't need to tell a failure from an empty
    // result may pass null.
    if (ok)
        *ok = value;
}

// The slot columns of hspperson in the order the statements bind them.
QStringList slotColumns()
{
    // All six columns of slot 1 come first (ing1, sal1, cdmat1, cdesc1, cdcic1, cdsec1), then
    // those of slot 2. slotValues and the offsets in teachingDays rely on exactly this order.
    QStringList out;
    for (int n = 1; n <= kSlots; ++n)
        for (const char *c : {"ing", "sal", "cdmat", "cdesc", "cdcic", "cdsec"})
            out.append(QString::fromLatin1(c) + QString::number(n));
    return out;
}

QVariantList slotValues(const DaySlots &lessonSlots)
{
    QVariantList out;
    for (const Slot &raw : lessonSlots) {
        // An empty slot still gives six values. The count thus always fits the placeholders, and
        // an update overwrites what the slot held before.
        const Slot s = raw.isEmpty() ? Slot{} : raw.withoutPlaceholders();
        for (const QString &v : {clock(s.start), clock(s.end), s.materia, s.escuela, s.ciclo, s.seccion})
            out << v;
    }
    return out;
}

} // namespace

QList<CodeRow> SchoolStore::catalogue(const CatalogueDefinition &def, bool *ok)
{
    // Names cannot be bound as parameters, so they are inserted as text; they must come from a
    // catalogue definition and not from input. With AsRead no ORDER BY is added and the server
    // decides the order.
    QString sql = QStringLiteral("SELECT %1, %2 FROM %3").arg(def.codeColumn, def.descColumn, def.table);
    if (def.order == ListOrder::ByDescription)
        sql += QStringLiteral(" ORDER BY ") + def.descColumn;
    else if (def.order == ListOrder::ByCode)
        sql += QStringLiteral(" ORDER BY ") + def.codeColumn;
    const Rows rows = m_db.QuerySELECT(sql);
    setOk(ok, !m_db.lastFailed());
    QList<CodeRow> out;
    for (const QVariantList &r : rows)
        out.append({text(r.value(0)), text(r.value(1))});
    return out;
}

QList<CodeRow> SchoolStore::catalogueByDescription(CatalogueKind kind, bool *ok)
{
    // A copy, so that the changed order does not reach the shared definition.
    CatalogueDefinition def = catalogueDefinition(kind);
    def.order = ListOrder::ByDescription;
    return catalogue(def, ok);
}

bool SchoolStore::insertCode(const CatalogueDefinition &def, const QString &code, const QString &description)
{
    m_db.QueryDATA(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?, ?)").arg(def.table, def.codeColumn, def.descColumn),
                   {code, description});
    return !m_db.lastFailed();
}

bool SchoolStore::updateDescription(const CatalogueDefinition &def, const QString &code, const QString &description)
{
    // The bound values follow the placeholders: the new description first, then the code that
    // selects the row. True means the statement ran, even if no row had that code.
    m_db.QueryDATA(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?").arg(def.table, def.descColumn, def.codeColumn),
                   {description, code});
    return !m_db.lastFailed();
}

bool SchoolStore::updateCodeAndDescription(const CatalogueDefinition &def, const QString &oldCode,
                                           const QString &code, const QString &description)
{
    // The code column appears twice, in SET with the new code and in WHERE with the old one. Rows
    // of other tables that use the old code are not changed here.
    m_db.QueryDATA(QStringLiteral("UPDATE %1 SET %2 = ?, %3 = ? WHERE %2 = ?").arg(def.table, def.codeColumn, def.descColumn),
                   {code, description, oldCode});
    return !m_db.lastFailed();
}

bool SchoolStore::deleteCode(const CatalogueDefinition &def, const QString &code)
{
    // The usage table is not consulted here; a caller has to ask usage() first to keep codes in
    // use from being deleted.
    m_db.QueryDATA(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(def.table, def.codeColumn), {code});
    return !m_db.lastFailed();
}

std::optional<int> SchoolStore::usage(const CatalogueDefinition &def, const QString &code)
{
    const QVariant n = m_db.QueryVALUE(
        QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(def.usageTable, def.usageColumn), {code});
    // No value means the count could not be read. It must not be treated as 0, which would allow
    // the deletion of a code in use.
    if (m_db.lastFailed())
        return std::nullopt;
    return n.toInt();
}

QList<PeriodRow> SchoolStore::periods(bool *ok)
{
    const Rows rows = m_db.QuerySELECT(QStringLiteral("SELECT cdperio, finicio, ffinal FROM cdperiodo ORDER BY cdperio"));
    setOk(ok, !m_db.lastFailed());
    QList<PeriodRow> out;
    for (const QVariantList &r : rows)
        out.append({text(r.value(0)), date(r.value(1)), date(r.value(2))});
    return out;
}

std::optional<PeriodRow> SchoolStore::period(const QString &cdperio, bool *ok)
{
    const Rows rows = m_db.QuerySELECT(QStringLiteral("SELECT cdperio, finicio, ffinal FROM cdperiodo WHERE cdperio = ?"),
                                       {cdperio});
    setOk(ok, !m_db.lastFailed());
    // An unknown period and a failed read both return nothing; only ok tells them apart.
    if (rows.isEmpty())
        return std::nullopt;
    return PeriodRow{text(rows[0].value(0)), date(rows[0].value(1)), date(rows[0].value(2))};
}

QList<StaffRow> SchoolStore::staff(bool *ok)
{
    const Rows rows = m_db.QuerySELECT(QStringLiteral(
        "SELECT codperson, nomperson, dniperson, gpempresa, gpgrupo, gpopcional FROM personal ORDER BY nomperson"));
    // Checked before the visibility is loaded, because that uses the same connection and could
    // change the failure state. ok therefore speaks only for the query on personal.
    if (m_db.lastFailed()) {
        setOk(ok, false);
        return {};
    }
    const StaffVisibility visibility = StaffVisibility::forSignedInOperator(m_db);
    setOk(ok, true);
    QList<StaffRow> out;
    for (const QVariantList &r : rows) {
        StaffRow s{text(r.value(0)), text(r.value(1)), text(r.value(2)),
                   text(r.value(3)), text(r.value(4)), text(r.value(5))};
        if (visibility.isVisible(s.empresa, s.grupo, s.opcion))
            out.append(s);
    }
    return out;
}

QList<StoredDay> SchoolStore::teachingDays(const QString &person, const QDate &start, const QDate &end, bool *ok)
{
    const QStringList cols = slotColumns();
    // The stored period must cover the whole range: one from 1 to 31 March is found for 10 to 20
    // March, but not for 20 March to 5 April. Rows come in no defined order.
    const Rows rows = m_db.QuerySELECT(QStringLiteral("SELECT cdia, horas, %1 FROM hspperson WHERE codperson = ?"
                                                      " AND finicio <= ? AND ffinal >= ?")
                                           .arg(cols.join(QStringLiteral(", "))),
                                       {person, sqlDate(start), sqlDate(end)});
    setOk(ok, !m_db.lastFailed());
    QList<StoredDay> out;
    for (const QVariantList &r : rows) {
        StoredDay d;
        d.cdia = text(r.value(0));
        d.horas = text(r.value(1));
        for (int n = 0; n < kSlots; ++n) {
            // cdia and horas take the first two columns, then six follow per slot: slot 0 starts
            // at 2, slot 1 at 8.
            const int at = 2 + n * 6;
            Slot &s = d.lessonSlots[n];
            s.start = clock(text(r.value(at)));
            s.end = clock(text(r.value(at + 1)));
            s.materia = text(r.value(at + 2));
            s.escuela = text(r.value(at + 3));
            s.ciclo = text(r.value(at + 4));
            s.seccion = text(r.value(at + 5));
            // Without a start time the slot is cleared completely, so a leftover subject or room
            // does not look like a lesson.
            if (s.start.isEmpty())
                s = Slot{};
        }
        out.append(d);
    }
    return out;
}

std::optional<bool> SchoolStore::dayExists(const QString &person, const QString &cdia, const QString &cdperio)
{
    // Person, day and period together identify a teaching day; updateDay and deleteDay select by
    // the same three.
    const QVariant n = m_db.QueryVALUE(
        QStringLiteral("SELECT COUNT(*) FROM hspperson WHERE codperson = ? AND cdia = ? AND cdperio = ?"),
        {person, cdia, cdperio});
    if (m_db.lastFailed())
        return std::nullopt;
    return n.toInt() > 0;
}

bool SchoolStore::insertDay(const QString &person, const QString &cdia, const PeriodRow &period,
                            const QString &operador, const DaySlots &lessonSlots)
{
    const QStringList cols = slotColumns();
    QStringList marks;
    // Seven placeholders for the leading columns plus one for each slot column. A column added to
    // the statement needs the 7 raised and its value inserted at the same position below.
    for (int i = 0; i < cols.size() + 7; ++i)
        marks.append(QStringLiteral("?"));
    // horas is recomputed from the slots on every write, so it cannot drift from the lessons
    // stored beside it.
    QVariantList values{person, sqlDate(period.finicio), sqlDate(period.ffinal), cdia, operador, period.cdperio,
                        dayTotal(lessonSlots)};
    values += slotValues(lessonSlots);
    m_db.QueryDATA(QStringLiteral("INSERT INTO hspperson (codperson, finicio, ffinal, cdia, cdope1, cdperio, horas, %1)"
                                  " VALUES (%2)")
                       .arg(cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                   values);
    return !m_db.lastFailed();
}

bool SchoolStore::updateDay(const QString &person, const QString &cdia, const PeriodRow &period,
                            const QString &operador, const DaySlots &lessonSlots)
{
    QStringList sets;
    for (const QString &c : slotColumns())
        sets.append(c + QStringLiteral(" = ?"));
    // Values are bound in statement order: the four fixed SET columns, the slots, then the three
    // of the WHERE clause. Person, day and period select the row and are not changed.
    QVariantList values{sqlDate(period.finicio), sqlDate(period.ffinal), operador, dayTotal(lessonSlots)};
    values += slotValues(lessonSlots);
    values << person << cdia << period.cdperio;
    m_db.QueryDATA(QStringLiteral("UPDATE hspperson SET finicio = ?, ffinal = ?, cdope1 = ?, horas = ?, %1"
                                  " WHERE codperson = ? AND cdia = ? AND cdperio = ?")
                       .arg(sets.join(QStringLiteral(", "))),
                   values);
    return !m_db.lastFailed();
}

bool SchoolStore::deleteDay(const QString &person, const QString &cdia, const QString &cdperio)
{
    m_db.QueryDATA(QStringLiteral("DELETE FROM hspperson WHERE codperson = ? AND cdia = ? AND cdperio = ?"),
                   {person, cdia, cdperio});
    return !m_db.lastFailed();
}

QList<ReviewDay> SchoolStore::reviewDays(const QString &person, const QDate &start, const QDate &end, bool *ok)
{
    // Both ends of the range are included. The three ing columns precede the three sal columns,
    // hence the offsets 9 and 12 below; LessonTimes alternates start and end, so the pairs must be
    // interleaved before a review.
    const Rows rows = m_db.QuerySELECT(
        QStringLiteral("SELECT dia, fecha, marca1, marca2, marca3, marca4, marca5, marca6, observaci,"
                       " ing1, ing2, ing3, sal1, sal2, sal3 FROM bpdata WHERE codigo = ? AND fecha BETWEEN ? AND ?"
                       " ORDER BY fecha"),
        {person, sqlDate(start), sqlDate(end)});
    setOk(ok, !m_db.lastFailed());
    QList<ReviewDay> out;
    for (const QVariantList &r : rows) {
        ReviewDay d;
        d.dia = text(r.value(0));
        d.fecha = date(r.value(1));
        for (int i = 0; i < 6; ++i)
            d.marks[i] = text(r.value(2 + i));
        d.observaci = text(r.value(8));
        for (int i = 0; i < 3; ++i) {
            d.ing[i] = text(r.value(9 + i));
            d.sal[i] = text(r.value(12 + i));
        }
        out.append(d);
    }
    return out;
}

QList<PunchRow> SchoolStore::consolidatedPunches(const QString &person, const QDate &start, const QDate &end, bool *ok)
{
    // Only punches with verificado 'X' are read. The left join keeps a punch whose device has no
    // entry in zfreloj and gives it an empty name; two entries with the same number would return
    // the punch twice.
    const Rows rows = m_db.QuerySELECT(
        QStringLiteral("SELECT f.fecha, f.hora, COALESCE(z.zfnombre, '') FROM fmarcas f"
                       " LEFT JOIN zfreloj z ON z.zfnumero = f.device"
                       " WHERE f.codperson = ? AND f.verificado = 'X' AND f.fecha BETWEEN ? AND ?"
                       " ORDER BY f.fecha, f.hora"),
        {person, sqlDate(start), sqlDate(end)});
    setOk(ok, !m_db.lastFailed());
    QList<PunchRow> out;
    for (const QVariantList &r : rows)
        out.append({date(r.value(0)), text(r.value(1)), text(r.value(2))});
    return out;
}

} // namespace velmor::school
