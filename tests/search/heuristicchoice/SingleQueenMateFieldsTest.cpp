// The fields of the single-queen mate, their packing, and the blocking-unit lists in the ply stack.
#include <gtest/gtest.h>

#include <string>

#include "core/PlyStack.h"
#include "search/boardmeasures/BlockingUnitSquares.h"
#include "search/probes/HeuristicHooks.h"
#include "search/boardfacts/SingleQueenMateFields.h"
#include "tests/support/FenPositions.h"
#include "tests/support/TestBoards.h"

namespace {

std::vector<int> AllCandidates(const TChessboard& b)
{
    std::vector<int> fields;
    for (int sq = 0; sq < 64; ++sq)
        if (IsSingleQueenMateField(b, SquareFile(sq), SquareRank(sq))) fields.push_back(sq);
    return fields;
}

// The black king's own corner is a pocket closed by the white king: the queen mates from h6.
TEST(SingleQueenMateFields, PocketsAndTheQueensOwnAttack)
{
    TFenBoard corner("7k/5K2/8/8/8/8/8/8 w - - 0 1");
    EXPECT_TRUE(IsSingleQueenMateField(*corner, 7, 7));
    // The queen's own attack on the field does not spoil it; a second white attacker does.
    TFenBoard queenSees("Q7/5K2/8/8/8/1k6/8/8 w - - 0 1");
    EXPECT_TRUE(IsSingleQueenMateField(*queenSees, 7, 7));
    TFenBoard bishopToo("Q7/5K2/8/8/8/1k6/8/B7 w - - 0 1");
    EXPECT_FALSE(IsSingleQueenMateField(*bishopToo, 7, 7));
    // A black figure that guards the queen's field h6 spoils the mate.
    TFenBoard guarded("7k/5K2/8/8/8/8/8/2b5 w - - 0 1");
    EXPECT_FALSE(IsSingleQueenMateField(*guarded, 7, 7));
    // Open board: no pocket.
    TFenBoard open("8/8/8/3k4/8/8/8/K7 w - - 0 1");
    EXPECT_TRUE(AllCandidates(*open).empty());
    EXPECT_EQ(GetPackedCandidateFields(*open), NoPackedFields);
}

TEST(SingleQueenMateFields, PackingAndDistance)
{
    const char* fens[] = {"7k/5K2/8/8/8/8/8/8 w - - 0 1", "k7/2K5/8/8/8/8/8/8 w - - 0 1", "8/8/8/8/8/8/5K2/7k w - - 0 1",
                          "8/3ppp2/8/8/8/8/5K2/7k w - - 0 1"};
    for (const char* fen : fens) {
        TFenBoard b(fen);
        const std::vector<int> all = AllCandidates(*b);
        const u32 packed = GetPackedCandidateFields(*b);
        const int kept = std::min<int>((int)all.size(), 4);
        int n = 0;
        while (n < 4 && ((packed >> (8 * n)) & 0xFF) != 255) {
            EXPECT_TRUE(IsSingleQueenMateField(*b, SquareFile((packed >> (8 * n)) & 0xFF), SquareRank((packed >> (8 * n)) & 0xFF))) << fen;
            ++n;
        }
        EXPECT_EQ(n, kept) << fen;
        if (kept < 4) EXPECT_EQ(packed >> (8 * kept), 255u) << fen;
        if (kept == 1) EXPECT_EQ(packed, 255u * 256 + (u32)all[0]) << fen;
    }
    TFenBoard b("7k/5K2/8/8/8/8/8/8 w - - 0 1");
    EXPECT_FALSE(IsAnyPackedFieldFarFromWhiteKing(*b, 255u * 256 + Sq("h8")));
    EXPECT_TRUE(IsAnyPackedFieldFarFromWhiteKing(*b, (255u * 256 + Sq("h8")) * 256 + Sq("a1")));
    EXPECT_FALSE(IsAnyPackedFieldFarFromWhiteKing(*b, NoPackedFields));
}

TEST(SingleQueenMateFields, CornersSortLast)
{
    u8 fields[] = {Sq("a1"), Sq("d4"), Sq("b2"), Sq("h8"), Sq("a5")};
    std::qsort(fields, 5, 1, &CompareFieldsByEdgeDistance);
    EXPECT_EQ(fields[0], Sq("d4"));
    EXPECT_EQ(fields[1], Sq("b2"));
    EXPECT_EQ(fields[2], Sq("a5"));
}

// The hook fills the ply stack's lists as the list builder does.
TEST(SingleQueenMateFields, BlockingListsInThePlyStack)
{
    TFenBoard b("rb6/p1p5/P1K5/8/8/7k/8/Q7 w - - 0 1", 11);
    TFieldList<64> fixed, undefended;
    CollectBlockingUnitSquares(*b, fixed, undefended);
    CollectBlockingUnitSquares(*b);
    const TSearchStateData& d = b->PlyStack->SearchState.Data;
    ASSERT_EQ(d.BlockingUnitFields.Count, fixed.Count);
    for (int i = 0; i < fixed.Count; ++i) EXPECT_EQ(d.BlockingUnitFields.Fields[i], fixed.Fields[i]);
    ASSERT_EQ(d.UndefendedBlockingPawnFields.Count, undefended.Count);
    EXPECT_TRUE(d.BlockingUnitFields.Contains(Sq("a8")));
    EXPECT_FALSE(d.BlockingUnitFields.Contains(Sq("a1")));   // the queen is never a blocking unit
}

// List A holds every unit but the black king and White's queen, and a black pawn only when every field
// below it down to the 2nd rank holds a unit of A already (e6 stays out: e5 is empty, though e4 to e2 are
// filled); list B holds the pawns of A that no black figure guards, directly or through a guarded pawn
// (the rook c8 guards c5).
TEST(SingleQueenMateFields, BlockingListsFollowThePawnColumns)
{
    TFenBoard b("2r4k/8/4p3/2p5/2P1P1p1/2N1N1p1/1pB1B1P1/3QK3 w - - 0 1", 11);
    TFieldList<64> fixed, undefended;
    fixed.AddUnique(Sq("h1"));  // both lists are emptied first
    undefended.AddUnique(Sq("h1"));
    CollectBlockingUnitSquares(*b, fixed, undefended);
    auto names = [](const TFieldList<64>& list) {
        std::string s;
        for (int i = 0; i < list.Count; ++i) s += SquareName(list.Fields[i]) + " ";
        return s;
    };
    EXPECT_EQ(names(fixed), "e1 b2 c2 e2 g2 c3 e3 g3 c4 e4 g4 c5 c8 ");
    EXPECT_EQ(names(undefended), "b2 g3 g4 ");
}

} // namespace
