// The first-move cut tests: they act only in the pass with special heuristics and only through the
// heuristics they belong to; without heuristics no first move is ever cut.
#include <string>

#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "search/boardtests/FirstMoveCutTests.h"
#include "tests/search/SearchTestSupport.h"
#include "tests/support/CorpusMates.h"

namespace {

struct TCutOutcome {
    bool Made = false;  // the move is legal
    bool Cut = false;
    u32 Reason = 0;
    u32 ChildHeur = 0;
};

TCutOutcome TryFirstMove(TSearchProblem& p, const std::string& name, u8 pass, u32 heur, u16 childFlags = 0)
{
    TChessboard& root = p.Root();
    TCutOutcome outcome;
    for (const TMove& move : p.LegalFirstMoves()) {
        if (MoveName(move) != name) continue;
        root.Pass = pass;
        root.Heur = heur;
        TChessboard& child = *root.PlyStack->ChildSlot(root.PliesLeft);
        child = root;
        child.Parent = &root;
        TMove m = move;
        outcome.Made = child.MakeWhiteMove(&m);
        child.Heur = heur;
        child.NodeFlags |= childFlags;
        outcome.Cut = IsFirstMoveCut(child, &outcome.Reason);
        outcome.ChildHeur = child.Heur;
        return outcome;
    }
    return outcome;
}

// Without heuristics (the pass every key goes through) no first move of the corpus is cut, and in the
// pass without heuristics even a full heuristic word cuts nothing.
TEST(FirstMoveCuts, NothingIsCutWithoutHeuristics)
{
    int tried = 0;
    for (const TMateCase& c : kCorpusMates) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp(c.Fen, c.N, error)) << error;
        p.State().KeepKingOnTheEdgeStrict = 1;
        for (const TMove& move : p.LegalFirstMoves()) {
            const TCutOutcome plain = TryFirstMove(p, MoveName(move), 1, 0);
            EXPECT_FALSE(plain.Cut) << c.Fen << " " << MoveName(move);
            const TCutOutcome pass2 = TryFirstMove(p, MoveName(move), 2, FirstMoveCutMask);
            EXPECT_FALSE(pass2.Cut) << c.Fen << " " << MoveName(move);
            ++tried;
        }
    }
    EXPECT_GT(tried, 300);
}

struct TCutCase {
    const char* Fen;
    const char* Move;
    u32 Heur;
    bool Strict;  // strict form of SH_KEEPKINGONTHEEDGE
    bool Cut;
    u32 Reason;
    const char* Why;
};

TEST(FirstMoveCuts, EachGroupCutsOnlyWhatItsHeuristicForbids)
{
    constexpr u32 Diagonal = SH_KEEPKINGONTHEEDGE | SH_DONTLEAVEMAINDIAGONAL;
    const TCutCase cases[] = {
        {"8/7k/6p1/8/8/3B4/8/R3K3 w - - 0 1", "d3e2", Diagonal, true, true, SH_DONTLEAVEMAINDIAGONAL,
         "the bishop leaves the black king's diagonal"},
        {"8/7k/6p1/8/8/3B4/8/R3K3 w - - 0 1", "d3e4", Diagonal, true, false, 0, "the bishop stays on the diagonal"},
        {"8/7k/6p1/8/8/3B4/8/R3K3 w - - 0 1", "d3e2", Diagonal, false, false, 0, "the edge heuristic is not strict"},
        {"8/7k/6p1/8/8/8/3B4/R3K3 w - - 0 1", "d2e3", Diagonal, true, false, 0, "the bishop starts off the diagonals"},
        {"7k/8/6n1/R7/8/8/8/4K3 w - - 0 1", "a5e5", SH_SWEEPINGWHITEROOK, false, true, SH_SWEEPINGWHITEROOK,
         "a black knight takes the rook"},
        {"7k/8/6n1/R7/8/8/8/4K3 w - - 0 1", "a5a6", SH_SWEEPINGWHITEROOK, false, false, 0, "the rook is safe"},
        {"7k/8/6n1/R7/8/8/8/4K3 w - - 0 1", "a5e5", SH_DONTLEAVEMAINDIAGONAL, false, false, 0, "no rook heuristic"},
        {"4k3/8/8/8/4B3/8/8/4RK2 w - - 0 1", "e4c6", SH_ASSERTBLACKKINGSURROUNDED, false, false, 0,
         "a double check is never cut"},
    };
    for (const TCutCase& c : cases) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp(c.Fen, 3, error)) << c.Fen << ": " << error;
        p.State().KeepKingOnTheEdgeStrict = c.Strict ? 1 : 0;
        const TCutOutcome outcome = TryFirstMove(p, c.Move, 1, c.Heur);
        std::string legal;
        for (const TMove& m : p.LegalFirstMoves()) legal += " " + MoveName(m);
        ASSERT_TRUE(outcome.Made) << c.Fen << " " << c.Move << " among" << legal;
        EXPECT_EQ(outcome.Cut, c.Cut) << c.Why;
        if (c.Cut) EXPECT_EQ(outcome.Reason, c.Reason) << c.Why;
    }
}

