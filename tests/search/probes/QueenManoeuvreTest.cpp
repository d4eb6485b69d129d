// The queen manoeuvre search: a table of its successes and failures, and the proof tree it keeps.
#include <cstring>

#include "problems/ProblemContext.h"
#include "core/PlyStack.h"
#include "search/kingwalks/QueenManoeuvreSearch.h"
#include "search/kingwalks/QueenReturnSquares.h"
#include "search/shortsearches/PositionRepetition.h"
#include "tests/search/LinePlayTestSupport.h"

namespace {

TEST(QueenManoeuvre, TargetAlreadyReached)
{
    TFenBoard b("7k/8/8/8/8/8/8/K2Q4 w - -", 5);
    TMoveTreeList tree;
    EXPECT_TRUE(SearchQueenManoeuvreToPosition(*b, 1, tree, b->Fields, 0, 0));
    EXPECT_TRUE(tree.empty());
}

TEST(QueenManoeuvre, DepthOneWinsTheQueenOrForcesTheTarget)
{
    u8 elsewhere[64] = {};
    TMoveTreeList tree;
    // Qxd8: the black queen taken with the white queen safe.
    TFenBoard wins("3q3k/8/8/8/8/8/8/K2Q4 w - -", 5);
    EXPECT_TRUE(SearchQueenManoeuvreToPosition(*wins, 1, tree, elsewhere, 0, 0));
    // Taken next to the black king without a guard: no win.
    TFenBoard hanging("6qk/8/8/8/8/8/8/K5Q1 w - -", 5);
    EXPECT_FALSE(SearchQueenManoeuvreToPosition(*hanging, 1, tree, elsewhere, 0, 0));
    // Qb8+ Kxb8 is forced, and the position after it is the target.
    TFenBoard check("k7/8/1K6/8/8/8/7Q/7R w - -", 5);
    TChessboard* after = PlayLine(*check, {"h2b8", "a8b8"});
    ASSERT_NE(after, nullptr);
    u8 target[64];
    std::memcpy(target, after->Fields, 64);
    EXPECT_TRUE(SearchQueenManoeuvreToPosition(*check, 1, tree, target, 0, 0));
    // Another target: the queen has no way to it at depth one.
    EXPECT_FALSE(SearchQueenManoeuvreToPosition(*check, 1, tree, elsewhere, 0, 0));
    EXPECT_TRUE(tree.empty()) << "failed lines leave no node";
}

TEST(QueenManoeuvre, BlackWithoutRepliesCountsForWhite)
{
    u8 elsewhere[64] = {};
    TMoveTreeList tree;
    TFenBoard stalemate("k7/2Q5/1K6/8/8/8/8/8 b - -", 6);
    EXPECT_TRUE(SearchQueenManoeuvreToPosition(*stalemate, 2, tree, elsewhere, 0, 0));
    // With replies left and no further White move in the depth, Black holds.
    TFenBoard free("7k/8/8/8/8/8/8/K2Q4 b - -", 6);
    EXPECT_FALSE(SearchQueenManoeuvreToPosition(*free, 2, tree, elsewhere, 0, 0));
    // The depth must name the side to move.
    EXPECT_FALSE(SearchQueenManoeuvreToPosition(*stalemate, 3, tree, elsewhere, 0, 0));
}

TEST(QueenManoeuvre, ProofTreeKeepsTheWinningLine)
{
    TProblemContext problem;
    problem.StipulationPlies = 7;
    // The black king is boxed in: whatever it does, White mates next move; the tree keeps one White
    // move, and its answered replies are the ones not refuted at once.
    TFenBoard b("k7/8/1K6/8/8/8/7Q/7R w - -", 7);
    b->Problem = &problem;
    u8 elsewhere[64] = {};
    TMoveTreeList tree;
    ASSERT_TRUE(SearchQueenManoeuvreToPosition(*b, 3, tree, elsewhere, 0, 0));
    ASSERT_EQ(tree.size(), 1u);
    EXPECT_EQ(b->Fields[tree[0].Move.From], WQUEEN);
}

// Stopped, the search answers false and keeps no tree; the same search without the stop finds its proof.
TEST(QueenManoeuvre, StopEndsTheSearchWithoutProof)
{
    TProblemContext problem;
    problem.StipulationPlies = 7;
    TFenBoard b("k7/8/1K6/8/8/8/7Q/7R w - -", 7);
    b->Problem = &problem;
    u8 elsewhere[64] = {};
    struct TCase {
        u8 StopLevel;
        bool Found;
        const char* Why;
    } cases[] = {
        {2, false, "the thread is told to leave"},
        {0, true, "no stop"},
    };
    for (const TCase& c : cases) {
        b->PlyStack->SearchState.Data.StopLevel = c.StopLevel;
        TMoveTreeList tree;
        EXPECT_EQ(SearchQueenManoeuvreToPosition(*b, 3, tree, elsewhere, 0, 0), c.Found) << c.Why;
        EXPECT_EQ(tree.empty(), !c.Found) << c.Why;
    }
    b->PlyStack->SearchState.Data.StopLevel = 0;
}

// Started as the king walk's barred squares start it (a White pass, Black's only king move, then eleven plies
// of queen play against every black reply), the search on this position proves nothing and nothing cuts it
// short. Only its depth bounds it: it runs well past a million nodes to its end (a cap on the nodes would
// leave squares unbarred that the full search bars), and told to leave it stops at its first poll.
TEST(QueenManoeuvre, OnlyTheDepthAndTheStopEndASearch)
{
    for (const u8 stop : {0, 2}) {
        TProblemContext problem;
        problem.StipulationPlies = 17;
        TFenBoard b("8/3K1p2/8/6P1/8/1Q6/5Pp1/2k5 w - -", 17);
        b->Problem = &problem;
        b->PlyStack->SearchState.Data.StopLevel = stop;
        CollectQueenReturnSquares(*b);
        if (stop == 0)
            EXPECT_GT(QueenManoeuvreSearchNodes(), 1000000u);
        else
            EXPECT_EQ(QueenManoeuvreSearchNodes(), 0u);
        EXPECT_EQ(b->PlyStack->SearchState.Data.KingWalkBarredCount, 0);
        b->PlyStack->SearchState.Data.StopLevel = 0;
    }
}

// The search's repetition rule: after 1.Kd1 h6 2.Ke1 Rb8 3.Kd1 Ra8 the squares are those after 1...h6, but
// the rook's trip took its castling away. Only when the black king came to e8 by the move into the root (the
// root board's own last move) had Black no castling left to lose, and the position repeats.
TEST(QueenManoeuvre, RepetitionCountsTheMoveIntoTheRootForCastling)
{
    struct TCase {
        u8 RootMoveFrom, RootMoveTo;
        bool Repeats;
        const char* Why;
    } cases[] = {
        {59, 60, true, "Kd8-e8 into the root: no castling on either board"},
        {8, 16, false, "a move elsewhere into the root: the rook trip lost the castling"},
    };
    for (const TCase& c : cases) {
        TProblemContext problem;
        problem.StipulationPlies = 9;
        TFenBoard root("r3k3/7p/8/8/8/8/8/4K3 w q -", 9);
        root->Problem = &problem;
        root->LastMove = TMove{c.RootMoveFrom, c.RootMoveTo, 0, 0};
        TChessboard* after = PlayLine(*root, {"e1d1", "h7h6", "d1e1", "a8b8", "e1d1", "b8a8"});
        ASSERT_NE(after, nullptr);
        EXPECT_EQ(RepeatsEarlierPositionOverWholeLine(*after), c.Repeats) << c.Why;
        EXPECT_FALSE(RepeatsEarlierPosition(*after)) << "the register key's rights leave the root's own move out";
    }
}

TEST(QueenManoeuvre, TreeNodesAppendAndRemoveByMove)
{
    TMoveTreeList list;
    AppendMoveTreeNode(list, TMove{1, 2, 0, 0});
    TMoveTreeList& replies = AppendMoveTreeNode(list, TMove{3, 4, 0, 0});
    AppendMoveTreeNode(replies, TMove{5, 6, 0, 0});
    AppendMoveTreeNode(list, TMove{1, 2, 12, 0});
    RemoveMoveTreeNodes(list, TMove{1, 2, 4, 0});
    ASSERT_EQ(list.size(), 1u) << "every node with the same squares goes, whatever its promotion";
    EXPECT_EQ(list[0].Move.From, 3);
    EXPECT_EQ(list[0].Replies.size(), 1u) << "a kept node keeps its subtree";

    // Two such nodes side by side: the second moves up into the place of the first and is not looked at.
    TMoveTreeList adjacent;
    AppendMoveTreeNode(adjacent, TMove{1, 2, 0, 0});
    AppendMoveTreeNode(adjacent, TMove{1, 2, 12, 0});
    AppendMoveTreeNode(adjacent, TMove{3, 4, 0, 0});
    RemoveMoveTreeNodes(adjacent, TMove{1, 2, 0, 0});
    ASSERT_EQ(adjacent.size(), 2u);
    EXPECT_EQ(adjacent[0].Move.Promotion, 12);
    EXPECT_EQ(adjacent[1].Move.From, 3);
}

} // namespace

