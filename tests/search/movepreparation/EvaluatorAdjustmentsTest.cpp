// The late adjustments of the evaluator scoring that belong to single heuristics and endings: how each
// changes the working score of one move on hand positions, and where it must leave the score alone.
#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <tuple>

#include "core/SpecialHeuristicNames.h"
#include "search/boardfacts/EdgeCutTests.h"
#include "search/movepreparation/EvaluatorHeuristicAdjustments.h"
#include "search/movepreparation/WhiteMovePreparation.h"
#include "search/searchstate/FoundKeyMoves.h"
#include "search/shortsearches/FullMoveLists.h"
#include "search/shortsearches/FieldPawnQueries.h"
#include "search/boardmeasures/WhiteMoveListLocators.h"
#include "tests/search/PredicateTestSupport.h"
#include "tests/search/SearchTestSupport.h"

namespace {

// The legal move `text` (long algebraic, "e7e8r" for a promotion) made on the node's child slot.
TChessboard& MakeChild(TChessboard& node, const char* text, TMove& made)
{
    TMove moves[MaxMovesPerPosition];
    const u8 n = GenerateFullWhiteMoveList(node, moves);
    for (int i = 0; i < n; ++i) {
        if (LongAlgebraic(moves[i]) != text) continue;
        made = moves[i];
        TChessboard& child = CopyIntoChildSlot(node);
        TMove m = moves[i];
        EXPECT_TRUE(child.MakeWhiteMove(&m)) << text;
        return child;
    }
    ADD_FAILURE() << "no move " << text;
    return CopyIntoChildSlot(node);
}

TWhiteMoveEvaluation Record(TChessboard& child, const TMove& m)
{
    TWhiteMoveEvaluation r;
    MakeWhiteMoveEvaluation(r, m, 0, 255);
    r.child = &child;
    return r;
}

TEST(EvaluatorAdjustments, RooksWithinTheExtendedEdge)
{
    struct TCase {
        const char* Fen;
        const char* Move;
        u32 Heur;
        int Expected;  // from u = 10
    } cases[] = {
        // A rook going far along the edge from the king: earlier.
        {"4k3/8/8/8/8/7R/3R4/4K3 w - -", "d2a2", SH_KEEPKINGWITHINEXTEDGE, 5},
        // Lining the rooks up on a rank keeps the far rook's worth: earlier still.
        {"4k3/8/8/8/8/7R/3R4/4K3 w - -", "h3h2", SH_KEEPKINGWITHINEXTEDGE, 5},
        // Leaving the far file and breaking the rooks' line: later.
        {"4k3/8/8/R7/8/8/R7/4K3 w - -", "a2d2", SH_KEEPKINGWITHINEXTEDGE, 20},
        // A far rook that stays far with the rooks still apart: no change; coming nearer: later.
        {"4k3/8/8/8/8/7R/3R4/4K3 w - -", "h3h4", SH_KEEPKINGWITHINEXTEDGE, 10},
        {"4k3/8/8/8/8/7R/3R4/4K3 w - -", "h3g3", SH_KEEPKINGWITHINEXTEDGE, 20},
        // Without the heuristic, with a queen, and with the king in a corner: never.
        {"4k3/8/8/8/8/7R/3R4/4K3 w - -", "d2a2", 0, 10},
        {"4k3/8/8/8/8/Q6R/3R4/4K3 w - -", "d2a2", SH_KEEPKINGWITHINEXTEDGE, 10},
        {"k7/8/8/8/8/7R/3R4/4K3 w - -", "d2d3", SH_KEEPKINGWITHINEXTEDGE, 10},
    };
    for (const TCase& c : cases) {
        TFenBoard node(c.Fen, 9);
        node->Heur = c.Heur;
        TMove m;
        TChessboard& child = MakeChild(*node, c.Move, m);
        EXPECT_EQ(AdjustExtendedEdgeRookMove(*node, child, m, 10), c.Expected) << c.Fen << " " << c.Move;
    }
}

TEST(EvaluatorAdjustments, SweepingRookChecksAndCaptures)
{
    struct TCase {
        const char* Fen;
        const char* Move;
        i8 SweepTarget;
        u8 KingEscapes;
        int Expected;  // from u = 24
    } cases[] = {
        // A rook check the king cannot step out of: with a pawn target far earlier, without it later.
        {"6k1/8/8/8/8/8/8/R3K3 w - -", "a1a8", 5, 0, 4},
        {"6k1/8/8/8/8/8/8/R3K3 w - -", "a1a8", 0, 0, 96},
        // The king can step out: later.
        {"6k1/8/8/8/8/8/8/R3K3 w - -", "a1a8", 5, 2, 48},
        // Taking a piece on the first rank when Black cannot take back: far earlier.
        {"6k1/8/8/8/8/8/8/R2nK3 w - -", "a1d1", 0, 0, 2},
        // Taking a loose knight higher up where Black takes the rook back: far later.
        {"6k1/8/8/2p5/1n6/8/8/1R2K3 w - -", "b1b4", 0, 0, 288},
    };
    for (const TCase& c : cases) {
        TFenBoard node(c.Fen, 9);
        node->Heur = SH_SWEEPINGWHITEROOK;
        TMove m;
        TChessboard& child = MakeChild(*node, c.Move, m);
        TWhiteMoveEvaluation r = Record(child, m);
        r.nEscapingKingMoves = c.KingEscapes;
        r.nCapturesOfMovedFigure = 0;
        TAdjustmentNodeData d;
        d.SweepTarget = c.SweepTarget;
        d.Winnable = true;
        EXPECT_EQ(AdjustSweepingRookMove(*node, child, m, r, d, 3, 24), c.Expected) << c.Fen << " " << c.Move;
        node->Heur = 0;
        EXPECT_EQ(AdjustSweepingRookMove(*node, child, m, r, d, 3, 24), 24) << "only under the heuristic";
    }
}

TEST(EvaluatorAdjustments, IsolatedWhitePawnBelowField)
{
    struct TCase {
        const char* Fen;
        const char* Field;
        bool Expected;
    } cases[] = {
        {"4k3/8/8/3p4/3P4/8/8/4K3 w - -", "d5", true},
        {"4k3/8/8/3p4/2PP4/8/8/4K3 w - -", "d5", false},  // a white pawn beside the pawn
        {"4k3/8/8/2np4/3P4/8/8/4K3 w - -", "d5", false},  // a black figure beside the field
        {"4k3/8/8/3p4/8/3P4/8/4K3 w - -", "d5", false},   // the pawn is not right below
        {"4k3/8/8/8/8/8/8/4K3 w - -", "a1", false},       // nothing below the first rank
    };
    for (const TCase& c : cases) {
        TFenBoard node(c.Fen, 9);
        const int f = Sq(c.Field);
        EXPECT_EQ(IsLoneWhitePawnBelowField(*node, SquareFile(f), SquareRank(f)), c.Expected) << c.Fen << " " << c.Field;
    }
}

TEST(EvaluatorAdjustments, RookMovesBesideBlockedPawns)
{
    struct TCase {
        const char* Fen;
        const char* Move;
        u16 NodeFlags;
        int Expected;  // from u = 16
    } cases[] = {
        // An under-promotion goes later (lower score = earlier; halving moves it on).
        {"7k/4P3/8/8/8/8/8/K7 w - -", "e7e8r", 0x4000, 8},
        {"7k/4P3/8/8/8/8/8/K7 w - -", "e7e8q", 0x4000, 16},
        // A rook move onto a field a free black pawn can take.
        {"7k/8/8/8/8/7K/4p3/R7 w - -", "a1d1", 0x4000, 17},
        // The pawn is pinned along its rank to the king: it cannot take.
        {"8/8/8/8/8/K7/R3p2k/1R6 w - -", "b1d1", 0x4000, 16},
        // A pawn below on the file: halved, again when it stands low, and once more on the second rank.
        {"7k/8/8/R7/8/3P4/8/7K w - -", "a5d5", 0x4000, 4},
        {"7k/8/8/3R4/8/8/3P4/7K w - -", "d5d4", 0x4000, 2},
        // Without node flag 0x4000 nothing changes.
        {"7k/8/8/3R4/8/8/3P4/7K w - -", "d5d4", 0, 16},
    };
    for (const TCase& c : cases) {
        TFenBoard node(c.Fen, 9);
        node->NodeFlags = c.NodeFlags;
        TMove m;
        TChessboard& child = MakeChild(*node, c.Move, m);
        EXPECT_EQ(AdjustBlockedPawnRookMove(*node, child, m, 16), c.Expected) << c.Fen << " " << c.Move;
    }
}

TEST(EvaluatorAdjustments, TracedFigureOnTheKingsDiagonal)
{
    // The black bishop on c3 stands on the king's long diagonal: six free fields (d4 to g7, b2, a1).
    TFenBoard node("7k/8/8/8/8/2b5/8/4Q2K w - -", 9);
    node->Heur = SH_DONTLEAVEMAINDIAGONAL;
    node->PlyStack->SearchState.Data.MainDiagonalBlackField = (u8)Sq("c3");
    TAdjustmentNodeData d;
    ComputeAdjustmentNodeData(*node, d);
    ASSERT_EQ(d.TracedFigure, Sq("c3"));
    EXPECT_EQ(d.TracedLineCount, 6);
    struct TCase {
        const char* Move;
        int Expected;  // from u = 20
    } cases[] = {
        {"e1c3", 10},  // taking the traced figure
        {"e1e5", 3},   // closing its line: the child's count
        {"e1e2", 29},  // leaving the line as it was
    };
    for (const TCase& c : cases) {
        TMove m;
        TChessboard& child = MakeChild(*node, c.Move, m);
        EXPECT_EQ(AdjustTracedDiagonalFigure(*node, child, m, d, 20), c.Expected) << c.Move;
    }
    // Without the traced field nothing is traced.
    node->PlyStack->SearchState.Data.MainDiagonalBlackField = 255;
    ComputeAdjustmentNodeData(*node, d);
    EXPECT_EQ(d.TracedFigure, -1);
}

TEST(EvaluatorAdjustments, EdgeCutSupportChange)
{
    // The adjustment reads the change of the support count of the node's cutting lines (file a, rank 1
    // here); the counts are those of the minor figure on the child.
    TFenBoard node("8/8/8/8/8/8/8/k1K5 w - -", 9);
    TMove m;
    TChessboard& child = MakeChild(*node, "c1c2", m);
    TWhiteMoveEvaluation r = Record(child, m);
    TAdjustmentNodeData d;
    d.EdgeCut = true;
    d.EdgeCutFile = 0;
    d.EdgeCutRank = 0;
    // No minor figure on the child: support 0.
    struct TCase {
        u8 NodeSupport;
        int U;
        int Expected;
    } cases[] = {
        {2, 10, 30},  // lost both: later
        {1, 10, 15},  // lost one
        {0, 10, 10},  // unchanged without a bishop check
    };
    for (const TCase& c : cases) {
        d.EdgeCutSupport = c.NodeSupport;
        EXPECT_EQ(AdjustEdgeCutSupport(*node, child, m, r, d, c.U), c.Expected) << (int)c.NodeSupport;
    }
    r.bMaterialAtRisk = 1;
    d.EdgeCutSupport = 0;
    EXPECT_EQ(AdjustEdgeCutSupport(*node, child, m, r, d, 3), 48) << "material at risk";
    d.EdgeCut = false;
    EXPECT_EQ(AdjustEdgeCutSupport(*node, child, m, r, d, 3), 3) << "no edge cut";
}

// The node data mark the edge-cut pattern on the board (the quicker-mate analyses below read it as their
// short limit) when the two-rooks-and-minor corner position holds, and clear a mark the board inherited
// when it does not.
TEST(EvaluatorAdjustments, EdgeCutPatternMarksTheNode)
{
    const struct {
        const char* Fen;
        bool Inherited;
        bool Marked;
        const char* Why;
    } cases[] = {
        {"7k/R7/1R6/8/8/3B4/8/n3K3 w - - 0 1", false, true, "the corner position: marked"},
        {"7k/R7/1R6/8/8/3B4/8/n3K3 w - - 0 1", true, true, "marked already: stays"},
        {"4k3/R7/1R6/8/8/3B4/8/n3K3 w - - 0 1", true, false, "no corner position: an inherited mark goes"},
        {"4k3/R7/1R6/8/8/3B4/8/n3K3 w - - 0 1", false, false, "no corner position, no mark"},
    };
    for (const auto& c : cases) {
        TFenBoard node(c.Fen, 11);
        if (c.Inherited) node->PositionFlags |= PositionFlagEdgeCutTaken;
        TAdjustmentNodeData d;
        ComputeAdjustmentNodeData(*node, d);
        EXPECT_EQ((node->PositionFlags & PositionFlagEdgeCutTaken) != 0, c.Marked) << c.Why;
    }
}

// The pattern needs the edge rank and the edge file held by two different rooks: one rook that could go to
// either line does not make it.
TEST(EvaluatorAdjustments, EdgeCutNeedsTwoRooks)
{
    const struct {
        const char* Fen;
        bool Cut;
        const char* Why;
    } cases[] = {
        {"7k/R7/8/8/8/3B4/8/n3K1R1 w - - 0 1", true, "a7 takes the eighth rank, g1 the h-file"},
        {"7k/6R1/8/8/3B4/R7/8/n3K3 w - - 0 1", false, "only g7 (held by the bishop) is near the king: it cannot hold both lines"},
    };
    for (const auto& c : cases) {
        TFenBoard node(c.Fen, 11);
        ASSERT_TRUE(IsTwoRooksAndMinorCornerPosition(*node)) << c.Why;
        TAdjustmentNodeData d;
        ComputeAdjustmentNodeData(*node, d);
        EXPECT_EQ(d.EdgeCut, c.Cut) << c.Why;
    }
}

TEST(EvaluatorAdjustments, EdgeCutGainKeepsAPositiveScore)
{
    // The bishop on b2 reaches both cutting lines (a3 on the a-file, c1 on the first rank).
    TFenBoard node("8/8/8/8/8/B7/8/k6K w - -", 9);
    TMove m;
    TChessboard& child = MakeChild(*node, "a3b2", m);
    TWhiteMoveEvaluation r = Record(child, m);
    TAdjustmentNodeData d;
    d.EdgeCut = true;
    d.EdgeCutFile = 0;
    d.EdgeCutRank = 0;
    d.EdgeCutSupport = 0;
    EXPECT_EQ(AdjustEdgeCutSupport(*node, child, m, r, d, 2), 1) << "2 / 3 is raised to 1";
    EXPECT_EQ(AdjustEdgeCutSupport(*node, child, m, r, d, 9), 3);
    EXPECT_EQ(AdjustEdgeCutSupport(*node, child, m, r, d, 0), 0);
}

TEST(EvaluatorAdjustments, KingWalkToTheNearCorner)
{
    TFenBoard node("7k/8/8/8/8/8/8/K6B w - -", 21);  // plies enough for the whole walk
    node->Heur = SH_AREKINGSNEAR | SH_ONECOLORPLAYPOSSIBLE;
    TAdjustmentNodeData d;
    ComputeAdjustmentNodeData(*node, d);
    ASSERT_NE(d.NearCornerSteps, 255) << "the white king has a walk";
    struct TCase {
        const char* Move;
        int Expected;  // from u = 6: w = 24
    } cases[] = {
        {"a1b2", 12},  // one step nearer: w / 2
        {"h1g2", 24},  // the walk as long as before: w
    };
    for (const TCase& c : cases) {
        TMove m;
        TChessboard& child = MakeChild(*node, c.Move, m);
        EXPECT_EQ(AdjustKingsNearMove(*node, child, m, d, 6), c.Expected) << c.Move;
    }
    node->Heur = SH_AREKINGSNEAR;
    TMove m;
    TChessboard& child = MakeChild(*node, "a1b2", m);
    EXPECT_EQ(AdjustKingsNearMove(*node, child, m, d, 6), 6) << "both heuristics are needed";
}

TEST(EvaluatorAdjustments, BishopsAgainstAnEdgePawn)
{
    struct TCase {
        const char* Fen;
        const char* Move;
        int Expected;  // from u = 10, at the root
    } cases[] = {
        // Three bishops on the long diagonal cover a1 (two by x-ray): the move there goes earlier.
        {"6k1/8/8/p7/3B4/2B5/1B6/7K w - -", "b2a1", 5},
        {"6k1/8/8/p7/3B4/2B5/1B6/7K w - -", "b2a3", 10},
        // Two bishops are not enough.
        {"6k1/8/8/p7/8/2B5/1B6/7K w - -", "b2a1", 10},
        // A white pawn ends the pattern.
        {"6k1/8/8/p7/3B4/2B5/1B4P1/7K w - -", "b2a1", 10},
    };
    for (const TCase& c : cases) {
        TFenBoard node(c.Fen, 9);
        TMove m;
        MakeChild(*node, c.Move, m);
        EXPECT_EQ(AdjustEdgePawnBishopMove(*node, m, 10), c.Expected) << c.Fen << " " << c.Move;
    }
}

}  // namespace

