// The static scoring's node values and single terms on hand positions: the node data as the scoring
// computes them, and one move's scores by the rules with one node value changed, so that a case shows the
// part of the score that value alone gives (one score unit of t is four key units).
#include <functional>
#include <string>

#include "search/movepreparation/WhiteMoveStaticScoringInternal.h"
#include "search/shortsearches/FullMoveLists.h"
#include "tests/search/SearchTestSupport.h"
#include "tests/support/FenPositions.h"

namespace {

using StaticScoringDetail::TStaticNodeData;
using StaticScoringDetail::TStaticScoring;

// A scoring object for the root of the position, with its node data computed.
struct TScoringAtRoot {
    TSearchProblem P;
    TMove Moves[MaxMovesPerPosition];
    u8 Count = 0;
    TNodeAnalysis Analysis;
    std::unique_ptr<TStaticScoring> Scoring;

    explicit TScoringAtRoot(const char* fen, int moves = 3)
    {
        std::string error;
        EXPECT_TRUE(P.SetUp(fen, moves, error)) << error;
        Count = GenerateFullWhiteMoveList(P.Root(), Moves);
        Scoring.reset(new TStaticScoring{P.Root(), Count, Moves, Analysis, nullptr, {}, false, false, {}});
        Scoring->ComputeNodeData();
    }
    TStaticNodeData& Data() { return Scoring->D; }

    // The child of the named move (long algebraic) in the ply stack's slot; null when it is not legal.
    TChessboard* Child(const char* name, TMove& move)
    {
        TChessboard& b = P.Root();
        for (int i = 0; i < Count; ++i) {
            if (LongAlgebraic(Moves[i]) != name) continue;
            move = Moves[i];
            TChessboard& child = *b.PlyStack->ChildSlot(b.PliesLeft);
            child = b;
            child.Parent = &b;
            TMove made = move;
            return child.MakeWhiteMove(&made) ? &child : nullptr;
        }
        return nullptr;
    }

    // The rules' scores t and s of the named move.
    std::pair<int, int> Score(const char* name)
    {
        TMove move{};
        TChessboard* child = Child(name, move);
        EXPECT_NE(child, nullptr) << name;
        int t = 0, s = 0;
        if (child) Scoring->ScoreRules(move, *child, t, s);
        return {t, s};
    }
};

// The safe-promotion flag stands for a pawn ending with a winning promotion that a seventh-rank pawn makes
// without the black king taking the new figure.
TEST(StaticScoringTerms, SafePromotionFlag)
{
    struct TCase {
        const char* Fen;
        bool Safe;
        const char* Why;
    } cases[] = {
        {"8/1P6/8/8/8/k7/8/4K3 w - - 0 1", true, "the black king is far from b8"},
        {"8/1P6/8/8/8/k7/8/4K2N w - - 0 1", false, "a knight: no pawn ending"},
        {"8/1P6/k7/8/8/8/8/4K3 w - - 0 1", false, "the black king takes on b8"},
        {"8/8/8/1P6/8/k7/8/4K3 w - - 0 1", false, "no pawn on the seventh rank"},
    };
    for (const TCase& c : cases) {
        TScoringAtRoot root(c.Fen);
        EXPECT_EQ(root.Data().SafePromotion, c.Safe) << c.Fen << ": " << c.Why;
    }
}

// A pawn move whose mover no white king, pawn or dominated figure ties down below its destination earns the
// credit of a free mover, and with the safe-promotion flag it comes 4 units earlier, unless a black pawn
// stands in front of the pawn's origin on the destination's rank (the pawn went round it). Other figures
// never get those 4 units.
TEST(StaticScoringTerms, SafePromotionBringsFreePawnMovesForward)
{
    struct TCase {
        const char* Fen;
        const char* Move;
        int Difference;  // t with the flag set - t with it clear
        const char* Why;
    } cases[] = {
        {"8/1P6/8/8/8/k7/6P1/4K3 w - - 0 1", "b7b8q", -4, "the promotion"},
        {"8/1P6/8/8/8/k7/6P1/4K3 w - - 0 1", "g2g3", -4, "a quiet push far from the king"},
        {"8/1P6/8/8/8/k7/6P1/4K3 w - - 0 1", "e1d2", 0, "a king move"},
        {"8/1P6/8/5pp1/5P2/k7/8/4K3 w - - 0 1", "f4g5", 0, "the black pawn f5 stands in front of f4"},
        {"8/1P6/8/8/8/k7/8/5K2 w - - 0 1", "b7b8q", -4, "the promotion again"},
        {"8/1P6/8/8/8/k7/5P2/4K3 w - - 0 1", "f2f3", 0, "the white king below f3 ties the pawn down"},
    };
    for (const TCase& c : cases) {
        int t[2] = {};
        for (const bool safe : {false, true}) {
            TScoringAtRoot root(c.Fen);
            root.Data().SafePromotion = safe;
            t[safe] = root.Score(c.Move).first;
        }
        EXPECT_EQ(t[1] - t[0], c.Difference) << c.Fen << " " << c.Move << ": " << c.Why;
    }
}

// After the move the advanceable black pawn runs: only a push past every white officer counts (2 units
// later), not a capture, which leaves the pawn's way.
TEST(StaticScoringTerms, RunningBlackPawnCountsItsPushesOnly)
{
    struct TCase {
        const char* Fen;
        int T;
        const char* Why;
    } cases[] = {
        {"7k/8/7p/7P/8/2p5/2PP4/3K4 w - - 0 1", 0, "c3 can only take on d2"},
        {"7k/8/7p/7P/8/2p5/3P4/3K4 w - - 0 1", 2, "c3 pushes to c2"},
    };
    for (const TCase& c : cases) {
        TScoringAtRoot root(c.Fen);
        ASSERT_EQ(root.Data().AdvanceableBlackPawn, NoSquare) << c.Fen;
        TMove move{};
        TChessboard* child = root.Child("d1e2", move);
        ASSERT_NE(child, nullptr);
        ASSERT_EQ(FindAdvanceableBlackPawn(*child), Sq("c3")) << c.Fen;
        int t = 0;
        root.Scoring->ScoreBlackPawnAfterMove(*child, t);
        EXPECT_EQ(t, c.T) << c.Fen << ": " << c.Why;
    }
}

// The rook's approach counts double beside a running black pawn only after a check of the rook itself
// that leaves the black king, lifted off its square, fewer than two free fields.
TEST(StaticScoringTerms, BoxingCheckFromTheRooksField)
{
    struct TCase {
        const char* Fen;  // Black to move, after White's move to the field
        const char* Field;
        bool Boxing;
        const char* Why;
    } cases[] = {
        {"1R2k3/8/3K4/8/7p/8/8/8 b - - 0 1", "b8", true, "f7 is left; f8 lies behind the king on the rook's line"},
        {"1R2k3/8/2K5/8/7p/8/8/8 b - - 0 1", "b8", false, "e7 and f7 are left"},
        {"4k3/8/3K4/8/B6p/8/8/1R6 b - - 0 1", "b1", false, "the bishop checks, not the rook"},
        {"1R2k3/8/3K4/8/B6p/8/8/8 b - - 0 1", "b8", true, "a double check of rook and bishop"},
    };
    for (const TCase& c : cases) {
        TFenBoard b(c.Fen);
        EXPECT_EQ(StaticScoringDetail::IsBoxingCheckFromField(*b, Sq(c.Field)), c.Boxing) << c.Fen << ": " << c.Why;
    }
}

}  // namespace
