/*
 * Pins the table registry and the SQL generated from it against literal values, with no database
 * involved. The registry tests read table and column specifications for two shapes, Original for
 * older installations and Current for what an upgrade must produce. The SQL tests feed the same
 * specifications to the statement builders and compare the whole text. Because the expected values
 * are written out here and not computed, a deliberate change in the registry has to be repeated in
 * these tables.
 */
#include "SchemaRegistry.h"
#include "SchemaSql.h"
#include "QtPrinting.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace velmor::schema;

namespace {

// Keeps the order of the specifications, so callers can test positions as well as membership.
QStringList names(const std::vector<const ColumnSpec *> &columns)
{
    QStringList out;
    for (const ColumnSpec *c : columns)
        out.append(c->columnName());
    return out;
}

} // namespace

TEST(SchemaRegistry, ListsEveryTableInProcessingOrder)
{
    // The order is checked along with the names, and it is not alphabetical: aoperador stands
    // between nivelpersonal and personal. The pieces are joined before the split, so each one but
    // the last must end in exactly one blank; a second blank would add an empty name.
    const QStringList expected = QStringLiteral(
        "asiste aula bpdata bpmodal bpregist cconceptos cdperiodo ciclo csystem escuela fasreportes feriado "
        "fmarcas fpersonal gconceptos gfuncion gpempres gpgrupo gpopcion hcomision hextra horario hphuella "
        "hsciclo hspperson incidencia materia monitorf nivelpersonal aoperador personal procesos seccion "
        "tareos usoperat zfreloj zkdown zonas ztitulo").split(QLatin1Char(' '));
    QStringList actual;
    for (const TableSpec &t : schemaTables())
        actual.append(t.tableName());
    EXPECT_EQ(actual, expected);
}

TEST(SchemaRegistry, EveryTableIsWellFormed)
{
    for (const TableSpec &t : schemaTables()) {
        SCOPED_TRACE(t.name);
        QSet<QString> seen;
        for (const ColumnSpec &c : t.columns) {
            // Column names are compared in lower case because the server ignores their case:
            // `cDevice` and `cdevice` in one table would clash on creation.
            EXPECT_FALSE(seen.contains(QString::fromLatin1(c.name).toLower())) << c.name;
            seen.insert(QString::fromLatin1(c.name).toLower());
            EXPECT_FALSE(QString::fromLatin1(c.type).isEmpty()) << c.name;
            // A NOT NULL column never defaults to NULL.
            EXPECT_FALSE(!c.nullable && c.def.kind == DefaultKind::Null) << c.name;
        }
        // Key and columns are taken from the same shape, since either may differ between the two.
        // A key that names a column absent from its shape would make the creation statement fail.
        for (Shape shape : {Shape::Original, Shape::Current}) {
            const QStringList columns = names(t.columnsIn(shape));
            for (const QString &k : t.primaryKey(shape))
                EXPECT_TRUE(columns.contains(k)) << k.toStdString();
        }
    }
}

// Expected size and key of one table in each shape. Keys are comma-joined in index order, so a
// mere reordering counts as a difference.
struct TableCase {
    const char *table;
    int originalColumns;
    int currentColumns;
    const char *originalKey;
    const char *currentKey;
};