namespace {

TEST(EvaluatorAdjustments, RookOpeningALineToItsPartner)
{
    // Five black pawns; the rook on a3 has its rank shut by the white pawn on c3, on a5 it sees its
    // partner on h5 along an open rank: earlier by a third.
    struct TCase {
        const char* Fen;
        const char* Move;
        u16 NodeFlags;
        int Expected;  // from u = 12
    } cases[] = {
        {"6k1/1ppppp2/8/7R/8/R1P5/8/4K3 w - -", "a3a5", 0x0020, 4},
        {"6k1/1ppppp2/8/7R/8/R1P5/8/4K3 w - -", "a3a5", 0, 12},                 // node flag 0x0020 clear
        {"6k1/1pppp3/8/7R/8/R1P5/8/4K3 w - -", "a3a5", 0x0020, 12},             // four black pawns only
        {"6k1/1ppppp2/8/7R/8/R1P5/8/4K3 w - -", "a3a4", 0x0020, 6},             // an open rank without a partner: halved
    };
    for (const TCase& c : cases) {
        TFenBoard node(c.Fen, 9);
        node->NodeFlags = c.NodeFlags;
        TMove m;
        TChessboard& child = MakeChild(*node, c.Move, m);
        TWhiteMoveEvaluation r = Record(child, m);
        EXPECT_EQ(AdjustRookLineMove(*node, child, m, r, 0, 12), c.Expected) << c.Fen << " " << c.Move;
        r.bMaterialAtRisk = 1;
        EXPECT_EQ(AdjustRookLineMove(*node, child, m, r, 0, 12), 12) << "material at risk";
    }
}

}  // namespace

