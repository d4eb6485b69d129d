// The depth-limited search's repetition test of its last Black level walks the line above a White node once
// for all the replies below it: for every reply to every White move of the node it must find the same earlier
// position, with the same steps, as the plain walk from the reply, on lines that come back to earlier
// positions at several distances, through castling rights, past irreversible moves, and on a line longer
// than the walk keeps.
#include <initializer_list>
#include <string>

#include "core/PlyStack.h"
#include "search/shortsearches/PositionRepetition.h"
#include "tests/search/LinePlayTestSupport.h"
#include "tests/search/SearchTestSupport.h"

namespace {

struct TCounts {
    int Replies = 0;
    int Repeated = 0;
};

// Every node of the line with White to move that has a board above it, every legal White move there and every
// legal reply to it. One walk object serves all the nodes, as it serves the nodes of a search one after another.
TCounts ExpectSameAsPlainWalk(const char* fen, int moves, std::initializer_list<const char*> line, int rounds)
{
    TCounts counts;
    TSearchProblem problem;
    std::string error;
    if (!problem.SetUp(fen, moves, error)) {
        ADD_FAILURE() << fen << ": " << error;
        return counts;
    }
    TChessboard* end = &problem.Root();
    for (int i = 0; i < rounds && end; ++i) end = PlayLine(*end, line);
    if (!end) return counts;
    TGrandchildRepetitionLine lineAboveNode;
    for (TChessboard* node : WhiteToMoveBoardsUp(end)) {
        // The moves are made in the slots of the line's next boards: the nodes are visited from the end of the
        // line up, so the line above each node is still as it was played.
        for (const TMove& m : ListLegalMoves(*node)) {
            TChessboard& child = CopyIntoChildSlot(*node);
            TMove move = m;
            if (!child.MakeWhiteMove(&move)) continue;
            for (const TMove& r : ListLegalMoves(child)) {
                TChessboard& grandchild = CopyIntoChildSlot(child);
                TMove reply = r;
                if (grandchild.MakeBlackMove(&reply, false) != 1) continue;
                int plainSteps = -1, steps = -1;
                const TChessboard* plain = FindRepeatedPositionOfLine(grandchild, plainSteps);
                const TChessboard* found = lineAboveNode.FindRepeatedPositionOfGrandchild(grandchild, steps);
                ++counts.Replies;
                EXPECT_EQ(found, plain) << fen << " " << LongAlgebraic(m) << " " << LongAlgebraic(r) << " at "
                                        << node->PliesLeft << " plies";
                EXPECT_EQ(steps, plainSteps) << fen << " " << LongAlgebraic(m) << " " << LongAlgebraic(r);
                if (plain) ++counts.Repeated;
            }
        }
    }
    return counts;
}

TEST(GrandchildRepetition, SameEarlierPositionAsThePlainWalk)
{
    struct TCase {
        const char* Fen;
        int Moves;
        std::initializer_list<const char*> Line;
        int Rounds;  // the line played so many times
        const char* Why;
    } cases[] = {
        {"7k/8/8/8/8/8/8/R6K w - - 0 1", 11, {"a1a2", "h8g8", "a2a1", "g8h8", "a1a2", "h8g8", "a2a1", "g8h8", "a1a2", "h8g8"}, 1,
         "a rook and a king shuttling: returns at four and eight plies"},
        {"7k/8/8/8/8/8/8/R6K w - - 0 1", 11, {"a1b1", "h8g8", "b1c1", "g8h8", "c1a1", "h8g8", "a1b1", "g8h8", "b1c1", "h8g8", "c1a1", "g8h8", "a1b1", "h8g8"}, 1,
         "a rook on a round of three squares, the king on one of two: returns far up the line"},
        {"r3k2r/p6p/8/8/8/8/P6P/R3K2R w KQkq - 0 1", 11, {"a1b1", "a8b8", "b1a1", "b8a8", "a1b1", "e8d8", "b1a1", "d8e8"}, 1,
         "the black king and rooks go back: equal squares, the castling rights lost on the way"},
        {"7k/8/8/8/8/8/P7/R6K w - - 0 1", 11, {"a1b1", "h8g8", "b1a1", "g8h8", "a2a3", "h8g8", "a1b1", "g8h8", "b1a1", "h8g8"}, 1,
         "a pawn move cuts the line: only the returns after it count"},
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", 5, {"a1a2", "e8d8", "a2a1", "d8e8", "a1a2", "e8f8", "a2a1", "f8e8"}, 1,
         "a shorter stipulation: the horizon decides"},
        {"8/8/8/8/8/3k4/8/QK6 w - - 0 1", 11, {"a1a2", "d3c3", "a2a1", "c3d3", "b1c1", "d3e3", "c1b1", "e3d3"}, 1,
         "queen and king against a lone king: the king's round comes back after eight plies"},
        {"7k/8/8/8/8/8/8/R6K w - - 0 1", 60, {"a1a2", "h8g8", "a2a1", "g8h8"}, 23,
         "a shuttle of 92 plies: more boards above the node than the walk keeps, the plain walk takes over"},
    };
    for (const TCase& c : cases) {
        const TCounts counts = ExpectSameAsPlainWalk(c.Fen, c.Moves, c.Line, c.Rounds);
        EXPECT_GT(counts.Replies, 100) << c.Why;
        EXPECT_GT(counts.Repeated, 0) << c.Why;
    }
}

} // namespace
