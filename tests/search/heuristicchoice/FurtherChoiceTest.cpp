// The further choice of the special heuristics: which SH_ bits and node flags its rules give for hand
// positions, and that its trial searches leave no edge rule that no trial could mate with.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/SpecialHeuristicNames.h"
#include "search/driver/SolveProblem.h"
#include "search/heuristicchoice/HeuristicChoice.h"
#include "search/shortsearches/HeuristicParams.h"
#include "tests/search/SearchTestSupport.h"

namespace {

struct TBoard {
    TBoard(const char* fen, int moves)
    {
        std::string error;
        EXPECT_TRUE(p.SetUp(fen, moves, error)) << fen << ": " << error;
        ResetSpecialHeuristicsChoiceState(B());
        B().Heur = 0;
        B().HeurParams = 0;
        B().NodeFlags = 0;
    }
    TChessboard& B() { return p.Root(); }
    TSearchStateData& D() { return p.State(); }
    u16 Choose(u8 small, bool globalRegister = false) { return ChooseFurtherSpecialHeuristics(B(), small, globalRegister, Cache); }
    TSearchProblem p;
    TrialSearchCache Cache;
};

struct TCase {
    const char* Name;
    const char* Fen;
    int Moves;
    u8 Small;
    u32 Heur;   // the bits the choice leaves
    u16 Flags;  // the node-flag word it returns
};

const TCase Cases[] = {
    // A lone black king off the centre against a queen: node flag 0x4 (and 0x100: a single white officer
    // counts as light material); the lone queen is kept; the king next to the edge line gets the extended
    // edge with few men.
    {"LoneKingAgainstQueen", "8/4k3/8/8/8/8/8/3QK3 w - - 0 1", 3, 1, SH_SAVEQUEENROOK | SH_KEEPKINGWITHINEXTEDGE,
     0x2 | 0x4 | 0x100 | 0x400},
    // The same king inside c3-f6 gets no node flag 0x4; at distance two from the edge nothing edge-related.
    {"LoneKingInTheCentre", "8/8/8/4k3/8/8/8/3QK3 w - - 0 1", 3, 1, SH_SAVEQUEENROOK, 0x2 | 0x100 | 0x400},
    // Short searches (fewer than 11 plies) put no edge rule on a king on the edge; without pawns, queen and
    // with at most two white officers the kings are kept near each other.
    {"EdgeKingShortSearch", "7k/8/8/8/8/8/8/R3K3 w - - 0 1", 5, 1, SH_AREKINGSNEAR, 0x2 | 0x4 | 0x100 | 0x400},
    // Longer searches add the edge rule (strict in the corner).
    {"CornerKingLongSearch", "7k/8/8/8/8/8/8/R3K3 w - - 0 1", 6, 1, SH_KEEPKINGONTHEEDGE | SH_AREKINGSNEAR,
     0x2 | 0x4 | 0x100 | 0x400},
    // A lone bishop: light white material, but without a white pawn not the "cannot mate" flag 0x8.
    {"LoneBishop", "8/8/8/4k3/8/8/8/2B1K3 w - - 0 1", 3, 1, SH_AREKINGSNEAR, 0x2 | 0x100 | 0x400},
    // Opposite-coloured bishops: node flag 0x10, and one-colour play with nothing heavier on the board; a
    // bishop and a pawn against a free king cannot mate (0x8).
    {"OppositeBishops", "8/3b4/8/4k3/8/8/6P1/2B1K3 w - - 0 1", 3, 1, SH_ONECOLORPLAYPOSSIBLE, 0x2 | 0x8 | 0x10 | 0x100},
    // Without the small-material flag the result still carries 0x2; the board's node flags stay as they are,
    // and the rules for few men (the kept queen, the extended edge) do not apply.
    {"NotSmall", "8/4k3/8/8/8/8/8/3QK3 w - - 0 1", 3, 0, 0, 0x2 | 0x4 | 0x100 | 0x400},
};

class FurtherChoice : public testing::TestWithParam<TCase> {};

TEST_P(FurtherChoice, BitsAndNodeFlags)
{
    const TCase& c = GetParam();
    TBoard t(c.Fen, c.Moves);
    const u16 flags = t.Choose(c.Small);
    EXPECT_EQ(t.B().Heur, c.Heur) << std::hex << t.B().Heur;
    EXPECT_EQ(flags, c.Flags) << std::hex << flags;
    EXPECT_EQ(t.B().HeurParams, ComputeHeurParams(t.B()));
    EXPECT_EQ((t.B().NodeFlags & 0x2) != 0, c.Small != 0);
}

INSTANTIATE_TEST_SUITE_P(Table, FurtherChoice, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<TCase>& info) { return std::string(info.param.Name); });