namespace {

using TMoveKey = std::tuple<u8, u8, u8>;
TMoveKey KeyOf(const TMove& m) { return {m.From, m.To, m.PromotionType()}; }

// The whole move preparation under the heuristics whose adjustments are above, far from the leaves where
// the evaluator scores: the list stays a permutation and the kept moves are legal. The
// rook move that builds the edge cut makes the scoring start again from the first move.
TEST(EvaluatorAdjustments, PreparedListStaysAPermutation)
{
    struct TCase {
        const char* Fen;
        u32 Heur;
    } cases[] = {
        {"8/8/8/8/4K3/2R5/1R5B/k6n w - - 0 1", 0},
        {"4k3/8/8/8/8/7R/3R4/4K3 w - - 0 1", SH_KEEPKINGWITHINEXTEDGE},
        {"6k1/1ppppp2/8/7R/8/R1P5/8/4K3 w - - 0 1", SH_SWEEPINGWHITEROOK},
        {"7k/8/8/8/8/8/8/K6B w - - 0 1", SH_AREKINGSNEAR | SH_ONECOLORPLAYPOSSIBLE},
        {"6k1/8/8/p7/3B4/2B5/1B6/7K w - - 0 1", SH_KEEPKINGNEARCORNER},
        {"7k/8/8/8/8/2b5/8/4Q2K w - - 0 1", SH_DONTLEAVEMAINDIAGONAL},
    };
    for (const TCase& c : cases) {
        TFenBoard node(c.Fen, 11);
        node->Heur = c.Heur;
        if (c.Heur & SH_DONTLEAVEMAINDIAGONAL) node->PlyStack->SearchState.Data.MainDiagonalBlackField = (u8)Sq("c3");
        TMove moves[MaxMovesPerPosition];
        const u8 n = GenerateFullWhiteMoveList(*node, moves);
        std::multiset<TMoveKey> all, whole, legal, prefix;
        for (int i = 0; i < n; ++i) {
            all.insert(KeyOf(moves[i]));
            TChessboard& child = CopyIntoChildSlot(*node);
            TMove m = moves[i];
            if (child.MakeWhiteMove(&m)) legal.insert(KeyOf(moves[i]));
        }
        const u8 kept = PrepareWhiteMoveList(*node, n, moves, nullptr, nullptr, false, nullptr);
        for (int i = 0; i < n; ++i) whole.insert(KeyOf(moves[i]));
        for (int i = 0; i < kept; ++i) prefix.insert(KeyOf(moves[i]));
        EXPECT_EQ(whole, all) << c.Fen;
        EXPECT_TRUE(std::includes(legal.begin(), legal.end(), prefix.begin(), prefix.end())) << c.Fen;
        EXPECT_GT(kept, 0) << c.Fen;
    }
    // The first position has no edge cut yet; one of its moves builds it.
    TFenBoard node(cases[0].Fen, 11);
    TAdjustmentNodeData d;
    ComputeAdjustmentNodeData(*node, d);
    EXPECT_FALSE(d.EdgeCut);
    TMove made;
    TChessboard& child = MakeChild(*node, "b2b3", made);
    EXPECT_EQ(node->PositionFlags & PositionFlagEdgeCutTaken, 0);
    EXPECT_TRUE(TakeEdgeCutFromChild(*node, child, d));
    EXPECT_TRUE(d.EdgeCut);
    EXPECT_EQ(d.EdgeCutSupport, CountMinorFigureSupportOfEdges(child, (i8)d.EdgeCutFile, (i8)d.EdgeCutRank));
    // Taking the cut shortens the quicker-mate analyses below the node.
    EXPECT_NE(node->PositionFlags & PositionFlagEdgeCutTaken, 0);
    // So does the whole preparation, which takes it from the same move.
    TFenBoard prepared(cases[0].Fen, 11);
    TMove moves[MaxMovesPerPosition];
    const u8 n = GenerateFullWhiteMoveList(*prepared, moves);
    PrepareWhiteMoveList(*prepared, n, moves, nullptr, nullptr, false, nullptr);
    EXPECT_NE(prepared->PositionFlags & PositionFlagEdgeCutTaken, 0);
    // A node that already shows the cut takes nothing from its children and keeps the bit clear.
    TFenBoard cut(cases[0].Fen, 11);
    TAdjustmentNodeData holding;
    holding.EdgeCut = true;
    EXPECT_FALSE(TakeEdgeCutFromChild(*cut, child, holding));
    EXPECT_EQ(cut->PositionFlags & PositionFlagEdgeCutTaken, 0);
}

}  // namespace

