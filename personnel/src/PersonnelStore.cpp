/*
 * Reads and writes the personnel tables through one shared TModulo connection, turning SQL rows
 * into records, lists or plain values. Statements take their values as bound parameters, while
 * column lists are spliced in from fixed lists in this code. Those lists also fix the position of
 * each value in a row, so a list, its parameters and the code that reads the row must change
 * together. Several methods ask m_db.lastFailed() right after a statement, because an empty or
 * zero result alone does not tell "no data" from "query failed". Saving an employee runs three
 * dependent writes in one transaction, and their order matters.
 */
#include "PersonnelStore.h"

#include "db/TModulo.h"

#include <QRegularExpression>

namespace velmor {

namespace {

// A NULL column reads as an empty string, and so does a position past the end of the row, since
// QList::value() then gives an invalid QVariant. Callers therefore cannot tell NULL from ''.
QString text(const QVariant &v)
{
    return v.toString();
}

// Dates are read as text so a zero date comes back as an invalid date, not as an error.
QDate dateOf(const QVariant &v)
{
    // A driver may still hand over a real date, which is taken as it is and skips the text parsing
    // below.
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    // The first ten characters drop a time part: "2024-03-05 00:00:00" becomes "2024-03-05". NULL
    // gives an empty string and "0000-00-00" has no month 0, so both end as an invalid QDate.
    return QDate::fromString(v.toString().left(10), Qt::ISODate);
}

// The counterpart of dateOf(): an invalid date is written as the zero date, which reads back as
// invalid, so an unset date survives loading and saving.
QVariant dateParam(const QDate &d)
{
    return d.isValid() ? d.toString(Qt::ISODate) : QStringLiteral("0000-00-00");
}

// Builds the placeholder list for a statement with n values: marks(3) gives "?,?,?". Zero gives an
// empty string, which would leave "IN ()" as broken SQL, so callers must pass at least 1.
QString marks(int n)
{
    QString out;
    for (int i = 0; i < n; ++i)
        out += i ? QStringLiteral(",?") : QStringLiteral("?");
    return out;
}

// The personal columns the edit form writes, in the order of employeeParams().
const QStringList &employeeColumns()
{
    // 35 names. employee() reads them back by position and writeEmployee() binds them by position,
    // so a column added or moved here must be added or moved at the same place in employeeParams()
    // and in the assignments of employee().
    static const QStringList columns = {
        "dniperson", "clavereloj", "nomperson", "dirperson", "adiperson", "fotocheck", "rfnumero", "rucperson",
        "lmven",     "fechanac",   "telefono1", "telefono2", "fax",       "estado",    "sexo",     "referencia",
        "dirrefer",  "dirpadre",   "mail",      "contugue",  "sueldo",    "modalidad", "activo",   "cusspp",
        "autogenera", "gpempresa", "gpgrupo",   "gpopcional", "horario",  "cargperson", "supervisor", "fechaing",
        "fecharet",  "tipotrab",   "seguro"};
    return columns;
}

// The values are bound by position, so a swapped pair would go into the wrong columns without an
// SQL error as long as the types fit. codperson is left out because its place differs: first in
// the INSERT, last in the UPDATE.
QVariantList employeeParams(const EmployeeRecord &r)
{
    // Two values are changed on the way out. The salary is rounded to a whole number, so 1250.6 is
    // stored as 1251, and the supervisor is cut to kSupervisorLength characters.
    return {r.dniperson,  r.clavereloj, r.nomperson,  r.dirperson,  r.adiperson, r.fotocheck,
            r.rfnumero,   r.rucperson,  r.lmven,      dateParam(r.fechanac), r.telefono1, r.telefono2,
            r.fax,        r.estado,     r.sexo,       r.referencia, r.dirrefer,  r.dirpadre,
            r.mail,       r.contugue,   qRound64(r.sueldo), r.modalidad, r.activo, r.cusspp,
            r.autogenera, r.gpempresa,  r.gpgrupo,    r.gpopcional, r.horario,   r.cargperson,
            r.supervisor.left(kSupervisorLength), dateParam(r.fechaing), dateParam(r.fecharet), r.tipotrab,
            r.seguro};
}

} // namespace

// The select list must keep the order of staff::Value, by which rows are indexed: codperson is 0,
// the fingerprint mark 9, activo 27. The left joins keep employees whose group, option or schedule
// has no catalogue row; the IFNULL texts then fill those places. A tipotrab other than O, E or D
// passes through unchanged.
QString PersonnelStore::staffStatement()
{
    // One row per employee: the fingerprint mark asks whether any template row exists
    // instead of joining them all.
    return QStringLiteral(
        "SELECT p.codperson, p.nomperson, p.dniperson, p.fotocheck, p.gpempresa, p.gpgrupo, p.gpopcional,"
        " p.horario,"
        " CASE p.tipotrab WHEN 'O' THEN 'OBRERO' WHEN 'E' THEN 'Empleado' WHEN 'D' THEN 'Designado'"
        " ELSE p.tipotrab END,"
        " IF(EXISTS(SELECT 1 FROM hphuella h WHERE h.codperson = p.codperson), 'OK', 'XX'),"
        " p.dirperson, CAST(p.fechanac AS CHAR), p.telefono1, p.telefono2, p.mail, p.cusspp, p.autogenera,"
        " p.cargperson,"
        " IFNULL(r.ingreso1, '--:-- '), IFNULL(r.salida1, '--:-- '), IFNULL(r.ingreso3, '--:-- '),"
        " IFNULL(r.salida3, '--:-- '),"
        " p.referencia, p.dirrefer, IFNULL(g.gpdesgrup, '   '), IFNULL(o.gpdesopc1, '   '),"
        " CAST(p.fechaing AS CHAR), p.activo"
        " FROM personal p"
        " LEFT JOIN gpgrupo g ON g.gpgrupo = p.gpgrupo"
        " LEFT JOIN gpopcion o ON o.gpopcion = p.gpopcional"
        " LEFT JOIN horario r ON r.codhorario = p.horario"
        " ORDER BY p.nomperson, p.codperson");
}

// An empty list can mean an empty table or a failed statement, so a caller that must tell them
// apart has to pass `ok`.
QList<QVariantList> PersonnelStore::staffRows(bool *ok)
{
    QList<QVariantList> rows = m_db.QuerySELECT(staffStatement());
    if (ok)
        *ok = !m_db.lastFailed();
    // The two dates arrive as text from the CASTs and are replaced in place by QDate values,
    // invalid for zero or NULL dates. The other 26 values stay as the driver delivered them.
    for (QVariantList &r : rows) {
        r[staff::FechaNac] = dateOf(r.at(staff::FechaNac));
        r[staff::FechaIng] = dateOf(r.at(staff::FechaIng));
    }
    return rows;
}

// The photo counts as present when exactly one row exists and its image is not NULL. An empty but
// non-NULL image still comes back as a value, holding an empty array.
std::optional<QByteArray> PersonnelStore::photo(const QString &code)
{
    const Rows rows = m_db.QuerySELECT(QStringLiteral("SELECT fimagen FROM fpersonal WHERE codperson = ?"), {code});
    if (rows.size() != 1 || rows.first().value(0).isNull())
        return std::nullopt;
    return rows.first().value(0).toByteArray();
}

// Fetches in blocks of 500 codes to bound the number of placeholders per statement: 1200 codes
// take three queries of 500, 500 and 200. An empty list runs no query, so marks() is not called
// with 0. The result is sorted by code within a block, not across blocks, and codes without a
// photo row are missing from it, so match entries by code and not by position.
QList<StoredPhoto> PersonnelStore::photos(const QStringList &codes)
{
    QList<StoredPhoto> out;
    constexpr int kChunk = 500;
    for (qsizetype at = 0; at < codes.size(); at += kChunk) {
        const QStringList part = codes.mid(at, kChunk);
        QVariantList params;
        for (const QString &c : part)
            params << c;
        const Rows rows = m_db.QuerySELECT(
            QStringLiteral("SELECT codperson, fimagen FROM fpersonal WHERE codperson IN (%1) ORDER BY codperson")
                .arg(marks(part.size())),
            params);
        // Unlike photo(), a row with a NULL image is kept here, with an empty byte array as its
        // text.
        for (const QVariantList &r : rows)
            out.append({text(r.value(0)), r.value(1).toByteArray()});
    }
    return out;
}

// An empty list means that no processed day was found, while nullopt means that the statement
// failed.
std::optional<QList<RevisionDay>> PersonnelStore::revisionDays(const QString &code, const QDate &start,
                                                               const QDate &end)
{
    // BETWEEN includes both ends and the upper bound is one day after `end`: a request for 1 to 7
    // June also returns 8 June. revisionRows() stops at `end`, so the two differ by that day for
    // the same arguments. observaci stands between marca2 and marca3 in the select list, and the
    // positions read below follow that.
    const Rows rows = m_db.QuerySELECT(
        QStringLiteral("SELECT dia, CAST(fecha AS CHAR), marca1, marca2, observaci, marca3, marca4, marca5, marca6"
                       " FROM bpdata WHERE codigo = ? AND fecha BETWEEN ? AND ? ORDER BY fecha"),
        {code, start.toString(Qt::ISODate), end.addDays(1).toString(Qt::ISODate)});
    if (m_db.lastFailed())
        return std::nullopt;
    QList<RevisionDay> days;
    for (const QVariantList &r : rows) {
        RevisionDay d;
        d.dia = text(r.value(0));
        d.fecha = dateOf(r.value(1));
        // Without this test the day number would have to come from an invalid date; such a day
        // gets an empty string and stays in the list.
        d.diaMes = d.fecha.isValid() ? d.fecha.toString(QStringLiteral("dd")) : QString();
        d.marca1 = text(r.value(2));
        d.marca2 = text(r.value(3));
        d.observaci = text(r.value(4));
        d.marca3 = text(r.value(5));
        d.marca4 = text(r.value(6));
        d.marca5 = text(r.value(7));
        d.marca6 = text(r.value(8));
        days.append(d);
    }
    return days;
}

// The three entry and exit pairs of one processed day, in the order of the DayProgramme fields. If
// several rows match, the first one counts.
std::optional<DayProgramme> PersonnelStore::dayProgramme(const QString &code, const QDate &date)
{
    const Rows rows = m_db.QuerySELECT(
        QStringLiteral("SELECT ing1, sal1, ing2, sal2, ing3, sal3 FROM bpdata WHERE codigo = ? AND fecha = ?"),
        {code, date.toString(Qt::ISODate)});
    if (rows.isEmpty())
        return std::nullopt;
    const QVariantList &r = rows.first();
    return DayProgramme{text(r.value(0)), text(r.value(1)), text(r.value(2)),
                        text(r.value(3)), text(r.value(4)), text(r.value(5))};
}

// The key column is named codpersona in asiste, as in incidencia, but codperson in personal,
// fpersonal and nivelpersonal.
int PersonnelStore::punchCount(const QString &code)
{
    return m_db.QueryVALUE(QStringLiteral("SELECT COUNT(*) FROM asiste WHERE codpersona = ?"), {code}).toInt();
}

// Removes just the personal row. The photo has its own call, deletePhoto(), and rows in
// nivelpersonal stay behind; writeMembership() allows for them when the code is used again.
bool PersonnelStore::deleteEmployee(const QString &code)
{
    return m_db.QueryDATA(QStringLiteral("DELETE FROM personal WHERE codperson = ?"), {code});
}

// Counts rows whatever they hold, so this can be true where photo() returns nothing because the
// image is NULL.
bool PersonnelStore::hasPhotoRow(const QString &code)
{
    return m_db.QueryVALUE(QStringLiteral("SELECT COUNT(*) FROM fpersonal WHERE codperson = ?"), {code}).toInt() > 0;
}

bool PersonnelStore::deletePhoto(const QString &code)
{
    return m_db.QueryDATA(QStringLiteral("DELETE FROM fpersonal WHERE codperson = ?"), {code});
}

// `found` separates an unknown company from one whose stored name is empty, as both return an
// empty string.
QString PersonnelStore::companyName(const QString &empresa, bool *found)
{
    const Rows rows =
        m_db.QuerySELECT(QStringLiteral("SELECT gprazonsoc FROM gpempres WHERE gpempresa = ?"), {empresa});
    if (found)
        *found = !rows.isEmpty();
    return rows.isEmpty() ? QString() : text(rows.first().value(0));
}

// Works like companyName(), with `found` telling an unknown group from one with an empty
// description.
QString PersonnelStore::groupName(const QString &grupo, bool *found)
{
    const Rows rows =
        m_db.QuerySELECT(QStringLiteral("SELECT gpdesgrup FROM gpgrupo WHERE gpgrupo = ?"), {grupo});
    if (found)
        *found = !rows.isEmpty();
    return rows.isEmpty() ? QString() : text(rows.first().value(0));
}

// An unknown company gives three empty strings, so the result can be used without a check.
AnalysisCompany PersonnelStore::company(const QString &empresa)
{
    const Rows rows = m_db.QuerySELECT(
        QStringLiteral("SELECT gprazonsoc, gperuc, gpdireccio FROM gpempres WHERE gpempresa = ?"), {empresa});
    if (rows.isEmpty())
        return {};
    return {text(rows.first().value(0)), text(rows.first().value(1)), text(rows.first().value(2))};
}

// Both end dates are included, and notes of the same day are ordered by hora.
QList<AnalysisNote> PersonnelStore::notes(const QString &code, const QDate &start, const QDate &end)
{
    const Rows rows = m_db.QuerySELECT(
        QStringLiteral("SELECT CAST(fecha AS CHAR), hora, descripcio, operador FROM incidencia"
                       " WHERE codpersona = ? AND fecha BETWEEN ? AND ? ORDER BY fecha, hora"),
        {code, start.toString(Qt::ISODate), end.toString(Qt::ISODate)});
    QList<AnalysisNote> out;
    for (const QVariantList &r : rows)
        out.append({dateOf(r.value(0)), text(r.value(1)), text(r.value(2)), text(r.value(3))});
    return out;
}

// A failed count converts to 0 and so looks like a free code. Before relying on a false result,
// check `ok`, as save() does.
bool PersonnelStore::codeExists(const QString &code, bool *ok)
{
    const QVariant n = m_db.QueryVALUE(QStringLiteral("SELECT COUNT(*) FROM personal WHERE codperson = ?"), {code});
    if (ok)
        *ok = !m_db.lastFailed();
    return n.toInt() > 0;
}

// The cast makes the comparison numeric: as text "9" would rank above "10". MAX over an empty
// table is NULL, which becomes nullopt, and `ok` tells this from a failed statement.
std::optional<qlonglong> PersonnelStore::highestCode(bool *ok)
{
    const QVariant v = m_db.QueryVALUE(QStringLiteral("SELECT MAX(CAST(codperson AS UNSIGNED)) FROM personal"));
    if (ok)
        *ok = !m_db.lastFailed();
    if (v.isNull() || !v.isValid())
        return std::nullopt;
    return v.toLongLong();
}

std::optional<EmployeeRecord> PersonnelStore::employee(const QString &code)
{
    // The list is copied first because replaceInStrings() changes it in place and the shared
    // static list must stay as it is. The pattern wraps fechanac, fechaing and fecharet in
    // CAST(... AS CHAR) for dateOf(), without moving them.
    const Rows rows = m_db.QuerySELECT(
        QStringLiteral("SELECT codperson, %1 FROM personal WHERE codperson = ?")
            .arg(QStringList(employeeColumns())
                     .replaceInStrings(QRegularExpression(QStringLiteral("^(fecha\\w+)$")),
                                       QStringLiteral("CAST(\\1 AS CHAR)"))
                     .join(QLatin1Char(','))),
        {code});
    if (rows.isEmpty())
        return std::nullopt;
    const QVariantList &v = rows.first();
    int i = 0;
    // Each call moves one column on, so the assignments below must follow the select list exactly:
    // codperson, then employeeColumns(). One dropped or swapped line shifts the fields after it
    // without an error.
    auto next = [&] { return v.value(i++); };
    EmployeeRecord r;
    r.codperson = text(next());
    r.dniperson = text(next());
    r.clavereloj = text(next());
    r.nomperson = text(next());
    r.dirperson = text(next());
    r.adiperson = text(next());
    r.fotocheck = text(next());
    r.rfnumero = text(next());
    r.rucperson = text(next());
    r.lmven = text(next());
    r.fechanac = dateOf(next());
    r.telefono1 = text(next());
    r.telefono2 = text(next());
    r.fax = text(next());
    r.estado = text(next());
    r.sexo = text(next());
    r.referencia = text(next());
    r.dirrefer = text(next());
    r.dirpadre = text(next());
    r.mail = text(next());
    r.contugue = text(next());
    r.sueldo = next().toDouble();
    r.modalidad = text(next());
    r.activo = text(next());
    r.cusspp = text(next());
    r.autogenera = text(next());
    r.gpempresa = text(next());
    r.gpgrupo = text(next());
    r.gpopcional = text(next());
    r.horario = text(next());
    r.cargperson = text(next());
    r.supervisor = text(next());
    r.fechaing = dateOf(next());
    r.fecharet = dateOf(next());
    r.tipotrab = text(next());
    r.seguro = text(next());
    return r;
}

// An empty list is also what an empty table gives, so `ok` is needed to recognise a failure. The
// four columns fill ScheduleChoice by position.
QList<ScheduleChoice> PersonnelStore::schedules(bool *ok)
{
    const Rows rows =
        m_db.QuerySELECT(QStringLiteral("SELECT codhorario, ingreso1, thorario, descanso FROM horario ORDER BY codhorario"));
    if (ok)
        *ok = !m_db.lastFailed();
    QList<ScheduleChoice> out;
    for (const QVariantList &r : rows)
        out.append({text(r.value(0)), text(r.value(1)), text(r.value(2)), text(r.value(3))});
    return out;
}

// An empty `photo` leaves the stored one as it is. The result separates a code already in use,
// which can happen only when adding, from other failures.
PersonnelStore::SaveResult PersonnelStore::save(const EmployeeRecord &record, bool adding, const QByteArray &photo)
{
    // Nothing has been opened when begin() fails, so this exit needs no rollback, unlike those
    // below.
    if (!m_db.begin())
        return SaveResult::Failed;
    if (adding) {
        bool ok = false;
        // The check runs inside the transaction, just before the writes. A failed check is
        // reported as Failed and not as CodeTaken, because the code may well be free.
        const bool taken = codeExists(record.codperson, &ok);
        if (!ok || taken) {
            m_db.rollback();
            return ok ? SaveResult::CodeTaken : SaveResult::Failed;
        }
    }
    // The order matters: writeMembership() reads the old company, option and group from personal,
    // and after writeEmployee() it would find the new ones there and miss the move. The || chain
    // stops at the first failure, and a failed commit is rolled back too.
    if (!writeMembership(record, adding) || !writeEmployee(record, adding) || !writePhoto(record, photo)
        || !m_db.commit()) {
        m_db.rollback();
        return SaveResult::Failed;
    }
    return SaveResult::Saved;
}

// Keeps the nivelpersonal row that mirrors the employee's own company, option and group in step
// with the record about to be saved. It collects three facts, lets membershipChange() choose
// between keeping, moving and inserting, and runs at most one write. Must run before
// writeEmployee().
bool PersonnelStore::writeMembership(const EmployeeRecord &record, bool adding)
{
    const QString code = record.codperson;
    auto tripleExists = [&](const QString &e, const QString &o, const QString &g, bool *ok) {
        const QVariant n = m_db.QueryVALUE(
            QStringLiteral("SELECT COUNT(*) FROM nivelpersonal WHERE codperson = ? AND gpempresa = ?"
                           " AND gpopcion = ? AND gpgrupo = ?"),
            {code, e, o, g});
        *ok = !m_db.lastFailed();
        return n.toInt() > 0;
    };
    bool ok = true;
    bool storedExists = false, oldExists = false, newExists = false;
    QString oldE, oldO, oldG;
    // For a new employee there is no stored triple to compare with, so the three flags stay false.
    if (!adding) {
        const Rows stored = m_db.QuerySELECT(
            QStringLiteral("SELECT gpempresa, gpopcional, gpgrupo FROM personal WHERE codperson = ?"), {code});
        if (m_db.lastFailed())
            return false;
        storedExists = !stored.isEmpty();
        if (storedExists) {
            oldE = text(stored.first().value(0));
            oldO = text(stored.first().value(1));
            oldG = text(stored.first().value(2));
            oldExists = tripleExists(oldE, oldO, oldG, &ok);
            if (!ok)
                return false;
        }
    }
    // Whether the new triple exists matters only when there is an old membership that could move.
    // If the triple did not change, this finds the same row again, so newExists is true.
    if (storedExists && oldExists) {
        newExists = tripleExists(record.gpempresa, record.gpopcional, record.gpgrupo, &ok);
        if (!ok)
            return false;
    }
    switch (membershipChange(storedExists, oldExists, newExists)) {
    case MembershipChange::Keep:
        return true;
    case MembershipChange::Move:
        // The WHERE names the whole old triple, so other memberships of the same employee are left
        // alone.
        m_db.QueryDATA(QStringLiteral("UPDATE nivelpersonal SET gpempresa = ?, gpopcion = ?, gpgrupo = ?"
                                      " WHERE codperson = ? AND gpempresa = ? AND gpopcion = ? AND gpgrupo = ?"),
                       {record.gpempresa, record.gpopcional, record.gpgrupo, code, oldE, oldO, oldG});
        return !m_db.lastFailed();
    case MembershipChange::Insert:
        // A membership left behind by a deleted employee of the same code is taken over.
        m_db.QueryDATA(QStringLiteral("INSERT IGNORE INTO nivelpersonal (codperson, gpempresa, gpopcion, gpgrupo)"
                                      " VALUES (?,?,?,?)"),
                       {code, record.gpempresa, record.gpopcional, record.gpgrupo});
        // INSERT IGNORE skips a duplicate row without an error, so success is judged by
        // lastFailed() and not by whether a row was added.
        return !m_db.lastFailed();
    }
    // Reached only by a value that no case handles; it makes save() roll back.
    return false;
}

// Inserts or updates the personal row from the same column list and parameters. On an update
// codperson appears only in the WHERE, so an existing employee's code does not change here.
bool PersonnelStore::writeEmployee(const EmployeeRecord &record, bool adding)
{
    const QStringList &columns = employeeColumns();
    QVariantList params = employeeParams(record);
    if (adding) {
        // The code goes in front to match "codperson,%1", which makes 36 values for the 35 columns
        // plus one placeholder.
        params.prepend(record.codperson);
        m_db.QueryDATA(QStringLiteral("INSERT INTO personal (codperson,%1) VALUES (%2)")
                           .arg(columns.join(QLatin1Char(',')), marks(columns.size() + 1)),
                       params);
    } else {
        QStringList sets;
        for (const QString &c : columns)
            sets << c + QStringLiteral(" = ?");
        // Here the code goes last, as the WHERE placeholder follows those of the SET list.
        params << record.codperson;
        m_db.QueryDATA(QStringLiteral("UPDATE personal SET %1 WHERE codperson = ?").arg(sets.join(QLatin1Char(','))),
                       params);
    }
    // MySQL can report zero changed rows when an UPDATE writes the values already stored, so the
    // check is for an error and not for a row count. Saving an unedited form thus succeeds.
    return !m_db.lastFailed();
}

// An empty photo means "no change" and not "delete", for which deletePhoto() exists. Otherwise the
// row is updated or inserted, depending on whether one exists.
bool PersonnelStore::writePhoto(const EmployeeRecord &record, const QByteArray &photo)
{
    if (photo.isEmpty())
        return true;
    const bool exists =
        m_db.QueryVALUE(QStringLiteral("SELECT COUNT(*) FROM fpersonal WHERE codperson = ?"), {record.codperson}).toInt()
        > 0;
    // A failed count reads as 0 and would lead to the INSERT, so the failure has to be caught
    // before choosing.
    if (m_db.lastFailed())
        return false;
    if (exists)
        m_db.QueryDATA(QStringLiteral("UPDATE fpersonal SET dniperson = ?, fimagen = ?, fmostra = 's' WHERE codperson = ?"),
                       {record.dniperson, photo, record.codperson});
    else
        m_db.QueryDATA(QStringLiteral("INSERT INTO fpersonal (codperson, dniperson, fimagen, fmostra) VALUES (?,?,?,'s')"),
                       {record.codperson, record.dniperson, photo});
    return !m_db.lastFailed();
}

// These names give the positions in a cardRow() result: codperson is 0 and autogenera 26. The
// company name follows at 27 and is not in this list.
const QStringList &PersonnelStore::cardColumns()
{
    static const QStringList columns = {
        "codperson", "nomperson", "dirperson", "rucperson", "dniperson", "telefono1", "telefono2",
        "fax",       "cargperson", "dirpadre", "referencia", "dirrefer", "adiperson", "activo",
        "fechaing",  "fecharet",  "fechanac",  "mail",      "horario",   "modalidad", "sueldo",
        "cusspp",    "gpempresa", "gpgrupo",   "gpopcional", "fotocheck", "autogenera"};
    return columns;
}

std::optional<QVariantList> PersonnelStore::cardRow(const QString &code)
{
    QStringList select;
    // The "p." prefix is required because gpempresa exists in both joined tables and would be
    // ambiguous without it. Columns starting with "fecha" are cast to text for dateOf().
    for (const QString &c : cardColumns())
        select << (c.startsWith(QLatin1String("fecha")) ? QStringLiteral("CAST(p.%1 AS CHAR)").arg(c)
                                                        : QStringLiteral("p.") + c);
    const Rows rows = m_db.QuerySELECT(QStringLiteral("SELECT %1, IFNULL(e.gprazonsoc, '') FROM personal p"
                                                      " LEFT JOIN gpempres e ON e.gpempresa = p.gpempresa"
                                                      " WHERE p.codperson = ?")
                                           .arg(select.join(QLatin1Char(','))),
                                       {code});
    if (rows.isEmpty())
        return std::nullopt;
    QVariantList row = rows.first();
    // The loop uses the same prefix test as the select list, so exactly the columns cast there
    // become QDate values. It ends before the company name.
    for (int i = 0; i < cardColumns().size(); ++i)
        if (cardColumns().at(i).startsWith(QLatin1String("fecha")))
            row[i] = dateOf(row.at(i));
    return row;
}

// Builds the 136 names once, on the first call. Their order is the column order of revisionRows(),
// so inserting a name shifts the positions after it.
const QStringList &PersonnelStore::revisionColumns()
{
    static const QStringList columns = [] {
        QStringList c = {"codigo", "dni", "nombre", "dia", "fecha", "ho", "entrada"};
        for (int i = 1; i <= 20; ++i)
            c << QStringLiteral("marca%1").arg(i);
        c << QStringList{"ing1",     "ing2",     "ing3",      "sal1",      "sal2",       "sal3",      "tar1",
                         "tar2",     "tar3",     "sala1",     "sala2",     "sala3",      "marcae",    "salida",
                         "tardanza", "demora",   "antes",     "horas",     "estado",     "diasextra", "horasextra",
                         "horalab",  "hed25",    "hed35",     "hed100",    "hend25",     "hend35",    "hen100"};
        // The name is the outer loop, giving codesc1, codesc2, codesc3, codsec1 and so on. The
        // later loop for 4 to 8 works the same way, so ing1 to ing3 and ing4 to ing8 are not
        // adjacent: look columns up by name.
        for (const char *p : {"codesc", "codsec", "codmat"})
            for (int i = 1; i <= 3; ++i)
                c << QStringLiteral("%1%2").arg(QLatin1String(p)).arg(i);
        c << QStringList{"descanso", "feriado", "descmedi", "vacacion", "falta",      "permiso",  "natalidad",
                         "suspension", "persingoc", "remunerab", "comision", "laborado", "observaci", "empresa",
                         "grupo",    "bploficial", "tft",     "tet",      "zfnumero",   "tmae",     "tmds",
                         "gestionesp", "horpersg", "horpercg", "horperco"};
        for (const char *p : {"ing", "sal", "tar", "sala", "codesc", "codsec", "codmat"})
            for (int i = 4; i <= 8; ++i)
                c << QStringLiteral("%1%2").arg(QLatin1String(p)).arg(i);
        c << QStringList{"shora", "sdia", "smes", "stot", "sdes", "trefrigerio", "limhorextr", "mantesentrada",
                         "horanoct", "calculohe", "sueldot", "comseguro"};
        return c;
    }();
    return columns;
}

// Returns the processed days in date order with both ends included. Rows line up with
// revisionColumns(), the pairing that AnalysisInput holds as `days` and `columns`.
QList<QVariantList> PersonnelStore::revisionRows(const QString &code, const QDate &start, const QDate &end)
{
    QStringList select = revisionColumns();
    // The CAST replaces the name at the same position, in a copy of the list, so the other columns
    // keep their places.
    select.replace(select.indexOf(QStringLiteral("fecha")), QStringLiteral("CAST(fecha AS CHAR)"));
    QList<QVariantList> rows = m_db.QuerySELECT(
        QStringLiteral("SELECT %1 FROM bpdata WHERE codigo = ? AND fecha BETWEEN ? AND ? ORDER BY fecha")
            .arg(select.join(QLatin1Char(','))),
        {code, start.toString(Qt::ISODate), end.toString(Qt::ISODate)});
    // Looked up in revisionColumns() because `select` no longer contains the plain name; there
    // indexOf() would give -1.
    const int fecha = revisionColumns().indexOf(QStringLiteral("fecha"));
    for (QVariantList &r : rows)
        r[fecha] = dateOf(r.at(fecha));
    return rows;
}

} // namespace velmor
