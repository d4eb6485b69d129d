// The White node's repetition test walks the line above the node once for all its moves: for every White
// move it must give the same verdict and the same earlier plies as the plain walk from the child, in quick
// and in safe mode, on lines that come back to earlier positions at several distances, through castling
// rights and past irreversible moves. The FindForcedMate step's own walk goes over a promotion too.
#include <string>

#include "core/PlyStack.h"
#include "search/shortsearches/PositionRepetition.h"
#include "tests/search/LinePlayTestSupport.h"
#include "tests/search/SearchTestSupport.h"

namespace {

struct TCounts {
    int Moves = 0;
    int Repeated = 0;
};

// Every node of the line with White to move, every move White's maker accepts there.
TCounts ExpectSameAsPlainWalk(const char* fen, int moves, bool safeMode, std::initializer_list<const char*> line)
{
    TCounts counts;
    TSearchProblem problem;
    std::string error;
    if (!problem.SetUp(fen, moves, error)) {
        ADD_FAILURE() << fen << ": " << error;
        return counts;
    }
    problem.Problem.SafeMode = safeMode ? 1 : 0;
    TChessboard* end = PlayLine(problem.Root(), line);
    if (!end) return counts;
    for (TChessboard* node : WhiteToMoveBoardsUp(end)) {
        // The moves are made in the slot of the line's next board: the nodes are visited from the end of
        // the line up, so the line above each node is still as it was played.
        TChildRepetitionCandidates candidates;
        for (const TMove& m : ListLegalMoves(*node)) {
            TChessboard& child = CopyIntoChildSlot(*node);
            TMove move = m;
            if (!child.MakeWhiteMove(&move)) continue;
            u16 plainPlies = 0xFFFF, plies = 0xFFFF;
            const bool plain = IsRepetitionOfEarlierPosition(child, node->PliesLeft, plainPlies);
            const bool found = IsRepetitionOfEarlierPosition(child, node->PliesLeft, plies, candidates);
            ++counts.Moves;
            EXPECT_EQ(found, plain) << fen << " move " << LongAlgebraic(m) << " at " << node->PliesLeft << " plies, safe "
                                    << safeMode;
            EXPECT_EQ(plies, plainPlies) << fen << " move " << LongAlgebraic(m) << " at " << node->PliesLeft << " plies";
            if (plain) ++counts.Repeated;
        }
    }
    return counts;
}

TEST(WhiteChildRepetition, SameVerdictAsThePlainWalk)
{
    struct TCase {
        const char* Fen;
        int Moves;
        std::initializer_list<const char*> Line;
        bool Repeats;  // some move of the line comes back to a position within the stipulation (quick mode)
        const char* Why;
    } cases[] = {
        {"7k/8/8/8/8/8/8/R6K w - - 0 1", 11, {"a1a2", "h8g8", "a2a1", "g8h8", "a1a2", "h8g8", "a2a1", "g8h8", "a1a2", "h8g8"}, true,
         "a rook and a king shuttling: returns at four and eight plies"},
        {"7k/8/8/8/8/8/8/R6K w - - 0 1", 11, {"a1b1", "h8g8", "b1c1", "g8h8", "c1a1", "h8g8", "a1b1", "g8h8", "b1c1", "h8g8", "c1a1", "g8h8", "a1b1", "h8g8"}, true,
         "a rook on a round of three squares, the king on one of two: returns far up past many differing positions"},
        {"r3k2r/p6p/8/8/8/8/P6P/R3K2R w KQkq - 0 1", 11, {"a1b1", "a8b8", "b1a1", "b8a8", "a1b1", "e8d8", "b1a1", "d8e8"}, false,
         "the kings and rooks go back: equal squares, but Black's castling rights were lost on the way"},
        {"7k/8/8/8/8/8/P7/R6K w - - 0 1", 11, {"a1b1", "h8g8", "b1a1", "g8h8", "a2a3", "h8g8", "a1b1", "g8h8", "b1a1", "h8g8"}, true,
         "a pawn move cuts the line: only the returns after it count"},
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", 5, {"a1a2", "e8d8", "a2a1", "d8e8", "a1a2", "e8f8", "a2a1", "f8e8"}, true,
         "a shorter stipulation: the horizon decides"},
        {"7k/8/8/8/8/8/8/R6K w - - 0 1", 21,
         {"a1a2", "h8g8", "a2a1", "g8h8", "a1a2", "h8g8", "a2a1", "g8h8", "a1a2", "h8g8", "a2a1", "g8h8", "a1a2", "h8g8", "a2a1", "g8h8", "a1a2", "h8g8", "a2a1", "g8h8", "a1a2", "h8g8", "a2a1", "g8h8", "a1a2", "h8g8", "a2a1", "g8h8", "a1a2", "h8g8", "a2a1", "g8h8", "a1a2", "h8g8"}, true,
         "a long shuttle: more close earlier positions than the node keeps, the plain walk takes over"},
        {"8/8/8/8/8/3k4/8/QK6 w - - 0 1", 11, {"a1a2", "d3c3", "a2a1", "c3d3", "b1c1", "d3e3", "c1b1", "e3d3"}, true,
         "queen and king against a lone king: the king's round comes back after eight plies"},
    };
    for (const bool safeMode : {false, true}) {
        int repeated = 0;
        for (const TCase& c : cases) {
            const TCounts counts = ExpectSameAsPlainWalk(c.Fen, c.Moves, safeMode, c.Line);
            EXPECT_GT(counts.Moves, 20) << c.Why;
            if (!safeMode && c.Repeats) EXPECT_GT(counts.Repeated, 0) << c.Why;
            repeated += counts.Repeated;
        }
        // Safe mode cuts only long lines: the long shuttle's early nodes have returns it counts.
        EXPECT_GT(repeated, 0) << "safe " << safeMode;
    }
}

