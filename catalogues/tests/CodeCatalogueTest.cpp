// The program-wide lists rebuilt from a catalogue's rows, and the three catalogues' data.

#include "CodeCatalogue.h"

#include "app/ProgramVariables.h"

#include <gtest/gtest.h>

using namespace velmor;

namespace {

// Pins the text entries of the grant lists and the fixed data of the three catalogues. An entry is
// one string read by position: a name filled or cut to thirty characters, the separator blanks,
// then a code filled to five, so the code can be taken back from the right end. The list check
// builds its expected rows with the same entry function, which the table of literal strings has
// already pinned.
TEST(GrantList, NamePaddedOrCutToThirtyThenTheSeparatorThenTheCode)
{
    struct Case {
        const char *name, *code;
        int separator;
        const char *entry;
    };
    const Case cases[] = {
        {"ACME", "E0001", 3, "ACME                             E0001"},
        {"ACME", "E0001", 2, "ACME                            E0001"},
        {"UNA RAZON SOCIAL MUY LARGA QUE PASA LOS TREINTA", "E2", 2, "UNA RAZON SOCIAL MUY LARGA QUE  E2   "},
        {"", "00001", 2, "                                00001"},
    };
    for (const Case &c : cases) {
        const QString e = grantListEntry(QString::fromUtf8(c.name), QString::fromLatin1(c.code), c.separator);
        EXPECT_EQ(e, QString::fromLatin1(c.entry)) << c.name;
        // For ACME with separator 3 this is 30 + 3 + 5 = 38. A short code such as E2 ends in three
        // blanks, so the five characters cut from the right need a trim.
        EXPECT_EQ(e.size(), 30 + c.separator + 5);
        EXPECT_EQ(e.right(5).trimmed(), QString::fromLatin1(c.code));
    }
    EXPECT_EQ(grantListOf({{"E1", "UNO"}, {"E2", "DOS"}}, 2),
              (QStringList{grantListEntry("UNO", "E1", 2), grantListEntry("DOS", "E2", 2)}));
}

TEST(CodeCatalogues, EachNamesItsTableListAndReport)
{
    struct Case {
        const CodeCatalogue &c;
        const char *table, *staffColumn, *report;
        QStringList ProgramVariables::*list;
        int separator, fields;
        QStringList columns;
    };
    // The number of report fields is not always the number of columns: the group has five columns
    // but four fields.
    const Case cases[] = {
        {companyCatalogue(), "gpempres", "gpempresa", "MEMPR001", &ProgramVariables::AEMPRESAG, 3, 7,
         {"gpempresa", "gprazonsoc", "gperuc", "gpdireccio", "gpdat1", "gpdat2", "gpdat3"}},
        {groupCatalogue(), "gpgrupo", "gpgrupo", "MGRUP001", &ProgramVariables::AGRUPOG, 2, 4,
         {"gpgrupo", "gpdesgrup", "gpdesgrup1", "gpdesgrup2", "gpopcion"}},
        {optionCatalogue(), "gpopcion", "gpopcional", "MOPCI001", &ProgramVariables::AOPCIONG, 2, 4,
         {"gpopcion", "gpdesopc1", "gpdesopc2", "gpdesopc3"}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.c.table, c.table);
        EXPECT_EQ(c.c.staffColumn, c.staffColumn);
        EXPECT_EQ(c.c.reportCode, c.report);
        EXPECT_EQ(c.c.grantList, c.list);
        EXPECT_EQ(c.c.saveSeparator, c.separator);
        EXPECT_EQ(c.c.reportFields, c.fields);
        EXPECT_EQ(c.c.columns(), c.columns);
    }
}

} // namespace