struct TFlaggedCutCase {
    const char* Fen;
    const char* Move;
    u32 Heur;
    u16 ChildFlags;  // node flags set on the child after the move
    bool Cut;
    const char* Why;
};

// The tests read the figure that moved (a promoting pawn stays a pawn), pass over a pinned black attacker
// to the next one, and count the black king's flights with the king lifted, so that the square behind
// it on a checking line is no flight.
TEST(FirstMoveCuts, MovedFigurePinnedAttackersAndLiftedKingFlights)
{
    constexpr u32 Diagonal = SH_KEEPKINGONTHEEDGE | SH_DONTLEAVEMAINDIAGONAL;
    constexpr u16 Prepared = 0x2;
    const TFlaggedCutCase cases[] = {
        {"8/5P2/8/7k/8/8/8/K7 w - - 0 1", "f7f8b", Diagonal, 0, false,
         "a pawn that promotes to a bishop off the king's diagonal is no bishop move"},
        {"8/4P3/5n2/8/3k4/8/8/K7 w - - 0 1", "e7e8r", SH_SWEEPINGWHITEROOK, 0, false,
         "a pawn that promotes to a rook the knight can take is no rook move"},
        {"5r2/8/3k4/3n4/7R/8/8/3R3K w - - 0 1", "h4f4", SH_SWEEPINGWHITEROOK, 0, true,
         "the knight that attacks f4 is pinned, the rook f8 takes"},
        {"8/p5k1/3N4/6K1/8/4B3/8/8 w - - 0 1", "e3d4", SH_ASSERTBLACKKINGSURROUNDED, Prepared, false,
         "behind the king on the bishop's line h8 is no flight: three flights, as many as allowed"},
        {"8/p5k1/3N4/6K1/8/8/4B3/8 w - - 0 1", "e2c4", SH_ASSERTBLACKKINGSURROUNDED, Prepared, true,
         "without the check: three flights, one more than the two allowed"},
    };
    for (const TFlaggedCutCase& c : cases) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp(c.Fen, 3, error)) << c.Fen << ": " << error;
        p.State().KeepKingOnTheEdgeStrict = 1;
        const TCutOutcome outcome = TryFirstMove(p, c.Move, 1, c.Heur, c.ChildFlags);
        ASSERT_TRUE(outcome.Made) << c.Fen << " " << c.Move;
        EXPECT_EQ(outcome.Cut, c.Cut) << c.Why;
        if (c.Cut) EXPECT_EQ(outcome.Reason, c.Heur) << c.Why;
    }
}

// A rook that takes a black officer where no black figure can take back, away from the black king that
// still has a flight, is freed of the heuristic instead of being cut. The officers are counted after White's
// move: a capture that leaves Black none while White keeps the rook skips the rook's tests, and the heuristic
// stays.
TEST(FirstMoveCuts, SafeRookCaptureDropsTheSweepingRookHeuristic)
{
    const struct {
        const char* Fen;
        const char* Move;
        u32 ChildHeur;
        const char* Why;
    } cases[] = {
        {"1b5k/8/8/8/n7/8/8/R3K3 w - - 0 1", "a1a4", SH_KEEPKINGONTHEEDGE, "Black keeps the bishop: dropped"},
        {"7k/8/8/8/n7/8/8/R3K3 w - - 0 1", "a1a4", SH_SWEEPINGWHITEROOK | SH_KEEPKINGONTHEEDGE,
         "the last black officer taken: the rook's tests are skipped"},
        {"7k/8/8/8/n7/8/8/R3K3 w - - 0 1", "a1a3", SH_SWEEPINGWHITEROOK | SH_KEEPKINGONTHEEDGE, "no capture: kept"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Why);
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp(c.Fen, 3, error)) << error;
        const TCutOutcome outcome = TryFirstMove(p, c.Move, 1, SH_SWEEPINGWHITEROOK | SH_KEEPKINGONTHEEDGE);
        ASSERT_TRUE(outcome.Made);
        EXPECT_FALSE(outcome.Cut);
        EXPECT_EQ(outcome.ChildHeur, c.ChildHeur);
    }
}

