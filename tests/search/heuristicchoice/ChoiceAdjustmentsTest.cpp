// The late steps of the choice of heuristics: the exit without quiet root moves, the statistics of the
// quiet moves, the sea snake against the edge rules, conflicts between chosen bits, the node-flag bits,
// and the test whether White has a quiet figure move that no black reply punishes.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "search/heuristicchoice/ChoiceSteps.h"
#include "search/heuristicchoice/HeuristicChoice.h"
#include "search/shortsearches/HeuristicParams.h"
#include "search/quickmates/QuietWhiteFigureMoves.h"
#include "search/trialsearches/SweepingWhiteRook.h"
#include "tests/search/SearchTestSupport.h"
#include "tests/support/CorpusMates.h"
#include "temporaryregister/TemporaryRegister.h"
#include "tests/support/TestFolder.h"

namespace {

struct TPosition {
    TPosition(const char* fen, int n = 3)
    {
        std::string error;
        EXPECT_TRUE(p.SetUp(fen, n, error)) << fen << ": " << error;
    }
    TChessboard& B() { return p.Root(); }
    TSearchStateData& D() { return p.State(); }
    TSearchProblem p;
};

TMove Mv(const char* from, const char* to) { return TMove{Sq(from), Sq(to), 0, 0}; }

// The board after White's move, Black to move, on the ply stack's child slot.
TChessboard& After(TChessboard& board, const char* from, const char* to)
{
    TChessboard& child = CopyIntoChildSlot(board);
    TMove m = Mv(from, to);
    EXPECT_TRUE(child.MakeWhiteMove(&m)) << from << to;
    return child;
}

// Nine men: the choice runs past its small-material exit.
constexpr const char* NineMen = "k7/ppp5/8/8/8/8/PPP5/K2R4 w - - 0 1";

} // namespace

TEST(ChoiceAdjustments, ExitWithoutQuietMovesEndsTheChoiceAtStep31)
{
    // With quiet moves the choice runs to its end: SH_ZUGZWANG (recorded first moves) and the
    // global-register bit. Without any, neither: no step after 31 runs, and the exit adds no 0x800.
    struct TCase {
        const char* name;
        bool quiet;
        bool late;
    };
    for (const TCase& c : {TCase{"no quiet move", false, false}, TCase{"a quiet move", true, true}}) {
        SCOPED_TRACE(c.name);
        TPosition t(NineMen);
        t.p.Problem.FirstMoveMap = std::make_unique<TFirstMoveMap>();
        (*t.p.Problem.FirstMoveMap)[1] = TFirstMoveRecord{};
        t.B().NodeFlags = NF_GLOBAL_REGISTER_COVERED;
        QuietMoveMap quiet;
        if (c.quiet) quiet[7].push_back(Mv("d1", "d2"));
        const u16 flags = ChooseSpecialHeuristics(t.B(), 0, quiet);
        EXPECT_EQ((flags & NF_GLOBAL_REGISTER_COVERED) != 0, c.late);
        EXPECT_EQ((t.B().Heur & SH_ZUGZWANG) != 0, c.late);
        EXPECT_EQ(t.B().HeurParams, ComputeHeurParams(t.B()));
    }
}

TEST(ChoiceAdjustments, Step31TreatsAMissingMapAsEmpty)
{
    TPosition t(NineMen);
    t.p.Problem.HeaderHeuristics[SH_AREKINGSNEAR] = "1";  // the problem's own settings are applied on the exit
    TSpecialHeuristicsChoice choice;
    choice.RetSaved = 0x120;
    ChooseStep31(t.B(), choice);
    EXPECT_TRUE(choice.Exit);
    EXPECT_EQ(choice.ExitResult, 0x120);
    EXPECT_NE(t.B().Heur & SH_AREKINGSNEAR, 0u);
    EXPECT_EQ(t.B().HeurParams, ComputeHeurParams(t.B()));

    QuietMoveMap quiet{{-1, {Mv("d1", "d2")}}};
    TSpecialHeuristicsChoice other;
    other.QuietMoves = &quiet;
    ChooseStep31(t.B(), other);
    EXPECT_FALSE(other.Exit);  // an entry with the key -1 still counts here; step 32 erases it
}