TEST(SchemaRegistry, ColumnCountsAndKeysOfBothShapes)
{
    // Among these tables only personal gains a column, from 42 to 43. The keys of asiste and
    // incidencia keep their columns but start with the date, and hphuella drops zfcom from its
    // key.
    const TableCase cases[] = {
        {"personal", 42, 43, "codperson", "codperson"},
        {"aoperador", 30, 30, "operator", "operator"},
        {"horario", 73, 73, "codhorario", "codhorario"},
        {"tareos", 56, 56, "codperson,fecha", "codperson,fecha"},
        {"hspperson", 70, 70, "codperson,cdia,cdperio", "codperson,cdia,cdperio"},
        {"bpdata", 145, 145, "codigo,fecha", "codigo,fecha"},
        {"asiste", 20, 20, "codpersona,fecha,hora", "fecha,hora,codpersona"},
        {"incidencia", 9, 9, "codpersona,fecha,hora", "fecha,hora,codpersona"},
        {"hphuella", 6, 6, "codperson,ndedo,zfcom", "codperson,ndedo"},
        {"nivelpersonal", 4, 4, "codperson,gpgrupo,gpopcion,gpempresa", "codperson,gpgrupo,gpopcion,gpempresa"},
        {"bpmodal", 43, 43, "bpmodal", "bpmodal"},
        {"bpregist", 54, 54, "bpregistro", "bpregistro"},
        {"procesos", 25, 25, "fecha,codigo", "fecha,codigo"},
    };
    for (const TableCase &c : cases) {
        SCOPED_TRACE(c.table);
        const TableSpec *t = findTable(QString::fromLatin1(c.table));
        // Stops the test before a null specification is dereferenced below.
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(int(t->columnsIn(Shape::Original).size()), c.originalColumns);
        EXPECT_EQ(int(t->columnsIn(Shape::Current).size()), c.currentColumns);
        EXPECT_EQ(t->primaryKey(Shape::Original).join(','), QLatin1String(c.originalKey));
        EXPECT_EQ(t->primaryKey(Shape::Current).join(','), QLatin1String(c.currentKey));
    }
}

// One column with its type text in both shapes; equal texts state that the upgrade must leave the
// type alone.
struct TypeCase {
    const char *table;
    const char *column;
    const char *original;
    const char *current;
};

TEST(SchemaRegistry, CurrentTypesOfChangedColumns)
{
    // Not every change widens a column: hphuella.zfcom goes from varchar(5) to varchar(4), so
    // existing values may be too long for it. The rows for hstring and codmat1 hold the unchanged
    // case.
    const TypeCase cases[] = {
        {"personal", "dirrefer", "char(50)", "char(100)"},
        {"nivelpersonal", "codperson", "char(8)", "varchar(8)"},
        {"escuela", "codesc", "char(5)", "varchar(5)"},
        {"escuela", "escdesc", "char(60)", "varchar(60)"},
        {"bpdata", "bploficial", "char(1)", "char(5)"},
        {"bpdata", "codcic1", "char(5)", "char(7)"},
        {"bpdata", "codcic8", "char(5)", "char(7)"},
        {"hphuella", "codperson", "varchar(8)", "varchar(10)"},
        {"hphuella", "dniperson", "varchar(9)", "varchar(10)"},
        {"hphuella", "zfcom", "varchar(5)", "varchar(4)"},
        {"aoperador", "claveop", "char(64)", "varchar(128)"},
        {"horario", "descanso", "char(20)", "char(22)"},
        {"fpersonal", "fimagen", "blob", "mediumblob"},
        {"monitorf", "fmarca", "blob", "mediumblob"},
        {"zfreloj", "zfpict", "blob", "mediumblob"},
        {"ztitulo", "imagtitulo", "blob", "mediumblob"},
        {"hphuella", "hstring", "blob", "blob"},
        {"bpdata", "codmat1", "char(7)", "char(7)"},
    };
    for (const TypeCase &c : cases) {
        SCOPED_TRACE(std::string(c.table) + "." + c.column);
        const ColumnSpec *col = findTable(QString::fromLatin1(c.table))->column(QString::fromLatin1(c.column));
        ASSERT_NE(col, nullptr);
        EXPECT_EQ(col->typeIn(Shape::Original), QLatin1String(c.original));
        EXPECT_EQ(col->typeIn(Shape::Current), QLatin1String(c.current));
    }
}

