// The variants icons of the moves panel: which variants a click on an icon selects, and the items of the
// menu that lists them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/model/VariantIcons.h"

namespace {

TVariant V(const std::wstring& name, std::initializer_list<const char*> moves)
{
    TVariant variant{name, {}};
    for (const char* text : moves) variant.Moves.push_back({TMove{}, text, L""});
    return variant;
}

std::vector<std::wstring> Names(const TVariantSet& set)
{
    std::vector<std::wstring> names;
    for (const TVariant* variant : set) names.push_back(variant->Name);
    return names;
}

std::vector<std::wstring> Names(const TVariantSelection& selection)
{
    std::vector<std::wstring> names;
    for (const auto& [name, variant] : selection) names.push_back(name);
    return names;
}

struct VariantIconsFixture : ::testing::Test {
    TVariant a = V(L"a", {"e2-e4", "e7-e5", "Ng1-f3"});
    TVariant b = V(L"b", {"e2-e4", "c7-c5"});
    TVariant c = V(L"c", {"e2-e4"});
    TVariant d = V(L"d", {"d2-d4", "d7-d5"});
    TChessboard before{};
};

TEST_F(VariantIconsFixture, IconOfAMoveSelectsTheVariantsLongEnoughAndRemembersItsPosition)
{
    TVariantIconMaps maps;
    const TVariantIconRect rect = VariantIconRectForCell(475, 130, 155);
    EXPECT_EQ(rect.Left, 461);
    EXPECT_EQ(rect.Top, 132);
    EXPECT_EQ(rect.Right, 474);
    EXPECT_EQ(rect.Bottom, 155);
    maps.Add(rect, {&d}, {&a, &b, &c, &d}, &before, {});
    TVariantIconHit hit;
    // Both edges of the icon take the click, the points beyond them do not.
    const struct {
        int x, y;
        bool bHit;
    } points[] = {{461, 132, true}, {474, 140, true}, {465, 155, true}, {474, 155, true},
                  {460, 140, false}, {475, 140, false}, {465, 131, false}, {465, 156, false}};
    for (const auto& point : points)
        EXPECT_EQ(FindVariantsThroughIcon(maps, point.x, point.y, 1, hit), point.bHit) << point.x << "," << point.y;
    ASSERT_TRUE(FindVariantsThroughIcon(maps, 461, 132, 1, hit));
    EXPECT_EQ(hit.Position, &before);
    EXPECT_EQ(Names(hit.Variants), std::vector<std::wstring>{L"d"});
    // c has no second move: nothing to offer at ply 1.
    EXPECT_EQ(Names(hit.Selection), (std::vector<std::wstring>{L"a", L"b", L"d"}));
}

TEST_F(VariantIconsFixture, IconOfTheDisplayedPositionMergesItsGroups)
{
    TVariantIconMaps maps;
    const TVariantIconRect rect = VariantIconRectForCell(555, 130, 155);
    maps.Add(rect, {}, {}, nullptr, {{"Ng1-f3", {&a}}, {"c7-c5", {&b, &c}}});
    TVariantIconHit hit;
    ASSERT_TRUE(FindVariantsThroughIcon(maps, 545, 140, 5, hit));
    EXPECT_EQ(hit.Position, nullptr);
    EXPECT_EQ(Names(hit.Variants), (std::vector<std::wstring>{L"a", L"b", L"c"}));
    EXPECT_EQ(Names(hit.Selection), (std::vector<std::wstring>{L"a", L"b", L"c"}));
    // One group only counts as a plain icon.
    maps.Clear();
    maps.Add(rect, {&a}, {&a, &b}, &before, {{"Ng1-f3", {&a}}});
    ASSERT_TRUE(FindVariantsThroughIcon(maps, 545, 140, 2, hit));
    EXPECT_EQ(hit.Position, &before);
    EXPECT_EQ(Names(hit.Selection), std::vector<std::wstring>{L"a"});
}

TEST_F(VariantIconsFixture, MenuListsVariantsThenTheirMovesGroupedByMove)
{
    TVariant e = V(L"e", {"e2-e4", "c7-c5"});
    const TVariantSelection selection{{L"e", &e}, {L"a", &a}, {L"b", &b}};
    const std::vector<TVariantListItem> items = BuildVariantListItems(selection, 1);
    ASSERT_EQ(items.size(), 7u);
    struct TExpected {
        bool bSeparator;
        const wchar_t* text;
        const wchar_t* name;
        const char* move;
    };
    const TExpected expected[] = {
        {false, L"Variant a (1...e7-e5 e.t.c.)", L"a", ""},
        {false, L"Variant b (1...c7-c5 e.t.c.)", L"b", ""},
        {false, L"Variant e (1...c7-c5 e.t.c.)", L"e", ""},
        {true, L"", L"", ""},
        {false, L"1...e7-e5 (a)", L"a", "1...e7-e5"},
        {false, L"1...c7-c5 (b)", L"b", "1...c7-c5"},
        {false, L"1...c7-c5 (e)", L"e", "1...c7-c5"},
    };
    // The groups come in the order of their joined names ("a" before "b, e"), each by name.
    for (size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(items[i].bSeparator, expected[i].bSeparator);
        EXPECT_EQ(items[i].Text, expected[i].text);
        EXPECT_EQ(items[i].Name, expected[i].name);
        EXPECT_EQ(items[i].Move, expected[i].move);
    }
    // Only a has a third move; b and e share the pointer without a move, which is listed as well.
    const std::vector<TVariantListItem> third = BuildVariantListItems(selection, 2);
    ASSERT_EQ(third.size(), 7u);
    EXPECT_EQ(third[4].Text, L"2. Ng1-f3 (a)");
    EXPECT_EQ(third[5].Text, L"2.  (b)");
    EXPECT_EQ(third[6].Text, L"2.  (e)");
    EXPECT_EQ(third[6].Move, "2. ");
}

TEST_F(VariantIconsFixture, MenuNeverPassesTheLastIdAndSurvivesVariantsTooShort)
{
    std::vector<TVariant> many;
    many.reserve(120);
    TVariantSelection selection;
    for (int i = 0; i < 120; ++i) {
        wchar_t name[8];
        swprintf(name, 8, L"v%03d", i);
        many.push_back(V(name, {"e2-e4"}));
        selection[name] = &many.back();
    }
    EXPECT_EQ(BuildVariantListItems(selection, 0).size(), 100u);  // no room left for the move items
    selection.erase(selection.begin(), std::next(selection.begin(), 30));
    const auto items = BuildVariantListItems(selection, 0);
    EXPECT_EQ(items.size(), 100u);  // 90 variants, the separator, 9 of the 90 move items
    EXPECT_TRUE(items[90].bSeparator);
    // A variant shorter than the ply: an item for the whole variant, and its pointer (the move number alone).
    const TVariantSelection shortOnes{{L"c", &c}};
    const auto shortItems = BuildVariantListItems(shortOnes, 3);
    ASSERT_EQ(shortItems.size(), 3u);
    EXPECT_EQ(shortItems[0].Text, L"Variant c (2... e.t.c.)");
    EXPECT_TRUE(shortItems[1].bSeparator);
    EXPECT_EQ(shortItems[2].Text, L"2... (c)");
}

TEST_F(VariantIconsFixture, LeftClicksOnOneIconWalkTheVariantsThatLeaveTheLine)
{
    TVariant twinOfB = V(L"b2", {"e2-e4", "c7-c5"});  // the same moves as b: counts as shown with it
    TVariant f = V(L"f", {"e2-e4", "g7-g6"});
    // The line follows a; b, b2 and f leave it at the icon's move (ply 1, the first cell of Black's column).
    TVariantIconHit hit;
    hit.Variants = {&b, &twinOfB, &f};
    hit.Selection = {{L"a", &a}, {L"b", &b}, {L"b2", &twinOfB}, {L"f", &f}};
    for (const int ply : {0, 1}) {
        SCOPED_TRACE(ply);
        TBranchClickMemory memory;
        std::vector<std::wstring> shown;
        for (int click = 0; click < 5; ++click) shown.push_back(ChooseBranchVariant(memory, hit, ply)->Name);
        EXPECT_EQ(shown, (std::vector<std::wstring>{L"b", L"f", L"b", L"f", L"b"}));
    }
    // Another icon starts again from its first variant.
    TBranchClickMemory memory;
    ChooseBranchVariant(memory, hit, 1);
    ChooseBranchVariant(memory, hit, 1);
    TVariantIconHit other;
    other.Variants = {&d};
    other.Selection = {{L"d", &d}};
    EXPECT_EQ(ChooseBranchVariant(memory, other, 0), &d);
    EXPECT_EQ(ChooseBranchVariant(memory, hit, 1), &b);
    EXPECT_EQ(ChooseBranchVariant(memory, hit, 1), &f);
    EXPECT_EQ(ChooseBranchVariant(memory, TVariantIconHit{}, 1), nullptr);
}

TEST_F(VariantIconsFixture, VariantsDeletedSinceThePaintAreDropped)
{
    TVariantMap problemVariants{{L"a", a}, {L"b", b}};
    const TVariant* storedA = &problemVariants.at(L"a");
    const TVariant* storedB = &problemVariants.at(L"b");
    TVariantIconHit hit;
    hit.Variants = {storedA, storedB, &d};  // d is not the problem's
    hit.Selection = {{L"a", storedA}, {L"b", storedB}, {L"d", &d}};
    problemVariants.erase(L"b");
    DropVanishedVariants(hit, problemVariants);
    EXPECT_EQ(hit.Variants, TVariantSet{storedA});
    EXPECT_EQ(Names(hit.Selection), std::vector<std::wstring>{L"a"});
}

}  // namespace