TEST(ChoiceAdjustments, QuietMoveStatisticsAndTheMaterialRule)
{
    const std::vector<TMove> one{Mv("d1", "d2")};
    struct TCase {
        const char* name;
        QuietMoveMap map;
        u16 wmat, bmat;
        bool bit;
    };
    const TCase cases[] = {
        {"only -1, White ahead", {{-1, one}}, 20, 3, false},
        {"only -1, Black at 3/2 of White", {{-1, one}}, 10, 15, true},
        {"only -1, Black just short of 3/2", {{-1, one}}, 11, 15, false},
        {"only -1, Black below 15", {{-1, one}}, 0, 14, false},
        {"K < 5: keys 0 count", {{0, one}, {3, one}}, 20, 3, true},
        {"K < 5: key 1 does not", {{1, one}, {4, one}}, 20, 3, false},
        {"K = 10: key 2 counts", {{2, one}, {10, one}}, 20, 3, true},
        {"K = 10: key 3 does not", {{3, one}, {10, one}}, 20, 3, false},
        {"negative keys never count", {{-2, one}, {-1, one}, {10, one}}, 20, 3, false},
        {"an empty vector adds no move", {{0, {}}, {5, one}}, 20, 3, false},
        {"all keys negative", {{-7, one}}, 20, 3, false},
        {"few answers beside a large key", {{-1, one}, {0, one}, {40, one}}, 20, 3, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TPosition t(NineMen);
        QuietMoveMap map = c.map;
        TSpecialHeuristicsChoice choice;
        choice.QuietMoves = &map;
        choice.Facts.WMAT = c.wmat;
        choice.Facts.BMAT = c.bmat;
        choice.RetSaved = 0x20;
        ChooseStep32(t.B(), choice);
        EXPECT_EQ(choice.RetSaved, c.bit ? 0x21 : 0x20);
        EXPECT_EQ(map.count(-1), 0u);
        EXPECT_EQ(map.size(), c.map.size() - c.map.count(-1));
    }
}

TEST(ChoiceAdjustments, SeaSnakeNarrowsTheEdgeRulesWhenTheKingHasNoFlight)
{
    // k on a8 with the queen on c7: no flight square; with the queen on b1, a7 stays free.
    constexpr const char* Walled = "k7/2Q5/8/8/8/8/8/7K w - - 0 1";
    constexpr const char* Free = "k7/8/8/8/8/8/8/1Q5K w - - 0 1";
    struct TCase {
        const char* name;
        const char* fen;
        u32 heur;
        u8 ahead;
        u32 expected;
    };
    const u32 ffm = SH_FINDFORCEDMATE;
    const TCase cases[] = {
        {"no sea snake: nothing changes", Walled, ffm | SH_KEEPKINGWITHINEXTEDGE, 0, ffm | SH_KEEPKINGWITHINEXTEDGE},
        {"sea snake, extended edge, no flight", Walled, SH_SEASNAKE | ffm | SH_KEEPKINGWITHINEXTEDGE, 0,
         SH_SEASNAKE | SH_KEEPKINGONTHEEDGE},
        {"probe found one, surrounded, no flight", Walled, ffm | SH_ASSERTBLACKKINGSURROUNDED, 1, SH_KEEPKINGONTHEEDGE},
        {"sea snake, extended edge, a flight", Free, SH_SEASNAKE | ffm | SH_KEEPKINGWITHINEXTEDGE, 0,
         SH_SEASNAKE | SH_KEEPKINGWITHINEXTEDGE},
        {"sea snake, no edge rule", Walled, SH_SEASNAKE | ffm, 0, SH_SEASNAKE},
        {"sea snake, plain edge rule", Walled, SH_SEASNAKE | SH_KEEPKINGONTHEEDGE, 0, SH_SEASNAKE | SH_KEEPKINGONTHEEDGE},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TPosition t(c.fen);
        t.B().Heur = c.heur;
        t.D().KeepKingOnTheEdgeStrict = 0;
        t.D().bKeepKingAllowExceptions = 1;
        TSpecialHeuristicsChoice choice;
        choice.SeaSnakeAhead = c.ahead;
        ChooseStep42(t.B(), choice);
        EXPECT_EQ(t.B().Heur, c.expected);
        const bool narrowed = (c.heur & (SH_KEEPKINGWITHINEXTEDGE | SH_ASSERTBLACKKINGSURROUNDED)) && (c.expected & SH_KEEPKINGONTHEEDGE);
        EXPECT_EQ(t.D().KeepKingOnTheEdgeStrict, narrowed ? 1 : 0);
        EXPECT_EQ(t.D().bKeepKingAllowExceptions, narrowed ? 0 : 1);
    }
}

TEST(ChoiceAdjustments, KeyFigureOnADiagonalOfTheMainDiagonalField)
{
    struct TCase {
        const char* name;
        u8 diagonal, key;
        u32 heur;
        bool keyKept;
    };
    const u32 both = SH_DONTLEAVEMAINDIAGONAL | SH_KEYWHITEFIGURE;
    const TCase cases[] = {
        {"same field", Sq("c3"), Sq("c3"), both, false},
        {"on the long diagonal", Sq("c3"), Sq("f6"), both, false},
        {"on the other diagonal", Sq("c3"), Sq("a5"), both, false},
        {"on the same file", Sq("c3"), Sq("c6"), both, true},
        {"a knight's jump away", Sq("c3"), Sq("d5"), both, true},
        {"no black field", 255, Sq("f6"), both, true},
        {"no main-diagonal rule", Sq("c3"), Sq("f6"), SH_KEYWHITEFIGURE, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TPosition t(NineMen);
        t.B().Heur = c.heur;
        t.D().MainDiagonalBlackField = c.diagonal;
        t.D().KeyWhiteFigureField = c.key;
        TSpecialHeuristicsChoice choice;
        ChooseStep49(t.B(), choice);
        EXPECT_EQ((t.B().Heur & SH_KEYWHITEFIGURE) != 0, c.keyKept);
        EXPECT_EQ(t.B().Heur & SH_DONTLEAVEMAINDIAGONAL, c.heur & SH_DONTLEAVEMAINDIAGONAL);
    }
}

TEST(ChoiceAdjustments, SmallRulesOfTheLateSteps)
{
    {
        SCOPED_TRACE("step 33: KP drops the kings-near rule");
        for (bool kp : {false, true}) {
            TPosition t(NineMen);
            t.B().Heur = SH_AREKINGSNEAR | SH_3MOVESTOMATE;
            TSpecialHeuristicsChoice choice;
            choice.Facts.KP = kp;
            ChooseStep33(t.B(), choice);
            EXPECT_EQ(t.B().Heur, kp ? (u32)SH_3MOVESTOMATE : (u32)(SH_AREKINGSNEAR | SH_3MOVESTOMATE));
        }
    }
    {
        SCOPED_TRACE("step 44: recorded first moves");
        TPosition t(NineMen);
        TSpecialHeuristicsChoice choice;
        ChooseStep44(t.B(), choice);
        EXPECT_EQ(t.B().Heur & SH_ZUGZWANG, 0u);
        t.p.Problem.FirstMoveMap = std::make_unique<TFirstMoveMap>();
        ChooseStep44(t.B(), choice);
        EXPECT_EQ(t.B().Heur & SH_ZUGZWANG, 0u);  // an empty map is no record
        (*t.p.Problem.FirstMoveMap)[5] = TFirstMoveRecord{};
        ChooseStep44(t.B(), choice);
        EXPECT_NE(t.B().Heur & SH_ZUGZWANG, 0u);
    }
    {
        SCOPED_TRACE("step 50: the single-queen mate drops FindForcedMate and the register reduction");
        TPosition t(NineMen);
        t.B().Heur = SH_SINGLEQUEENMATE | SH_FINDFORCEDMATE | SH_REDUCTIONTOGLOBREGPOS | SH_ZUGZWANG;
        TSpecialHeuristicsChoice choice;
        ChooseStep50(t.B(), choice);
        EXPECT_EQ(t.B().Heur, (u32)(SH_SINGLEQUEENMATE | SH_ZUGZWANG));
        t.B().Heur = SH_FINDFORCEDMATE | SH_REDUCTIONTOGLOBREGPOS;
        ChooseStep50(t.B(), choice);
        EXPECT_EQ(t.B().Heur, (u32)(SH_FINDFORCEDMATE | SH_REDUCTIONTOGLOBREGPOS));
    }
}

TEST(ChoiceAdjustments, NodeFlagOfNoMobileBlackFigure)
{
    struct TCase {
        const char* name;
        const char* fen;
        u8 mob;
        i8 offnow;
        bool bit;
    };
    const TCase cases[] = {
        {"rook and bishop, nothing mobile", "k7/8/8/8/8/8/8/KRB5 w - - 0 1", 0, 2, true},
        {"a mobile black figure", "k7/8/8/8/8/8/8/KRB5 w - - 0 1", 1, 2, false},
        {"one officer only", "k7/8/8/8/8/8/8/KR6 w - - 0 1", 0, 1, false},
        {"two minor officers", "k7/8/8/8/8/8/8/KBN5 w - - 0 1", 0, 2, false},
        {"queen and knight", "k7/8/8/8/8/8/8/KQN5 w - - 0 1", 0, 2, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TPosition t(c.fen);
        TSpecialHeuristicsChoice choice;
        choice.Facts.MOB = c.mob;
        choice.Facts.OFFNOW = c.offnow;
        ChooseStep51(t.B(), choice);
        EXPECT_EQ(choice.RetSaved, c.bit ? 0x4000 : 0);
    }
}

TEST(ChoiceAdjustments, ReducibleWatchedList)
{
    struct TCase {
        const char* name;
        u32 heur;
        u8 strict, early;
        i8 off;
        u16 wmat, bmat;
        bool reducible;
    };
    const u32 dlfu = SH_DONTLETFIGUREUNBLOCK;
    const TCase cases[] = {
        {"no watched list", SH_ASSERTBLACKKINGSURROUNDED, 0, 0, 3, 30, 3, false},
        {"surrounded king, two officers", dlfu | SH_ASSERTBLACKKINGSURROUNDED, 0, 0, 2, 5, 9, true},
        {"surrounded king, one officer", dlfu | SH_ASSERTBLACKKINGSURROUNDED, 0, 0, 1, 5, 9, false},
        {"strict edge chosen early", dlfu | SH_KEEPKINGONTHEEDGE, 1, 1, 2, 5, 9, true},
        {"strict edge, not early", dlfu | SH_KEEPKINGONTHEEDGE, 1, 0, 2, 5, 9, false},
        {"edge early, not strict", dlfu | SH_KEEPKINGONTHEEDGE, 0, 1, 2, 5, 9, false},
        {"White ahead in material", dlfu, 0, 0, 0, 10, 9, true},
        {"material level", dlfu, 0, 0, 0, 9, 9, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TPosition t(NineMen);
        t.B().Heur = c.heur;
        t.D().KeepKingOnTheEdgeStrict = c.strict;
        t.D().bEdgeEarlySurround = c.early;
        t.D().bDLFUReducible = 0;
        TSpecialHeuristicsChoice choice;
        choice.Facts.OFF = c.off;
        choice.Facts.WMAT = c.wmat;
        choice.Facts.BMAT = c.bmat;
        ChooseStep45(t.B(), choice);
        EXPECT_EQ(t.D().bDLFUReducible, c.reducible ? 1 : 0);
    }
}

TEST(ChoiceAdjustments, WatchedListMarkedAtTheRoot)
{
    TPosition t("k7/pp6/1n6/8/8/8/8/K2R4 w - - 0 1");
    TSpecialHeuristicsChoice choice;
    ChooseStep61(t.B(), choice);
    EXPECT_EQ(t.D().bUnblockListSetAtRoot, 0);  // no watched list

    t.B().Heur = SH_DONTLETFIGUREUNBLOCK;
    t.D().UnblockCount = 1;
    // The three parts of the list belong together by index (at the root the figures stand where listed).
    t.D().UnblockCurrentFields[0] = t.D().UnblockRootFields[0] = Sq("b6");
    t.B().DontLetFigureUnblock[0] = Sq("b6");
    ChooseStep61(t.B(), choice);
    EXPECT_EQ(t.D().bUnblockListSetAtRoot, 1);
    EXPECT_EQ(t.D().bUnblockListHasPawns, 0);
    EXPECT_EQ(t.D().UnblockInitPlies, t.B().PliesLeft);

    t.D().UnblockCount = 2;
    t.D().UnblockCurrentFields[1] = t.D().UnblockRootFields[1] = Sq("a7");
    t.B().DontLetFigureUnblock[1] = Sq("a7");
    ChooseStep61(t.B(), choice);
    EXPECT_EQ(t.D().bUnblockListHasPawns, 1);
}

TEST(ChoiceAdjustments, SweepingRookAgainstTheKeyFigure)
{
    // The rook on a1 sweeps the first rank (eight moves to go); with fewer moves there is no sweep.
    constexpr const char* Sweep = "7k/6pp/8/8/8/4K3/8/R7 w - - 0 1";
    struct TCase {
        const char* name;
        int n;
        u32 heur;
        u8 key;
    };
    const TCase cases[] = {
        {"no key figure", 8, 0, 255},
        {"the rook is the key figure", 8, SH_KEYWHITEFIGURE, Sq("a1")},
        {"the key figure is no rook", 8, SH_KEYWHITEFIGURE, Sq("e3")},
        {"too few moves for the sweep", 7, SH_KEYWHITEFIGURE, Sq("a1")},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TPosition t(Sweep, c.n);
        t.B().Heur = c.heur;
        t.D().KeyWhiteFigureField = c.key;
        const bool sweeps = c.n == 8;
        const bool conflict = sweeps && c.heur && c.key == Sq("a1");
        const bool rookPreferred = conflict && PrefersSweepingRookToKeyFigure(t.B());
        TSpecialHeuristicsChoice choice;
        ChooseStep54(t.B(), choice);
        EXPECT_EQ((t.B().Heur & SH_SWEEPINGWHITEROOK) != 0, sweeps && (!conflict || rookPreferred));
        EXPECT_EQ((t.B().Heur & SH_KEYWHITEFIGURE) != 0, c.heur != 0 && !rookPreferred);
    }
}

// The doubtful-position step switches the solve to safe mode where the heuristics cannot be trusted (here
// Black's one officer and no pawn, from 13 plies on), and then has the doubtful results dropped; once that is
// pending, or in safe mode, it does nothing.
TEST(ChoiceAdjustments, DoubtfulPositionStepAsksForSafeMode)
{
    const struct { int Moves; u8 SafeMode; u8 Pending; bool Asked; } kCases[] = {
        {7, 0, 0, true}, {6, 0, 0, false}, {7, 1, 0, false}, {7, 0, 1, false}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Moves * 100 + c.SafeMode * 10 + c.Pending);
        TPosition t("7k/8/8/8/8/8/1n6/R3K3 w - -", c.Moves);
        t.p.Problem.SafeMode = c.SafeMode;
        t.p.Problem.bRemoveDoubtfulPending = c.Pending;
        TSpecialHeuristicsChoice choice;
        ChooseStep56(t.B(), choice);
        EXPECT_EQ(t.p.Problem.SafeMode.load(), (c.Asked || c.SafeMode) ? 1 : 0) << "the solve under way switches to safe mode";
        EXPECT_EQ(t.p.Problem.bRemoveDoubtfulPending, (c.Asked || c.Pending) ? 1 : 0);
    }
}

// A pending removal of doubtful results drops the results stored under the heuristic setting just chosen:
// the results of searches without heuristics (the key 0, 0) are exact and stay, and a position chosen
// without any heuristic drops nothing.
TEST(ChoiceAdjustments, RegisterStepDropsOnlyTheChosenSettingsResults)
{
    TTestFolder folder;
    TWorkingFolder inside(folder.Path());
    const struct { u32 Heur; u8 Pending; bool Dropped; } kCases[] = {
        {SH_KEEPKINGONTHEEDGE, 1, true}, {SH_KEEPKINGONTHEEDGE, 0, false}, {0, 1, false}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Heur * 10 + c.Pending);
        TPosition t(NineMen);
        TAggregatedTemporaryChessboardRegister reg;
        reg.SetMemoryBudget(64ull << 20);
        reg.SetBucketCount(SmallRegisterBucketCount, false);
        t.p.Problem.TemporaryRegister = &reg;
        t.p.Problem.bRemoveDoubtfulPending = c.Pending;
        t.B().Heur = c.Heur;
        const u32 params = ComputeHeurParams(t.B());
        u8 exact[64] = {}, chosen[64] = {};
        exact[Sq("a1")] = chosen[Sq("a1")] = WKING;
        exact[Sq("h8")] = chosen[Sq("h8")] = BKING;
        exact[Sq("d4")] = WQUEEN;
        chosen[Sq("e4")] = WQUEEN;
        reg.Add(9, exact, 0, 0);
        if (c.Heur != 0) reg.Add(9, chosen, c.Heur, params);
        auto count = [&](u32 heur, u32 heurParams) -> u32 {
            const auto it = reg.SubRegisters.find(TAggregatedTemporaryChessboardRegister::MakeHeuristicsKey(heur, heurParams));
            return it == reg.SubRegisters.end() ? 0 : it->second->TableCount.load();
        };
        TSpecialHeuristicsChoice choice;
        ChooseStep59(t.B(), choice);
        EXPECT_EQ(t.B().HeurParams, params);
        EXPECT_EQ(count(0, 0), 1u) << "exact results stay";
        if (c.Heur != 0) EXPECT_EQ(count(c.Heur, params), c.Dropped ? 0u : 1u);
        t.p.Problem.TemporaryRegister = nullptr;
    }
}

TEST(ChoiceAdjustments, LastStepPacksTheParameters)
{
    TPosition t(NineMen);
    t.B().Heur = SH_KEEPKINGONTHEEDGE | SH_3MOVESTOMATE;
    t.B().HeurParams = 0xdeadbeef;
    TSpecialHeuristicsChoice choice;
    choice.RetSaved = 0x21;
    ChooseStep67(t.B(), choice);
    EXPECT_EQ(t.B().HeurParams, ComputeHeurParams(t.B()));
    EXPECT_EQ(choice.RetSaved, 0x21);  // the frame adds the global-register bit
}

TEST(QuietWhiteFigureMoves, BlackReplies)
{
    struct TCase {
        const char* name;
        const char* fen;
        const char* from;
        const char* to;
        u8 failing;
    };
    const TCase cases[] = {
        // Kxb7 leaves White no mating material.
        {"the king takes the last rook", "k7/8/8/8/8/8/8/1R5K w - - 0 1", "b1", "b7", 1},
        // Black's only move Kb8 takes nothing, and White then mates in one, which the two-move deepening
        // leaves aside: nothing fails.
        {"the bare king is boxed in", "k7/8/1K6/8/8/8/8/7R w - - 0 1", "h1", "h2", 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TPosition t(c.fen);
        TChessboard& child = After(t.B(), c.from, c.to);
        EXPECT_EQ(HasBlackReplyFailingTests(child), c.failing);
    }
}

TEST(QuietWhiteFigureMoves, FindForcedMateIsOffOnlyDuringTheReplyTest)
{
    TPosition t("k7/8/8/8/8/8/8/1R5K w - - 0 1");
    TChessboard& child = After(t.B(), "b1", "b7");
    child.Heur = SH_FINDFORCEDMATE | SH_3MOVESTOMATE;
    child.HeurParams = ComputeHeurParams(child);
    const u32 params = child.HeurParams;
    EXPECT_EQ(HasBlackReplyFailingTests(child), 1);
    EXPECT_EQ(child.Heur, (u32)(SH_FINDFORCEDMATE | SH_3MOVESTOMATE));
    EXPECT_EQ(child.HeurParams, params);
}

TEST(QuietWhiteFigureMoves, FiguresWithoutAMoveNeverAnswerYes)
{
    struct TCase {
        const char* name;
        const char* fen;
    };
    const TCase cases[] = {
        {"bishop behind its own pawn, pawns and king only besides", "k7/8/8/8/8/8/1P6/B6K w - - 0 1"},
        {"knight pinned to its king", "k3r3/8/8/8/8/8/4N3/4K3 w - - 0 1"},
        {"no figure at all", "k7/8/8/8/8/8/PP6/7K w - - 0 1"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TPosition t(c.fen);
        EXPECT_EQ(HasWhiteFigureMoveWithoutFailingReply(t.B()), 0);
    }
}

TEST(QuietWhiteFigureMoves, AQuietRookMoveThatNoReplyPunishes)
{
    // A rook move such as Rh2 leaves Black only Kb8 (a7 and b7 are covered by the king), after which White
    // mates in one: no reply fails.
    TPosition t("k7/8/1K6/8/8/8/8/7R w - - 0 1");
    EXPECT_EQ(HasWhiteFigureMoveWithoutFailingReply(t.B()), 1);
}

TEST(ChoiceAdjustments, WholeChoiceLeavesEveryCorpusPositionAsItWas)
{
    // The choice runs to its end on each corpus position (every legal first move quiet, one under the
    // key -1): the squares, the side to move and the plies stay, the -1 entry goes, the parameters match
    // the chosen bits, and the global-register bit follows the board's flag.
    for (const TMateCase& c : kCorpusMates) {
        SCOPED_TRACE(c.Fen);
        TPosition t(c.Fen, c.N);
        const std::vector<TMove> legal = t.p.LegalFirstMoves();
        if (legal.empty()) continue;
        QuietMoveMap quiet;
        quiet[-1].push_back(legal[0]);
        for (size_t i = 0; i < legal.size(); ++i) quiet[(i32)(i % 7)].push_back(legal[i]);
        u8 squares[64];
        std::memcpy(squares, t.B().Fields, 64);
        const u16 plies = t.B().PliesLeft;
        t.B().NodeFlags = NF_GLOBAL_REGISTER_COVERED;
        const u16 flags = ChooseSpecialHeuristics(t.B(), (u32)legal.size(), quiet);
        EXPECT_EQ(std::memcmp(squares, t.B().Fields, 64), 0);
        EXPECT_EQ(t.B().PliesLeft, plies);
        EXPECT_TRUE(t.B().IsWhiteToMove());
        EXPECT_EQ(t.B().HeurParams, ComputeHeurParams(t.B()));
        // At most seven men end the choice before the quiet moves are read.
        int men = 0;
        for (const u8 f : squares) men += f != EMPTY;
        if (men <= 7) continue;
        EXPECT_EQ(quiet.count(-1), 0u);
        EXPECT_NE(flags & NF_GLOBAL_REGISTER_COVERED, 0);
    }
}