TEST(SchemaRegistry, AddedAndUncheckedColumns)
{
    // The upper-case name must find the lower-case table, so the lookup ignores case.
    const TableSpec *personal = findTable(QStringLiteral("PERSONAL"));
    ASSERT_NE(personal, nullptr);
    const QStringList current = names(personal->columnsIn(Shape::Current));
    // The new column must directly follow contugue, as the structure comparison of the database
    // suites goes by position. If both were absent, indexOf would give -1 for each, and -1 against
    // 0 still fails.
    EXPECT_EQ(current.indexOf("fpconf"), current.indexOf("contugue") + 1);
    EXPECT_FALSE(names(personal->columnsIn(Shape::Original)).contains("fpconf"));
    const ColumnSpec *fpconf = personal->column("fpconf");
    EXPECT_TRUE(fpconf->nullable);
    EXPECT_EQ(fpconf->typeIn(Shape::Current), "varchar(2)");

    // Created, never checked.
    const QStringList fmarcas = names(findTable("fmarcas")->checkedColumns());
    // A column left out of the checks is still part of the creation statement, so only the list of
    // checked columns may lack it.
    EXPECT_FALSE(fmarcas.contains("archivo"));
    EXPECT_TRUE(names(findTable("fmarcas")->columnsIn(Shape::Current)).contains("archivo"));
    EXPECT_FALSE(names(findTable("hphuella")->checkedColumns()).contains("extra"));
    // hphuella has six columns, and leaving out extra gives five.
    EXPECT_EQ(findTable("hphuella")->checkedColumns().size(), 5u);
}

TEST(SchemaSql, CreationStatementsOfBothShapes)
{
    // The current shape is created on InnoDB and the original one on MyISAM. The whole text is
    // compared, so column order, quoting and blanks all count.
    EXPECT_EQ(createTableStatement(*findTable("gpopcion"), Shape::Current),
              "create table if not exists `gpopcion` (`gpopcion` char(5) NOT NULL default '', "
              "`gpdesopc1` char(50) NOT NULL default '', `gpdesopc2` char(25) NOT NULL default '', "
              "`gpdesopc3` char(25) NOT NULL default '', primary key (`gpopcion`)) "
              "engine=InnoDB default charset=utf8");
    // The text column carries NULL but no default clause, unlike the varchar columns beside it.
    EXPECT_EQ(createTableStatement(*findTable("fasreportes"), Shape::Original),
              "create table if not exists `fasreportes` (`fsrcod` varchar(8) NOT NULL default '', "
              "`fsrdesc` varchar(50) NOT NULL default '', `fsrdata` text NULL, primary key (`fsrcod`)) "
              "engine=myisam default charset=utf8");
}

// The definition is the complete column clause as it would stand inside a CREATE or ALTER
// statement.
struct DefinitionCase {
    const char *table;
    const char *column;
    const char *definition;
};

TEST(SchemaSql, ColumnDefinitionsCarryNullRuleAndDefault)
{
    // Covers the different defaults: none at all, NULL, empty text, one blank, two blanks, a
    // quoted number, a decimal with its four places and the zero date. Blanks are significant, and
    // the capital in `cDevice` must survive.
    const DefinitionCase cases[] = {
        {"zkdown", "codigo", "`codigo` varchar(3) NOT NULL default '  '"},
        {"zkdown", "fkr", "`fkr` varchar(2) NOT NULL"},
        {"personal", "fechaing", "`fechaing` date NULL default NULL"},
        {"personal", "porcenven", "`porcenven` int(5) NOT NULL default '0'"},
        {"bpdata", "shora", "`shora` decimal(15,4) NOT NULL default '0.0000'"},
        {"feriado", "fecha", "`fecha` date NOT NULL default '0000-00-00'"},
        {"fpersonal", "codperson", "`codperson` varchar(8) NOT NULL default ' '"},
        {"gfuncion", "cDevice", "`cDevice` char(3) NOT NULL default ''"},
        {"hphuella", "extra", "`extra` varchar(25) NULL default ' '"},
    };
    for (const DefinitionCase &c : cases)
        EXPECT_EQ(columnDefinition(*findTable(c.table)->column(c.column), Shape::Current), QLatin1String(c.definition));
}

TEST(SchemaSql, QuotesNamesAndTexts)
{
    // A backtick inside a name is doubled so it cannot end the name early.
    EXPECT_EQ(quoteName("a`b"), "`a``b`");
    EXPECT_EQ(quoteText("it's \\ ok"), "'it''s \\\\ ok'");
    EXPECT_EQ(nameList({"fecha", "hora"}), "(`fecha`,`hora`)");
}
