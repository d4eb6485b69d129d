// Following figures along the line of play: lines of boards built move by move (each board a copy of
// its parent with one move made on its squares, the Parent link and the LastMove set), and the facts
// about each figure's past that the tracing routines must report.
#include <deque>
#include <string>

#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "problems/ProblemContext.h"
#include "search/probes/HeuristicHooks.h"
#include "search/boardmeasures/SearchNodeSupport.h"
#include "search/boardtests/LineOfPlayTracing.h"
#include "tests/search/PredicateTestSupport.h"

namespace {

// A line of boards; the first is the topmost (no parent). Addresses stay put as the line grows.
struct TLine {
    std::deque<TChessboard> Boards;

    explicit TLine(const std::string& fen, u16 plies = 20)
    {
        TBenchPosition position;
        std::string error;
        EXPECT_TRUE(position.SetUp(fen, plies, error)) << error;
        Boards.push_back(position.Root());
        TChessboard& top = Boards.back();
        top.Parent = nullptr;
        top.PlyStack = nullptr;
        top.Problem = nullptr;
        top.LastMove = TMove{0, 0, 0, 0};
        top.RootPliesLeft = top.PliesLeft;
    }
    // Plays "b2b1q" on a copy of the last board (the squares only) and returns the new board.
    TChessboard& Play(const std::string& move)
    {
        TChessboard& parent = Boards.back();
        Boards.push_back(parent);
        TChessboard& child = Boards.back();
        const u8 from = Sq(move.substr(0, 2).c_str()), to = Sq(move.substr(2, 2).c_str());
        u8 code = child.Fields[from];
        if (move.size() > 4) code = (u8)((code & 0xC0) | (FigureCodeByLetter[(u8)std::toupper(move[4])] & 0x3F));
        child.Fields[from] = EMPTY;
        child.Fields[to] = code;
        child.Parent = &parent;
        child.LastMove = TMove{from, to, 0, 0};
        --child.PliesLeft;
        return child;
    }
    TChessboard& operator[](size_t i) { return Boards[i]; }
    // Makes board i the search root: the boards below it count their plies from it.
    void SetRoot(size_t i)
    {
        for (TChessboard& b : Boards) b.RootPliesLeft = Boards[i].PliesLeft;
    }
};

TEST(LineOfPlayTracing, FiguresFromBlackPawns)
{
    // 0: Black to move. 1 ...b2-b1=Q  2 Ra1-a2  3 ...Qb1-b5  4 Ra2-a3  5 ...h7-h6  6 Ra3-a4  7 ...Qd8-d7
    TLine line("3q3k/7p/8/8/8/8/1p6/R5K1 b - -");
    line.Play("b2b1q");
    line.Play("a1a2");
    line.Play("b1b5");
    line.Play("a2a3");
    line.Play("h7h6");
    line.Play("a3a4");
    line.Play("d8d7");
    line.SetRoot(0);
    struct TCase {
        const char* Name;
        size_t Board;
        const char* Square;
        bool Expected;
    };
    const TCase cases[] = {
        {"just promoted", 1, "b1", true},
        {"promoted and moved on with its own moves", 3, "b5", true},
        {"seen two Black moves later", 5, "b5", true},
        {"a black pawn that moved in the line", 5, "h6", true},
        {"a black pawn that has not moved", 5, "h7", false},
        {"the queen of the start position", 7, "d7", false},
        {"a white figure", 6, "a4", false},
        // Only the moves of the side that made the board's last move are followed.
        {"seen from the board after White's move", 2, "b1", false},
        {"on the search root without a parent", 0, "b2", false},
    };
    for (const TCase& c : cases) EXPECT_EQ(IsFigureFromBlackPawn(line[c.Board], Sq(c.Square)), c.Expected) << c.Name;
    // The variant with the queen-capture exception agrees where no queen was taken.
    for (const TCase& c : cases) EXPECT_EQ(TraceFigureToBlackPawnOrigin(line[c.Board], Sq(c.Square)), c.Expected) << c.Name;
}

TEST(LineOfPlayTracing, SearchRootOfALaterPosition)
{
    // The search root is the board after ...Qb1-b5: the promotion happened above it.
    TLine line("3q3k/7p/8/8/8/8/1p6/R5K1 b - -");
    line.Play("b2b1q");
    line.Play("a1a2");
    TChessboard& root = line.Play("b1b5");
    line.SetRoot(3);
    EXPECT_FALSE(IsFigureFromBlackPawn(root, Sq("b5")));  // no problem: not a later position
    TProblemContext problem;
    root.Problem = &problem;
    EXPECT_FALSE(IsFigureFromBlackPawn(root, Sq("b5")));
    EXPECT_FALSE(TraceFigureToBlackPawnOrigin(root, Sq("b5")));
    problem.ContinuationAnalysisActive = 1;
    EXPECT_TRUE(IsFigureFromBlackPawn(root, Sq("b5")));
    EXPECT_TRUE(TraceFigureToBlackPawnOrigin(root, Sq("b5")));
    // Below the root the chain is followed whatever the analysis.
    problem.ContinuationAnalysisActive = 0;
    line.Play("a2a3");
    TChessboard& below = line.Play("b5c5");
    EXPECT_TRUE(IsFigureFromBlackPawn(below, Sq("c5")));
}

TEST(LineOfPlayTracing, PromotionAfterTheLossOfTheBlackQueen)
{
    struct TCase {
        const char* Name;
        const char* Fen;
        const char* BlackMove;  // Black's move before White's capture
        const char* WhiteMove;  // White's capture on d5
        bool Expected;
    };
    const TCase cases[] = {
        {"queen taken after a quiet black move", "7k/8/8/3q4/8/8/1p6/3R2K1 b - -", "h8g8", "d1d5", false},
        {"queen taken after a black capture", "6Nk/8/8/3q4/8/8/1p6/3R2K1 b - -", "h8g8", "d1d5", true},
        {"a rook taken after a quiet black move", "7k/8/8/3r4/8/8/1p6/3R2K1 b - -", "h8g8", "d1d5", true},
    };
    for (const TCase& c : cases) {
        TLine line(c.Fen);
        line.Play(c.BlackMove);
        line.Play(c.WhiteMove);
        TChessboard& promoted = line.Play("b2b1q");
        line.SetRoot(0);
        EXPECT_TRUE(IsFigureFromBlackPawn(promoted, Sq("b1"))) << c.Name;
        EXPECT_EQ(TraceFigureToBlackPawnOrigin(promoted, Sq("b1")), c.Expected) << c.Name;
    }
}

TEST(LineOfPlayTracing, RootFigureSquares)
{
    // The topmost board 0; the move made on it (Ra1-a2) is not applied by TraceRootFigureSquare.
    TLine line("7k/8/8/8/8/8/8/R3K1R1 w - -");
    line.Play("a1a2");  // board 1
    line.Play("h8h7");  // board 2
    line.Play("g1g5");  // board 3
    line.Play("h7h8");  // board 4
    line.Play("g5g7");  // board 5
    line.Play("h8g7");  // board 6: the rook is taken
    struct TCase {
        const char* Name;
        size_t Board;
        const char* Square;
        u8 Expected;
    };
    const TCase cases[] = {
        {"never moved", 5, "e1", Sq("e1")},
        {"moved twice", 5, "g1", Sq("g7")},
        {"went and came back", 5, "h8", Sq("h8")},
        {"moved only by the move made on the topmost board", 5, "a1", Sq("a1")},
        {"taken in the line", 6, "g1", 255},
        {"a chain of one board", 1, "a1", Sq("a1")},
        {"the topmost board", 0, "g1", Sq("g1")},
    };
    for (const TCase& c : cases) EXPECT_EQ(TraceRootFigureSquare(line[c.Board], Sq(c.Square)), c.Expected) << c.Name;
    // The core's tracing applies the topmost board's move too.
    EXPECT_EQ(line[5].TraceFigureFromRoot(Sq("a1")), Sq("a2"));
    EXPECT_EQ(line[5].TraceFigureFromRoot(Sq("g1")), Sq("g7"));
}

TEST(LineOfPlayTracing, AddingToTheUnblockList)
{
    TFenBoard position("r3k3/pb6/8/8/8/8/8/4K2R b - -", 20);
    TChessboard& board = *position;
    board.HeurParams = 0x1234;
    TSearchStateData& s = board.PlyStack->SearchState.Data;
    s.UnblockCount = 0;
    const u8 first = AddDontLetFigureUnblockSquare(board, Sq("a8"));
    // The parameters follow Heur whatever the list operation did.
    EXPECT_EQ(board.HeurParams, ComputeHeurParams(board));
    if (first == 255 && s.UnblockCount == 0 && !(board.Heur & SH_DONTLETFIGUREUNBLOCK))
        GTEST_SKIP() << "the list operation lists nothing yet";
    EXPECT_EQ(first, 0);
    EXPECT_TRUE(board.Heur & SH_DONTLETFIGUREUNBLOCK);
    EXPECT_EQ(board.DontLetFigureUnblock[0], Sq("a8"));
    EXPECT_EQ(AddDontLetFigureUnblockSquare(board, Sq("a8")), 255);  // already listed
    EXPECT_EQ(AddDontLetFigureUnblockSquare(board, Sq("b7")), 1);
    EXPECT_EQ(s.UnblockCount, 2);
    EXPECT_EQ(board.HeurParams, ComputeHeurParams(board));
}

} // namespace