// The FindForcedMate step's walk, which the pass root's repetition test takes too, goes over quiet moves (no pawn on the to square after the move, that square
// empty before): a promotion without capture among them, while the plain walk stops at every pawn move. The
// made-up line below has equal squares across a promotion (no real line has), so that the walk's reach shows;
// a capture and a pawn move stop both walks.
TEST(StepLineRepetition, APromotionWithoutCaptureIsAQuietMove)
{
    enum class TMoveKind { Quiet, Promotion, Capture, PawnMove };
    const struct {
        const char* Name;
        TMoveKind Kind;  // of the move into the board two plies below the earlier position
        bool StepWalk;
        bool PlainWalk;
    } rows[] = {
        {"quiet moves only", TMoveKind::Quiet, true, true},
        {"a promotion without capture", TMoveKind::Promotion, true, false},
        {"a capture", TMoveKind::Capture, false, false},
        {"a pawn move", TMoveKind::PawnMove, false, false},
    };
    constexpr int A7 = 48, A8 = 56, C3 = 18, D3 = 19, E3 = 20;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        TSearchProblem problem;
        std::string error;
        ASSERT_TRUE(problem.SetUp("4k3/8/8/8/8/8/8/4K3 w - - 0 1", 5, error)) << error;
        const TChessboard& root = problem.Root();
        // line[0] is the earlier position, two plies below the root; line[4] the board tested, four plies on.
        TChessboard line[5];
        for (int k = 0; k < 5; ++k) {
            line[k] = root;
            line[k].Parent = k ? &line[k - 1] : nullptr;
            line[k].PliesLeft = (u16)(root.PliesLeft - 2 - k);
            line[k].LastMove = TMove{D3, E3, 0, 0};
        }
        TChessboard& moved = line[2];
        switch (row.Kind) {
        case TMoveKind::Quiet: break;
        case TMoveKind::Promotion:
            line[1].Fields[A7] = WPAWN;
            moved.Fields[A8] = WQUEEN;
            moved.LastMove = TMove{A7, A8, 0, 0};
            break;
        case TMoveKind::Capture:
            line[1].Fields[C3] = BKNIGHT;
            moved.LastMove = TMove{D3, C3, 0, 0};
            break;
        case TMoveKind::PawnMove:
            line[1].Fields[D3] = WPAWN;
            moved.Fields[C3] = WPAWN;
            moved.LastMove = TMove{D3, C3, 0, 0};
            break;
        }
        EXPECT_EQ(IsRepeatedInLine(line[4]), row.StepWalk);
        EXPECT_EQ(RepeatsEarlierPosition(line[4]), row.PlainWalk);
    }
}

} // namespace