namespace {

// Which scoring the preparation chose, read from the ply stack's flag that each method sets.
u8 ChosenScoring(const char* fen)
{
    TFenBoard node(fen, 11);
    node->PlyStack->SearchState.Data.EvaluatorScoring = 255;
    TMove moves[MaxMovesPerPosition];
    const u8 n = GenerateFullWhiteMoveList(*node, moves);
    PrepareWhiteMoveList(*node, n, moves, nullptr, nullptr, false, nullptr);
    return node->PlyStack->SearchState.Data.EvaluatorScoring;
}

// Queen and bishop, the black king in the open far from the white king: an active bishop (near the
// king's zone with a step to the centre) makes the evaluator score the moves; a bishop shut in the
// corner behind a black pawn leaves them to the static scoring.
TEST(EvaluatorAdjustments, ActiveBishopBesideTheQueenChoosesTheEvaluator)
{
    EXPECT_EQ(ChosenScoring("8/8/4p3/3k4/8/8/2B5/Q6K w - - 0 1"), 1);
    EXPECT_EQ(ChosenScoring("B7/1p6/4p3/3k4/8/8/8/Q6K w - - 0 1"), 0);
}

}  // namespace

namespace {

// The pass-mate test of the rook-swap and long-diagonal rules: its exact part (mates in one and two
// after a Black pass) agrees with plain exhaustive play from the same placement with White to move.
TEST(EvaluatorAdjustments, MateAfterBlackPassAgainstPlainPlay)
{
    const char* placements[] = {
        "k7/8/1K6/8/8/8/8/7R",    // Rh8 mates at once
        "k7/8/2K5/8/8/8/8/7R",    // no mate in one; a mate in two
        "6k1/8/8/8/8/8/8/K6R",    // the rook alone: nothing soon
        "k7/2K5/8/8/8/8/8/1R6",   // Ra1 mates
        "4k3/8/4K3/8/8/8/8/R7",   // Ra8 mates
        "4k3/7p/4K3/8/8/8/8/R7", // the same with a black pawn that could move
    };
    for (const char* placement : placements)
        for (int plies : {2, 4}) {
            TFenBoard child(std::string(placement) + " b - -", plies);
            TFenBoard white(std::string(placement) + " w - -", plies - 1);
            EXPECT_EQ(HasWhiteMateAfterBlackPass(*child), DoesWhiteMateByExhaustivePlay(*white)) << placement << " plies " << plies;
        }
}

}  // namespace

