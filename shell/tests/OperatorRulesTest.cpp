// Rules of the operators that need no database: rights, type presets, passwords, the
// grant lists and rows of the operators form, and the staff visibility rule.

#include "app/ProgramVariables.h"
#include "operators/OperatorCodes.h"
#include "operators/OperatorGrants.h"
#include "operators/OperatorRights.h"
#include "operators/StaffVisibility.h"
#include "security/Scramble.h"
#include "TestWorkDir.h"

#include <gtest/gtest.h>

using namespace velmor;

namespace {
// Builds the 22 flags of an operator row, right i at index i - 1, without the fields that follow
// them in a full row. That is enough for FAPRO().
QVariantList operatorWith(std::initializer_list<int> rights)
{
    QVariantList row;
    for (int i = 1; i <= 22; ++i)
        row << (std::find(rights.begin(), rights.end(), i) != rights.end() ? QStringLiteral("S") : QStringLiteral(" "));
    return row;
}

// Turns a set of rights into their numbers. The set counts from 0 and the rights from 1, so
// set[18] comes out as 19.
QList<int> ticked(const RightSet &set)
{
    QList<int> out;
    for (int i = 0; i < kRightCount; ++i)
        if (set[i])
            out << i + 1;
    return out;
}
} // namespace

TEST(OperatorRights, FaproAnswersForTheSignedInOperator)
{
    // The signed-in operator has right 10 alone. Either tag is enough, so op11 with op10 passes,
    // and so does an empty first tag with op10. A number outside the rights, like op0 or op99, or
    // no number, like opX1, is refused, while op10x still counts as op10.
    struct Case {
        const char *tag1;
        const char *tag2;
        bool expected;
    } cases[] = {
        {"op10", nullptr, true},  {"op11", "op10", true}, {"op11", nullptr, false}, {"op2", "op3", false},
        {"", "op10", true},       {"op0", nullptr, false}, {"op22", nullptr, false}, {"op99", nullptr, false},
        {"opX1", nullptr, false}, {"op10x", nullptr, true},
    };
    globals().AOPERADOR = operatorWith({10});
    // A nullptr tag becomes a null QString, which is how a case says that there is no second tag.
    for (const Case &c : cases)
        EXPECT_EQ(FAPRO(QString::fromLatin1(c.tag1), QString::fromLatin1(c.tag2)), c.expected) << c.tag1;
    // An empty row means nobody is signed in: the answer has to be no, without reaching for index
    // 9 of an empty list.
    globals().AOPERADOR.clear();
    EXPECT_FALSE(FAPRO(QStringLiteral("op10")));
}

TEST(OperatorRights, TypePresetsTickTheirRights)
{
    EXPECT_EQ(ticked(presetRights(QStringLiteral("VISOR"))), (QList<int>{2, 19, 20}));
    EXPECT_EQ(ticked(presetRights(QStringLiteral("SISTEMA"))), (QList<int>{2, 3, 4, 6, 7, 9, 10, 11, 12, 13, 14, 19, 20, 21}));
    // As many as there are captions, so the administrator has each right the form can show. A new
    // right has to change both numbers together.
    EXPECT_EQ(ticked(presetRights(QStringLiteral("ADMINISTRADOR"))).size(), 21);
    EXPECT_EQ(rightCaptions().size(), 21);
}

TEST(OperatorPasswords, HashesVerifyTheWholePassword)
{
    test::TestWorkDir dir;
    const QString hash = hashPassword(QStringLiteral("clave-larga-10"));
    EXPECT_TRUE(isPasswordHash(hash));
    // A hash longer than the column could not be stored whole, and a shortened one would no longer
    // match its password.
    EXPECT_LE(hash.size(), kPasswordColumnWidth);
    EXPECT_NE(hash, hashPassword(QStringLiteral("clave-larga-10"))) << "each hash has its own salt";
    // Starts as true, so the false expected below proves that verifyPassword() sets it and does
    // not leave it as it was.
    bool rehash = true;
    EXPECT_TRUE(verifyPassword(hash, QStringLiteral("clave-larga-10"), &rehash));
    EXPECT_FALSE(rehash);
    // "clave-la" is the first eight characters of the password, and a matching beginning must not
    // be enough.
    EXPECT_FALSE(verifyPassword(hash, QStringLiteral("clave-la")));
}

