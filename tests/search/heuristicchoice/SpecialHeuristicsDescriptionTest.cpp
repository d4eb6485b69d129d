// The texts of the special heuristics: names, parameter texts and the one-line description, as the
// logs, the dialogs and the problem files read them.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/SpecialHeuristicNames.h"
#include "problems/ProblemHeader.h"
#include "search/boardfacts/SpecialHeuristicsDescription.h"
#include "tests/search/SearchTestSupport.h"

namespace {

// Checks that heuristic bits and the search state of a small test position turn into the exact
// expected texts. Each test gets a fresh fixture whose position is set up and whose search state
// is then reset. A test writes state fields through d() and reads the text back through the root
// board, so the formatters must see the same state. Within a test the fields are not reset between
// checks, so a later expectation can depend on values assigned much earlier.
class SpecialHeuristicsText : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        // A fatal assertion leaves SetUp at once, so the reset below never follows pointers of a
        // board that failed to set up; GoogleTest then skips the test body.
        ASSERT_TRUE(p.SetUp("1r3kr1/8/8/8/8/8/8/4K3 w - - 0 1", 3, error)) << error;
        ResetSearchState(p.Root().PlyStack->SearchState, true);
    }
    TSearchStateData& d() { return p.State(); }
    std::string Params(u32 bit) { return GetSpecialHeuristicParamsText(bit, &p.Root()); }
    TSearchProblem p;
};

TEST_F(SpecialHeuristicsText, NamesAndTheirLookUp)
{
    // The placeholder "..." answers for no bit, for a bit without a name and for a combination
    // such as 0x3: a name belongs to exactly one bit.
    EXPECT_STREQ(GetSpecialHeuristicName(0), "...");
    EXPECT_STREQ(GetSpecialHeuristicName(0x100), "...");
    EXPECT_STREQ(GetSpecialHeuristicName(0x3), "...");
    EXPECT_STREQ(GetSpecialHeuristicName(SH_SAVEQUEENROOK), "SH_SAVEQUEEN/ROOK");
    // Every named bit is found again by its name, without regard to case.
    for (int i = 0; i < 32; ++i) {
        const u32 bit = 1u << i;
        std::string name = GetSpecialHeuristicName(bit);
        if (name == "...") continue;
        // The cast to unsigned char matters because std::tolower is undefined for negative values
        // other than EOF.
        for (char& c : name) c = (char)std::tolower((unsigned char)c);
        EXPECT_EQ(FindSpecialHeuristicByName(name.c_str()), (i32)bit) << name;
    }
}

TEST_F(SpecialHeuristicsText, SquaresAndActiveBits)
{
    // Squares count from A1 = 0 along the ranks, so E4 is 3 * 8 + 4 = 28. From 64 on the fallback
    // text is used, and a null fallback gives an empty string.
    EXPECT_EQ(FieldOrTextToString(28, nullptr), "E4");
    EXPECT_EQ(FieldOrTextToString(63, "x"), "H8");
    EXPECT_EQ(FieldOrTextToString(64, "none"), "none");
    EXPECT_EQ(FieldOrTextToString(255, nullptr), "");
    // The 7 put in beforehand must vanish, which shows that the set is replaced, not added to.
    // 0x80000005 then splits into the values 1, 4 and 0x80000000, not into bit indexes.
    std::set<u32> bits = {7};
    GetActiveHeuristicBits(0x80000005u, bits);
    EXPECT_EQ(bits, (std::set<u32>{1, 4, 0x80000000u}));
}

