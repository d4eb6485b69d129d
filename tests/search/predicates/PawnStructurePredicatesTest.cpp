// The pawn-structure predicates of the heuristic choice on the positions that show each rule.
#include "search/pawnraces/PawnStructurePredicates.h"
#include "tests/search/BoardPredicateTestSupport.h"

namespace {

TEST(PawnStructurePredicates, WrongBishopFlag)
{
    const struct { const char* Fen; u8 Figures; bool Expected; } kCases[] = {
        {"k7/8/8/8/8/P7/8/K1B5 w - -", 2, true},     // dark bishop, a-pawns: a8 is light
        {"k7/8/8/8/8/7P/8/K1B5 w - -", 2, false},    // dark bishop, h-pawns
        {"k7/8/8/8/8/7P/8/K2B4 w - -", 2, true},     // light bishop, h-pawns
        {"k7/8/8/8/8/P7/8/K1BN4 w - -", 3, false},   // bishop and knight
        {"k7/8/8/8/8/P6P/8/K1B5 w - -", 2, false},   // pawns on both edge files
    };
    for (const auto& c : kCases) {
        TFenBoard b(c.Fen);
        b->PositionFlags |= PF_WRONG_BISHOP_ENDING;
        UpdateWrongBishopFlag(*b, c.Figures);
        EXPECT_EQ((b->PositionFlags & PF_WRONG_BISHOP_ENDING) != 0, c.Expected) << c.Fen;
    }
}

TEST(PawnStructurePredicates, BlackPawnBackedOnBlockedPromotionField)
{
    const struct { const char* Fen; bool Expected; } kCases[] = {
        {"k7/8/8/8/1r6/8/1p6/1B5K w - -", true},
        {"k7/8/8/8/1r6/8/1pp5/1B5K w - -", false},   // a black pawn beside it
        {"k7/8/8/8/1r6/1P6/1p6/1B5K w - -", false},  // the first man above is White's
        {"k7/8/8/8/1r6/8/1p6/1R5K w - -", false},    // a rook on the promotion square
        {"k7/8/8/8/q7/8/p7/N6K w - -", true},        // the a-file: nothing beside it to its left
        {"k7/8/8/8/7q/8/6pp/6KN w - -", false},      // the h-file: a black pawn beside it on g2
    };
    for (const auto& c : kCases) {
        TFenBoard b(c.Fen);
        EXPECT_EQ(IsBlackPawnBackedOnBlockedPromotionField(*b), c.Expected) << c.Fen;
    }
}

TEST(PawnStructurePredicates, QueenAgainstKingWithThreePawns)
{
    const struct { const char* Fen; i8 Expected; } kCases[] = {
        {"Q7/8/5p1p/6k1/6p1/3p2P1/4p3/4K3 w - -", 1},
        {"Q7/8/8/5p1p/6k1/3p2p1/4p1P1/4K3 w - -", -1},  // the king on the fourth rank
        {"Q7/8/5p1p/6k1/6p1/6P1/4p3/4K3 w - -", 0},     // the pawn before the white king undefended
        {"Q7/8/5p1p/6k1/5pp1/3p2P1/4p3/4K3 w - -", 0},  // a fourth pawn next to the king
        {"Q7/8/5p1p/6k1/6p1/3p2P1/4p3/4K2R w - -", 0},  // a white rook besides the queen
    };
    for (const auto& c : kCases) {
        TFenBoard b(c.Fen);
        EXPECT_EQ(ClassifyQueenAgainstKingWithThreePawns(*b), c.Expected) << c.Fen;
    }
}

TEST(PawnStructurePredicates, OfficerBackedBlackPawnMoves)
{
    const struct { const char* Fen; bool Expected; } kCases[] = {
        {"k7/8/4b3/3p4/8/8/8/K7 w - -", true},
        {"k7/8/2p5/3p4/8/8/8/K7 w - -", false},      // backed by a pawn only
        {"k7/8/4b3/3p4/3P4/8/8/K7 w - -", false},    // blocked, nothing to take
        {"k7/8/4b3/3p4/2NP4/8/8/K7 w - -", true},    // it may take the knight
    };
    for (const auto& c : kCases) {
        TFenBoard b(c.Fen);
        EXPECT_EQ(CanOfficerBackedBlackPawnMove(*b), c.Expected) << c.Fen;
    }
}

TEST(PawnStructurePredicates, FreeWhitePawnGuard)
{
    const struct { const char* Fen; const char* Field; u8 Expected; } kCases[] = {
        {"k7/8/8/8/8/2P1P3/8/K7 w - -", "d4", 64},
        {"k7/8/8/8/8/2P5/8/K7 w - -", "d4", Sq("c3")},
        {"k7/8/8/8/8/8/8/K7 w - -", "d4", 255},
        {"k7/8/8/8/8/8/1P6/K7 w - -", "a2", 255},          // rank 2 and below: none
        {"k3r3/8/8/8/8/4P3/8/4K3 w - -", "d4", 255},        // pinned on the e-file
        {"k6b/8/8/8/8/8/1P6/K7 w - -", "c3", Sq("b2")},     // pinned, but the capture stays on the pin line
        {"k6b/8/8/8/8/8/1P6/K7 w - -", "a3", 255},
        {"k7/8/8/8/8/P7/8/1K6 w - -", "b4", Sq("a3")},      // an edge pawn off the king's file is not pinned
    };
    for (const auto& c : kCases) {
        TFenBoard b(c.Fen);
        EXPECT_EQ(FindFreeWhitePawnGuard(*b, SquareFile(Sq(c.Field)), SquareRank(Sq(c.Field))), c.Expected) << c.Fen << " " << c.Field;
    }
}

} // namespace
