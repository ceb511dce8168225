/*
 * Writes a list of punches to one work table and reads it back, matching values to columns by
 * position when saving and by name when loading.
 */
#include "PunchWorkFile.h"

#include "worktables/RowFields.h"
#include "worktables/WorkTables.h"

#include <QFile>

namespace velmor::PunchWorkFile {

namespace {
// save() lists its values in this same order; a column added or moved here must be added or moved
// there too, or values land in the wrong field.
const QStringList kColumns{"CODSOC", "FECHA",   "NOMBRE",   "APELLIDOS", "HORA",     "ACCESO",  "TIPO",  "ESTADO",
                           "ARCHIVO", "CODPERSONA", "AEMPRESA", "AGRUPO", "CONTROL", "CMODIF", "INCIDENCIA"};

QString path()
{
    return workTablePath(QString::fromLatin1(kName));
}
} // namespace

bool exists()
{
    return QFile::exists(path());
}

// A file that is not there counts as removed; false means it exists and could not be deleted.
bool remove()
{
    return !exists() || QFile::remove(path());
}

bool save(const QList<WorkPunch> &rows, QString *error)
{
    QList<QVariantList> values;
    values.reserve(rows.size());
    for (const WorkPunch &r : rows)
        values.append({r.codsoc, r.fecha, r.nombre, r.apellidos, r.hora, r.acceso, r.tipo, r.estado, r.archivo,
                       r.codpersona, r.aempresa, r.agrupo, r.control, r.cmodif, r.incidencia});
    return FCARGADATA(values, QStringLiteral("ASISTE"), QString::fromLatin1(kName), kColumns, error);
}

std::optional<QList<WorkPunch>> load(QString *error)
{
    const auto table = readWorkTable(QString::fromLatin1(kName), error);
    // A failed read is told apart from an empty table: nullopt here, an empty list there.
    if (!table)
        return std::nullopt;
    const RowFields f(table->names);
    QList<WorkPunch> out;
    out.reserve(table->rows.size());
    for (const QVariantList &r : table->rows) {
        auto t = [&](const char *name) { return f.text(r, QString::fromLatin1(name)).trimmed(); };
        WorkPunch p{t("CODSOC"),     f.date(r, QStringLiteral("FECHA")), t("NOMBRE"), t("APELLIDOS"), t("HORA"),
                    t("ACCESO"),     t("TIPO"), t("ESTADO"), t("ARCHIVO"), t("CODPERSONA"), t("AEMPRESA"),
                    t("AGRUPO"),     t("CONTROL"), t("CMODIF"), t("INCIDENCIA")};
        out.append(p);
    }
    return out;
}

} // namespace velmor::PunchWorkFile
