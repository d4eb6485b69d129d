// The white pawns' part of the sea-snake plan on small hand-made positions: which pawns may capture, how a
// capture is classed, the pendulum figure's check after a pawn move, the pushes and the order of captures;
// and the generator returning the one capture the plan allows.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "search/seasnake/IslandCacheAccess.h"
#include "search/seasnake/SeaSnakePawnMoves.h"
#include "search/boardfacts/SpecialHeuristicServices.h"
#include "tests/search/BoardPredicateTestSupport.h"
#include "tests/search/SearchTestSupport.h"

namespace {

struct TPawnBoard {
    TSearchProblem P;
    explicit TPawnBoard(const char* fen, int n = 6)
    {
        std::string error;
        EXPECT_TRUE(P.SetUp(fen, n, error)) << fen << ": " << error;
        P.State().SeaSnakeRecord = EmptySeaSnakeRecord();
    }
    TChessboard& B() { return P.Root(); }
};

template <class TList>
void Put(TList& list, const char* square)
{
    list.Fields[list.Count++] = Sq(square);
}

TCapturePawns Pawns(std::initializer_list<const char*> squares)
{
    TCapturePawns l;
    for (const char* s : squares) l.AddUnique(Sq(s));
    return l;
}

TEST(SeaSnakePawnMoves, PushesPromotionsAndDoubleSteps)
{
    struct TCase {
        const char* Fen;
        const char* Pawn;
        std::vector<const char*> Expected;  // destinations, in order
        std::vector<u8> Promotions;
        const char* What;
    };
    const TCase cases[] = {
        {"k7/4P3/8/8/8/8/8/4K3 w - -", "e7", {"e8", "e8", "e8", "e8"}, {FT_QUEEN, FT_ROOK, FT_BISHOP, FT_KNIGHT}, "promotion order"},
        {"k7/8/8/8/8/8/4P3/4K3 w - -", "e2", {"e3", "e4"}, {0, 0}, "single and double step"},
        {"k7/8/8/8/3p4/8/4P3/4K3 w - -", "e2", {}, {}, "a black pawn on d4 takes either step"},
        {"k7/8/8/3p4/8/8/4P3/4K3 w - -", "e2", {"e3"}, {0}, "a black pawn on d5 forbids the double step only"},
    };
    for (const TCase& c : cases) {
        TPawnBoard t(c.Fen);
        TMove out[MaxMovesPerPosition];
        const u8 n = ListSeaSnakePawnPushes(t.B(), Pawns({c.Pawn}), NoSquare, out, nullptr, NoSquare);
        ASSERT_EQ(n, c.Expected.size()) << c.What;
        for (u8 i = 0; i < n; ++i) {
            EXPECT_EQ(out[i].From, Sq(c.Pawn)) << c.What;
            EXPECT_EQ(out[i].To, Sq(c.Expected[i])) << c.What;
            EXPECT_EQ(out[i].Promotion, c.Promotions[i]) << c.What;
        }
    }
}

TEST(SeaSnakePawnMoves, CapturePawnsAndTheirClass)
{
    struct TAddCase {
        const char* Fen;
        bool Exempt;
        bool Added;
        const char* What;
    };
    const TAddCase adds[] = {
        {"k7/8/8/3p4/4P3/8/8/4K3 w - -", false, true, "open files: the pawn may take"},
        {"k7/8/8/3p4/4P3/8/8/4K3 w - -", true, false, "an exempt pawn never joins"},
        {"k7/4p3/8/3p4/4P3/8/8/4K3 w - -", false, false, "a black pawn up its own file"},
    };
    for (const TAddCase& c : adds) {
        TPawnBoard t(c.Fen);
        t.B().LastMove = TMove{Sq("d7"), Sq("d5"), 0, 0};
        if (c.Exempt) Put(t.P.State().SeaSnakeFieldsA, "e4");
        TCapturePawns l;
        AddSeaSnakeCapturePawn(t.B(), l, 4, 3);
        EXPECT_EQ(l.Contains(Sq("e4")), c.Added) << c.What;
    }
    struct TClassCase {
        const char* Fen;
        i8 Class;
        const char* What;
        const char* Pawn = "e4";
        const char* WallPawn = nullptr;  // a wall pawn of a trapped bishop
    };
    const TClassCase classes[] = {
        {"k7/8/8/3p4/4P3/8/8/4K3 w - -", 1, "undefended pawn"},
        {"k7/8/2p5/3p4/4P3/8/8/4K3 w - -", -1, "defended by c6: allowed, kept back"},
        {"k7/2p5/2p5/3p4/4P3/8/8/4K3 w - -", 0, "defended by c6 with c7 behind it: refused"},
        {"2k5/8/2p5/3p4/4P3/8/8/2R1K3 w - -", 1, "c6 is pinned to its king by the rook c1: d5 stands undefended"},
        {"4k3/8/2p1p3/3p4/2P5/8/8/K7 w - -", 0, "the wall pawn e6 defends d5: refused", "c4", "e6"},
        {"4k3/8/2p1p3/3p4/2P5/8/8/K3R3 w - -", -1, "the wall pawn e6 is pinned by the rook e1: c6 alone defends", "c4", "e6"},
    };
    for (const TClassCase& c : classes) {
        TPawnBoard t(c.Fen);
        if (c.WallPawn) Put(t.P.State().SeaSnakeTrappedBishopPawns, c.WallPawn);
        const int pawn = Sq(c.Pawn);
        EXPECT_EQ(ClassifySeaSnakePawnCapture(t.B(), SquareFile(pawn), SquareRank(pawn), 3, 4), c.Class) << c.What;
    }
}

TEST(SeaSnakePawnMoves, PendulumCheckAfterAPawnMove)
{
    // After e4-e5 the bishop g8 checks the king g2 from d5, diagonally in front of e4 (the rook b1 keeps a
    // mate on the board, so that no bishop move ends the line as a draw).
    TPawnBoard t("k5b1/8/8/8/4P3/8/6K1/1R6 w - -");
    u8 seen = 9;
    u8& seenOnStack = t.B().PlyStack->SearchState.Data.bPendulumCheckSeen;
    seenOnStack = 0;
    // The same check onto PendulumField1 does not count, on the stack either.
    EXPECT_FALSE(IsPawnMoveRefutedByPendulumCheck(t.B(), 4, 3, 4, 4, Sq("g8"), seen, nullptr, Sq("d5")));
    EXPECT_EQ(seen, 0);
    EXPECT_EQ(seenOnStack, 0);
    EXPECT_TRUE(IsPawnMoveRefutedByPendulumCheck(t.B(), 4, 3, 4, 4, Sq("g8"), seen, nullptr, Sq("a1")));
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(seenOnStack, 1);
    // A bishop on the other colour than the king never checks it.
    TPawnBoard other("k6b/8/8/8/4P3/8/6K1/1R6 w - -");
    EXPECT_FALSE(IsPawnMoveRefutedByPendulumCheck(other.B(), 4, 3, 4, 4, Sq("h8"), seen, nullptr, Sq("a1")));
    EXPECT_EQ(seen, 0);
    // No pendulum figure: nothing refutes.
    EXPECT_FALSE(IsPawnMoveRefutedByPendulumCheck(t.B(), 4, 3, 4, 4, NoSquare, seen, nullptr, Sq("a1")));
}

// A check from a square beside the white king counts only off the king's island: every non-zero class is
// open, the class 255 of a square guarded by pawns already on the king's path among them.
TEST(SeaSnakePawnMoves, PendulumCheckBesideTheKingOnItsIsland)
{
    struct TCase {
        u8 Class;
        u8 Seen;
    } cases[] = {{0, 1}, {1, 0}, {127, 0}, {255, 0}};
    for (const TCase& c : cases) {
        // After e4-e5 the bishop h5 checks the king g2 from f3, beside it.
        TPawnBoard t("k7/8/8/7b/4P3/8/6K1/1R6 w - -");
        u8 island[64] = {};
        island[Sq("f3")] = c.Class;
        u8 seen = 9;
        EXPECT_FALSE(IsPawnMoveRefutedByPendulumCheck(t.B(), 4, 3, 4, 4, Sq("h5"), seen, island, Sq("a1"))) << (int)c.Class;
        EXPECT_EQ(seen, c.Seen) << (int)c.Class;
    }
}

TEST(SeaSnakePawnMoves, CaptureOrder)
{
    // Without a black pawn left on either file the capture goes first; a move the board refuses (the king
    // in check from h1) goes last.
    TPawnBoard free("k7/8/8/3p4/4P3/8/8/4K3 w - -");
    TMove moves[2] = {{Sq("e1"), Sq("e2"), 0, 0}, {Sq("e4"), Sq("d5"), 0, 0}};
    OrderSeaSnakePawnCaptures(free.B(), moves, 2);
    EXPECT_EQ(moves[0].To, Sq("d5"));
    EXPECT_EQ((i8)moves[0].SortKey, -15);
    EXPECT_EQ(moves[1].SortKey, 0);

    TPawnBoard checked("k7/8/8/3p4/4P3/8/8/4K2r w - -");
    TMove replies[2] = {{Sq("e4"), Sq("d5"), 0, 0}, {Sq("e1"), Sq("e2"), 0, 0}};
    OrderSeaSnakePawnCaptures(checked.B(), replies, 2);
    EXPECT_EQ(replies[0].To, Sq("e2"));
    EXPECT_EQ(replies[1].SortKey, 127);
}

TEST(SeaSnakePawnMoves, TheGeneratorReturnsTheAllowedCapture)
{
    // The pattern's capturing pawn e4 takes the free pawn f5; the bishop on d5, on the other colour than
    // the king, cannot answer with a check, so the capture is the whole list. The captures answer Black's
    // move, so the node is two plies below the root (Kg1-h2, Kb8-a8).
    TPawnBoard t("1k6/8/8/3b1p2/4P3/8/8/6K1 w - -", 6);
    TSeaSnakeRecord& r = t.P.State().SeaSnakeRecord;
    r.PendulumField2 = Sq("d5");
    r.PendulumField1 = Sq("e6");
    r.PendulumFigure = BBISHOP;
    r.SeaSnakeApproachField = Sq("e5");
    t.P.State().SeaSnakeOnlyAfterCount = 0;
    Put(t.P.State().SeaSnakeFieldsB, "e4");
    t.B().Heur |= SH_SEASNAKE;
    TChessboard& child = CopyIntoChildSlot(t.B());
    TMove white{Sq("g1"), Sq("h2"), 0, 0};
    ASSERT_TRUE(child.MakeWhiteMove(&white));
    TChessboard& b = CopyIntoChildSlot(child);
    TMove black{Sq("b8"), Sq("a8"), 0, 0};
    ASSERT_GT(b.MakeBlackMove(&black, false), 0);
    u8 open[64];
    std::fill(open, open + 64, 1);
    ASSERT_TRUE(GetWhiteKingIslandRecord(b, open, Sq("d5"), Sq("e6"), Sq("e5"), TKingExitMap{}));
    TMove scratch[MaxMovesPerPosition], out[MaxMovesPerPosition];
    const TSeaSnakeMoves m = GenerateSeaSnakeWhiteMoves(b, scratch, out);
    EXPECT_EQ(m.MateFound, 0);
    EXPECT_EQ(m.Left, 0);
    ASSERT_EQ(m.Count, 1);
    EXPECT_EQ(out[0].From, Sq("e4"));
    EXPECT_EQ(out[0].To, Sq("f5"));
    EXPECT_TRUE(b.Heur & SH_SEASNAKE);
}

} // namespace

