// The reply filter's repetition test walks the line above its node once for all the node's replies: for
// every reply it must find the same earlier position as the plain walk from the child, on lines that
// come back to earlier positions at several distances, through castling rights and past irreversible moves.
#include <string>
#include <vector>

#include "core/PlyStack.h"
#include "search/shortsearches/PositionRepetition.h"
#include "tests/search/LinePlayTestSupport.h"
#include "tests/search/SearchTestSupport.h"

namespace {

struct TCounts {
    int Replies = 0;
    int Repeated = 0;
};

// Every node of the line with Black to move (the root's children on), every legal reply of it.
TCounts ExpectSameAsPlainWalk(const char* fen, int moves, std::initializer_list<const char*> line)
{
    TCounts counts;
    TSearchProblem problem;
    std::string error;
    if (!problem.SetUp(fen, moves, error)) {
        ADD_FAILURE() << fen << ": " << error;
        return counts;
    }
    TChessboard* end = PlayLine(problem.Root(), line);
    if (!end) return counts;
    std::vector<TChessboard*> nodes;
    for (TChessboard* b = end; b; b = b->Parent)
        if (!b->IsWhiteToMove()) nodes.push_back(b);
    for (TChessboard* node : nodes) {
        // A reply is made in the slot of the line's next board: the nodes are visited from the end of the
        // line up, so the line above each node is still as it was played.
        TChildRepetitionCandidates candidates, madeCandidates;
        for (const TMove& m : ListLegalMoves(*node)) {
            TChessboard& child = CopyIntoChildSlot(*node);
            TMove reply = m;
            if (child.MakeBlackMove(&reply, false) != 1) continue;
            int plainSteps = -1, steps = -1;
            const TChessboard* plain = FindRepeatedPositionOfLine(child, plainSteps);
            const TChessboard* found = candidates.FindRepeatedPositionOfChild(child, steps);
            // The filter's form, for children its move maker made, compares only the move's squares first.
            int madeSteps = -1;
            const TChessboard* made = madeCandidates.FindRepeatedPositionOfMadeChild(child, madeSteps);
            ++counts.Replies;
            EXPECT_EQ(found, plain) << fen << " reply " << LongAlgebraic(m) << " at " << node->PliesLeft << " plies";
            EXPECT_EQ(made, plain) << fen << " reply " << LongAlgebraic(m) << " at " << node->PliesLeft << " plies";
            if (made) EXPECT_EQ(madeSteps, plainSteps) << fen << " reply " << LongAlgebraic(m);
            if (plain && found == plain) {
                ++counts.Repeated;
                EXPECT_EQ(steps, plainSteps) << fen << " reply " << LongAlgebraic(m);
            }
        }
    }
    return counts;
}

TEST(ReplyRepetition, SameEarlierPositionAsThePlainWalk)
{
    struct TCase {
        const char* Fen;
        int Moves;
        std::initializer_list<const char*> Line;
        bool Repeats;  // some reply of the line comes back to a position within the stipulation
        const char* Why;
    } cases[] = {
        {"7k/8/8/8/8/8/8/R6K w - - 0 1", 11, {"a1a2", "h8g8", "a2a1", "g8h8", "a1a2", "h8g8", "a2a1", "g8h8", "a1a2", "h8g8", "a2a1"}, true,
         "a rook and a king shuttling: returns at four and eight plies"},
        {"7k/8/8/8/8/8/8/R6K w - - 0 1", 11, {"a1b1", "h8g8", "b1c1", "g8h8", "c1a1", "h8g8", "a1b1", "g8h8", "b1c1", "h8g8", "c1a1", "g8h8", "a1b1", "h8g8", "b1c1"},
         true, "a rook on a round of three squares, the king on one of two: a return at twelve plies past many differing positions"},
        {"r3k2r/p6p/8/8/8/8/P6P/R3K2R w KQkq - 0 1", 11, {"a1b1", "a8b8", "b1a1", "b8a8", "a1b1", "e8d8", "b1a1", "d8e8", "a1b1"}, true,
         "the black king and rooks go back: equal squares, the castling rights lost on the way"},
        {"7k/8/8/8/8/8/P7/R6K w - - 0 1", 11, {"a1b1", "h8g8", "b1a1", "g8h8", "a2a3", "h8g8", "a1b1", "g8h8", "b1a1", "h8g8", "a3a4"}, true,
         "pawn moves cut the line: only the returns after them count"},
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", 5, {"a1a2", "e8d8", "a2a1", "d8e8", "a1a2", "e8f8", "a2a1", "f8e8", "a1a2"}, true,
         "a shorter stipulation: the horizon decides"},
        {"7k/8/8/8/8/8/8/R6K w - - 0 1", 21,
         {"a1a2", "h8g8", "a2a1", "g8h8", "a1a2", "h8g8", "a2a1", "g8h8", "a1a2", "h8g8", "a2a1", "g8h8", "a1a2", "h8g8", "a2a1", "g8h8", "a1a2", "h8g8", "a2a1", "g8h8", "a1a2", "h8g8", "a2a1", "g8h8", "a1a2", "h8g8", "a2a1", "g8h8", "a1a2", "h8g8", "a2a1", "g8h8", "a1a2", "h8g8", "a2a1", "g8h8", "a1b1"},
         true, "a shuttle of 36 plies: more close earlier positions than the node keeps, the plain walk takes over"},
        {"8/8/8/8/8/3k4/8/QK6 w - - 0 1", 11, {"a1a2", "d3c3", "a2a1", "c3d3", "b1c1", "d3e3", "c1b1", "e3d3", "a1a2"}, true,
         "queen and king against a lone king: the king's round comes back after eight plies"},
    };
    for (const TCase& c : cases) {
        const TCounts counts = ExpectSameAsPlainWalk(c.Fen, c.Moves, c.Line);
        EXPECT_GT(counts.Replies, 20) << c.Why;
        if (c.Repeats) EXPECT_GT(counts.Repeated, 0) << c.Why;
    }
}

} // namespace
