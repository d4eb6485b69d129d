// The helpers of the solve driver and the search nodes: the queen-and-bishop form of the edge heuristic,
// the free run of a listed sea-snake pawn, and black neighbours stepping aside to free a figure.
#include "core/SpecialHeuristicNames.h"
#include "search/probes/HeuristicHooks.h"
#include "search/boardtests/SolveDriverHelpers.h"
#include "tests/search/BoardPredicateTestSupport.h"

namespace {

TSearchStateData& State(TChessboard& b) { return b.PlyStack->SearchState.Data; }

TEST(SolveDriverHelpers, KeepKingOnTheEdgeBecomesSurroundedKingForQueenAndBishop)
{
    const struct { const char* Fen; u32 Heur; u8 Strict; u8 CustomSteps; bool Expected; } kCases[] = {
        {"7k/8/8/8/8/8/8/KQB5 w - -", SH_KEEPKINGONTHEEDGE, 1, 0, true},
        {"7k/8/8/8/8/8/8/KQN5 w - -", SH_KEEPKINGONTHEEDGE, 1, 0, false},    // queen and knight
        {"7k/8/8/8/8/8/8/KQBB4 w - -", SH_KEEPKINGONTHEEDGE, 1, 0, false},   // three officers
        {"7k/8/8/8/8/8/8/KRB5 w - -", SH_KEEPKINGONTHEEDGE, 1, 0, false},    // rook and bishop
        {"7k/8/8/8/8/8/8/KQB5 w - -", SH_KEEPKINGONTHEEDGE, 0, 0, false},    // not strict
        {"7k/8/8/8/8/8/8/KQB5 w - -", SH_KEEPKINGONTHEEDGE, 1, 2, false},    // custom relaxation range
        {"7k/8/8/8/8/8/8/KQB5 w - -", SH_ZUGZWANG, 1, 0, false},             // the edge heuristic not set
        {"7k/8/8/8/8/8/P7/KQB5 w - -", SH_KEEPKINGONTHEEDGE | SH_ZUGZWANG, 1, 0, true},  // pawns do not count
    };
    for (const auto& c : kCases) {
        TFenBoard b(c.Fen);
        b->Heur = c.Heur;
        b->HeurParams = ComputeHeurParams(*b);
        State(*b).KeepKingOnTheEdgeStrict = c.Strict;
        State(*b).FFMCustomRelaxationSteps = c.CustomSteps;
        const u32 heur = b->Heur, params = b->HeurParams;
        EXPECT_EQ(ReplaceKeepKingOnTheEdgeForQueenAndBishop(*b), c.Expected) << c.Fen;
        if (c.Expected) {
            EXPECT_EQ(b->Heur, (heur & ~(u32)SH_KEEPKINGONTHEEDGE) | SH_ASSERTBLACKKINGSURROUNDED) << c.Fen;
            EXPECT_EQ(b->HeurParams, ComputeHeurParams(*b)) << c.Fen;
        } else {
            EXPECT_EQ(b->Heur, heur) << c.Fen;
            EXPECT_EQ(b->HeurParams, params) << c.Fen;
        }
    }
}

TEST(SolveDriverHelpers, FreeListedPawnNearFile)
{
    const struct { const char* Fen; const char* Listed; const char* Square; bool Expected; } kCases[] = {
        {"k7/8/8/4P3/8/8/8/K7 w - -", "e5", "e1", true},
        {"k7/8/8/4P3/8/8/8/K7 w - -", "e5", "d1", true},       // one file off
        {"k7/8/8/4P3/8/8/8/K7 w - -", "e5", "c1", false},      // two files off
        {"k7/8/3p4/4P3/8/8/8/K7 w - -", "e5", "e1", true},     // a black pawn beside the first square does not count
        {"k7/5p2/8/4P3/8/8/8/K7 w - -", "e5", "e1", false},    // beside the second square it does
        {"k7/4n3/8/4P3/8/8/8/K7 w - -", "e5", "e1", false},    // a figure on the path
        {"k7/4K3/8/4P3/8/8/8/8 w - -", "e5", "e1", true},      // the white king on the path is no obstacle
        {"k7/8/8/8/8/8/8/K7 w - -", nullptr, "e1", false},     // empty list
    };
    for (const auto& c : kCases) {
        TFenBoard b(c.Fen);
        State(*b).SeaSnakeWhiteFigureCount = 0;
        if (c.Listed) {
            State(*b).SeaSnakeWhiteFigureFields[0] = Sq(c.Listed);
            State(*b).SeaSnakeWhiteFigureCount = 1;
        }
        EXPECT_EQ(HasFreeListedPawnNearFile(*b, Sq(c.Square)), c.Expected) << c.Fen << " " << (c.Listed ? c.Listed : "-");
    }
}

TEST(SolveDriverHelpers, BlackNeighbourReleasesFigure)
{
    const struct { const char* Fen; const char* Figure; bool Expected; } kCases[] = {
        {"7k/8/8/8/8/8/1b6/n3K3 w - -", "b2", false},         // a1 on the edge: the line would leave the board
        {"7k/8/8/8/8/2p5/1b6/4K3 w - -", "b2", true},         // c3 may push
        {"7k/8/8/8/8/2p5/1bP5/4K3 w - -", "b2", false},       // c3 blocked by the white pawn c2
        {"7k/8/8/8/8/2p5/1bPP4/4K3 w - -", "b2", true},       // but it may take d2
        {"7k/8/8/8/8/8/8/rn2K3 w - -", "a1", true},           // the knight b1 jumps away
        {"8/8/8/8/8/8/8/rk2K3 w - -", "a1", true},            // the king b1 steps aside
        {"7k/8/8/8/1p6/8/8/n3K3 w - -", "a1", false},         // no black man a knight's jump away
        {"7k/8/8/8/8/1p6/8/n3K3 w - -", "a1", true},          // the pawn b3 pushes
        {"7k/8/8/8/8/p7/8/4K3 w - -", "a3", false},           // a pawn frees nothing
    };
    for (const auto& c : kCases) {
        TFenBoard b(c.Fen);
        EXPECT_EQ(CanBlackNeighbourReleaseFigure(*b, Sq(c.Figure)), c.Expected) << c.Fen;
    }
}

} // namespace