// The freed pawns' moves in the pawn phase: the unit released on a square is followed down the line to where
// it stands now, and is lost once Black took it or when the line is not in the phase.
TEST(SeaSnakePawnMoves, ReleasedPawnMovesFollowThePawnDownTheLine)
{
    struct TCase {
        const char* Fen;
        bool Phase;
        TMove White;
        TMove Black;
        std::vector<std::pair<const char*, const char*>> Expected;  // from, to of the listed moves, in order
        const char* What;
    };
    const TCase cases[] = {
        {"k7/8/8/8/3P4/8/8/7K w - -", true, {Sq("d4"), Sq("d5"), 0, 0}, {Sq("a8"), Sq("b8"), 0, 0}, {{"d5", "d6"}},
         "the pawn released on d4 has gone on to d5"},
        {"k7/2n5/8/8/3P4/8/8/1R5K w - -", true, {Sq("d4"), Sq("d5"), 0, 0}, {Sq("c7"), Sq("d5"), 0, 0}, {},
         "Black took the released pawn on d5"},
        {"k7/8/8/8/3P4/8/8/7K w - -", false, {Sq("d4"), Sq("d5"), 0, 0}, {Sq("a8"), Sq("b8"), 0, 0}, {},
         "the line is not in the pawn phase"},
        {"k7/8/8/8/3P4/8/8/7K w - -", true, {Sq("h1"), Sq("g1"), 0, 0}, {Sq("a8"), Sq("b8"), 0, 0}, {{"d4", "d5"}},
         "the pawn still stands on its square"},
    };
    for (const TCase& c : cases) {
        TPawnBoard t(c.Fen);
        if (c.Phase) t.B().NodeFlags |= 0x1000;
        TSearchStateData& s = t.P.State();
        s.SeaSnakeReleasedPawnFields.Count = 0;
        Put(s.SeaSnakeReleasedPawnFields, "d4");
        TChessboard& child = CopyIntoChildSlot(t.B());
        TMove white = c.White;
        ASSERT_TRUE(child.MakeWhiteMove(&white)) << c.What;
        TChessboard& grandchild = CopyIntoChildSlot(child);
        TMove black = c.Black;
        ASSERT_GT(grandchild.MakeBlackMove(&black, false), 0) << c.What;
        TMove out[MaxMovesPerPosition];
        const u8 n = ListReleasedPawnMoves(grandchild, out);
        ASSERT_EQ(n, c.Expected.size()) << c.What;
        for (u8 i = 0; i < n; ++i) {
            EXPECT_EQ(out[i].From, Sq(c.Expected[i].first)) << c.What;
            EXPECT_EQ(out[i].To, Sq(c.Expected[i].second)) << c.What;
        }
    }
}