namespace {

// The evaluator's key of `answer` after White's `first` and Black's `reply` from the root of `fen`, with
// or without a listed first move.
int KeyAfterLine(const char* fen, const char* first, const char* reply, const char* answer, bool listed)
{
    TSearchProblem p;
    std::string error;
    EXPECT_TRUE(p.SetUp(fen, 7, error)) << error;
    if (listed) (*p.Problem.FirstMoveMap)[FirstMoveKey(TMove{Sq("h1"), Sq("h2"), 0, 0})] = TFirstMoveRecord{};
    TChessboard& root = p.Root();
    auto play = [](TChessboard& from, const char* text, bool white) {
        auto next = std::make_unique<TChessboard>(from);
        next->Parent = &from;
        TMove moves[MaxMovesPerPosition];
        const u8 n = white ? GenerateFullWhiteMoveList(from, moves) : GenerateFullBlackMoveList(from, moves);
        for (int i = 0; i < n; ++i)
            if (LongAlgebraic(moves[i]) == text) {
                TMove m = moves[i];
                EXPECT_TRUE(white ? next->MakeWhiteMove(&m) : next->MakeBlackMove(&m, false) == 1) << text;
                return next;
            }
        ADD_FAILURE() << "no move " << text;
        return next;
    };
    auto afterWhite = play(root, first, true);
    auto node = play(*afterWhite, reply, false);
    TMove moves[MaxMovesPerPosition];
    const u8 n = GenerateFullWhiteMoveList(*node, moves);
    const u8 kept = PrepareWhiteMoveList(*node, n, moves, nullptr, nullptr, false, nullptr);
    for (int i = 0; i < kept; ++i)
        if (LongAlgebraic(moves[i]) == answer) return moves[i].SortKey;
    ADD_FAILURE() << answer << " not kept";
    return -1;
}

// With first moves listed, the pawn that took where White's rook landed is taken back early.
TEST(EvaluatorAdjustments, RecaptureOfTheTakingPawnWithFirstMovesListed)
{
    // The queen keeps the node out of the pawn endings, which the static rules score.
    const char* fen = "6k1/5ppp/8/8/2p5/8/P7/1R1QK2R w - - 0 1";
    const int plain = KeyAfterLine(fen, "b1b3", "c4b3", "a2b3", false);
    const int listed = KeyAfterLine(fen, "b1b3", "c4b3", "a2b3", true);
    EXPECT_LT(listed, plain);
}

}  // namespace
