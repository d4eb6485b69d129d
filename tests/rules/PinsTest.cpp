// Pins to either king, frozen and immobile figures, line tests and figure traces.
#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "tests/rules/AttacksTestBoards.h"

namespace {

// Lifting the figure exposes its king to a slider (the position has neither king in check).
bool RefPinned(const u8* f, int square, bool whiteKing)
{
    u8 copy[64];
    std::memcpy(copy, f, 64);
    copy[square] = EMPTY;
    return Ref::InCheck(copy, whiteKing);
}

TEST(PinsTest, PinTestsMatchReferenceOnRandomPositions)
{
    std::mt19937 rng(99);
    for (int n = 0; n < 400; ++n) {
        TChessboard b = BoardFrom(Ref::RandomPlacement(rng, n & 1, true, 18), n & 1);
        for (int sq = 0; sq < 64; ++sq) {
            const u8 code = b.Fields[sq];
            if (code == EMPTY || (code & 31) == FT_KING) continue;
            SCOPED_TRACE(Ref::Placement(b.Fields) + " square " + SquareName(sq));
            ASSERT_EQ(b.IsPinnedToWhiteKing(SquareFile(sq), SquareRank(sq)), RefPinned(b.Fields, sq, true));
            ASSERT_EQ(b.IsPinnedToBlackKing(SquareFile(sq), SquareRank(sq)), RefPinned(b.Fields, sq, false));
            ASSERT_EQ(IsFieldPinnedToBlackKing(b, sq), RefPinned(b.Fields, sq, false));
        }
    }
}

TEST(PinsTest, LinesAndEdges)
{
    // A figure between the black king and a white rook is pinned; with a second figure it is not.
    TChessboard b = BoardFrom("4k3/4n3/8/8/8/8/8/K3R3", false);
    EXPECT_TRUE(b.IsPinnedToBlackKing(4, 6));
    b = BoardFrom("4k3/4n3/4p3/8/8/8/8/K3R3", false);
    EXPECT_FALSE(b.IsPinnedToBlackKing(4, 6));
    EXPECT_FALSE(b.IsPinnedToBlackKing(4, 5));
    // On the h-file with the king to its left on the rank: nothing can stand beyond.
    b = BoardFrom("8/8/8/k6n/8/8/8/K7", false);
    EXPECT_FALSE(b.IsPinnedToBlackKing(7, 4));
    // The colour of the pinned figure is not looked at.
    b = BoardFrom("7k/8/8/8/8/8/8/K1n4r");
    EXPECT_TRUE(b.IsPinnedToWhiteKing(2, 0));
}

TEST(PinsTest, FrozenAndImmobileFigures)
{
    // A rook pinned on its king's file moves along it; a bishop there cannot; a knight pinned on a
    // diagonal never moves.
    struct TCase {
        const char* Placement;
        const char* Square;
        bool Frozen;
    } const frozen[] = {
        {"4r2k/8/8/8/8/8/4R3/4K3", "e2", false},
        {"4r2k/8/8/8/8/8/4B3/4K3", "e2", true},
        {"7k/8/8/8/8/2b5/3N4/4K3", "d2", true},
        {"7k/8/8/8/8/2b5/3B4/4K3", "d2", false},
        {"7k/8/8/8/8/8/4P3/K3r3", "e2", false},   // not on a line with the king
        {"4q2k/8/8/8/8/8/4P3/4K3", "e2", true},   // a pawn pinned on its file counts as frozen
    };
    for (const TCase& c : frozen) {
        TChessboard b = BoardFrom(c.Placement);
        EXPECT_EQ(b.IsWhiteFigureFrozenByPin(SquareFile(Sq(c.Square)), SquareRank(Sq(c.Square))), c.Frozen) << c.Placement;
    }
    const TCase immobile[] = {
        {"4k3/4p3/8/8/8/8/8/K3R3", "e7", false},  // pawn pinned on its file with the square below empty
        {"4k3/4p3/4R3/8/8/8/8/K7", "e7", true},   // ... blocked by the pinner itself
        {"4k3/4b3/8/8/8/8/8/K3R3", "e7", true},
        {"4k3/4r3/8/8/8/8/8/K3R3", "e7", false},
        {"4k3/3p4/2B5/8/8/8/8/K7", "d7", true},   // pinned on a diagonal, though it could take c6
        {"4k3/3b4/2B5/8/8/8/8/K7", "d7", false},
        {"k2n3R/8/8/8/8/8/8/K7", "d8", true},
        {"k2q3R/8/8/8/8/8/8/K7", "d8", false},
    };
    for (const TCase& c : immobile) {
        TChessboard b = BoardFrom(c.Placement, false);
        EXPECT_EQ(IsBlackFigurePinnedImmobile(b, SquareFile(Sq(c.Square)), SquareRank(Sq(c.Square))), c.Frozen) << c.Placement;
    }
}

TEST(PinsTest, PinsWithAFigureLifted)
{
    // The white knight e2 shields the bishop e3 from the rook; lifted, the bishop is pinned.
    TChessboard b = BoardFrom("4r2k/8/8/8/8/4B3/4N3/4K3");
    const TChessboard before = b;
    EXPECT_EQ(IsPinnedToWhiteKingWithoutFigure(b, 4, 2, 5, 3, Sq("a1")), 0);  // nothing to lift
    EXPECT_EQ(IsPinnedToWhiteKingWithoutFigure(b, 4, 2, 5, 3, Sq("e2")), 1);
    EXPECT_EQ(IsPinnedToWhiteKingWithoutFigure(b, 4, 2, 4, 5, Sq("e2")), 0);  // a move along the line
    EXPECT_EQ(std::memcmp(&before, &b, sizeof b), 0);
    // Black: the pinner's line opens once a white blocker is lifted.
    b = BoardFrom("4k3/4n3/8/4P3/8/8/8/K3R3", false);
    EXPECT_EQ(IsPinnedToBlackKingWithoutFigure(b, 4, 6, 2, 5, Sq("e5")), 1);
    EXPECT_EQ(IsPinnedToBlackKingWithoutFigure(b, 4, 6, 2, 5, Sq("h8")), 0);
    EXPECT_EQ(b.Fields[Sq("e5")], WPAWN);
}

TEST(PinsTest, LineClearAndRookOrQueenLists)
{
    TChessboard b = BoardFrom("4k3/8/8/8/8/8/8/R3K2r");
    // A pawn put on f1 closes the line h1-e1 only for the length of the call.
    EXPECT_FALSE(b.IsLineClearWithFigureOnField(7, 0, 4, 0, WPAWN, Sq("f1")));
    EXPECT_TRUE(b.IsLineClearWithFigureOnField(7, 0, 4, 0, WPAWN, Sq("f2")));
    EXPECT_EQ(b.Fields[Sq("f1")], EMPTY);
    const u8 squares[] = {Sq("a1"), Sq("e8"), Sq("h1")};
    EXPECT_TRUE(b.IsBlackRookOrQueenOnAnyField(3, squares));
    EXPECT_FALSE(b.IsBlackRookOrQueenOnAnyField(2, squares));
    EXPECT_FALSE(b.IsBlackRookOrQueenOnAnyField(0, squares));
}

TEST(PinsTest, TraceFigureFromRoot)
{
    TChessboard root = BoardFrom("4k3/8/8/8/8/8/8/R3K3");
    TChessboard boards[4] = {root, root, root, root};
    const TMove line[4] = {{Sq("a1"), Sq("a5"), 0, 0}, {Sq("e8"), Sq("d8"), 0, 0}, {Sq("a5"), Sq("a7"), 0, 0}, {Sq("d8"), Sq("e8"), 0, 0}};
    for (int i = 0; i < 4; ++i) {
        boards[i].Parent = i ? &boards[i - 1] : &root;
        boards[i].LastMove = line[i];
    }
    EXPECT_EQ(root.TraceFigureFromRoot(Sq("a1")), Sq("a1"));
    EXPECT_EQ(boards[3].TraceFigureFromRoot(Sq("a1")), Sq("a7"));  // moved twice
    EXPECT_EQ(boards[3].TraceFigureFromRoot(Sq("e1")), Sq("e1"));  // never moved
    EXPECT_EQ(boards[3].TraceFigureFromRoot(Sq("e8")), Sq("e8"));  // went and came back
    // A figure taken on its square is gone.
    boards[3].LastMove = TMove{Sq("d8"), Sq("a7"), 0, 0};
    EXPECT_EQ(boards[3].TraceFigureFromRoot(Sq("a1")), NoSquare);
}

} // namespace
