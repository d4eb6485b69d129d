// Figures with safe moves: the legal-move counters against legal play on sampled positions, and a
// table of positions for the safe-move judgements, the passes in check and the white rules.
#include "search/boardfacts/BlackEnPassantReply.h"
#include "search/quickmates/FiguresWithSafeMoves.h"
#include "search/boardfacts/UnblockListTests.h"
#include "tests/search/PredicateTestSupport.h"

namespace {

// Black to move and not in check: the black figures with a legal move (pawns: captures only).
std::set<int> PlainMobileBlackFigures(TChessboard& b)
{
    std::set<int> squares;
    for (const TMove& m : ListLegalMoves(b)) {
        const bool pawnPush = b.Fields[m.From] == BPAWN && b.Fields[m.To] == EMPTY && SquareFile(m.From) == SquareFile(m.To);
        if (!pawnPush) squares.insert(m.From);
    }
    return squares;
}

TEST(FiguresWithSafeMoves, LegalCountersAgainstPlay)
{
    TPositionSampler sampler(1651, 12);
    for (int i = 0; i < 200; ++i) {
        TFenBoard board(sampler.NextFen(false, false), 8);
        TChessboard& b = *board;
        const std::set<int> plain = PlainMobileBlackFigures(b);
        TFieldList<23> list;
        EXPECT_EQ(CollectBlackFiguresWithMoveOrPawnCapture(b, &list), plain.size()) << FieldsText(b);
        EXPECT_EQ(CountBlackFiguresWithMoveOrPawnCapture(b), plain.size()) << FieldsText(b);
        EXPECT_EQ(Squares(list.Fields, list.Count), plain) << FieldsText(b);
        // Every figure counted as safe has a legal move (or is the king with one).
        TFieldList<23> safe;
        CollectBlackFiguresWithSafeMoveNoExchange(b, &safe);
        const std::set<int> movers = FromSquaresOf(ListLegalMoves(b));
        for (int k = 0; k < safe.Count; ++k) EXPECT_TRUE(movers.count(safe.Fields[k])) << FieldsText(b) << " " << SquareName(safe.Fields[k]);
    }
}

TEST(FiguresWithSafeMoves, WhiteCountersNeedLegalMoves)
{
    TPositionSampler sampler(1652, 12);
    for (int i = 0; i < 120; ++i) {
        TFenBoard board(sampler.NextFen(true, false), 7);
        TChessboard& b = *board;
        const std::set<int> movers = FromSquaresOf(ListLegalMoves(b));
        TFieldList<64> list;
        const u8 n = CollectWhiteFiguresWithSafeMove(b, &list);
        EXPECT_EQ(n, list.Count) << FieldsText(b);
        for (int k = 0; k < list.Count; ++k) EXPECT_TRUE(movers.count(list.Fields[k])) << FieldsText(b) << " " << SquareName(list.Fields[k]);
        TFieldList<64> nonPawn;
        CollectWhiteNonPawnFiguresWithSafeMove(b, &nonPawn);
        for (int k = 0; k < nonPawn.Count; ++k) EXPECT_NE(b.Fields[nonPawn.Fields[k]], WPAWN) << FieldsText(b);
    }
}

TEST(FiguresWithSafeMoves, TableOfBlackCounters)
{
    struct TCase {
        const char* Fen;
        int Plies;
        int Safe, NoExchange, Legal;
        bool Other;
        std::vector<const char*> SafeList;
    } cases[] = {
        // The bishop a1 only hangs (b2 to the king, c3 defended by d2); the king h8 is free. Without
        // the exchange test the check on b2 passes.
        {"7k/8/8/8/8/2P5/3P4/b1K5 w - -", 9, 1, 2, 2, false, {"h8"}},
        // The pawn e5 can only push: a safe push, but the rule for pawns is captures only.
        {"7k/8/8/4p3/8/8/8/K7 w - -", 9, 1, 2, 1, true, {"h8"}},
        // White to move and in check: the checker counts at once, the pawn push does not.
        {"r6k/8/8/4p3/8/8/8/K7 w - -", 9, 2, 3, 2, true, {"a8", "h8"}},
    };
    for (const TCase& c : cases) {
        TFenBoard b(c.Fen, c.Plies);
        TFieldList<23> list;
        EXPECT_EQ(CollectBlackFiguresWithSafeMove(*b, &list), c.Safe) << c.Fen;
        ASSERT_EQ(list.Count, c.SafeList.size()) << c.Fen;
        for (const char* s : c.SafeList) EXPECT_TRUE(list.Contains(Sq(s))) << c.Fen << " " << s;
        EXPECT_EQ(CollectBlackFiguresWithSafeMoveNoExchange(*b, nullptr), c.NoExchange) << c.Fen;
        EXPECT_EQ(CountBlackFiguresWithMoveOrPawnCapture(*b), c.Legal) << c.Fen;
        EXPECT_EQ(HasBlackOtherFigureSafeMove(*b), c.Other) << c.Fen;
    }
}

TEST(FiguresWithSafeMoves, SingleFigureTests)
{
    // Black to move: the bishop's moves all hang; the pawn's push is safe but no capture.
    TFenBoard b("7k/8/8/4p3/8/2P5/3P4/b1K5 b - -", 8);
    EXPECT_FALSE(HasBlackFigureSafeMove(*b, Sq("a1"), false));
    EXPECT_TRUE(HasBlackFigureSafeMove(*b, Sq("e5"), false));
    EXPECT_FALSE(HasBlackFigureSafeMove(*b, Sq("e5"), true));
    // A push onto a square that a free white pawn and a second white figure attack, undefended.
    TFenBoard weak("7k/8/4p3/8/3P4/8/8/K3R3 b - -", 8);   // e6-e5: d4 and the rook e1 bear on e5
    EXPECT_FALSE(HasBlackFigureSafeMoveWithPushTest(*weak, Sq("e6"), false));
    EXPECT_FALSE(HasBlackFigureSafeMoveNoExchangeTest(*weak, Sq("e6"), false));
    TFenBoard quiet("7k/8/4p3/8/8/3P4/8/K7 b - -", 8);   // nothing White has bears on e5
    EXPECT_TRUE(HasBlackFigureSafeMoveWithPushTest(*quiet, Sq("e6"), false));
    EXPECT_TRUE(HasBlackFigureSafeMoveNoExchangeTest(*quiet, Sq("e6"), false));
    // Every move of the rook b8 lets White mate on e8 or leaves the rook hanging.
    TFenBoard backRank("nrn3k1/5ppp/8/8/8/8/8/K3R3 b - -", 8);
    EXPECT_FALSE(HasBlackFigureSafeMove(*backRank, Sq("b8"), false));
    TFenBoard backRankOpen("1r4k1/5ppp/8/8/8/8/8/K3R3 b - -", 8);   // d8 keeps the back rank
    EXPECT_TRUE(HasBlackFigureSafeMove(*backRankOpen, Sq("b8"), false));
}

TEST(FiguresWithSafeMoves, WhiteCounters)
{
    // The knight a8 only jumps onto covered squares; the king a1 steps freely.
    TFenBoard knight("Nk6/p7/8/8/8/8/8/K7 b - -", 8);
    TFieldList<64> list;
    EXPECT_EQ(CollectWhiteFiguresWithSafeMove(*knight, &list), 1);
    ASSERT_EQ(list.Count, 1);
    EXPECT_EQ(list.Fields[0], Sq("a1"));
    // Black to move and in check: Black passes all the same, and the checking rook counts.
    TFenBoard checked("k7/8/8/8/8/8/8/R6K b - -", 8);
    TFieldList<64> checkers;
    EXPECT_EQ(CollectWhiteNonPawnFiguresWithSafeMove(*checked, &checkers), 2);
    EXPECT_TRUE(checkers.Contains(Sq("a1")));
    // White in check: the king steps out first; the list names the king's present square.
    TFenBoard evading("k3r3/8/8/8/8/8/8/4K2R w - -", 9);
    TFieldList<64> evaded;
    const u8 n = CollectWhiteNonPawnFiguresWithSafeMoveEvadingCheck(*evading, &evaded);
    EXPECT_EQ(n, evaded.Count);
    EXPECT_TRUE(evaded.Contains(Sq("e1")));
    // The king's only step is g1: that square leaves a list that held it before the call, h1 joins it.
    TFenBoard cornered("k6r/8/8/8/8/8/6P1/1R5K w - -", 9);
    TFieldList<64> held;
    held.AddUnique((u8)Sq("g1"));
    CollectWhiteNonPawnFiguresWithSafeMoveEvadingCheck(*cornered, &held);
    EXPECT_FALSE(held.Contains(Sq("g1")));
    EXPECT_TRUE(held.Contains(Sq("h1")));
}

// After Black's pass made in check the checker counts at once and every other white figure needs only a
// legal move, but the counter's own rules still hold: the pawn d4, whose only step runs into the blocker d6
// that White does not attack, counts only when a black figure stands diagonally in front of it.
TEST(FiguresWithSafeMoves, PassInCheckKeepsTheRammedPawnRule)
{
    const struct {
        const char* Fen;
        int Count;
        bool Pawn;
    } cases[] = {
        {"k7/8/3p4/8/3P4/8/8/R6K b - -", 2, false},   // the rook a1 checks; d5 is a dead end
        {"k7/8/3pn3/8/3P4/8/8/R6K b - -", 3, true},   // the knight e6 gives the pawn something to take
    };
    for (const auto& c : cases) {
        TFenBoard b(c.Fen, 8);
        TFieldList<64> list;
        EXPECT_EQ(CollectWhiteFiguresWithSafeMove(*b, &list), c.Count) << c.Fen;
        EXPECT_TRUE(list.Contains(Sq("a1"))) << c.Fen;
        EXPECT_EQ(list.Contains(Sq("d4")), c.Pawn) << c.Fen;
    }
}

TEST(FiguresWithSafeMoves, KingNeighboursOnTheSecondLine)
{
    struct TCase {
        const char* King;
        std::vector<const char*> Expected;
    } cases[] = {
        {"a1", {"a2", "b1", "b2"}},
        {"d4", {}},
        {"e1", {"d2", "e2", "f2"}},
        {"h5", {"g4", "g5", "g6"}},
    };
    for (const TCase& c : cases) {
        TFieldList<23> list;
        CollectKingNeighbourFieldsOnSecondLine(Sq(c.King), list);
        ASSERT_EQ(list.Count, c.Expected.size()) << c.King;
        for (size_t i = 0; i < c.Expected.size(); ++i) EXPECT_EQ(list.Fields[i], Sq(c.Expected[i])) << c.King;
    }
}

}  // namespace

