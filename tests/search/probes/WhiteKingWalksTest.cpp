// The ordering of the white king's candidate steps and the safe junction square away from the black king.
#include "search/kingwalks/WhiteKingWalks.h"

#include "core/PlyStack.h"
#include "problems/ProblemContext.h"

#include <algorithm>

#include "tests/search/BoardPredicateTestSupport.h"

namespace {

TEST(WhiteKingWalks, StepsSortedByDistanceToTarget)
{
    TFieldList<23> list;
    for (const char* s : {"a1", "e5", "d3", "f4", "e6"}) list.AddUnique((u8)Sq(s));
    // The order is not king distance alone: d3 is one king step from e4 like f4 and was added
    // before it, yet must come out behind it. Ties must keep the order of insertion, so e5 stays
    // ahead of f4.
    SortFieldsByDistanceToField(list, Sq("e4"));
    ASSERT_EQ(list.Count, 5);
    const char* expected[] = {"e5", "f4", "d3", "e6", "a1"};  // e5 and f4 share a key and keep their order
    for (int i = 0; i < 5; ++i) EXPECT_EQ(list.Fields[i], Sq(expected[i])) << i;
}

TEST(WhiteKingWalks, SafeJunctionField)
{
    // A null Expected stands for the answer NoSquare. In the first row the kings on a8 and f3 are
    // five files and five ranks apart, and no square is offered although the board is otherwise
    // empty.
    const struct { const char* Fen; const char* Expected; const char* What; } kCases[] = {
        {"k7/8/8/8/8/5K2/8/8 w - -", nullptr, "the kings five squares apart"},
        {"k7/8/2K5/8/8/8/8/8 w - -", "a1", "the first roomy square, file by file"},
        {"k7/8/2K5/8/8/8/1r6/8 w - -", "c3", "the rook takes the a- and b-file squares and the second rank"},
        {"3k4/8/3K4/8/8/8/8/8 w - -", "a1", "a square more than three from the black king"},
    };
    for (const auto& c : kCases) {
        TFenBoard b(c.Fen);
        const u8 s = FindSafeJunctionFieldForWhiteKing(*b);
        EXPECT_EQ(s, c.Expected ? Sq(c.Expected) : NoSquare) << c.What;
        if (s != NoSquare) {
            EXPECT_GT(KingDistance(s, b->BlackKingSquare()), 3) << c.What;
        }
    }
}

// Buffers for one walk, built anew for each search because the search leaves results in them.
// Walk[0] holds the start, so the searches are called with index 1 for the first step. NoSquare
// marks a Walk entry not yet written, and 255 a Cache entry whose attack test has not been made.
struct TWalkBuffers {
    u8 Walk[64];
    u8 Cache[64];
    u8 States[64];
    explicit TWalkBuffers(int start)
    {
        std::fill(Walk, Walk + 64, NoSquare);
        std::fill(Cache, Cache + 64, 255);
        std::fill(States, States + 64, 255);
        Walk[0] = (u8)start;
    }
};

TEST(WhiteKingWalks, DepthFirstWalks)
{
    {
        TFenBoard b("k7/8/8/8/8/8/8/4K3 w - -");
        TWalkBuffers w(Sq("e1"));
        ASSERT_TRUE(FindWhiteKingPathDepthFirst(*b, 1, w.Walk, (u8)Sq("e1"), (u8)Sq("e3"), w.Cache, w.States)) << "a target next to a first step";
        EXPECT_EQ(w.Walk[1], Sq("e2"));
        EXPECT_EQ(w.Walk[2], Sq("e3"));
    }
    {
        // The rook g8 covers g1 and g2, the rook a2 covers g2 and h2, so the king on h1 has no
        // step. The failed search must still leave a nonzero attack result in Cache for each of
        // the three squares.
        TFenBoard b("k5r1/8/8/8/8/8/r7/7K w - -");
        TWalkBuffers w(Sq("h1"));
        EXPECT_FALSE(FindWhiteKingPathDepthFirst(*b, 1, w.Walk, (u8)Sq("h1"), (u8)Sq("h8"), w.Cache, w.States)) << "every step attacked";
        for (const char* s : {"g1", "g2", "h2"}) {
            EXPECT_NE(w.Cache[Sq(s)], 255) << s << ": the attack test was not kept";
            EXPECT_NE(w.Cache[Sq(s)], 0) << s;
        }
    }
    for (const bool memo : {false, true}) {
        TFenBoard b("k7/8/8/8/8/8/8/4K3 w - -");
        TWalkBuffers w(Sq("e1"));
        // Marks e2 beforehand as leading to the target. The memo walk trusts the mark and stops
        // there, leaving Walk[2] unwritten; the plain walk must still go all the way, one rank a
        // step, so that e8 stands at index 7.
        w.States[Sq("e2")] = 1;
        const bool found = memo ? FindWhiteKingPathDepthFirstMemo(*b, 1, w.Walk, (u8)Sq("e1"), (u8)Sq("e8"), w.Cache, w.States)
                                : FindWhiteKingPathDepthFirst(*b, 1, w.Walk, (u8)Sq("e1"), (u8)Sq("e8"), w.Cache, w.States);
        ASSERT_TRUE(found) << memo;
        EXPECT_EQ(w.Walk[1], Sq("e2")) << memo;
        if (memo) {
            EXPECT_EQ(w.Walk[2], NoSquare) << "the memo walk ends at the square known to lead on";
        } else {
            EXPECT_EQ(w.Walk[6], Sq("e7"));
            EXPECT_EQ(w.Walk[7], Sq("e8"));
        }
    }
}

// A stop aimed at this thread (or at all threads) ends the walk without a walk; a stop of another thread
// does not.
TEST(WhiteKingWalks, DepthFirstWalkStops)
{
    const struct { u16 Target; bool Found; const char* What; } kCases[] = {
        {SS_ALL_THREADS, false, "a stop of all threads"},
        {1234, true, "a stop of another thread"},
    };
    for (const auto& c : kCases) {
        TFenBoard b("k7/8/8/8/8/8/8/4K3 w - -");
        TProblemContext problem;
        b->Problem = &problem;
        // This thread's number differs from 1234, so the second row's stop belongs to another
        // thread and the walk must go on.
        b->PlyStack->SearchState.Data.ContextNumber = 7;
        problem.SolveState.Raise(SS_STOP, c.Target);
        TWalkBuffers w(Sq("e1"));
        EXPECT_EQ(FindWhiteKingPathDepthFirst(*b, 1, w.Walk, (u8)Sq("e1"), (u8)Sq("e8"), w.Cache, w.States), c.Found) << c.What;
        // The problem is declared after the board and so is destroyed first; the pointer is
        // cleared so that the board does not outlive what it points to.
        b->Problem = nullptr;
    }
}

TEST(WhiteKingWalks, FirstStepToBlackKing)
{
    // From a1 to h8 are seven files and seven ranks, so a seven-step walk must go diagonally each
    // time, starting with b2. In the second row the rooks cover b1, b2 and a2, which leaves no
    // first step.
    const struct { const char* Fen; const char* Expected; const char* What; } kCases[] = {
        {"7k/8/8/8/8/8/8/K7 w - -", "b2", "the diagonal is the only shortest walk"},
        {"1r5k/8/8/8/8/8/7r/K7 w - -", nullptr, "the black rooks cover every approach"},
    };
    for (const auto& c : kCases) {
        TFenBoard b(c.Fen, 21);
        EXPECT_EQ(GetWhiteKingFirstStepToBlackKing(*b), c.Expected ? Sq(c.Expected) : NoSquare) << c.What;
    }
}

} // namespace