TEST(OperatorPasswords, ScrambledPasswordsOfEarlierVersionsAreAcceptedOnceWhole)
{
    test::TestWorkDir dir;
    const QString stored = ENCRY(QStringLiteral("ABCDEFGHIJ")); // ten characters
    // Starts as false here, the opposite of the value expected after the check.
    bool rehash = false;
    EXPECT_TRUE(verifyPassword(stored, QStringLiteral("ABCDEFGHIJ"), &rehash));
    EXPECT_TRUE(rehash) << "a scrambled password is replaced by its hash";
    EXPECT_FALSE(verifyPassword(stored, QStringLiteral("ABCDEFGH"))) << "the first eight characters are not enough";
    // Old-generation rows keep the first 16 characters only.
    EXPECT_TRUE(verifyPassword(stored.left(32), QStringLiteral("ABCDEFGHIJ")));
    // An operator without a stored password is refused and not let in with whatever was typed.
    EXPECT_FALSE(verifyPassword(QString(), QStringLiteral("x")));
}

TEST(OperatorCodes, BothGenerationsDecodeToThePlainCode)
{
    test::TestWorkDir dir;
    EXPECT_TRUE(isNewGeneration(storedCodeKey(QStringLiteral("ANA"))));
    EXPECT_FALSE(isNewGeneration(oldStoredCodeKey(QStringLiteral("ANA"))));
    // plainCode() is not told which generation it gets and finds the same ANA in both, so rows of
    // either kind can be matched by their plain code.
    EXPECT_EQ(plainCode(storedCodeKey(QStringLiteral("ANA"))), QStringLiteral("ANA"));
    EXPECT_EQ(plainCode(oldStoredCodeKey(QStringLiteral("ANA"))), QStringLiteral("ANA"));
}

namespace {
const QList<CatalogueEntry> kCompanies = {{"E0001", "EMPRESA UNO"}, {"E0002", "EMPRESA DOS"}};
const QList<CatalogueEntry> kGroups = {{"G0001", "GRUPO UNO"}, {"G0002", "GRUPO DOS"}, {"G0003", "GRUPO TRES"}};
const QList<CatalogueEntry> kOptions = {{"O0001", "OPCION UNO"}};

// A choice made by hand: the flag for all is false and the selected entries are written by
// grantEntry(), the same text the lists show. The indexes must lie within the catalogue; with none
// given, the choice is of nothing.
GrantChoice chosen(const QList<CatalogueEntry> &catalogue, QList<int> indexes)
{
    GrantChoice c{false, {}, catalogue};
    for (int i : indexes)
        c.selected << grantEntry(catalogue.at(i));
    return c;
}
// The flag alone stands for the whole catalogue, so the list of selected entries stays empty.
GrantChoice all(const QList<CatalogueEntry> &catalogue) { return {true, {}, catalogue}; }

QStringList texts(const QList<GrantListItem> &items, bool selectedOnly = false)
{
    QStringList out;
    for (const auto &i : items)
        if (!selectedOnly || i.selected)
            out << i.text;
    return out;
}
} // namespace