TEST(FurtherChoiceRules, GlobalRegisterBitComesLast)
{
    TBoard t("8/4k3/8/8/8/8/8/3QK3 w - - 0 1", 3);
    EXPECT_EQ(t.Choose(1, true) & NF_GLOBAL_REGISTER_COVERED, NF_GLOBAL_REGISTER_COVERED);
}

TEST(FurtherChoiceRules, WithoutTrackedFiguresTheMaterialRulesAreSkipped)
{
    TBoard t("8/4k3/8/8/8/8/8/3QK3 w - - 0 1", 3);
    t.B().FigureFieldsValid = 0;
    const u16 flags = t.Choose(1);
    EXPECT_EQ(flags & 0x4, 0);                        // the lone-king rule needs the tracked fields
    EXPECT_EQ(t.B().Heur & SH_SAVEQUEENROOK, 0u);     // and so does keeping the lone queen
    EXPECT_EQ(t.B().Heur & SH_KEEPKINGWITHINEXTEDGE, (u32)SH_KEEPKINGWITHINEXTEDGE);  // later rules still run
}

TEST(FurtherChoiceRules, TwoKnightsWatchBlackFigures)
{
    TBoard t("k7/p7/1r6/8/8/8/7b/1NN1K3 w - - 0 1", 6);
    // Left over from an earlier list: the rook's field behind the new list's entries does not count as listed.
    std::fill(t.B().DontLetFigureUnblock, t.B().DontLetFigureUnblock + 8, Sq("b6"));
    t.Choose(1);
    EXPECT_EQ(t.B().Heur & (SH_KEEPKINGONTHEEDGE | SH_KEEPKINGWITHINEXTEDGE), 0u);
    ASSERT_TRUE(t.B().Heur & SH_DONTLETFIGUREUNBLOCK);
    ASSERT_GE(t.D().UnblockCount, 2);
    bool rookListed = false, bishopListed = false;
    for (int i = 0; i < t.D().UnblockCount; ++i) {
        rookListed |= t.D().UnblockCurrentFields[i] == Sq("b6");
        bishopListed |= t.D().UnblockCurrentFields[i] == Sq("h2");
    }
    EXPECT_TRUE(rookListed);
    EXPECT_TRUE(bishopListed);
    // The board's list is the new one.
    for (int i = 0; i < t.D().UnblockCount; ++i) EXPECT_EQ(t.B().DontLetFigureUnblock[i], t.D().UnblockCurrentFields[i]) << i;
    EXPECT_EQ(t.D().bDLFUReducible, 1);
    EXPECT_EQ(t.D().bUnblockListSetAtRoot, 1);
}

// Long searches try the edge rule first: where no trial mates (a lone bishop cannot), the rule does not
// survive, and the failed probe is noted.
TEST(FurtherChoiceRules, EdgeRuleWithoutMatingTrialIsDropped)
{
    TBoard t("7k/8/8/8/8/8/8/2B1K3 w - - 0 1", 13);
    t.Choose(0);
    EXPECT_EQ(t.B().Heur & SH_KEEPKINGONTHEEDGE, 0u);
    EXPECT_EQ(t.B().Heur & SH_KEEPKINGWITHINEXTEDGE, 0u);
    EXPECT_EQ(t.D().bKeepKingProbeFailed, 1);
    EXPECT_EQ(t.B().HeurParams, ComputeHeurParams(t.B()));
    ASSERT_FALSE(t.Cache.empty());  // the trials ran, and none of them found a mate
    for (const auto& [key, entry] : t.Cache) EXPECT_EQ(entry.bFound, 0);
}

} // namespace

