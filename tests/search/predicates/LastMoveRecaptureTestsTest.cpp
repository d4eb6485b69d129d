// Last-move, recapture and material tests on short lines of play (each board keeps its parent chain).
#include "search/predicates/LastMoveRecaptureTests.h"
#include "tests/search/LinePlayTestSupport.h"
#include "tests/search/PredicateTestSupport.h"

namespace {

TEST(LastMoveRecaptureTests, LastMoveChain)
{
    TFenBoard b("k7/8/8/8/8/8/8/K6R w - -", 7);
    TChessboard* one = PlayLine(*b, {"h1h2"});
    ASSERT_NE(one, nullptr);
    EXPECT_FALSE(DoesLastMoveUndoOwnPreviousMove(*one)) << "no grandparent";
    TChessboard* three = PlayLine(*b, {"h1h2", "a8b8", "h2h1"});
    ASSERT_NE(three, nullptr);
    EXPECT_TRUE(DoesLastMoveUndoOwnPreviousMove(*three));
    TChessboard* other = PlayLine(*b, {"h1h2", "a8b8", "h2h3"});
    ASSERT_NE(other, nullptr);
    EXPECT_FALSE(DoesLastMoveUndoOwnPreviousMove(*other));
    TChessboard* touch = PlayLine(*b, {"h1h2", "a8b8"});
    ASSERT_NE(touch, nullptr);
    EXPECT_TRUE(DoesLastMoveTouchRootBlackKingField(*touch)) << "the king leaves a8";
    EXPECT_FALSE(DoesLastMoveEndOnRootBlackKingField(*touch));
}

TEST(LastMoveRecaptureTests, CheckingFigure)
{
    // The rook that just moved checks and the white king takes it (undefended).
    TFenBoard b("k7/8/8/8/8/8/r7/1K6 b - -", 6);
    TChessboard* taken = PlayLine(*b, {"a2b2"});
    ASSERT_NE(taken, nullptr);
    EXPECT_TRUE(CanWhiteCaptureCheckingFigure(*taken));
    // Defended by a black bishop, and no other white unit takes.
    TFenBoard d("k7/8/8/8/8/b7/r7/1K6 b - -", 6);
    TChessboard* defended = PlayLine(*d, {"a2b2"});
    ASSERT_NE(defended, nullptr);
    EXPECT_FALSE(CanWhiteCaptureCheckingFigure(*defended));
    // A discovered check: the checker is not the unit that moved.
    TFenBoard disc("k7/8/8/8/8/8/8/rn4K1 b - -", 6);
    TChessboard* discovered = PlayLine(*disc, {"b1c3"});
    ASSERT_NE(discovered, nullptr);
    EXPECT_FALSE(CanWhiteCaptureCheckingFigure(*discovered));
}

TEST(LastMoveRecaptureTests, RecaptureOnPinnedFigure)
{
    // The knight d2 is frozen by the bishop b4's pin against the king e1; Black takes it with the rook.
    TFenBoard frozen("k2r4/8/8/8/1b6/8/3N4/4K3 b - -", 6);
    TChessboard* taken = PlayLine(*frozen, {"d8d2"});
    ASSERT_NE(taken, nullptr);
    EXPECT_TRUE(CannotWhiteRecaptureOnTakenPinnedFigure(*taken)) << "the king may not take: the bishop covers d2";
    // A queen retakes beside the king: White can answer.
    TFenBoard queen("k2r4/8/8/8/1b6/8/3N4/3QK3 b - -", 6);
    TChessboard* retaken = PlayLine(*queen, {"d8d2"});
    ASSERT_NE(retaken, nullptr);
    EXPECT_FALSE(CannotWhiteRecaptureOnTakenPinnedFigure(*retaken));
    // The same with the king's field free: the king retakes on the undefended field.
    TFenBoard free("k2r4/8/8/8/8/8/3N4/4K3 b - -", 6);
    TChessboard* loose = PlayLine(*free, {"d8d2"});
    ASSERT_NE(loose, nullptr);
    EXPECT_TRUE(CannotWhiteRecaptureOnTakenPinnedFigure(*loose)) << "the knight was not frozen";
}

TEST(LastMoveRecaptureTests, QueenCornerPatternAndRepeatedChecks)
{
    struct TCase {
        const char* Fen;
        bool Matches;
        const char* What;
    } cases[] = {
        {"8/5QPk/8/5K2/8/8/8/8 b - -", true, "h7 pattern"},
        {"8/kPQ5/8/2K5/8/8/8/8 b - -", true, "the mirror on the a-file side"},
        {"6n1/5QPk/8/5K2/8/8/8/8 b - -", false, "g8 taken"},
        {"8/5QPk/8/8/8/8/8/K7 b - -", false, "the white king is far from g6"},
        {"8/r4QPk/8/5K2/8/8/8/8 b - -", false, "a black rook bears on f7"},
    };
    for (const TCase& c : cases) {
        TFenBoard b(c.Fen, 6);
        EXPECT_EQ(MatchesQueenPawnCornerPattern(*b), c.Matches) << c.What;
    }
    TFenBoard chain("k7/8/8/8/8/8/q7/4K3 b - -", 6);
    TChessboard* check = PlayLine(*chain, {"a2a1"});
    ASSERT_NE(check, nullptr);
    ASSERT_GE(check->WhiteKingChecker, 0);
    EXPECT_FALSE(HasBlackQueenGivenRepeatedChecks(*check, 4)) << "the chain of boards is too short";
    EXPECT_TRUE(HasBlackQueenGivenRepeatedChecks(*check, 1)) << "one check asks nothing of the chain";
}

TEST(LastMoveRecaptureTests, FreshPromotion)
{
    TFenBoard b("8/8/8/8/3k4/8/p7/4K2R b - -", 6);
    EXPECT_EQ(HasBlackFigureOtherThanFreshPromotion(*b), 0) << "no officer";
    TChessboard* promoted = PlayLine(*b, {"a2a1q"});
    ASSERT_NE(promoted, nullptr);
    EXPECT_EQ(HasBlackFigureOtherThanFreshPromotion(*promoted), 0) << "the only officer was just promoted";
    TFenBoard root("q7/8/8/8/3k4/8/8/4K2R b - -", 6);
    EXPECT_EQ(HasBlackFigureOtherThanFreshPromotion(*root), 1) << "at the root any officer counts";
}

TEST(LastMoveRecaptureTests, WinningTheLastMovedFigure)
{
    // The queen goes to d5: attacked only by the white queen, defended by the rook on d8.
    TFenBoard rook("k2r4/8/8/8/8/8/q7/3QK3 b - -", 6);
    TChessboard* defended = PlayLine(*rook, {"a2d5"});
    ASSERT_NE(defended, nullptr);
    EXPECT_FALSE(CanWhiteWinLastMovedFigure(*defended));
    // Defended only by the black king and attacked twice: won.
    TFenBoard king("8/8/2k5/8/4K3/8/q7/3Q4 b - -", 6);
    TChessboard* twice = PlayLine(*king, {"a2d5"});
    ASSERT_NE(twice, nullptr);
    EXPECT_TRUE(CanWhiteWinLastMovedFigure(*twice)) << "the white queen and king against the black king";
}

} // namespace
