/*
 * Checks the one-row data set that heads each printed report, where a list of field names and a
 * list of values run in parallel. A full listing header is built first, and variants then alter a
 * copy of it, so field order and equal list lengths matter as much as the values. A shorter header
 * for catalogues and the letter names of report columns are checked apart.
 */
#include "HeaderDataSet.h"

#include <gtest/gtest.h>

using namespace velmor::reports;

namespace {

ReportContext context()
{
    // CVERSION ends in a blank, and the expected row below keeps it: the header passes this text
    // on untrimmed.
    ReportContext c;
    c.CLOGO = QStringLiteral("encablogo.jpg");
    c.CDESTITULO1 = QStringLiteral("EMPRESA SA");
    c.CDESTITULO2 = QStringLiteral("RRHH");
    c.CDESTITULO3 = QStringLiteral("LIMA");
    c.CVERSION = QStringLiteral("Velmor Duv - 4.0.0.13 ");
    c.COPERADOR = QStringLiteral("ADMIN");
    return c;
}

// A fixed moment with one-digit minutes and seconds, so the hour must come out zero-padded as
// 14:05:09.
const QDateTime kNow(QDate(2024, 3, 31), QTime(14, 5, 9));

TEST(HeaderDataSet, HoldsTheBaseFieldsInOrderAndTodosForUnchosenFilters)
{
    const auto h = HeaderDataSet::listing(context(), QDate(2024, 3, 1), QDate(2024, 3, 31), QString(),
                                          QStringLiteral("G0001"), QStringLiteral(" "), kNow);
    EXPECT_EQ(h.fields, (QStringList{"figura", "titulo1", "titulo2", "titulo3", "fechainicio", "fechafin", "version",
                                     "operador", "empresa", "grupo", "opcion", "fecha", "hora"}));
    EXPECT_EQ(h.row, (QVariantList{"encablogo.jpg", "EMPRESA SA", "RRHH", "LIMA", "01/03/2024", "31/03/2024",
                                   "Velmor Duv - 4.0.0.13 ", "ADMIN", "TODOS", "G0001", "TODOS", "31/03/2024",
                                   "14:05:09"}));
}

TEST(HeaderDataSet, VariantsAddATitleAConceptOrATerminal)
{
    const auto base = HeaderDataSet::listing(context(), QDate(2024, 3, 1), QDate(2024, 3, 31), QString(), QString(),
                                             QString(), kNow);
    auto titled = base;
    titled.appendTitle(QStringLiteral("Marcas de ingreso"));
    EXPECT_EQ(titled.fields.size(), 14);
    EXPECT_EQ(titled.fields.last(), QStringLiteral("titulo"));
    EXPECT_EQ(titled.value(QStringLiteral("titulo")), QVariant(QStringLiteral("Marcas de ingreso")));

    auto withConcept = base;
    withConcept.insertConcept(QStringLiteral("V"));
    EXPECT_EQ(withConcept.fields.indexOf(QStringLiteral("concepto")), withConcept.fields.indexOf(QStringLiteral("opcion")) + 1);
    EXPECT_EQ(withConcept.fields.indexOf(QStringLiteral("fecha")), withConcept.fields.indexOf(QStringLiteral("concepto")) + 1);

    // Three filter fields (empresa, grupo, opcion) give way to the single reloj, so 13 fields
    // become 11. The row has to shrink with them.
    auto terminal = base;
    terminal.replaceFiltersByTerminal(QStringLiteral("001"));
    EXPECT_EQ(terminal.fields, (QStringList{"figura", "titulo1", "titulo2", "titulo3", "fechainicio", "fechafin",
                                            "version", "operador", "reloj", "fecha", "hora"}));
    EXPECT_EQ(terminal.value(QStringLiteral("reloj")), QVariant(QStringLiteral("001")));
    EXPECT_EQ(terminal.row.size(), terminal.fields.size());
}

TEST(HeaderDataSet, CatalogueListingsHaveTheShortHeader)
{
    const auto h = HeaderDataSet::catalogue(context(), kNow);
    EXPECT_EQ(h.fields, (QStringList{"figura", "titulo1", "titulo2", "titulo3", "fecha", "hora", "version", "operador"}));
    EXPECT_EQ(h.value(QStringLiteral("hora")), QVariant(QStringLiteral("14:05:09")));
}

TEST(HeaderDataSet, ColumnsAreNamedByLetters)
{
    // After the 26 single letters the names run in pairs: index 26 is AA, 51 is AZ, 52 is BA and
    // 55 is BD.
    const QStringList f = letterFields(56);
    EXPECT_EQ(f.first(), QStringLiteral("A"));
    EXPECT_EQ(f.at(25), QStringLiteral("Z"));
    EXPECT_EQ(f.at(26), QStringLiteral("AA"));
    EXPECT_EQ(f.at(55), QStringLiteral("BD"));
}

} // namespace
