/*
 * Turns short column lists into CREATE TABLE statements for the test database. The table name
 * selects a list of "name type" texts and a primary key, each text is completed with its NULL rule
 * and default, and the joined result is run after any earlier table is dropped. Runs of numbered
 * columns are generated, and the order in which lists are appended becomes the column order of the
 * table. Names, types and keys enter the SQL unquoted, so they must be plain identifiers.
 */
#include "SchemaTables.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace velmor::test {

namespace {

// Both ends are included: prefix "ing" from 1 to 3 with "char(5)" gives "ing1 char(5)", "ing2
// char(5)" and "ing3 char(5)". A start above the end gives an empty list.
QStringList numbered(const QString &prefix, int from, int to, const QString &type)
{
    QStringList out;
    for (int i = from; i <= to; ++i)
        out << QStringLiteral("%1%2 %3").arg(prefix).arg(i).arg(type);
    return out;
}

// Column definitions; "date" columns are NOT NULL with the zero date unless marked "date NULL".
QString definition(const QString &column)
{
    const QString c = column.trimmed();
    // This test has to come first: "fechaing date NULL" also contains " date" and would otherwise
    // get NOT NULL appended after its NULL.
    if (c.endsWith(QLatin1String(" NULL")))
        return c;
    // The blank before the type keeps the match off column names. The zero default needs a server
    // mode that accepts zero dates.
    if (c.contains(QLatin1String(" date")))
        return c + QStringLiteral(" NOT NULL DEFAULT '0000-00-00'");
    // The empty default lets a test insert name only the columns it cares about. " varchar(" needs
    // its own check because " char(" does not match inside it.
    if (c.contains(QLatin1String(" char(")) || c.contains(QLatin1String(" varchar(")))
        return c + QStringLiteral(" NOT NULL DEFAULT ''");
    // MySQL takes no literal default for a text column, so it stays as written and may be NULL.
    if (c.contains(QLatin1String(" text")))
        return c;
    // What remains is numeric (int, decimal, float): "tordenac int(2)" becomes "tordenac int(2)
    // NOT NULL DEFAULT 0". A new type that is not a number needs its own branch above.
    return c + QStringLiteral(" NOT NULL DEFAULT 0");
}

// The columns are still in short form here, and key is the comma-separated text that goes inside
// PRIMARY KEY.
struct Table {
    QStringList columns;
    QString key;
};

// Names are compared exactly, including case. A table added here needs short column texts that
// definition() can complete.
Table table(const QString &name)
{
    // With hora in the key a person can have many punches on one day, but a single xx leave row.
    // Trailing blanks do not count when char values are compared, so the padded xx is the same key
    // as the short one.
    if (name == QLatin1String("asiste"))
        return {{"codsoc char(9)", "fecha date", "nombre char(30)", "apellidos char(8)", "hora char(8)",
                 "acceso char(1)", "tipo char(2)", "estado char(1)", "archivo char(40)", "codpersona char(8)",
                 "aempresa char(5)", "agrupo char(5)", "control char(2)", "cmodif char(1)", "incidencia char(1)",
                 "tareo char(1)", "equipo char(3)", "tipomarca char(1)", "tordenac int(2)", "atiempo char(5)"},
                "codpersona, fecha, hora"};
    // descripcio holds 60 characters, the length to which the vacation note cuts its text.
    if (name == QLatin1String("incidencia"))
        return {{"codsoc char(9)", "fecha date", "operador char(8)", "hora char(8)", "horaf char(8)", "tipo char(1)",
                 "codpersona char(8)", "descripcio char(60)", "estado char(1)"},
                "codpersona, fecha, hora"};
    // One row per person and day, since hora is not part of this key.
    if (name == QLatin1String("bpdata")) {
        QStringList c = {"codigo char(8)", "dni char(9)", "nombre char(30)", "dia char(3)", "fecha date", "ho char(2)",
                         "entrada char(5)"};
        // Only slots 1 to 3 go here; slots 4 to 8 are appended much later, so ing4 does not stand
        // next to ing3. Code that reads columns by position depends on this.
        c << numbered("marca", 1, 20, "char(5)") << numbered("ing", 1, 3, "char(5)")
          << numbered("sal", 1, 3, "char(5)") << numbered("tar", 1, 3, "char(5)")
          << numbered("sala", 1, 3, "char(5)");
        c << "marcae char(5)" << "salida char(5)" << "tardanza char(5)" << "demora char(5)" << "antes char(5)"
          << "horas char(5)" << "estado char(1)" << "diasextra char(1)" << "horasextra char(5)" << "horalab char(5)"
          << "hed25 char(5)" << "hed35 char(5)" << "hed100 char(5)" << "hend25 char(5)" << "hend35 char(5)"
          << "hen100 char(5)";
        c << numbered("codesc", 1, 3, "char(5)") << numbered("codsec", 1, 3, "char(5)")
          << numbered("codmat", 1, 3, "char(7)");
        // The flags from here on include the columns that conceptFlagColumn() names, such as
        // descmedi, vacacion and permiso; gestionesp comes near the end of this group. Renaming
        // one here would break that match.
        c << "descanso char(1)" << "feriado char(1)" << "descmedi char(1)" << "vacacion char(1)" << "falta char(1)"
          << "permiso char(1)" << "natalidad char(1)" << "suspension char(1)" << "persingoc char(1)"
          << "remunerab char(1)" << "comision char(1)" << "laborado char(1)" << "observaci char(25)"
          << "empresa char(5)" << "grupo char(5)" << "bploficial char(1)" << "tft varchar(5)" << "tet varchar(5)"
          << "zfnumero varchar(14)" << "tmae char(5)" << "tmds char(5)" << "gestionesp char(1)"
          << "horpersg char(5)" << "horpercg char(5)" << "horperco char(5)";
        // Completes the slots to eight for each prefix, with the same types as the first three.
        c << numbered("ing", 4, 8, "char(5)") << numbered("sal", 4, 8, "char(5)") << numbered("tar", 4, 8, "char(5)")
          << numbered("sala", 4, 8, "char(5)") << numbered("codesc", 4, 8, "char(5)")
          << numbered("codsec", 4, 8, "char(5)") << numbered("codmat", 4, 8, "char(7)");
        c << "shora decimal(15,4)" << "sdia decimal(15,4)" << "smes decimal(15,4)" << "stot decimal(15,4)"
          << "sdes decimal(15,4)" << "trefrigerio char(5)" << "limhorextr char(5)" << "mantesentrada char(5)"
          << "horanoct char(5)" << "calculohe char(1)" << "sueldot decimal(15,4)" << "comseguro int(2)";
        // codcic has five characters here but seven in tareos, so a longer code fits only there.
        c << numbered("codcic", 1, 8, "char(5)") << "tipotrab char(1)";
        return {c, "codigo, fecha"};
    }
    if (name == QLatin1String("tareos")) {
        QStringList c = {"codperson char(8)", "fecha date", "operador char(8)"};
        // Entry and exit alternate here (ing1, sal1, ing2, sal2), unlike bpdata, where each prefix
        // forms its own run. The number is filled in twice per pass, giving 16 columns.
        for (int i = 1; i <= 8; ++i)
            c << QStringLiteral("ing%1 char(5)").arg(i) << QStringLiteral("sal%1 char(5)").arg(i);
        c << "horas char(5)" << "horario char(2)" << "estado char(1)";
        c << numbered("codesc", 1, 8, "char(5)") << numbered("codcic", 1, 8, "char(7)")
          << numbered("codmat", 1, 8, "char(7)") << numbered("codsec", 1, 8, "char(5)");
        c << "tft varchar(5)" << "tet varchar(5)";
        return {c, "codperson, fecha"};
    }
    if (name == QLatin1String("horario")) {
        QStringList c = {"codhorario char(2)", "ingreso1 char(5)", "salida1 char(5)", "ingreso2 char(5)",
                         "salida2 char(5)",    "ingreso3 char(5)", "salida3 char(5)"};
        c << numbered("toleranci", 1, 5, "char(5)");
        c << "descanso char(20)" << "totalciclo float" << "jornada int(2)" << "thorario char(1)"
          << "tdiastraba int(2)" << "tdiasdesca int(2)" << "cierredia char(5)" << "tipojornad char(1)";
        // Each day gives six columns, for example lunes and then lunes1 to lunes5, so the loop
        // adds 42.
        for (const char *day : {"lunes", "martes", "miercoles", "jueves", "viernes", "sabado", "domingo"}) {
            c << QStringLiteral("%1 char(5)").arg(day);
            c << numbered(QString::fromLatin1(day), 1, 5, "char(5)");
        }
        c << "corteds char(5)" << "horlun char(5)" << "hormar char(5)" << "hormie char(5)" << "horjue char(5)"
          << "horvie char(5)" << "horsab char(5)" << "hordom char(5)" << "horactref char(5)" << "thornoc char(1)"
          << "thorref char(5)";
        return {c, "codhorario"};
    }
    // The date alone is the key, so a day can be listed only once.
    if (name == QLatin1String("feriado"))
        return {{"fecha date", "tipo char(30)", "oficial char(1)"}, "fecha"};
    // The key is the one-character concept code, so a code can have only one description.
    if (name == QLatin1String("gconceptos"))
        return {{"codconcepto char(1)", "desconcepto char(30)", "abrconcepto char(5)", "tconcepto char(1)",
                 "moticoncepto varchar(1)"},
                "codconcepto"};
    // The three dates marked NULL start as NULL when an insert leaves them out, not as the zero
    // date used in the other tables. adiperson is the one text column and has no default either.
    if (name == QLatin1String("personal"))
        return {{"codperson char(8)", "nomperson char(50)", "dirperson char(60)", "rucperson char(11)",
                 "dniperson char(9)", "lmven char(16)", "telefono1 char(12)", "telefono2 char(12)", "fax char(12)",
                 "porcenven int(5)", "cargperson char(42)", "dirpadre char(42)", "referencia char(42)",
                 "dirrefer char(50)", "zona char(4)", "activo char(1)", "fechaing date NULL", "fecharet date NULL",
                 "fechanac date NULL", "mail char(42)", "modalidad char(5)", "sueldo int(10)", "comafp float",
                 "horario char(2)", "seguro char(2)", "comseguro float", "cusspp char(14)", "gpempresa char(5)",
                 "gpgrupo char(5)", "gpopcional char(5)", "fotocheck char(15)", "rfnumero char(14)",
                 "autogenera char(16)", "foto char(8)", "adiperson text", "estado char(2)", "sexo char(1)",
                 "tipotrab char(1)", "supervisor char(20)", "otrodato char(30)", "clavereloj char(6)",
                 "contugue char(42)"},
                "codperson"};
    if (name == QLatin1String("gpempres"))
        return {{"gpempresa char(5)", "gperuc char(11)", "gpdireccio char(50)", "gprazonsoc char(50)",
                 "gpdat1 char(40)", "gpdat2 char(40)", "gpdat3 char(40)"},
                "gpempresa"};
    if (name == QLatin1String("gpgrupo"))
        return {{"gpgrupo char(5)", "gpdesgrup char(100)", "gpdesgrup1 char(25)", "gpdesgrup2 char(25)", "gpopcion char(5)"},
                "gpgrupo"};
    if (name == QLatin1String("gpopcion"))
        return {{"gpopcion char(5)", "gpdesopc1 char(50)", "gpdesopc2 char(25)", "gpdesopc3 char(25)"}, "gpopcion"};
    // ADD_FAILURE marks the test as failed but does not stop it, so the caller still receives a
    // Table, with no columns and no key.
    ADD_FAILURE() << "no test table " << name.toStdString();
    return {};
}

} // namespace

void createTable(const TestDatabase &db, const QString &name, const QString &engine)
{
    const Table t = table(name);
    QStringList defs;
    for (const QString &c : t.columns)
        defs << definition(c);
    // Dropping first makes every call end with an empty table, whatever an earlier test left;
    // existing rows are lost.
    db.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(name));
    // All four values are filled in by one arg() call, so a percent sign inside a value is not
    // taken for another marker. For feriado the column list starts with "fecha date NOT NULL
    // DEFAULT '0000-00-00', tipo char(30) NOT NULL DEFAULT ''" and the key is fecha.
    db.exec(QStringLiteral("CREATE TABLE %1 (%2, PRIMARY KEY (%3)) ENGINE=%4 DEFAULT CHARSET=utf8")
                .arg(name, defs.join(QStringLiteral(", ")), t.key, engine));
}

} // namespace velmor::test