namespace {

// Where the trial with the edge rule mates, the rule and its strict form stay.
TEST(FurtherChoiceRules, EdgeRuleThatMatesIsKept)
{
    TBoard t("7k/8/5K2/8/8/8/8/R7 w - - 0 1", 13);
    t.Choose(0);
    EXPECT_EQ(t.B().Heur & SH_KEEPKINGONTHEEDGE, (u32)SH_KEEPKINGONTHEEDGE);
    EXPECT_EQ(t.D().KeepKingOnTheEdgeStrict, 1);
    EXPECT_EQ(t.D().bKeepKingProbeFailed, 0);
    ASSERT_EQ(t.Cache.size(), 1u);
    EXPECT_EQ(t.Cache.begin()->second.bFound, 1);
}

} // namespace

namespace {

// The hint for the solve drivers reads the start position's counts as the start-position check stores them:
// fewer than 11 men without heavy material on both sides, or exactly two white men and White now with a pawn
// or a bishop; only for a black king on the edge.
TEST(FurtherChoiceRules, EdgeKingHintFromTheStartPosition)
{
    const struct {
        const char* Fen;
        u8 Hint;
        const char* What;
    } kCases[] = {
        {"7k/8/8/8/8/8/8/R3K3 w - - 0 1", 1, "three men, one rook"},
        {"k6r/8/8/8/8/8/8/1R2K3 w - - 0 1", 0, "four men, a rook each: heavy"},
        {"k7/pppppppp/8/8/8/8/8/1B2K3 w - - 0 1", 1, "eleven men, two of them White's, one a bishop"},
        {"k7/pppppppp/8/8/8/8/8/1N2K3 w - - 0 1", 0, "eleven men, two of them White's, but a knight"},
        {"k7/pppppppp/8/8/8/8/8/1BN1K3 w - - 0 1", 0, "twelve men, three of them White's"},
        {"8/8/3k4/8/8/8/8/R3K3 w - - 0 1", 0, "the black king off the edge"},
    };
    for (const auto& c : kCases) {
        TBoard t(c.Fen, 3);
        CheckStartPositionForTask(t.B(), t.B().PliesLeft, false, nullptr);
        t.D().bEdgeKingSolveHint = 0;
        t.Choose(0);
        EXPECT_EQ(t.D().bEdgeKingSolveHint, c.Hint) << c.What;
    }
}

// The problem's own heuristic settings have the last word over the further choice's rules, also where the
// choice goes on after it (no small-material flag).
TEST(FurtherChoiceRules, ProblemSettingsAreAppliedLast)
{
    const struct {
        u8 Small;
        u32 Bit;
        const char* Value;
        u32 Expected;
        const char* What;
    } kCases[] = {
        {1, SH_SAVEQUEENROOK, "OFF", SH_KEEPKINGWITHINEXTEDGE, "a rule's bit switched off"},
        {1, SH_KEEPKINGONTHEEDGE, "", SH_SAVEQUEENROOK | SH_KEEPKINGONTHEEDGE, "an edge rule replaces the other edge rules"},
        {0, SH_ZUGZWANG, "", SH_ZUGZWANG, "a bit no rule sets, without the small-material flag"},
    };
    for (const auto& c : kCases) {
        TBoard t("8/4k3/8/8/8/8/8/3QK3 w - - 0 1", 3);
        t.p.Problem.HeaderHeuristics[(i32)c.Bit] = c.Value;
        t.Choose(c.Small);
        EXPECT_EQ(t.B().Heur, c.Expected) << c.What;
        EXPECT_EQ(t.B().HeurParams, ComputeHeurParams(t.B())) << c.What;
    }
}

} // namespace