TEST(OperatorGrants, RowsCombineTheChosenCodes)
{
    // The rows are each company with each group and each option: one company, two groups and no
    // option give 1 x 2 x 1 = 2 rows, with XXXXX for the missing option. All three complete give
    // no rows, which stands for no restriction. That is why an empty choice has to become XXXXX: a
    // product with nothing in it would grant everything.
    struct Case {
        const char *what;
        GrantChoice companies, groups, options;
        QList<Grant> expected;
    } cases[] = {
        {"everything", all(kCompanies), all(kGroups), all(kOptions), {}},
        {"one company, two groups, no option", chosen(kCompanies, {0}), chosen(kGroups, {0, 2}), chosen(kOptions, {}),
         {{"E0001", "G0001", "XXXXX"}, {"E0001", "G0003", "XXXXX"}}},
        {"all companies, one group", all(kCompanies), chosen(kGroups, {1}), all(kOptions),
         {{"E0001", "G0002", "O0001"}, {"E0002", "G0002", "O0001"}}},
        {"no company chosen grants none, not all", chosen(kCompanies, {}), all(kGroups), all(kOptions),
         {{"XXXXX", "G0001", "O0001"}, {"XXXXX", "G0002", "O0001"}, {"XXXXX", "G0003", "O0001"}}},
        {"empty group catalogue", chosen(kCompanies, {1}), all({}), all(kOptions), {{"E0002", "XXXXX", "O0001"}}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(grantRows(c.companies, c.groups, c.options), c.expected) << c.what;

    // A selection as a list could hand it over, with a separator, a placeholder and the same
    // company twice. Four entries leave two codes, XXXXX and E0001, and so two rows.
    GrantChoice odd{false, {QString::fromLatin1(kGrantSeparator), grantPlaceholder(GrantKind::Company),
                            grantEntry(kCompanies[0]), grantEntry(kCompanies[0])}, kCompanies};
    EXPECT_EQ(grantRows(odd, chosen(kGroups, {0}), chosen(kOptions, {0})),
              (QList<Grant>{{"XXXXX", "G0001", "O0001"}, {"E0001", "G0001", "O0001"}}))
        << "the separator is skipped, a placeholder gives XXXXX, each code once";
}

TEST(OperatorGrants, ListsShowEachGrantOnce)
{
    // E0002 is in all three rows and G0001 in two, as happens when rows are combinations, so the
    // lists have to drop the repeats.
    const QList<Grant> grants = {{"E0002", "G0001", "O0001"}, {"E0002", "G0003", "O0001"}, {"E0002", "G0001", "XXXXX"}};
    EXPECT_EQ(texts(shownGrantList(GrantKind::Company, kCompanies, grants, false)), QStringList{"E0002   EMPRESA DOS"});
    EXPECT_EQ(texts(shownGrantList(GrantKind::Group, kGroups, grants, false)),
              (QStringList{"G0001   GRUPO UNO", "G0003   GRUPO TRES"}));
    EXPECT_EQ(texts(shownGrantList(GrantKind::Company, kCompanies, grants, true)).size(), 2) << "master sees all";
    EXPECT_EQ(texts(shownGrantList(GrantKind::Company, kCompanies, {}, false)).size(), 2) << "no grants: all";
    // Not the same as having no grants: a row exists, but its option is XXXXX, so the list says
    // that none was added instead of showing the catalogue.
    EXPECT_EQ(texts(shownGrantList(GrantKind::Option, kOptions, {{"E0001", "G0001", "XXXXX"}}, false)),
              QStringList{"[NINGUNA OPCION AGREGADA]"});
    EXPECT_EQ(texts(fullGrantList(GrantKind::Group, {})), QStringList{"[NINGUN GRUPO AGREGADO]"});

    // For editing, the granted groups come first, then the separator and the rest of the
    // catalogue. The granted ones alone are selected, so saving without a change keeps the same
    // grants.
    const auto edit = editGrantList(GrantKind::Group, kGroups, grants, false);
    EXPECT_EQ(texts(edit), (QStringList{"G0001   GRUPO UNO", "G0003   GRUPO TRES", "---------------", "G0002   GRUPO DOS"}));
    EXPECT_EQ(texts(edit, true), (QStringList{"G0001   GRUPO UNO", "G0003   GRUPO TRES"}));
    // With a placeholder as the sole grant, the list is that one text: neither a separator nor the
    // ungranted O0001 follows it.
    EXPECT_EQ(texts(editGrantList(GrantKind::Option, kOptions, {{"E0001", "G0001", "XXXXX"}}, false)),
              QStringList{"[NINGUNA OPCION AGREGADA]"});
}

TEST(StaffVisibilityRule, GrantsDecideWhichEmployeesAreVisible)
{
    // The stored codes are untidy on purpose, one in small letters and one with a trailing blank,
    // so the comparison has to even out both the grants and the employee's codes.
    const StaffVisibility granted(false, {{"e1", "G1", "O1"}, {"E2", "G2 ", "O2"}});
    // The three codes must match within one grant. E1, G2 and O1 all occur above, but not in the
    // same row, so that employee stays hidden, as does one with empty codes.
    struct Case {
        const char *empresa, *grupo, *opcion;
        bool visible;
    } cases[] = {
        // Codes compare as the database compares them: letter case and trailing blanks do
        // not count, a leading blank does.
        {"E1", "G1", "O1", true},      {"E1   ", "G1", "O1 ", true}, {"E2", "G2", "O2", true},
        {"E1", "G2", "O1", false},     {"e1", "g1", "o1", true},      {"E1", " G1", "O1", false},
        {"", "", "", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(granted.isVisible(c.empresa, c.grupo, c.opcion), c.visible) << c.empresa << c.grupo << c.opcion;
    // The first argument lifts the rule altogether: with it, codes found in no grant are visible
    // too.
    EXPECT_TRUE(StaffVisibility(true, {}).isVisible("ANY", "ANY", "ANY"));
    const StaffVisibility placeholders(false, {{"XXXXX", "XXXXX", "XXXXX"}});
    EXPECT_FALSE(placeholders.isVisible("E1", "G1", "O1")) << "a placeholder grant shows nobody";
}
