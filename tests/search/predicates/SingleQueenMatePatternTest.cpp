// The single-queen-mate pattern on the positions that show its routes and its core test.
#include "search/boardmeasures/SingleQueenMatePattern.h"
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "search/probes/HeuristicHooks.h"
#include "search/boardfacts/SingleQueenMateFields.h"
#include "tests/search/BoardPredicateTestSupport.h"

namespace {

// Black's rook a8 and bishop b8 are walled in by their pawns a7 and c7; the white king stands under
// c7, which the bishop defends, and White's single pawn a6 does not need to be blocked.
constexpr const char* Walled = "rb6/p1p5/P1K5/8/8/8/8/7k b - -";

TEST(IsSingleQueenMatePattern, Routes)
{
    TFenBoard b(Walled, 10);
    const std::string before = FieldsText(*b);
    const u8 queens = b->WhiteQueens, pawns = b->WhitePawns;
    EXPECT_TRUE(IsSingleQueenMatePattern(*b, 0));
    // Followed down its file, the pawn a7 passes White's pawn a6 and nothing stops it before the first
    // rank, so the second rule set does not count it as walled in.
    EXPECT_FALSE(IsSingleQueenMatePattern(*b, 1));
    EXPECT_EQ(FieldsText(*b), before);   // the board and its counters are left as they were
    EXPECT_EQ(b->WhiteQueens, queens);
    EXPECT_EQ(b->WhitePawns, pawns);

    TFenBoard few(Walled, 6);   // fewer than eight plies
    EXPECT_FALSE(IsSingleQueenMatePattern(*few, 0));
    TFenBoard bishopFree("rb6/p7/P1K5/8/8/8/8/7k b - -", 10);   // c7 gone: the bishop moves
    EXPECT_FALSE(IsSingleQueenMatePattern(*bishopFree, 0));
    TFenBoard twoQueens("rb6/p1p5/P1K5/8/8/7k/8/QQ6 b - -", 10);
    EXPECT_FALSE(IsSingleQueenMatePattern(*twoQueens, 0));
    // One queen: the core test with the queen lifted.
    TFenBoard oneQueen("rb6/p1p5/P1K5/8/8/7k/8/Q7 b - -", 10);
    EXPECT_TRUE(IsSingleQueenMatePattern(*oneQueen, 0));
    EXPECT_EQ(oneQueen->WhiteQueens, 1);
    // No queen, White to move: the pawn h7 promotes on a safe h8 and the core test decides; with the
    // black king beside h8 the promotion square is not safe and no other route applies.
    TFenBoard promotes("rb6/p1p4P/P1K5/8/8/8/8/7k w - -", 11);
    EXPECT_TRUE(IsSingleQueenMatePattern(*promotes, 0));
    TFenBoard guarded("rb6/p1p3kP/P1K5/8/8/8/8/8 w - -", 11);
    EXPECT_FALSE(IsSingleQueenMatePattern(*guarded, 0));
}

TEST(IsSingleQueenMatePattern, VariantsWallInPawnsByTheirOwnRules)
{
    // The bishop b8 and rook a8 are held by the pawns a7 and c7 (c7 stands on the white king's c6).
    struct Case {
        const char* Fen;
        bool Variant0, Variant1;
        const char* Why;
    };
    const Case cases[] = {
        {"rb6/p1p5/P1K5/8/8/8/8/7k b - -", true, false, "a white pawn in front holds a7 only at its front"},
        {"rb6/p1p5/2K5/8/8/8/8/7k b - -", false, false, "a7 can push to a6"},
        {"rb6/p1p5/PNK5/8/8/8/8/7k b - -", false, false, "a7 and c7 could take the knight b6"},
    };
    for (const Case& c : cases) {
        TFenBoard b(c.Fen, 10);
        EXPECT_EQ(IsSingleQueenMatePattern(*b, 0), c.Variant0) << c.Why;
        EXPECT_EQ(IsSingleQueenMatePattern(*b, 1), c.Variant1) << c.Why;
    }
}

} // namespace

namespace {

// The detector sets SH_SINGLEQUEENMATE with its target squares and variant, and marks "no pattern".
TEST(DetectSingleQueenMate, SetsTheHeuristicAndItsTargets)
{
    TFenBoard b("rb6/p1p5/P1K5/8/8/7k/8/Q7 b - -", 10);
    b->Heur = 0;
    EXPECT_TRUE(DetectSingleQueenMate(*b));
    EXPECT_TRUE(b->Heur & SH_SINGLEQUEENMATE);
    const TSearchStateData& d = b->PlyStack->SearchState.Data;
    ASSERT_LE(d.LevelTargetMode, 1);
    if (d.LevelTargetMode == 0) EXPECT_NE(d.LevelTargetFields, NoPackedFields);

    TFenBoard free("rb6/p7/P1K5/8/8/7k/8/Q7 b - -", 10);
    free->Heur = 0;
    EXPECT_FALSE(DetectSingleQueenMate(*free));
    EXPECT_EQ(free->Heur, 0u);
    EXPECT_EQ(free->PlyStack->SearchState.Data.LevelTargetMode, 255);
}

} // namespace
