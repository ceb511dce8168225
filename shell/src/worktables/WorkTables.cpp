/*
 * Creates, fills and reads back dBase work tables whose structures are written below as compact
 * text. The text is parsed once into templates; FCARGADATA picks one by name, creates the file
 * from it and passes the rows to FCARGARDA, which maps columns to fields, converts the values and
 * appends them. readWorkTable goes the other way and returns names and rows together. Faults
 * travel back as false or an empty optional, with the reason in the caller's error text when one
 * is given.
 */
#include "worktables/WorkTables.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QSet>

namespace velmor {

namespace {

// Field lists as "NAME Tn" (character), "NAME D", "NAME L" and "NAME Nw,d", in the order
// in which row values are stored.
struct TemplateSource {
    const char *name;
    const char *fields;
};

// The order of the fields is part of the contract: values that arrive without a matching column
// name are stored by position, so a field moved or inserted here shifts the data of callers that
// pass no names.
const TemplateSource kTemplates[] = {
    {"ASISTE",
     "CODSOC C9, FECHA D, NOMBRE C30, APELLIDOS C8, HORA C8, ACCESO C1, TIPO C2, ESTADO C1, ARCHIVO C40, "
     "CODPERSONA C8, AEMPRESA C5, AGRUPO C5, CONTROL C2, CMODIF C1, INCIDENCIA C1, TAREO C1, EQUIPO C1, "
     "TIPOMARCA C1, TORDENAC N2"},
    {"TAREOS",
     "codperson C8, fecha D, operador C8, ing1 C5, sal1 C5, ing2 C5, sal2 C5, ing3 C5, sal3 C5, ing4 C5, "
     "sal4 C5, ing5 C5, sal5 C5, ing6 C5, sal6 C5, ing7 C5, sal7 C5, ing8 C5, sal8 C5, Horas C5, Horario C2, "
     "estado C1, codesc1 C5, codesc2 C5, codesc3 C5, codcic1 C5, codcic2 C5, codcic3 C5, codmat1 C6, "
     "codmat2 C6, codmat3 C6, codsec1 C5, codsec2 C5, codsec3 C5, tft C5, tet C5"},
    {"HORARIO",
     "codhorario C2, ingreso1 C5, salida1 C5, ingreso2 C5, salida2 C5, ingreso3 C5, salida3 C5, "
     "toleranci1 C5, toleranci2 C5, toleranci3 C5, toleranci4 C5, toleranci5 C5, descanso C20, "
     "totalciclo N5,2, jornada N2, thorario C1, tdiastraba N2, tdiasdesca N2, cierredia C5, tipojornad C1, "
     "lunes C5, lunes1 C5, lunes2 C5, lunes3 C5, lunes4 C5, lunes5 C5, "
     "martes C5, martes1 C5, martes2 C5, martes3 C5, martes4 C5, martes5 C5, "
     "miercoles C5, miercoles1 C5, miercoles2 C5, miercoles3 C5, miercoles4 C5, miercoles5 C5, "
     "jueves C5, jueves1 C5, jueves2 C5, jueves3 C5, jueves4 C5, jueves5 C5, "
     "viernes C5, viernes1 C5, viernes2 C5, viernes3 C5, viernes4 C5, viernes5 C5, "
     "sabado C5, sabado1 C5, sabado2 C5, sabado3 C5, sabado4 C5, sabado5 C5, "
     "domingo C5, domingo1 C5, domingo2 C5, domingo3 C5, domingo4 C5, domingo5 C5, "
     "corteds C5, horlun C5, hormar C5, hormie C5, horjue C5, horvie C5, horsab C5, hordom C5"},
    {"BPASISTE",
     "dia C3, fechain D, fechafin D, entrada C5, marca1 C5, marca2 C5, marca3 C5, marca4 C5, marca5 C5, "
     "marca6 C5, marca7 C5, marca8 C5, marca9 C5, marca10 C5, marca11 C5, marca12 C5, marca13 C5, "
     "marca14 C5, marca15 C5, marca16 C5, marca17 C5, marca18 C5, marca19 C5, marca20 C5, "
     "lmarca2 L, lmarca3 L, lmarca4 L, lmarca5 L, lmarca6 L, lmarca7 L, lmarca8 L, lmarca9 L, lmarca10 L, "
     "lmarca11 L, lmarca12 L, lmarca13 L, lmarca14 L, lmarca15 L, lmarca16 L, lmarca17 L, lmarca18 L, "
     "lmarca19 L, lmarca20 L, codperson C8, codsoc C9, horario C2, empresa C5, grupo C5, diaextra C1, "
     "horasdia C5, sueldodia N10,3, sueldohora N10,3, nhorastrab N5,2, totalciclo N5,2, opcion C5, "
     "ingreso C5, tolerancia C5, chorastrab C5, bphoraext1 C5, bphoraext2 C5, bphoraext3 C5, "
     "bphoraexj1 N10,3, bphoraexj2 N10,3, bphoraexj3 N10,3, chorasextr C5, bphoranoct C5, "
     "bphoranext N10,3, valhoraex1 N10,3, valhoraex2 N10,3, valhoraex3 N10,3, valtothora N10,3, "
     "horasext1 C5, horasext2 C5, horasext3 C5, horasextn1 C5, horasextn2 C5, horasextn3 C5, estado C5, "
     "tardanza C1, incidencia C1, bpnocturno C5, bpsalida C5, ultmarca C5, bptardanza C5, bptreporte C1, "
     "bphorasnor C5, bpldescans L, bplferiado L, bploficial L, observacion C30, zfnumero C14"},
    {"PERSONAL",
     "codperson C8, nomperson C50, dniperson C9, gpempresa C5, gpgrupo C5, gpopcional C5, activo C1, "
     "horario C2"},
    {"INCIDENCIA",
     "codsoc C9, fecha D, operador C8, hora C8, horaf C8, tipo C1, codpersona C8, descripcio C60"},
    {"FERIADO", "fecha D, tipo C30"},
    {"REPORTE",
     "codigo C8, dni C9, nombre C30, dia C3, fecha D, ho C2, entrada C5, marca1 C5, marca2 C5, marca3 C5, "
     "marca4 C5, marca5 C5, marca6 C5, marca7 C5, marca8 C5, marca9 C5, marca10 C5, marca11 C5, "
     "marca12 C5, marca13 C5, marca14 C5, marca15 C5, marca16 C5, marca17 C5, marca18 C5, marca19 C5, "
     "marca20 C5, ing1 C5, ing2 C5, ing3 C5, sal1 C5, sal2 C5, sal3 C5, tar1 C5, tar2 C5, tar3 C5, "
     "sala1 C5, sala2 C5, sala3 C5, marcae C5, salida C5, tardanza C5, demora C5, antes C5, horas C5, "
     "estado C1, diasextra C1, horasextra C5, horalab C5, heD25 C5, heD35 C5, heD100 C5, heND25 C5, "
     "heND35 C5, heN100 C5, codesc1 C5, codesc2 C5, codesc3 C5, codsec1 C5, codsec2 C5, codsec3 C5, "
     "codmat1 C6, codmat2 C6, codmat3 C6, descanso C1, feriado C1, descmedi C1, vacacion C1, falta C1, "
     "permiso C1, natalidad C1, suspension C1, persingoc C1, remunerab C1, comision C1, laborado C1, "
     "OBSERVACI C25, empresa C5, grupo C5, bploficial C1, TFT C5, TET C5, ZFNUMERO C14, TMAE C5, TMDS C5, "
     "gestionesp C1"},
    {"GCONCEPTOS", "cconcepto C1, dconcepto C30, aconcepto C5, tconcepto C1, mconcepto C1"},
};

// Splitting at commas cuts "N5,2" in two: a bare number is the decimals of the field before.
QList<DbfField> templateFields(const char *source)
{
    QList<DbfField> fields;
    const QStringList items = QString::fromLatin1(source).split(QLatin1Char(','));
    for (const QString &raw : items) {
        const QString item = raw.trimmed();
        bool isNumber = false;
        const int decimals = item.toInt(&isNumber);
        // "totalciclo N5,2" arrives as "totalciclo N5" and "2": the first makes a field of length
        // 5, and the second, being a bare number, sets that field's decimals to 2 and adds no
        // field of its own.
        if (isNumber && !fields.isEmpty()) {
            fields.last().decimals = decimals;
            continue;
        }
        // Every other item must hold a name and a type parted by blanks, as both parts are read
        // without a check.
        const QStringList parts = item.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        DbfField f;
        // So "observacion" becomes the field "observacio", and that shorter name is the one
        // columns are compared with.
        f.name = parts[0].left(10); // dBase keeps ten characters of a field name
        f.type = parts[1][0].toLatin1();
        // Dates and logicals have fixed widths, so their source carries no number; for the others
        // the digits after the letter are the length, "C30" giving 30.
        f.length = f.type == 'D' ? 8 : f.type == 'L' ? 1 : parts[1].mid(1).toInt();
        fields.append(f);
    }
    return fields;
}

QList<WorkTemplate> buildTemplates()
{
    QList<WorkTemplate> list;
    for (const TemplateSource &t : kTemplates)
        list.append({QString::fromLatin1(t.name), templateFields(t.fields)});
    return list;
}

bool failWith(QString *error, const QString &why)
{
    // Callers may pass no error text. The result is false in either case, so a function can report
    // and leave in one statement.
    if (error)
        *error = why;
    return false;
}

// The reason of a fault of the table's file, with the file's name unless it has it.
QString namingFile(const QString &path, const QString &why)
{
    return why.contains(path) ? why : QStringLiteral("%1: %2").arg(path, why);
}

// A row value converted to what its field stores; false when it cannot be.
bool convertValue(const DbfField &field, const QVariant &value, QVariant *out)
{
    // A null is accepted by every field type and passed on as an invalid value, which leaves the
    // field blank.
    if (!value.isValid() || value.isNull()) {
        *out = QVariant();
        return true;
    }
    // The trimmed copy serves the date, numeric and logical cases only; character fields take the
    // value untrimmed, so leading blanks of a code survive.
    const bool isText = value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray;
    const QString text = isText ? value.toString().trimmed() : QString();
    switch (field.type) {
    case 'D':
        if (value.typeId() == QMetaType::QDate) {
            *out = value;
            return true;
        }
        if (value.typeId() == QMetaType::QDateTime) {
            *out = value.toDateTime().date();
            return true;
        }
        if (isText) {
            // Zero dates, as MySQL may give them, count as no date and do not fail the row.
            if (text.isEmpty() || text == QLatin1String("0000-00-00") || text == QLatin1String("00000000")) {
                *out = QVariant();
                return true;
            }
            // Both "2014-09-08" and "20140908" are accepted. On any other text the output holds an
            // invalid date, so the caller must look at the result before using it.
            QDate d = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
            if (!d.isValid())
                d = QDate::fromString(text, QStringLiteral("yyyyMMdd"));
            *out = d;
            return d.isValid();
        }
        return false;
    case 'N': {
        if (isText) {
            // Empty text means no number, which is stored as blank and not as 0.
            if (text.isEmpty()) {
                *out = QVariant();
                return true;
            }
            bool ok = false;
            const double d = text.toDouble(&ok);
            *out = d;
            return ok;
        }
        bool ok = false;
        const double d = value.toDouble(&ok);
        *out = d;
        return ok;
    }
    case 'L':
        if (value.typeId() == QMetaType::Bool) {
            *out = value;
            return true;
        }
        // Logical texts are matched whole, in either case: "t", ".T.", "S" and "Y" are true, while
        // "F", ".F.", "N" and empty text are false. Any other word is refused. Note that empty
        // text gives false, whereas a null was left blank above. Values that are neither boolean
        // nor text count as true when their number is not 0.
        if (isText) {
            const QString t = text.toUpper();
            if (t.isEmpty() || t == QLatin1String("F") || t == QLatin1String(".F.") || t == QLatin1String("N")) {
                *out = false;
                return true;
            }
            if (t == QLatin1String("T") || t == QLatin1String(".T.") || t == QLatin1String("S")
                || t == QLatin1String("Y")) {
                *out = true;
                return true;
            }
            return false;
        }
        *out = value.toDouble() != 0;
        return true;
    // Character fields refuse nothing: dates are written as yyyy-MM-dd and the rest as their usual
    // text. Length is not looked at here.
    default:
        *out = value.typeId() == QMetaType::QDate ? QVariant(value.toDate().toString(QStringLiteral("yyyy-MM-dd")))
                                                  : QVariant(value.toString());
        return true;
    }
}

// For each field, the index of the row value it takes, or -1.
QList<int> fieldSources(const QList<DbfField> &fields, const QStringList &columnNames)
{
    // Names are settled for all fields before any position is used, because a later field may
    // claim by name the column an earlier one would take by position. With fields A and B and the
    // single column B, B takes column 0; A would fall back to column 0 too, finds it claimed and
    // stays at -1, which means blank.
    QList<int> source(fields.size(), -1);
    QSet<int> byName;
    for (int j = 0; j < fields.size(); ++j) {
        // When a column name occurs twice, the first one supplies the field.
        for (int c = 0; c < columnNames.size(); ++c) {
            if (columnNames[c].trimmed().compare(fields[j].name, Qt::CaseInsensitive) == 0) {
                source[j] = c;
                byName.insert(c);
                break;
            }
        }
    }
    // Without column names nothing is claimed, so every field simply takes the value at its own
    // index. That index may lie beyond a short row, which the reader of this list has to check.
    for (int j = 0; j < fields.size(); ++j)
        if (source[j] < 0 && !byName.contains(j))
            source[j] = j;
    return source;
}

} // namespace

const QList<WorkTemplate> &workTemplates()
{
    // Built on the first call and unchanged afterwards, so the pointers that findWorkTemplate()
    // gives out stay good while the program runs.
    static const QList<WorkTemplate> list = buildTemplates();
    return list;
}

const WorkTemplate *findWorkTemplate(const QString &name)
{
    // Template names are held in capitals, so only the given name needs folding. The match is at
    // the start of the name: "bpasiste01" selects BPASISTE and not ASISTE, although it contains
    // both.
    const QString upper = name.trimmed().toUpper();
    for (const WorkTemplate &t : workTemplates())
        if (upper.startsWith(t.name))
            return &t;
    return nullptr;
}

QString workTablePath(const QString &tableName)
{
    // Only the last part of the path is searched for an extension: "data.old/asiste" still gets
    // ".dbf", while "asiste.tmp" is kept as it is.
    return QFileInfo(tableName).suffix().isEmpty() ? tableName + QStringLiteral(".dbf") : tableName;
}

bool FCARGADATA(const QList<QVariantList> &rows, const QString &templateName, const QString &tableName,
                const QStringList &columnNames, QString *error)
{
    // The template is looked up before the file is touched, so a wrong name cannot replace an
    // existing table.
    const WorkTemplate *tpl = findWorkTemplate(templateName);
    if (!tpl)
        return failWith(error, QStringLiteral("no work-table template named %1").arg(templateName));
    QString why;
    if (!DbfTable::create(workTablePath(tableName), tpl->fields, 0, &why))
        return failWith(error, namingFile(workTablePath(tableName), why));
    // The rows passed for such a table are ignored and the call still succeeds. The test is on the
    // template's name, so it holds for longer given names as well.
    if (tpl->name == QLatin1String("BPASISTE"))
        return true;
    return FCARGARDA(rows, tableName, columnNames, error);
}

bool FCARGARDA(const QList<QVariantList> &rows, const QString &tableName, const QStringList &columnNames,
               QString *error)
{
    // With no rows the file is not even opened, so success here says nothing about whether the
    // table exists.
    if (rows.isEmpty())
        return true;
    const QString path = workTablePath(tableName);
    DbfTable table;
    QString why;
    if (!table.open(path, DbfTable::OpenMode::Exclusive, &why))
        return failWith(error, namingFile(path, why));
    const QList<DbfField> &fields = table.fields();
    // The mapping comes from the fields of the opened file, not from a template, and is worked out
    // once because it is the same for every row.
    const QList<int> source = fieldSources(fields, columnNames);

    // Conversion runs over all rows before the first append. If value 3 of row 500 is bad, the
    // load ends here with no record written; converting and appending in one loop would leave 499
    // rows behind.
    QList<QVariantList> records;
    records.reserve(rows.size());
    for (int r = 0; r < rows.size(); ++r) {
        QVariantList record;
        record.reserve(fields.size());
        for (int j = 0; j < fields.size(); ++j) {
            const int c = source[j];
            // A row may be shorter than the field list; what it lacks is treated as null.
            const QVariant value = c >= 0 && c < rows[r].size() ? rows[r][c] : QVariant();
            QVariant converted;
            // The message counts rows from 1, so index 0 is reported as row 1.
            if (!convertValue(fields[j], value, &converted))
                return failWith(error, QStringLiteral("%1: row %2: '%3' does not fit field %4")
                                           .arg(path)
                                           .arg(r + 1)
                                           .arg(value.toString(), fields[j].name));
            record.append(converted);
        }
        records.append(record);
    }
    for (const QVariantList &record : records)
        if (!table.appendRecord(record))
            return failWith(error, namingFile(path, table.errorString()));
    table.close();
    return true;
}

std::optional<WorkTableData> readWorkTable(const QString &tableName, QString *error)
{
    const QString path = workTablePath(tableName);
    DbfTable table;
    QString why;
    if (!table.open(path, DbfTable::OpenMode::ReadOnly, &why)) {
        failWith(error, namingFile(path, why));
        return std::nullopt;
    }
    WorkTableData data;
    for (const DbfField &f : table.fields())
        data.names.append(f.name);
    data.rows.reserve(int(table.recordCount()));
    for (quint32 i = 0; i < table.recordCount(); ++i) {
        // Deleted records stay in the file and in recordCount(), so the returned list can be
        // shorter than the count reserved for it.
        if (table.isDeleted(i))
            continue;
        QVariantList row = table.readRecord(i);
        // An empty list stands for a failed read. The whole result is then given up, so a caller
        // never takes part of a table for all of it.
        if (row.isEmpty()) {
            failWith(error, namingFile(path, table.errorString()));
            return std::nullopt;
        }
        data.rows.append(row);
    }
    return data;
}

} // namespace velmor