// A freed pawn's move that gives Black more moves than a white pass would is left out; the capture of a
// trapped black figure is kept whatever Black gains.
TEST(SeaSnakePawnMoves, AReleasedPawnMoveThatGivesBlackMovesIsLeftOut)
{
    // b5-b6 lets the black pawn a7 take it (axb6): one Black move more than after a pass.
    TPawnBoard t("7k/p7/8/1P6/8/8/8/K7 w - -");
    t.B().NodeFlags |= 0x1000;
    TSearchStateData& s = t.P.State();
    s.SeaSnakeReleasedPawnFields.Count = 0;
    Put(s.SeaSnakeReleasedPawnFields, "b5");
    TMove out[MaxMovesPerPosition];
    EXPECT_EQ(ListReleasedPawnMoves(t.B(), out), 0);
    // The black pawn a6 listed among the trapped figures: bxa6 is kept, and b6 takes nothing from Black either.
    TPawnBoard u("7k/8/p7/1P6/8/8/8/K7 w - -");
    u.B().NodeFlags |= 0x1000;
    u.P.State().SeaSnakeReleasedPawnFields.Count = 0;
    Put(u.P.State().SeaSnakeReleasedPawnFields, "b5");
    u.P.State().SeaSnakeSquareList.Count = 0;
    Put(u.P.State().SeaSnakeSquareList, "a6");
    const u8 n = ListReleasedPawnMoves(u.B(), out);
    EXPECT_EQ(n, 2);
    EXPECT_TRUE(std::any_of(out, out + n, [](const TMove& m) { return m.From == Sq("b5") && m.To == Sq("a6"); }));
}
