// The support routines of the core node: the edge tests that start a strict-edge run, the earlier listed
// moves put in front of a list, and the White moves after which Black can only take back.
#include <set>

#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "search/searchstate/FoundKeyMoves.h"
#include "search/searchstate/KeyMoveRing.h"
#include "search/boardmeasures/SearchNodeSupport.h"
#include "tests/search/SearchTestSupport.h"
#include "tests/support/TestBoards.h"

namespace {

TMove MoveOf(const char* from, const char* to, u8 promotion = 0) { return TMove{Sq(from), Sq(to), promotion, 0}; }

struct TEdgeCase {
    const char* Name;
    const char* Fen;   // White to move, the black king where Black's last move took it
    const char* From;  // from-field of Black's last move
    const char* To;
    bool EdgeSearch;
    bool Driven;
};

// Black king a1 held by Kc2 and Bd5 (light); Black's bishop h8 is dark.
const TEdgeCase EdgeCases[] = {
    {"king from b2 to a1", "7b/8/8/3B4/8/8/2K5/k7 w - - 0 1", "b2", "a1", true, true},
    {"king from an edge field", "7b/8/8/3B4/8/8/2K5/k7 w - - 0 1", "a2", "a1", true, false},
    {"not a king move", "7b/8/8/3B4/8/8/2K5/k7 w - - 0 1", "g7", "h8", true, false},
    {"edge search off", "7b/8/8/3B4/8/8/2K5/k7 w - - 0 1", "b2", "a1", false, false},
    {"bishops of one colour", "6b1/8/8/3B4/8/8/2K5/k7 w - - 0 1", "b2", "a1", true, false},
    {"a rook on the board", "7b/8/8/3B4/8/7R/2K5/k7 w - - 0 1", "b2", "a1", true, false},
    {"a flight square left", "7b/8/8/3B4/8/8/3K4/k7 w - - 0 1", "b2", "a1", true, false},
    {"a black knight beside the bishop", "6nb/8/8/3B4/8/8/2K5/k7 w - - 0 1", "b2", "a1", true, false},
};

TEST(SearchNodeSupport, BlackKingDrivenToEdge)
{
    for (const TEdgeCase& c : EdgeCases) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp(c.Fen, 9, error)) << error;
        TChessboard& root = p.Root();
        TChessboard before = root;
        root.Parent = &before;
        root.LastMove = MoveOf(c.From, c.To);
        p.State().EdgeSearch = c.EdgeSearch ? 1 : 0;
        EXPECT_EQ(IsBlackKingDrivenToEdge(root), c.Driven) << c.Name;
    }
}

// The same tests on the child of White's move; the white king's approach along the first rank to a black
// pawn's front counts too.
TEST(SearchNodeSupport, BlackKingDrivenToEdgeAfterWhiteMove)
{
    const struct {
        const char* Name;
        const char* Fen;  // Black to move, after White's move
        const char* BlackFrom;
        const char* BlackTo;
        const char* WhiteFrom;
        const char* WhiteTo;
        bool Driven;
    } cases[] = {
        {"the ending after a quiet white move", "7b/8/8/3B4/8/8/2K5/k7 b - - 0 1", "b2", "a1", "c3", "c2", true},
        {"the king came from the edge", "7b/8/8/3B4/8/8/2K5/k7 b - - 0 1", "a2", "a1", "c3", "c2", false},
        {"opposition in front of a black pawn", "8/8/8/3B4/8/8/2p5/k1K5 b - - 0 1", "b2", "a1", "d1", "c1", true},
        {"the white king came from nearby", "8/8/8/3B4/8/8/2p5/k1K5 b - - 0 1", "b2", "a1", "b2", "c1", false},
    };
    for (const auto& c : cases) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp(c.Fen, 9, error)) << error;
        TChessboard& child = p.Root();
        TChessboard grand = child, node = child;
        node.Parent = &grand;
        node.LastMove = MoveOf(c.BlackFrom, c.BlackTo);
        child.Parent = &node;
        child.LastMove = MoveOf(c.WhiteFrom, c.WhiteTo);
        p.State().EdgeSearch = 1;
        EXPECT_EQ(IsBlackKingDrivenToEdgeAfterWhiteMove(child), c.Driven) << c.Name;
        p.State().EdgeSearch = 0;
        EXPECT_FALSE(IsBlackKingDrivenToEdgeAfterWhiteMove(child)) << c.Name;
    }
}

