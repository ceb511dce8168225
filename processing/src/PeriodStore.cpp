#include "PeriodStore.h"

#include "db/TModulo.h"
#include "time/Calendar.h"
#include "worktables/RowFields.h"

namespace velmor {

namespace {

// The selection's conditions on `personal` (alias p) and their values.
QString selection(const PeriodFilter &f, QVariantList &params)
{
    QString sql = QStringLiteral("p.activo = 'S'");
    if (!f.company.isEmpty()) {
        sql += QStringLiteral(" AND p.gpempresa = ?");
        params.append(f.company);
    }
    if (!f.group.isEmpty()) {
        sql += QStringLiteral(" AND p.gpgrupo = ?");
        params.append(f.group);
    }
    if (!f.option.isEmpty()) {
        sql += QStringLiteral(" AND p.gpopcional = ?");
        params.append(f.option);
    }
    return sql;
}

const QString kPunchColumns = QStringLiteral("a.codsoc, a.codpersona, a.fecha, a.hora, a.tordenac, a.tipo, a.tareo,"
                                             " a.nombre, a.estado, a.equipo");
// The punches of a run, keyed by employee (a temporary table: of the connection alone).
const QString kStagedPunches = QStringLiteral("velmor_period_punches");
// The part of the work table each employee's punches go to.
const QString kStagedParts = QStringLiteral("velmor_period_parts");

QString rowPlaceholders()
{
    static const QString marks = [] {
        QStringList m;
        for (int i = 0; i < bp::ColumnCount; ++i)
            m.append(QStringLiteral("?"));
        return QLatin1Char('(') + m.join(QLatin1Char(',')) + QLatin1Char(')');
    }();
    return marks;
}

} // namespace

namespace {

// Each value of a day row as it is stored, in table order: `text(value)`, or `whole(number)`
// for comseguro. The date is an SQL date, the other numbers have four decimals, a null
// text is one blank.
template <typename Text, typename Whole>
void storedValues(const DayRow &row, Text &&text, Whole &&whole)
{
    static const QString blank = QStringLiteral(" ");
    for (int c = 0; c < bp::ColumnCount; ++c) {
        const QString &v = row.v[c];
        if (c == bp::fecha)
            text(sqlDate(row.day));
        else if (c == bp::comseguro)
            whole(qlonglong(v.toDouble()));
        else if (isNumberColumn(bp::Column(c)))
            text(QString::number(v.toDouble(), 'f', 4));
        else
            text(v.isNull() ? blank : v);
    }
}

} // namespace

QVariantList dayRowParams(const QList<DayRow> &rows, qsizetype first, qsizetype count)
{
    if (count < 0 || first + count > rows.size())
        count = rows.size() - first;
    QVariantList params;
    params.reserve(count * bp::ColumnCount);
    for (qsizetype i = first; i < first + count; ++i)
        storedValues(
            rows.at(i), [&params](const QString &text) { params.append(text); },
            [&params](qlonglong number) { params.append(number); });
    return params;
}

RowTexts dayRowTexts(const QList<DayRow> &rows)
{
    RowTexts texts(bp::ColumnCount);
    // Most values are a blank or a short code.
    texts.reserve(rows.size() * bp::ColumnCount, rows.size() * bp::ColumnCount * 3);
    for (const DayRow &row : rows)
        storedValues(
            row, [&texts](const QString &text) { texts.append(text); },
            [&texts](qlonglong number) { texts.appendUtf8(QByteArray::number(number)); });
    return texts;
}

std::optional<QList<PeriodEmployee>> PeriodStore::employees(const PeriodFilter &filter)
{
    QVariantList params;
    const QString where = selection(filter, params);
    const Rows rows = m_db.QuerySELECT(QStringLiteral("SELECT p.codperson, p.dniperson, p.nomperson, p.fecharet,"
                                                      " p.gpempresa, p.gpgrupo, p.tipotrab, p.sueldo, p.horario"
                                                      " FROM personal p WHERE %1 ORDER BY p.codperson")
                                           .arg(where),
                                       params);
    if (m_db.lastFailed())
        return std::nullopt;
    QList<PeriodEmployee> out;
    out.reserve(rows.size());
    for (const QVariantList &r : rows)
        out.append({valueText(r[0]), valueText(r[1]), valueText(r[2]), valueDate(r[3]), valueText(r[4]),
                    valueText(r[5]), valueText(r[6]), r[7].toDouble(), valueText(r[8])});
    return out;
}

std::optional<QList<PeriodPunch>> PeriodStore::punches(const PeriodFilter &filter, const QDate &first,
                                                      const QDate &until)
{
    return punchesOf(filter, first, until, {});
}

std::optional<QList<PeriodPunch>> PeriodStore::punches(const PeriodFilter &filter, const QDate &first,
                                                      const QDate &until, const QString &firstCode,
                                                      const QString &lastCode)
{
    return punchesOf(filter, first, until, {firstCode, lastCode});
}

std::optional<QList<PeriodPunch>> PeriodStore::punchesOf(const PeriodFilter &filter, const QDate &first,
                                                        const QDate &until, const QStringList &codes)
{
    QVariantList params;
    const QString where = selection(filter, params);
    params.append(sqlDate(first));
    params.append(sqlDate(until));
    QString ofCodes;
    if (!codes.isEmpty()) {
        // The employees are ordered by the same column: a range of them is a range of codes.
        // The punch table's key begins with the date, so this read still goes over every
        // punch of the period (runs of many ranges read through stagePunches instead).
        ofCodes = QStringLiteral(" AND p.codperson BETWEEN ? AND ? AND a.codpersona BETWEEN ? AND ?");
        params << codes.at(0) << codes.at(1) << codes.at(0) << codes.at(1);
    }
    return punchRows(QStringLiteral("SELECT %1 FROM asiste a JOIN personal p ON p.codperson = a.codpersona"
                                    " WHERE %2 AND a.fecha >= ? AND a.fecha <= ? AND a.control <> 'XX'%3"
                                    " ORDER BY a.codpersona, a.fecha, a.hora")
                         .arg(kPunchColumns, where, ofCodes),
                     params);
}

bool PeriodStore::stagePunches(const QList<QStringList> &parts, const QDate &first, const QDate &until)
{
    dropStagedPunches();
    // Which part each employee's punches go to: the employees of the run, as it chose them.
    m_db.QueryDATA(QStringLiteral("CREATE TEMPORARY TABLE %1 (PRIMARY KEY (codpersona)) ENGINE=MEMORY"
                                  " SELECT a.codpersona, 0 AS part FROM asiste a WHERE FALSE")
                       .arg(kStagedParts));
    if (m_db.lastFailed())
        return false;
    constexpr int kRowsAStatement = 500;
    QVariantList params;
    int rows = 0;
    const auto send = [&] {
        if (rows == 0)
            return true;
        QStringList marks(rows, QStringLiteral("(?,?)"));
        m_db.QueryDATA(QStringLiteral("INSERT INTO %1 (codpersona, part) VALUES %2")
                           .arg(kStagedParts, marks.join(QLatin1Char(','))),
                       params);
        params.clear();
        rows = 0;
        return !m_db.lastFailed();
    };
    for (int part = 0; part < parts.size(); ++part)
        for (const QString &code : parts.at(part)) {
            params << code << part;
            if (++rows == kRowsAStatement && !send())
                return false;
        }
    if (!send())
        return false;
    QVariantList period = {sqlDate(first), sqlDate(until)};
    // The punch table is gone through once, in the order of its own key (date, time,
    // employee), and nothing is sorted: in the work table's key each part's rows come in
    // that order, so every row is added at the end of its part and the table is written
    // page after page, whatever its size against the server's memory (a sort of the whole
    // period by employee spills to disk once the punches outgrow it). The texts that are
    // mostly empty take only what they hold.
    m_db.QueryDATA(QStringLiteral("CREATE TEMPORARY TABLE %1 (codsoc VARCHAR(9) CHARACTER SET utf8mb3,"
                                  " tipo VARCHAR(2) CHARACTER SET utf8mb3, tareo VARCHAR(1) CHARACTER SET utf8mb3,"
                                  " nombre VARCHAR(30) CHARACTER SET utf8mb3, estado VARCHAR(1) CHARACTER SET utf8mb3,"
                                  " equipo VARCHAR(3) CHARACTER SET utf8mb3, PRIMARY KEY (part, fecha, hora, codpersona))"
                                  " ENGINE=InnoDB"
                                  " SELECT s.part, %2 FROM asiste a STRAIGHT_JOIN %3 s ON s.codpersona = a.codpersona"
                                  " WHERE a.fecha >= ? AND a.fecha <= ? AND a.control <> 'XX'")
                       .arg(kStagedPunches, kPunchColumns, kStagedParts),
                   period);
    return !m_db.lastFailed();
}

std::optional<QList<PeriodPunch>> PeriodStore::stagedPunches(int part)
{
    // The work table alone, through its key: the punch table is not read again.
    return punchRows(QStringLiteral("SELECT %1 FROM %2 a WHERE a.part = ? ORDER BY a.part, a.fecha, a.hora, a.codpersona")
                         .arg(kPunchColumns, kStagedPunches),
                     {part});
}

void PeriodStore::dropStagedPunches()
{
    m_db.QueryDATA(QStringLiteral("DROP TEMPORARY TABLE IF EXISTS %1, %2").arg(kStagedPunches, kStagedParts));
}

std::optional<QList<PeriodPunch>> PeriodStore::punchRows(const QString &sql, const QVariantList &params)
{
    // Each row is made into its punch as it is read, in the order of kPunchColumns.
    QList<PeriodPunch> out;
    const bool read = m_db.QueryEACH(sql, params, [&out](const RowValues &r) {
        if (out.isEmpty() && r.resultSize() > 0)
            out.reserve(r.resultSize());
        PeriodPunch p;
        p.codsoc = r.text(0);
        p.person = r.text(1);
        p.date = r.date(2);
        p.time = r.text(3);
        p.ordinal = r.integer(4);
        p.type = r.text(5);
        p.rosterFlag = r.text(6);
        p.name = r.text(7);
        p.state = r.text(8);
        p.terminal = r.text(9);
        out.append(std::move(p));
    });
    if (!read)
        return std::nullopt;
    return out;
}

std::optional<QStringList> PeriodStore::items(const QString &sql)
{
    const Rows rows = m_db.QuerySELECT(sql);
    if (m_db.lastFailed())
        return std::nullopt;
    QStringList out;
    for (const QVariantList &r : rows)
        out.append(valueText(r.value(1)).left(25) + QStringLiteral("   ")
                   + valueText(r.value(0)).leftJustified(5, QLatin1Char(' ')));
    return out;
}

std::optional<QStringList> PeriodStore::companyItems()
{
    return items(QStringLiteral("SELECT gpempresa, gprazonsoc FROM gpempres"));
}

std::optional<QStringList> PeriodStore::groupItems()
{
    return items(QStringLiteral("SELECT gpgrupo, gpdesgrup FROM gpgrupo"));
}

std::optional<QStringList> PeriodStore::optionItems()
{
    return items(QStringLiteral("SELECT gpopcion, gpdesopc1 FROM gpopcion"));
}

bool PeriodStore::transactional()
{
    if (!m_transactional) {
        const QVariant engine = m_db.QueryVALUE(QStringLiteral(
            "SELECT ENGINE FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'bpdata'"));
        if (m_db.lastFailed())
            return false; // asked again next time
        m_transactional = engine.toString().compare(QLatin1String("InnoDB"), Qt::CaseInsensitive) == 0;
    }
    return *m_transactional;
}

bool PeriodStore::insertRows(const char *verb, const RowTexts &rows)
{
    if (rows.isEmpty())
        return true;
    const QString sql = QStringLiteral("%1 INTO bpdata (%2) VALUES %3")
                            .arg(QLatin1String(verb), bpdataColumns().join(QLatin1Char(',')), rowPlaceholders());
    return m_db.QueryBULK(sql, rows);
}

bool PeriodStore::deleteRange(const QStringList &employees, const QDate &first, const QDate &last)
{
    QVariantList params;
    params.reserve(employees.size() + 2);
    QStringList marks;
    for (const QString &e : employees) {
        params.append(e);
        marks.append(QStringLiteral("?"));
    }
    params.append(sqlDate(first));
    params.append(sqlDate(last));
    m_db.QueryDATA(QStringLiteral("DELETE FROM bpdata WHERE codigo IN (%1) AND fecha >= ? AND fecha <= ?")
                       .arg(marks.join(QLatin1Char(','))),
                   params);
    return !m_db.lastFailed();
}

bool PeriodStore::replaceDaysOf(const QStringList &employees, const QDate &first, const QDate &last,
                                const QList<DayRow> &rows)
{
    return replaceDaysOf(employees, first, last, dayRowTexts(rows));
}

bool PeriodStore::replaceDaysOf(const QStringList &employees, const QDate &first, const QDate &last,
                                const RowTexts &newRows)
{
    if (employees.isEmpty())
        return true;
    // Tried again whole where another transaction held the days, or a cluster changed its view.
    return m_db.transaction([&] {
        if (!m_db.begin())
            return false;
        if (!deleteRange(employees, first, last) || !insertRows("INSERT", newRows)) {
            m_db.rollback();
            return false;
        }
        return m_db.commit();
    });
}

bool PeriodStore::replaceDays(const QString &employee, const QDate &first, const QDate &last,
                              const QList<DayRow> &rows)
{
    if (transactional())
        return replaceDaysOf({employee}, first, last, rows);
    // Without transactions: the new rows replace the old ones of their days first; only
    // then are the days of the range that got no new row removed.
    if (!rows.isEmpty() && !insertRows("REPLACE", dayRowTexts(rows)))
        return false;
    QString sql = QStringLiteral("DELETE FROM bpdata WHERE codigo = ? AND fecha >= ? AND fecha <= ?");
    QVariantList params = {employee, sqlDate(first), sqlDate(last)};
    if (!rows.isEmpty()) {
        sql += QStringLiteral(" AND fecha > ?");
        params.append(sqlDate(rows.last().day));
    }
    m_db.QueryDATA(sql, params);
    return !m_db.lastFailed();
}

} // namespace velmor