// The figure that a pin bars from stepping to the rook's square: one on the black king's rank stays on
// the pin line and may take the rook, one pinned on a diagonal or on the king's file may not; the walk
// passes the king's file when the square there is empty.
TEST(FirstMoveCuts, PinnedBlackFigureOnTheRookRank)
{
    const struct {
        const char* Fen;
        int Square;
        int Expected;
        const char* Why;
    } cases[] = {
        {"8/8/8/R3n2k/8/8/8/4K3 w - - 0 1", 32, -1, "pinned on the king's rank: the step to a5 stays on the line"},
        {"8/8/8/R2n3k/8/8/8/4K3 w - - 0 1", 32, -1, "not pinned at all (e5 to g5 empty, nothing behind on a5 but the rook)"},
        {"8/8/8/R2n1b1k/8/8/8/4K3 w - - 0 1", 32, -1, "the first figure met is not pinned"},
        {"7k/8/8/R2n4/8/8/8/4K3 w - - 0 1", 32, -1, "off the king's lines"},
        {"4k3/3n4/8/1B6/8/8/8/R3K3 w - - 0 1", 48, 51, "pinned on the diagonal e8-b5: a7 takes it off the line"},
        {"4k3/8/R3b3/8/8/8/8/4RK2 w - - 0 1", 40, 44, "pinned on the king's file by the rook e1"},
        {"4k3/8/R5n1/7B/8/8/8/5K2 w - - 0 1", 40, 46, "past the king's file (e6 empty) to g6, pinned by h5"},
        {"4k3/8/R5n1/8/8/8/8/5K2 w - - 0 1", 40, -1, "the same knight without the pinner"},
    };
    for (const auto& c : cases) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp(c.Fen, 3, error)) << c.Fen << ": " << error;
        EXPECT_EQ(FindPinnedBlackFigureOnLastMoveRank(p.Root(), c.Square), c.Expected) << c.Fen << ": " << c.Why;
    }
}

// Group D with "Don't let promoted" strict: after a marked Black move, a figure of the SH_DONTLETFIGUREUNBLOCK
// list that stands elsewhere (by the child's own list) than at the root (by the ply stack's root squares)
// cuts the move. The eight-square list is the board's DontLetFigureUnblock, entry for entry with the ply
// stack's root squares of the list.
TEST(FirstMoveCuts, UnblockListFigureAwayFromItsRootSquare)
{
    TBenchPosition position;
    std::string error;
    ASSERT_TRUE(position.SetUp("k7/8/8/8/8/8/n7/4K2R b - - 0 1", 4, error)) << error;
    TChessboard& g = position.Root();
    TSearchStateData& s = g.PlyStack->SearchState.Data;
    struct TCase {
        bool Marked, Strict;
        u8 Listed;
        bool Cut;
        const char* Why;
    };
    const TCase cases[] = {
        {true, true, Sq("c3"), true, "the listed knight has left a2"},
        {true, true, Sq("a2"), false, "the listed figure stands on its root square"},
        {true, true, NoSquare, false, "an empty slot"},
        {true, false, Sq("c3"), false, "not strict"},
        {false, true, Sq("c3"), false, "Black's move not marked"},
    };
    for (const TCase& c : cases) {
        TChessboard& p = *g.PlyStack->ChildSlot(g.PliesLeft);
        p = g;
        p.Parent = &g;
        TMove black{Sq("a2"), Sq("c3"), (u8)(c.Marked ? 0x80 : 0), 0};
        ASSERT_EQ(p.MakeBlackMove(&black, false), 1);
        p.Pass = 1;
        p.Heur = SH_DONTLETFIGUREUNBLOCK;
        TChessboard& child = *p.PlyStack->ChildSlot(p.PliesLeft);
        child = p;
        child.Parent = &p;
        TMove white{Sq("e1"), Sq("f2"), 0, 0};
        ASSERT_TRUE(child.MakeWhiteMove(&white));
        child.Heur = SH_DONTLETFIGUREUNBLOCK;
        s.PromotedFiguresStrict = c.Strict ? 1 : 0;
        s.UnblockCount = 1;
        s.UnblockRootFields[0] = Sq("a2");
        child.DontLetFigureUnblock[0] = c.Listed;
        u32 reason = 0;
        EXPECT_EQ(IsFirstMoveCut(child, &reason), c.Cut) << c.Why;
        if (c.Cut) EXPECT_EQ(reason, (u32)SH_DONTLETFIGUREUNBLOCK) << c.Why;
    }
    s.PromotedFiguresStrict = 0;
    s.UnblockCount = 0;
}

} // namespace

namespace {

// Inside a short deepening search (the ply stack's deepening nesting count) a rook that leaves no edge line of
// the black king skips the sweeping rook's cut tests; the nesting of a mate probe alone does not.
TEST(FirstMoveCuts, ANestedDeepeningSearchSkipsTheSweepingRookTests)
{
    const struct {
        u8 Deepening;
        u8 Probe;
        bool Cut;
    } cases[] = {{0, 0, true}, {1, 0, false}, {0, 1, true}};
    for (const auto& c : cases) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp("7k/8/6n1/R7/8/8/8/4K3 w - - 0 1", 3, error)) << error;
        p.State().DeepeningNesting = c.Deepening;
        p.State().MateProbeNesting = c.Probe;
        const TCutOutcome outcome = TryFirstMove(p, "a5e5", 1, SH_SWEEPINGWHITEROOK);
        ASSERT_TRUE(outcome.Made);
        EXPECT_EQ(outcome.Cut, c.Cut) << "deepening " << (int)c.Deepening << ", probe " << (int)c.Probe;
    }
}

} // namespace
