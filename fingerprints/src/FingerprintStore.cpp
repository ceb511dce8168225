/*
 * Reads and writes fingerprint templates, terminals and staff through the shared TModulo, turning
 * result rows into the structs and lists the forms use. Fields are picked by position, so the
 * column order of each SELECT has to agree with the code that unpacks it. Most reads ask
 * lastFailed() straight after the statement, because an empty result alone does not tell a failure
 * from a table without matches. Codes go through codeText() while descriptive texts are trimmed.
 */
#include "FingerprintStore.h"

#include "db/TModulo.h"
#include "operators/StaffVisibility.h"
#include "worktables/CodeKey.h"

namespace velmor {

namespace {

QString text(const QVariant &v)
{
    return v.toString();
}

// Expects the columns number, name, type, IP and family in that order, which is also the field
// order of FingerTerminal; both terminal queries select them so.
FingerTerminal terminalOf(const QVariantList &r)
{
    return {text(r.value(0)).trimmed(), text(r.value(1)).trimmed(), text(r.value(2)).trimmed(),
            text(r.value(3)).trimmed(), text(r.value(4)).trimmed()};
}

// Marks the staff columns that hold codes, which staffRows() passes through codeText() instead of
// trimming.
bool isStaffCode(int column)
{
    using namespace fingerstaff;
    return column == Codigo || column == Dni || column == Empresa || column == Grupo || column == Opcion
           || column == Horario;
}

// Turns a zero date such as "0000-00-00" into an empty string and cuts others to their first ten
// characters, so "1990-05-17 00:00:00" becomes "1990-05-17".
QString dateText(const QVariant &v)
{
    const QString s = v.toString();
    return s.startsWith(QLatin1String("0000")) ? QString() : s.left(10);
}

} // namespace

QString terminalUser(const QString &code)
{
    QString user = code.trimmed();
    // Stops at one character, so "00000123" becomes "123" and "0000" becomes "0", which the return
    // below turns into an empty string: a code of zeros only names no user.
    while (user.size() > 1 && user.startsWith(QLatin1Char('0')))
        user.remove(0, 1);
    return user == QLatin1String("0") ? QString() : user;
}

std::optional<QList<FingerTerminal>> FingerprintStore::terminals()
{
    const Rows rows =
        m_db.QuerySELECT(QStringLiteral("SELECT zfnumero, zfnombre, zftipo, zfip, zfcom FROM zfreloj ORDER BY zfnumero"));
    if (m_db.lastFailed())
        return std::nullopt;
    QList<FingerTerminal> out;
    for (const QVariantList &r : rows)
        out.append(terminalOf(r));
    return out;
}

std::optional<FingerTerminal> FingerprintStore::terminal(int number, bool *ok)
{
    // The number is compared as text padded to three digits, so 7 looks for "007".
    const Rows rows = m_db.QuerySELECT(
        QStringLiteral("SELECT zfnumero, zfnombre, zftipo, zfip, zfcom FROM zfreloj WHERE zfnumero = ?"),
        {QStringLiteral("%1").arg(number, 3, 10, QLatin1Char('0'))});
    // Set before the row is looked at: an empty optional with ok true means that there is no such
    // terminal, with ok false that the query failed.
    if (ok)
        *ok = !m_db.lastFailed();
    if (rows.isEmpty())
        return std::nullopt;
    return terminalOf(rows.first());
}

std::optional<int> FingerprintStore::fingerprintCount(const QString &code)
{
    const QVariant n = m_db.QueryVALUE(QStringLiteral("SELECT COUNT(*) FROM hphuella WHERE codperson = ?"), {code});
    if (m_db.lastFailed())
        return std::nullopt;
    return n.toInt();
}

QList<FingerRow> FingerprintStore::rows(const QString &code, const QString &family, const QString &dni)
{
    QString statement = QStringLiteral(
        "SELECT codperson, dniperson, ndedo, hstring, zfcom FROM hphuella WHERE codperson = ? AND zfcom = ?");
    QVariantList params{code, family};
    // Tests for null, not for empty: the default argument leaves the DNI out of the filter, while
    // an empty but non-null string looks for rows whose DNI is empty.
    if (!dni.isNull()) {
        statement += QStringLiteral(" AND dniperson = ?");
        params << dni;
    }
    // The finger is cast to a number for sorting, since as text "15" would come before "2".
    statement += QStringLiteral(" ORDER BY CAST(ndedo AS UNSIGNED)");
    QList<FingerRow> out;
    // A failed statement is not reported here; the caller gets an empty list, just as for an
    // employee without templates.
    for (const QVariantList &r : m_db.QuerySELECT(statement, params))
        out.append({codeText(text(r.value(0))), codeText(text(r.value(1))), text(r.value(2)).trimmed(),
                    QString::fromLatin1(r.value(3).toByteArray()), text(r.value(4)).trimmed()});
    return out;
}

bool FingerprintStore::rewritten(bool changed) const
{
    // A row that holds these values already is stored, though the server changed nothing
    // (and the main program's QueryDATA says false then); only a statement that failed is not.
    return changed || !m_db.lastFailed();
}

// Code, finger and family identify the row; the DNI is not part of that key and is overwritten
// along with the template. The count decides between UPDATE and INSERT, and if it cannot be read
// nothing is written.
bool FingerprintStore::storeTemplate(const FingerRow &row)
{
    const QVariant exists = m_db.QueryVALUE(
        QStringLiteral("SELECT COUNT(*) FROM hphuella WHERE codperson = ? AND ndedo = ? AND zfcom = ?"),
        {row.code, row.finger, row.family});
    if (m_db.lastFailed())
        return false;
    // Stored as Latin-1 bytes, which rows() reads back the same way.
    const QByteArray data = row.text.toLatin1();
    if (exists.toInt() > 0)
        return rewritten(m_db.QueryDATA(
            QStringLiteral("UPDATE hphuella SET dniperson = ?, hstring = ? WHERE codperson = ? AND ndedo = ? AND zfcom = ?"),
            {row.dni, data, row.code, row.finger, row.family}));
    // An insert has to add a row, so its result counts as it is, without the allowance rewritten()
    // makes for an unchanged row.
    return m_db.QueryDATA(
        QStringLiteral("INSERT INTO hphuella (codperson, dniperson, ndedo, hstring, zfcom) VALUES (?, ?, ?, ?, ?)"),
        {row.code, row.dni, row.finger, data, row.family});
}

bool FingerprintStore::setCard(const QString &code, const QString &card)
{
    // Goes through rewritten() so that saving the card number the employee already has counts as
    // success. A code that matches no employee also returns true, as the statement itself did not
    // fail.
    return rewritten(m_db.QueryDATA(QStringLiteral("UPDATE personal SET rfnumero = ? WHERE codperson = ?"), {card, code}));
}

std::optional<QList<QVariantList>> FingerprintStore::staffRows(const StaffVisibility &visibility)
{
    // One row per employee: the fingerprint mark asks whether any template row exists
    // instead of joining them all.
    const Rows rows = m_db.QuerySELECT(QStringLiteral(
        "SELECT p.codperson, p.nomperson, p.dniperson, p.fotocheck, p.gpempresa, p.gpgrupo, p.gpopcional,"
        " p.horario,"
        " CASE p.tipotrab WHEN 'O' THEN 'OBRERO' WHEN 'E' THEN 'Empleado' WHEN 'D' THEN 'Designado'"
        " ELSE '' END,"
        " IF(EXISTS(SELECT 1 FROM hphuella h WHERE h.codperson = p.codperson), 'OK', 'XX'),"
        " p.dirperson, CAST(p.fechanac AS CHAR), p.telefono1, p.telefono2, p.mail, p.cusspp, p.autogenera,"
        " p.cargperson,"
        " IFNULL(r.ingreso1, '--:-- '), IFNULL(r.salida1, '--:-- '), IFNULL(r.ingreso3, '--:-- '),"
        " IFNULL(r.salida3, '--:-- '),"
        " p.referencia, p.dirrefer, IFNULL(g.gpdesgrup, ''), IFNULL(o.gpdesopc1, ''), CAST(p.fechaing AS CHAR)"
        " FROM personal p"
        " LEFT JOIN gpgrupo g ON g.gpgrupo = p.gpgrupo"
        " LEFT JOIN gpopcion o ON o.gpopcion = p.gpopcional"
        " LEFT JOIN horario r ON r.codhorario = p.horario"
        " ORDER BY p.nomperson, p.codperson"));
    if (m_db.lastFailed())
        return std::nullopt;
    QList<QVariantList> out;
    // Each row is taken by value because its fields are rewritten below.
    for (QVariantList r : rows) {
        // The rule sees the codes as the database returned them, before any conversion, and a
        // hidden employee is left out entirely.
        if (!visibility.isVisible(text(r.value(fingerstaff::Empresa)), text(r.value(fingerstaff::Grupo)),
                                  text(r.value(fingerstaff::Opcion))))
            continue;
        // The codes as stored (the enrolment forms file templates under the code handed
        // over); the texts shown without their blanks.
        for (int i = 0; i < r.size(); ++i)
            if (isStaffCode(i))
                r[i] = codeText(text(r.at(i)));
            else if (i < fingerstaff::Ingreso1 || i > fingerstaff::Salida3)
                r[i] = text(r.at(i)).trimmed();
        // Indexes 18 to 21, the schedule times, were left untouched above and keep the trailing
        // blank of "--:-- ". The two dates are shortened last, from text that is already trimmed.
        r[fingerstaff::FechaNac] = dateText(r.value(fingerstaff::FechaNac));
        r[fingerstaff::FechaIng] = dateText(r.value(fingerstaff::FechaIng));
        out.append(r);
    }
    return out;
}

// Takes no visibility rule, unlike staffRows(): every employee with activo = 'S' is returned. The
// SELECT lists its columns in the field order of PushEmployee.
std::optional<QList<PushEmployee>> FingerprintStore::activeEmployees()
{
    const Rows rows = m_db.QuerySELECT(QStringLiteral(
        "SELECT codperson, nomperson, dniperson, gpempresa, gpgrupo, rfnumero, gpopcional FROM personal"
        " WHERE activo = 'S' ORDER BY nomperson, codperson"));
    if (m_db.lastFailed())
        return std::nullopt;
    QList<PushEmployee> out;
    for (const QVariantList &r : rows)
        out.append({codeText(text(r.value(0))), text(r.value(1)).trimmed(), codeText(text(r.value(2))),
                    codeText(text(r.value(3))), codeText(text(r.value(4))), text(r.value(5)).trimmed(),
                    codeText(text(r.value(6)))});
    return out;
}

} // namespace velmor
