// The reply filter's repetition test walks the line above its node once for all the node's replies, or takes
// it from the line its parent keeps for all the parent's children: for every reply it must find the same
// earlier position as the plain walk from the child, on lines that come back to earlier positions at several
// distances, through castling rights and past irreversible moves.
#include <random>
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

// Every node of the line that ends on `end` with Black to move (the root's children on), every legal reply
// of it; with `bothSides` the nodes with White to move and their moves too.
TCounts ExpectSameAsPlainWalkOnLine(const char* fen, TChessboard* end, bool bothSides = false)
{
    TCounts counts;
    std::vector<TChessboard*> nodes;
    for (TChessboard* b = end; b; b = b->Parent)
        if (bothSides || !b->IsWhiteToMove()) nodes.push_back(b);
    // The line a parent keeps for the filters of its children, once as the parent's own and once as a line
    // left over from the parent of the node visited before (walked up again for this one).
    TGrandchildRepetitionLine keptLine;
    for (TChessboard* node : nodes) {
        // A reply is made in the slot of the line's next board: the nodes are visited from the end of the
        // line up, so the line above each node is still as it was played.
        TGrandchildRepetitionLine ownLine;
        TChildRepetitionCandidates candidates, madeCandidates;
        TChildRepetitionCandidates lineCandidates[] = {TChildRepetitionCandidates(&ownLine), TChildRepetitionCandidates(&keptLine)};
        for (const TMove& m : ListLegalMoves(*node)) {
            TChessboard& child = CopyIntoChildSlot(*node);
            TMove reply = m;
            if (node->IsWhiteToMove() ? !child.MakeWhiteMove(&reply) : child.MakeBlackMove(&reply, false) != 1) continue;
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
            for (TChildRepetitionCandidates& withLine : lineCandidates) {
                int lineSteps = -1;
                const TChessboard* fromLine = withLine.FindRepeatedPositionOfMadeChild(child, lineSteps);
                EXPECT_EQ(fromLine, plain) << fen << " reply " << LongAlgebraic(m) << " at " << node->PliesLeft << " plies, with the parent's line";
                if (fromLine) EXPECT_EQ(lineSteps, plainSteps) << fen << " reply " << LongAlgebraic(m) << ", with the parent's line";
            }
            if (plain && found == plain) {
                ++counts.Repeated;
                EXPECT_EQ(steps, plainSteps) << fen << " reply " << LongAlgebraic(m);
            }
        }
    }
    return counts;
}

TCounts ExpectSameAsPlainWalk(const char* fen, int moves, std::initializer_list<const char*> line)
{
    TSearchProblem problem;
    std::string error;
    if (!problem.SetUp(fen, moves, error)) {
        ADD_FAILURE() << fen << ": " << error;
        return {};
    }
    TChessboard* end = PlayLine(problem.Root(), line);
    return end ? ExpectSameAsPlainWalkOnLine(fen, end) : TCounts{};
}

// A random legal line from the board, mostly of reversible moves: at each ply the figure that moved two plies
// before goes back where it came from when it can (a return), else a random legal move is made, a capture
// or a pawn move only now and then.
TChessboard* PlayRandomLine(TChessboard& root, int plies, std::mt19937& random)
{
    TChessboard* board = &root;
    for (int ply = 0; ply < plies && board->PliesLeft > 1; ++ply) {
        const std::vector<TMove> legal = ListLegalMoves(*board);
        if (legal.empty()) break;
        std::vector<TMove> quiet, back;
        for (const TMove& m : legal) {
            const bool reversible = FigureType(board->Fields[m.From]) != FT_PAWN && board->Fields[m.To] == EMPTY;
            if (reversible) quiet.push_back(m);
            const TChessboard* earlier = board->Parent;
            if (reversible && earlier && earlier->LastMove.From == m.To && earlier->LastMove.To == m.From) back.push_back(m);
        }
        const std::vector<TMove>& pool = !back.empty() && random() % 3 != 0 ? back : !quiet.empty() && random() % 8 != 0 ? quiet : legal;
        const TMove m = pool[random() % pool.size()];
        TChessboard* next = board->PlyStack->ChildSlot(board->PliesLeft);
        if (!MakeMoveAsChess(*board, *next, m)) break;
        board = next;
    }
    return board;
}

// Random lines of many kinds of material: the candidates' answers stay those of the plain walk for the
// replies of every Black node and the moves of every White node, whatever squares the earlier positions
// share with the node.
TEST(ReplyRepetition, SameEarlierPositionAsThePlainWalkOnRandomLines)
{
    const struct {
        const char* Fen;
        int Moves;
    } starts[] = {
        {"2K5/8/R7/4k3/8/8/8/8 w - - 0 1", 14},
        {"8/8/8/8/8/3k4/8/QK6 w - - 0 1", 12},
        {"5K2/8/8/8/8/B7/2k3B1/8 w - - 0 1", 15},
        {"r3k2r/p6p/8/8/8/8/P6P/R3K2R w KQkq - 0 1", 12},
        {"n5b1/3r4/4N1p1/4p3/1B2k3/1r1pNpK1/5P2/b2R4 w - - 0 1", 13},
        {"2BR4/1p2pp2/1Pk2p2/K1P4q/p6r/p1RN1P2/1Pn3p1/4r3 w - - 0 1", 12},
        {"8/8/8/P7/8/3kr3/6KR/8 w - - 0 1", 13},
        {"n1QBq1k1/5p1p/p4KP1/8/8/8/8/8 w - - 0 1", 13},
    };
    std::mt19937 random(20261231);
    int replies = 0, repeated = 0;
    for (const auto& start : starts) {
        for (int round = 0; round < 12; ++round) {
            TSearchProblem problem;
            std::string error;
            ASSERT_TRUE(problem.SetUp(start.Fen, start.Moves, error)) << start.Fen << ": " << error;
            TChessboard* end = PlayRandomLine(problem.Root(), 2 * start.Moves - 2, random);
            const TCounts counts = ExpectSameAsPlainWalkOnLine(start.Fen, end, true);
            replies += counts.Replies;
            repeated += counts.Repeated;
        }
    }
    EXPECT_GT(replies, 5000);
    EXPECT_GT(repeated, 200);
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
        {"7k/8/8/8/8/8/8/R6K w - - 0 1", 45, {"a1a2", "h8g8", "a2a1", "g8h8", "a1a2", "h8g8", "a2a1", "g8h8", "a1a2", "h8g8", "a2a1", "g8h8", "a1a2", "h8g8", "a2a1", "g8h8", "a1a2", "h8g8", "a2a1", "g8h8", "a1a2", "h8g8", "a2a1", "g8h8", "a1a2", "h8g8", "a2a1", "g8h8", "a1a2", "h8g8", "a2a1", "g8h8", "a1a2", "h8g8", "a2a1", "g8h8", "a1a2", "h8g8", "a2a1", "g8h8", "a1a2", "h8g8", "a2a1", "g8h8", "a1a2", "h8g8", "a2a1", "g8h8", "a1a2", "h8g8", "a2a1", "g8h8", "a1a2", "h8g8", "a2a1", "g8h8", "a1a2", "h8g8", "a2a1", "g8h8", "a1a2", "h8g8", "a2a1", "g8h8", "a1a2", "h8g8", "a2a1", "g8h8", "a1a2", "h8g8", "a2a1", "g8h8", "a1a2", "h8g8", "a2a1", "g8h8", "a1a2", "h8g8", "a2a1", "g8h8", "a1a2", "h8g8", "a2a1", "g8h8"},
         true, "a shuttle of 84 plies: more boards above the parent than its line holds, the walk goes up the line itself"},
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