TEST_F(SpecialHeuristicsText, ParameterTexts)
{
    for (int i = 0; i < 32; ++i) EXPECT_EQ(GetSpecialHeuristicParamsText(1u << i, nullptr), "");

    d().UnblockCount = 2;
    d().UnblockCurrentFields[0] = Sq("e4");
    d().UnblockCurrentFields[1] = Sq("g6");
    EXPECT_EQ(Params(SH_DONTLETFIGUREUNBLOCK), "E4,G6");
    d().bUnblockListPerBoard = 1;
    EXPECT_EQ(Params(SH_DONTLETFIGUREUNBLOCK), "EFF,E4,G6");
    d().bUnblockListPerBoard = 0;
    // The count is still 2, so the invalid square yields empty text but keeps its comma.
    d().UnblockCurrentFields[1] = 255;
    EXPECT_EQ(Params(SH_DONTLETFIGUREUNBLOCK), "E4,");

    d().FFMThreatLevel = 0;
    d().PreliminaryPass = 1;
    EXPECT_EQ(Params(SH_FINDFORCEDMATE), "-Preliminary");
    d().FFMThreatLevel = 2;
    d().PreliminaryPass = 0;
    d().CustomThreatLevel = 1;
    EXPECT_EQ(Params(SH_FINDFORCEDMATE), "CheckOnly-Custom");
    d().CustomThreatLevel = 0;

    d().KeepKingOnTheEdgeStrict = 1;
    d().bKeepKingAllowExceptions = 1;
    d().DynRelaxCaptures = 2;
    d().bInclCorner = 1;
    EXPECT_EQ(Params(SH_KEEPKINGONTHEEDGE), "ALMOST_STRICT,C2,incl.corner");
    // This flag takes the relaxation parts out of the edge text and leaves them to the extended
    // edge text.
    d().bDynRelaxExtEdgeOnly = 1;
    EXPECT_EQ(Params(SH_KEEPKINGONTHEEDGE), "ALMOST_STRICT");
    EXPECT_EQ(Params(SH_KEEPKINGWITHINEXTEDGE), "C2,incl.corner");
    d().bDynRelaxExtEdgeOnly = 0;
    d().DynRelaxCaptures = 0;
    d().KeepKingOnTheEdgeStrict = 0;
    // Exceptions and the corner flag are still set here, yet neither produces text by itself.
    EXPECT_EQ(Params(SH_KEEPKINGONTHEEDGE), "");
    d().DeferCheckMoves = 3;
    d().DeferCheckDeadline = 9;
    d().bDynRelaxOnAdvancedPawn = 1;
    d().bExtEdgeStrict = 1;
    EXPECT_EQ(Params(SH_KEEPKINGWITHINEXTEDGE), "A,D3,M9,incl.corner,strict");

    d().CornerDistance = 3;
    EXPECT_EQ(Params(SH_KEEPKINGNEARCORNER), "3S");
    // The sign picks the suffix and the magnitude is printed without it; zero falls on the M side.
    d().CornerDistance = -2;
    EXPECT_EQ(Params(SH_KEEPKINGNEARCORNER), "2M");
    d().CornerDistance = 0;
    EXPECT_EQ(Params(SH_KEEPKINGNEARCORNER), "0M");

    // Unset squares still leave their separator, while a count of zero adds nothing.
    EXPECT_EQ(Params(SH_SEASNAKE), ",");
    d().SeaSnakeRecord.SeaSnakeApproachField = Sq("c3");
    d().SeaSnakeRecord.SeaSnakeTurnBackField = Sq("d4");
    d().SeaSnakeOnlyAfterCount = 2;
    EXPECT_EQ(Params(SH_SEASNAKE), "C3,D4,2");

    EXPECT_EQ(Params(SH_DONTLEAVEMAINDIAGONAL), "");
    d().MainDiagonalBlackField = Sq("b2");
    EXPECT_EQ(Params(SH_DONTLEAVEMAINDIAGONAL), "B2");
    d().DontLoseFiguresPawnMode = 3;
    EXPECT_EQ(Params(SH_DONTLOSEANYFIGURES), "incl.pawnsBeforePromo");
    d().PromotedFiguresStrict = 1;
    EXPECT_EQ(Params(SH_DONTLETPROMOTEDFIGUREMOVE), "strict");
    // The mode bits are cleared before 2 is put in, so the other flags in ModeFlags survive.
    p.Root().ModeFlags = (u8)((p.Root().ModeFlags & ~MF_ONE_COLOUR_MODE_MASK) | 2);
    EXPECT_EQ(Params(SH_ONECOLORPLAYPOSSIBLE), "BlackFieldsOnly");
    EXPECT_EQ(Params(SH_AREKINGSNEAR), "");
}

TEST_F(SpecialHeuristicsText, Descriptions)
{
    TChessboard& b = p.Root();
    b.Heur = 0;
    d().bDLFUDynamic = 1;
    EXPECT_EQ(GetSpecialHeuristicsDescription(b), "");
    d().bDLFUDynamic = 0;
    // The suffix does not depend on any active heuristic, and its leading space stays even when
    // nothing precedes it.
    EXPECT_EQ(GetSpecialHeuristicsDescription(b), " (CannotApplyDLFUDynamically)");

    b.Heur = SH_KEEPKINGONTHEEDGE | SH_FINDFORCEDMATE | SH_KEYWHITEFIGURE;
    d().KeepKingOnTheEdgeStrict = 1;
    d().FFMThreatLevel = 5;
    d().CustomThreatLevel = 1;
    d().KeyWhiteFigureField = 12;
    // Strict king keeping without relaxation is shown under another name, and level 5 reads "#2"
    // where level 2 gave "CheckOnly".
    EXPECT_EQ(GetSpecialHeuristicsDescription(b), "SH_DONTLETKINGMOVE, SH_FINDFORCEDMATE(#2-Custom), SH_KEYWHITEFIGURE(E2) (CannotApplyDLFUDynamically)");

    d().bDLFUDynamic = 1;
    d().bKeepKingAllowExceptions = 1;
    b.Heur = SH_KEEPKINGONTHEEDGE;
    EXPECT_EQ(GetSpecialHeuristicsDescription(b), "SH_DONTLETKINGMOVE(excptns)");
    // A capture relaxation brings back the ordinary name and the full parameter list in place of
    // "excptns".
    d().DynRelaxCaptures = 2;
    EXPECT_EQ(GetSpecialHeuristicsDescription(b), "SH_KEEPKINGONTHEEDGE(ALMOST_STRICT,C2)");
    d().KeepKingOnTheEdgeStrict = 0;
    d().DynRelaxCaptures = 0;
    d().bInclCorner = 1;
    b.Heur = SH_KEEPKINGONTHEEDGE | SH_AREKINGSNEAR;
    // Empty parameter text drops the brackets too, and the order of the names is not that of the
    // operands in the expression above.
    EXPECT_EQ(GetSpecialHeuristicsDescription(b), "SH_AREKINGSNEAR, SH_KEEPKINGONTHEEDGE");
}

} // namespace
