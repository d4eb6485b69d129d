// The board tests of the FindForcedMate steps on the positions that show their rules, and the trial
// addition to the SH_DONTLETFIGUREUNBLOCK list: an addition that lists nothing leaves the board as it was.
#include <string>
#include <vector>

#include "core/SpecialHeuristicNames.h"
#include "problems/ProblemRegisters.h"
#include "search/probes/HeuristicHooks.h"
#include "search/boardtests/ForcedMateStepPredicates.h"
#include "search/boardtests/LineOfPlayTracing.h"
#include "search/boardtests/UnblockList.h"
#include "tests/rules/RulesTestSupport.h"
#include "tests/support/FenPositions.h"

namespace {

TSearchStateData& ListState(TChessboard& b) { return b.PlyStack->SearchState.Data; }

// Plays the moves (long algebraic) from the root through the ply stack; the last board reached.
TChessboard* Play(TChessboard& root, const std::vector<std::string>& line)
{
    TChessboard* board = &root;
    for (const std::string& text : line) {
        TChessboard* next = nullptr;
        for (const TMove& m : ListLegalMoves(*board)) {
            if (LongAlgebraic(m) != text) continue;
            next = board->PlyStack->ChildSlot(board->PliesLeft);
            EXPECT_TRUE(MakeMoveAsChess(*board, *next, m)) << text;
        }
        EXPECT_NE(next, nullptr) << text << " in " << FieldsText(*board);
        if (!next) return board;
        board = next;
    }
    return board;
}

// (The squares of the kings and rooks stay off the corners: the test boards' castling reference, which is
// the ply stack's root board, empties the corners of rights the FEN does not grant.)
// White takes the pawn e5 and the line comes back to the root (or to the position two plies in) but for
// the pawn; the black king beside e5 makes it a repetition, two squares away it does not.
TEST(ForcedMateStepPredicates, RepetitionAfterWinningOnePawn)
{
    TFenBoard near("8/8/3k4/4p3/8/8/8/4R1K1 w - - 0 1", 11);
    const TChessboard* back = Play(*near, {"e1e5", "d6d7", "e5e1", "d7d6"});
    EXPECT_TRUE(IsRepeatedOnPlyStack(*back));

    TFenBoard far("8/8/2k5/4p3/8/8/8/4R1K1 w - - 0 1", 11);
    const TChessboard* away = Play(*far, {"e1e5", "c6c7", "e5e1", "c7c6"});
    EXPECT_FALSE(IsRepeatedOnPlyStack(*away));   // c6 is two steps from e5, which is on the fifth rank

    // Back to the position two plies into the line (not to the root).
    TFenBoard twoIn("8/2k5/8/4p3/8/8/8/4R1K1 w - - 0 1", 11);
    TChessboard* line = Play(*twoIn, {"g1f1", "c7d6", "e1e5", "d6c7", "e5e1", "c7d6"});
    EXPECT_TRUE(IsRepeatedOnPlyStack(*line));

    // Two captures by White, a capture by Black, or a taken figure other than a pawn: no repetition.
    TChessboard copy = *back;
    copy.ModeFlags = (u8)((copy.ModeFlags & ~MF_WHITE_CAPTURES_MASK) | (2 << MF_WHITE_CAPTURES_SHIFT));
    EXPECT_FALSE(IsRepeatedOnPlyStack(copy));
    copy = *back;
    copy.ModeFlags = (u8)(copy.ModeFlags | (1 << MF_BLACK_CAPTURES_SHIFT));
    EXPECT_FALSE(IsRepeatedOnPlyStack(copy));
    copy = *back;
    TSearchStateData& s = ListState(copy);
    s.WhiteCaptureSlots.Codes[0] = BKNIGHT;
    EXPECT_FALSE(IsRepeatedOnPlyStack(copy));
    s.WhiteCaptureSlots.Codes[0] = BPAWN;
    EXPECT_TRUE(IsRepeatedOnPlyStack(copy));
}

TEST(ForcedMateStepPredicates, BlackOfficers)
{
    // Inner officers: b7 knight, d5 bishop, g2 queen; the rook a8 stands on the edge.
    TFenBoard b("r6k/1n6/2p5/3b4/8/8/6q1/K7 w - - 0 1");
    EXPECT_EQ(CountUnlistedBlackFiguresOffEdge(*b), 3);
    const u8 listed[] = {Sq("d5"), Sq("c6"), Sq("a8")};   // only the bishop is an inner officer
    b->Pass = 1;
    ListState(*b).UnblockCandidateCount = 0;
    SetDontLetFigureUnblockFields(*b, 3, listed);
    EXPECT_EQ(CountUnlistedBlackFiguresOffEdge(*b), 2);

    // A knight in the corner whose two jumps land on black pawns is trapped; with the king on one of them
    // it is not. Only officers count for a move.
    TFenBoard corner("n7/2p5/1p6/8/8/8/8/K6k w - - 0 1");
    TFieldList<23> work;
    EXPECT_TRUE(AreAllBlackFiguresTrapped(*corner, work));
    EXPECT_EQ(work.Count, 0);
    EXPECT_FALSE(HasAnyBlackFigureMove(*corner));
    TFenBoard king("n7/2k5/1p6/8/8/8/8/K7 w - - 0 1");
    EXPECT_FALSE(AreAllBlackFiguresTrapped(*king, work));

    // A bishop between pawns that cannot step away is trapped; one that can push frees it.
    TFenBoard walled("2b4k/1p1p4/1p1p4/8/8/8/8/K7 w - - 0 1");
    EXPECT_TRUE(AreAllBlackFiguresTrapped(*walled, work));
    TFenBoard opening("2b4k/1p1p4/8/8/8/8/8/K7 w - - 0 1");
    EXPECT_FALSE(AreAllBlackFiguresTrapped(*opening, work));
    EXPECT_FALSE(HasAnyBlackFigureMove(*opening));   // the bishop itself has no move yet

    // A neighbour beside the edge, beyond which the line leaves the board, frees nothing: the pawn a3 may push,
    // yet the bishop b2 stays trapped, since its only neighbour with room behind it (c3) cannot move.
    TFenBoard edge("7k/8/8/8/8/ppp5/1bpp4/n1bR3K w - - 0 1");
    EXPECT_TRUE(AreAllBlackFiguresTrapped(*edge, work));
    TFenBoard none("7k/pp6/8/8/8/8/8/K7 w - - 0 1");
    EXPECT_TRUE(AreAllBlackFiguresTrapped(*none, work));
    EXPECT_FALSE(HasAnyBlackFigureMove(*none));
    TFenBoard free("7k/8/8/3n4/8/8/8/K7 w - - 0 1");
    EXPECT_TRUE(HasAnyBlackFigureMove(*free));
}

TEST(ForcedMateStepPredicates, CaptureLeavingBlackFiguresTrapped)
{
    struct TCase {
        const char* Fen;
        const char* Move;
        bool Trapped;
        const char* Why;
    };
    const TCase cases[] = {
        {"7k/8/8/3p4/8/8/8/K2R4 w - - 0 1", "d1d5", false, "a pawn taken"},
        {"7k/8/8/3n4/8/8/8/K2R4 w - - 0 1", "d1d5", true, "the last black officer taken"},
        {"n6k/2p5/1p6/3n4/8/8/8/K2R4 w - - 0 1", "d1d5", true, "the other officer is shut in"},
        {"7k/8/8/3n4/8/8/5b2/K2R4 w - - 0 1", "d1d5", false, "the bishop f2 is free"},
        {"7k/8/8/3pP3/8/8/8/K7 w - d6 0 1", "e5d6", false, "en passant takes a pawn"},
    };
    for (const TCase& c : cases) {
        TFenBoard root(c.Fen);
        const TChessboard* after = Play(*root, {c.Move});
        EXPECT_EQ(DidCaptureLeaveBlackFiguresTrapped(*after), c.Trapped) << c.Why;
    }
}

TEST(ForcedMateStepPredicates, AddingToTheUnblockList)
{
    TFenBoard root("rnb4k/pp6/8/8/8/8/8/K7 w - - 0 1", 11);
    TChessboard* b = Play(*root, {"a1a2", "b8c6", "a2a1"});   // the knight moved from b8 to c6
    TSearchStateData& s = ListState(*b);
    b->Heur = 0;
    b->HeurParams = 0xDEADBEEF;   // the parameter word is the caller's to recompute
    s.UnblockCount = 0;
    s.bUnblockListHasPawns = 0;

    // Switched on away from the root: the switch-on record, the entry, its root square; HeurParams untouched.
    EXPECT_EQ(AddDontLetFigureUnblockField(*b, Sq("c6")), 0);
    EXPECT_TRUE(b->Heur & SH_DONTLETFIGUREUNBLOCK);
    EXPECT_EQ(s.UnblockInitPlies, b->PliesLeft);
    EXPECT_EQ(s.bUnblockListSetAtRoot, 0);
    EXPECT_EQ(s.UnblockCount, 1);
    EXPECT_EQ(s.UnblockCurrentFields[0], Sq("c6"));
    EXPECT_EQ(s.UnblockRootFields[0], Sq("b8"));
    EXPECT_EQ(b->DontLetFigureUnblock[0], Sq("c6"));
    EXPECT_EQ(b->HeurParams, 0xDEADBEEFu);
    // The callers' own step.
    EXPECT_EQ(AddDontLetFigureUnblockSquare(*b, Sq("c6")), NoSquare);
    EXPECT_EQ(b->HeurParams, ComputeHeurParams(*b));

    // Listed already: nothing.
    EXPECT_EQ(AddDontLetFigureUnblockField(*b, Sq("c6")), NoSquare);
    EXPECT_EQ(s.UnblockCount, 1);

    // A pawn while the list holds no pawn-born figure and the heuristic is on: nothing, nothing changed.
    const u32 heur = b->Heur, params = b->HeurParams;
    EXPECT_EQ(AddDontLetFigureUnblockField(*b, Sq("a7")), NoSquare);
    EXPECT_EQ(b->Heur, heur);
    EXPECT_EQ(b->HeurParams, params);
    EXPECT_EQ(s.UnblockCount, 1);

    // Up to eight figures; the ninth is never listed.
    const char* more[] = {"a8", "c8", "h8", "b7", "e1", "e2", "e3"};
    s.bUnblockListHasPawns = 1;
    for (const char* sq : more) EXPECT_NE(AddDontLetFigureUnblockField(*b, Sq(sq)), NoSquare) << sq;
    EXPECT_EQ(s.UnblockCount, 8);
    EXPECT_EQ(AddDontLetFigureUnblockField(*b, Sq("a7")), NoSquare);
    EXPECT_EQ(s.UnblockCount, 8);
    EXPECT_EQ(FindDontLetFigureUnblockField(*b, Sq("a7")), -1);

    // A full list with the heuristic off: the addition lists nothing, but the switch-on stays, with its
    // record (the switch-on ply, the pawn-born mark of the pawn); the parameter word is the caller's to
    // recompute.
    b->Heur = 0;
    b->HeurParams = 0x1234;
    s.UnblockInitPlies = 77;
    s.bUnblockListHasPawns = 0;
    EXPECT_EQ(AddDontLetFigureUnblockField(*b, Sq("a7")), NoSquare);
    EXPECT_EQ(b->Heur, (u32)SH_DONTLETFIGUREUNBLOCK);
    EXPECT_EQ(b->HeurParams, 0x1234u);
    EXPECT_EQ(s.UnblockInitPlies, b->PliesLeft);
    EXPECT_EQ(s.bUnblockListHasPawns, 1);
    EXPECT_EQ(s.UnblockCount, 8);

    // With the heuristic off a pawn is taken: switching on away from the root marks the list pawn-born.
    s.UnblockCount = 0;
    EXPECT_EQ(AddDontLetFigureUnblockField(*b, Sq("a7")), 0);
    EXPECT_EQ(s.bUnblockListHasPawns, 1);
    EXPECT_EQ(s.UnblockRootFields[0], Sq("a7"));

    // At the root the pawn-born flag is set by the first pawn; the root square is the square itself.
    TChessboard& r = *root;
    TSearchStateData& rs = ListState(r);
    r.Heur = SH_DONTLETFIGUREUNBLOCK;
    rs.UnblockCount = 0;
    rs.bUnblockListHasPawns = 0;
    for (u8& slot : r.DontLetFigureUnblock) slot = NoSquare;
    EXPECT_EQ(AddDontLetFigureUnblockField(r, Sq("b7")), 0);
    EXPECT_EQ(rs.bUnblockListHasPawns, 1);
    EXPECT_EQ(rs.UnblockRootFields[0], Sq("b7"));
}

} // namespace