std::vector<std::string> Names(const TMove* moves, int n)
{
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i) names.push_back(MoveName(moves[i]));
    return names;
}

// The earlier listed moves that White can play go in front, the last one walked first; moves already in
// the list and moves White cannot play are passed.
TEST(SearchNodeSupport, EarlierListedMovesArePutInFrontInReverseOrder)
{
    TSearchProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp("k7/8/1K6/8/8/8/8/7R w - - 0 1", 3, error)) << error;
    TMove list[WhiteMoveListCapacity] = {MoveOf("h1", "h8"), MoveOf("b6", "c6")};
    // In key order (by from-field): h1-a1, h1-h8 (listed), c3-c4 (no figure there), b6-a6, b6-c7.
    const std::set<u32> earlier = {FirstMoveKey(MoveOf("b6", "a6")), FirstMoveKey(MoveOf("b6", "c7")),
                                   FirstMoveKey(MoveOf("h1", "a1")), FirstMoveKey(MoveOf("h1", "h8")),
                                   FirstMoveKey(MoveOf("c3", "c4"))};
    const u8 n = PrependEarlierListedMoves(p.Root(), list, 2, earlier);
    const std::vector<std::string> expected = {"b6c7", "b6a6", "h1a1", "h1h8", "b6c6"};
    EXPECT_EQ(Names(list, n), expected);
    EXPECT_EQ(PrependEarlierListedMoves(p.Root(), list, n, {}), n);
}

// Black's king went b8-a8. White's checking moves are judged: one is kept when every Black reply takes that
// back (or Black has no reply at all); a quiet move is not among those judged, whatever it forces.
TEST(SearchNodeSupport, WhiteMovesForcingReturnKeepMatesAndTakeBacks)
{
    TSearchProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp("k7/8/1K6/8/8/8/8/7R w - - 0 1", 5, error)) << error;
    TChessboard& root = p.Root();
    TChessboard before = root;
    root.Parent = &before;
    root.LastMove = MoveOf("b8", "a8");
    TMove out[WhiteMoveListCapacity];
    const u8 n = GenerateWhiteMovesForcingReturn(root, out);
    const std::vector<std::string> kept = Names(out, n);
    const auto has = [&](const char* name) { return std::find(kept.begin(), kept.end(), name) != kept.end(); };
    EXPECT_TRUE(has("h1h8")) << "the mate has no reply";
    EXPECT_TRUE(has("h1a1")) << "the check leaves only Kb8";
    EXPECT_FALSE(has("h1h7")) << "a quiet move, not a checking one";
    EXPECT_FALSE(has("b6c6")) << "a quiet move, and Ka7 escapes";
    EXPECT_EQ(n, 2);
}

// Promotions match by figure only, and the sort key is not compared.
TEST(SearchNodeSupport, ShortListMatchesFromToAndPromotionFigure)
{
    TKeyMoveRing ring;
    ring.Moves[0] = TMove{Sq("b7"), Sq("b8"), (u8)(FT_QUEEN | KeepMark), 5};
    ring.Moves[1] = MoveOf("e2", "e4");
    ring.Count.store(2, std::memory_order_release);
    const struct {
        TMove Move;
        bool Listed;
    } cases[] = {
        {TMove{Sq("b7"), Sq("b8"), FT_QUEEN, 0}, true},
        {TMove{Sq("b7"), Sq("b8"), FT_ROOK, 0}, false},
        {TMove{Sq("e2"), Sq("e4"), 0, 99}, true},
        {MoveOf("e2", "e3"), false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsMoveInShortList(&ring, c.Move), c.Listed) << MoveName(c.Move);
    ring.Count.store(1, std::memory_order_release);
    EXPECT_FALSE(IsMoveInShortList(&ring, MoveOf("e2", "e4"))) << "an entry beyond the published count";
    EXPECT_FALSE(IsMoveInShortList(nullptr, MoveOf("e2", "e4")));
}

} // namespace