namespace {

TEST(FiguresWithSafeMoves, FewestSafeBlackFiguresAfterWhiteMove)
{
    // After Rh7 the black king's only step b8 runs into Rh8 mate: no safe figure, and no stalemate.
    TFenBoard squeeze("k7/8/1K6/8/8/8/8/7R w - -", 9);
    EXPECT_EQ(GetMinBlackSafeFiguresAfterWhiteMove(*squeeze), 0);
    // Far apart, the black king always keeps a safe step: the count never drops below one.
    TFenBoard open("7k/8/8/8/8/8/8/K7 w - -", 9);
    EXPECT_EQ(GetMinBlackSafeFiguresAfterWhiteMove(*open), 1);
    // With White's last ply the moves are still tried: Black keeps a legal move but no ply for a safe one.
    TFenBoard last("k7/8/1K6/8/8/8/8/7R w - -", 1);
    EXPECT_EQ(GetMinBlackSafeFiguresAfterWhiteMove(*last), 0);
}

// The board after White's move `from`-`to`, made on the child slot of `parent`.
TChessboard& AfterWhiteMove(TChessboard& parent, const char* from, const char* to)
{
    TChessboard& child = *parent.PlyStack->ChildSlot(parent.PliesLeft);
    child = parent;
    child.Parent = &parent;
    TMove m{Sq(from), Sq(to), 0, 0};
    EXPECT_TRUE(child.MakeWhiteMove(&m));
    return child;
}

TEST(FiguresWithSafeMoves, BlackTakesTheMovedUnit)
{
    struct TCase {
        const char* Fen;
        const char* From;
        const char* To;
        bool Expected;
    } cases[] = {
        {"4k3/8/8/8/3p4/8/4P3/4K3 w - -", "e2", "e4", true},     // d4 takes en passant on e3
        {"4k3/8/8/8/3p4/8/4PP2/4K3 w - -", "e2", "e4", false},   // f2 covers e3, and nothing else bears on e4
        {"4k3/8/8/8/3p4/8/4P3/3RK3 w - -", "d1", "d4", false},   // a capture
        {"4k3/8/8/4n3/8/8/8/2R1K3 w - -", "c1", "c4", true},     // the knight wins the undefended rook
        {"4k3/8/8/4n3/8/1P6/8/2R1K3 w - -", "c1", "c4", false},  // b3 defends, one black taker
    };
    for (const TCase& c : cases) {
        TFenBoard b(c.Fen, 9);
        EXPECT_EQ(CanBlackTakeEnPassantSafely(AfterWhiteMove(*b, c.From, c.To)), c.Expected) << c.Fen;
    }
}

TEST(FiguresWithSafeMoves, ListedUnblockFigures)
{
    TFenBoard b("4k3/8/8/3n4/3b4/8/8/4K3 w - -");
    auto& d = b->PlyStack->SearchState.Data;
    d.UnblockCount = 2;
    d.UnblockCurrentFields[0] = Sq("d5");
    d.UnblockCurrentFields[1] = Sq("d4");
    EXPECT_TRUE(IsFieldNextToListedFigure(*b, Sq("f6")));    // a knight jump from d5
    EXPECT_TRUE(IsFieldNextToListedFigure(*b, Sq("e5")));    // diagonally next to the bishop
    EXPECT_FALSE(IsFieldNextToListedFigure(*b, Sq("e4")));   // beside the bishop, not on its line
    EXPECT_FALSE(IsFieldNextToListedFigure(*b, Sq("d5")));   // its own knight skipped, beside the bishop
    d.UnblockCount = 0;
    EXPECT_FALSE(IsFieldNextToListedFigure(*b, Sq("f6")));
}

}  // namespace
