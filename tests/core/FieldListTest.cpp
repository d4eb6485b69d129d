/*
 * Checks the square list and the two scoped changes that alter a board and take the change back.
 * The list tests cover duplicates, order and a full list. The change tests share one pattern: copy
 * the board, make the change in an inner block, compare the derived fields with a full
 * recomputation, then leave the block and compare with the copy. TDerived is the snapshot used in
 * both comparisons.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "core/FieldList.h"
#include "tests/support/TestBoards.h"

namespace {

TEST(FieldList, AddMergeEquals)
{
    TFieldList<23> a, b, c;
    a.AddUnique(Sq("e4"));
    a.AddUnique(Sq("d5"));
    a.AddUnique(Sq("e4"));
    EXPECT_EQ(a.Count, 2);
    EXPECT_TRUE(a.Contains(Sq("d5")));
    EXPECT_FALSE(a.Contains(Sq("a1")));

    c.Merge(a);
    EXPECT_EQ(c.Count, 2);
    EXPECT_EQ(c.Fields[0], Sq("e4"));
    EXPECT_EQ(c.Fields[1], Sq("d5"));

    b.AddUnique(Sq("d5"));
    b.AddUnique(Sq("e4"));
    // Equality goes by members, not order: a holds e4, d5 and b holds d5, e4.
    EXPECT_TRUE(a.Equals(b));
    b.AddUnique(Sq("h8"));
    EXPECT_FALSE(a.Equals(b));
    // Asked both ways round, so that an extra member is noticed whichever list has it.
    EXPECT_FALSE(b.Equals(a));

    a.Merge(b);  // only h8 is new, appended in b's order
    EXPECT_EQ(a.Count, 3);
    EXPECT_EQ(a.Fields[2], Sq("h8"));

    TFieldList<23> empty1, empty2;
    EXPECT_TRUE(empty1.Equals(empty2));
    a.Clear();
    EXPECT_EQ(a.Count, 0);
    EXPECT_FALSE(a.Contains(Sq("e4")));
}

TEST(FieldList, FullListRefusesInsteadOfOverflowing)
{
    // Guard lies behind the list in memory, so a write past the list's end would change its bytes.
    struct { TFieldList<23> List; u8 Guard[8]; } guarded;
    std::fill(std::begin(guarded.Guard), std::end(guarded.Guard), 0xAB);
    guarded.List.Count = 0;
    for (u8 sq = 0; sq < 23; ++sq) EXPECT_TRUE(guarded.List.AddUnique(sq));
    // True means the square is in the list afterwards, not that it was added; a full list
    // therefore still accepts a member it already has.
    EXPECT_TRUE(guarded.List.AddUnique(5));  // a member already
    EXPECT_FALSE(guarded.List.AddUnique(40));
    EXPECT_EQ(guarded.List.Count, 23);
    for (u8 g : guarded.Guard) EXPECT_EQ(g, 0xAB);

    TFieldList<64> all;
    for (int sq = 63; sq >= 0; --sq) all.AddUnique((u8)sq);
    EXPECT_EQ(all.Count, 64);
}

// The derived fields a temporary change must keep in step, with the tracked squares as sets.
struct TDerived {
    // The ten figure counts, copied so that later changes to the board do not reach the snapshot.
    std::vector<u8> Counts;
    int WhiteKing, BlackKing;
    int Tracked;
    // Multisets, because taking a change back may leave two tracked squares in swapped order,
    // which is no difference, while a square listed twice by mistake still is one.
    std::multiset<int> Rooks, Bishops, Knights, Queen;

    // The tracked squares count only while the tracking is on.
    explicit TDerived(const TChessboard& b)
        : Counts(b.FigureCounts(), b.FigureCounts() + 10), WhiteKing(b.WhiteKingFile * 8 + b.WhiteKingRank),
          BlackKing(b.BlackKingFile * 8 + b.BlackKingRank), Tracked(b.FigureFieldsValid)
    {
        // With tracking off the sets stay empty, so stale squares left in the board's arrays
        // cannot make two snapshots differ.
        if (!Tracked) return;
        // The count can exceed the two squares read here, hence the limit.
        for (int i = 0; i < std::min<int>(b.WhiteRooks, 2); ++i) Rooks.insert(b.WhiteRookFields[i]);
        for (int i = 0; i < std::min<int>(b.WhiteBishops, 2); ++i) Bishops.insert(b.WhiteBishopFields[i]);
        for (int i = 0; i < std::min<int>(b.WhiteKnights, 2); ++i) Knights.insert(b.WhiteKnightFields[i]);
        if (b.WhiteQueens) Queen.insert(b.WhiteQueenField);
    }
    bool operator==(const TDerived&) const = default;
};

// Derived fields as a full recomputation of the changed squares gives them.
TDerived Recomputed(const TChessboard& board)
{
    // Works on a copy, so the board under test keeps its own incrementally updated fields for the
    // comparison.
    TChessboard copy = board;
    copy.RecomputeFromSquares(false);
    return TDerived(copy);
}

TEST(TemporaryFigureChanges, RemovedFigures)
{
    const struct { const char* placement; const char* square; } cases[] = {
        {"4k3/8/8/8/8/8/8/R3K2R", "a1"},  // first of two tracked rooks
        {"4k3/8/8/8/8/8/8/R3K2R", "h1"},
        {"4k3/8/8/8/8/8/8/2B1KB2", "c1"},
        {"4k3/8/8/8/8/8/8/1N2K1N1", "b1"},
        {"4k3/8/8/3Q4/8/8/8/4K3", "d5"},
        {"4k3/3q4/2n5/8/8/8/3P4/4K3", "c6"},
        {"4k3/3q4/2n5/8/8/8/3P4/4K3", "d2"},
        {"4k3/8/8/8/8/8/8/4K3", "d4"},  // empty square
    };
    for (const auto& c : cases) {
        TChessboard board = BoardFromPlacement(c.placement);
        ASSERT_TRUE(board.RecomputeFromSquares(true)) << c.placement;
        const TChessboard before = board;
        {
            // The destructor puts the figure back, so the checks on the changed board must stay
            // inside this block and those on the restored one after it.
            TRemovedFigure removed(&board, Sq(c.square));
            EXPECT_EQ(board.Fields[Sq(c.square)], EMPTY);
            EXPECT_TRUE(TDerived(board) == Recomputed(board)) << c.placement << " " << c.square;
        }
        EXPECT_EQ(std::memcmp(board.Fields, before.Fields, 64), 0) << c.placement;
        EXPECT_TRUE(TDerived(board) == TDerived(before)) << c.placement << " " << c.square;
    }
}

TEST(TemporaryFigureChanges, MovedFigures)
{
    // promotion is a figure type without colour; the colour comes from the pawn, so FT_ROOK on b1
    // places BROOK. With 0 a pawn reaching the last rank becomes a queen, and other figures just
    // move.
    const struct { const char* placement; const char* from; const char* to; u8 promotion; u8 placed; } cases[] = {
        {"4k3/4P3/8/8/8/8/8/4K3", "e7", "e8", 0, WQUEEN},
        {"3rk3/4P3/8/8/8/8/8/4K3", "e7", "d8", FT_KNIGHT, WKNIGHT},
        {"4k3/8/8/8/8/8/1p6/4K3", "b2", "b1", FT_ROOK, BROOK},
        {"4k3/8/8/8/8/8/1p6/4K3", "b2", "b1", 0, BQUEEN},
        {"4k3/8/8/8/8/8/8/R3K2R", "a1", "a7", 0, WROOK},
        {"4k3/8/8/8/8/8/8/R3K2R", "h1", "h7", 0, WROOK},
        {"4k3/8/8/8/8/8/8/2B1KB2", "f1", "b5", 0, WBISHOP},
        {"4k3/8/8/8/3p4/8/8/1N2K1N1", "b1", "d2", 0, WKNIGHT},
        {"4k3/8/8/8/8/8/5r2/4K3", "e1", "f2", 0, WKING},    // king takes
        {"4k3/3R4/8/8/8/8/8/4K3", "e8", "d7", 0, BKING},
        {"4k3/8/8/8/8/8/8/R3K2R", "e8", "e7", 0, BKING},
        {"4k3/8/8/8/3q4/8/8/R3K2R", "d4", "a1", 0, BQUEEN}, // takes a tracked rook
        // A second queen and a third rook end the tracking; taken back, the tracking is on again.
        {"4k3/4P3/8/8/8/8/8/Q3K3", "e7", "e8", 0, WQUEEN},
        {"4k3/4P3/8/8/8/8/8/R3K2R", "e7", "e8", FT_ROOK, WROOK},
    };
    for (const auto& c : cases) {
        TChessboard board = BoardFromPlacement(c.placement);
        ASSERT_TRUE(board.RecomputeFromSquares(true)) << c.placement;
        const TChessboard before = board;
        {
            TMovedFigure moved(&board, Sq(c.from), Sq(c.to), c.promotion);
            EXPECT_EQ(board.Fields[Sq(c.from)], EMPTY) << c.placement;
            EXPECT_EQ(board.Fields[Sq(c.to)], c.placed) << c.placement;
            EXPECT_TRUE(TDerived(board) == Recomputed(board)) << c.placement << " " << c.from << c.to;
        }
        // The squares must match byte for byte, which covers a captured figure as well: after d4
        // takes a1 the white rook has to be back.
        EXPECT_EQ(std::memcmp(board.Fields, before.Fields, 64), 0) << c.placement;
        EXPECT_TRUE(TDerived(board) == TDerived(before)) << c.placement << " " << c.from << c.to;
    }
}

} // namespace
