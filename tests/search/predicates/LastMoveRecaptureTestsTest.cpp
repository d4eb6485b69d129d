// Last-move, recapture and material tests on short lines of play (each board keeps its parent chain).
#include <cstring>

#include "search/boardmeasures/LastMoveRecaptureTests.h"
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

TEST(LastMoveRecaptureTests, RecaptureWithLikeFigure)
{
    // Black's rook takes the white unit next to the black king's zone; White retakes with what the table
    // names. A knight is matched only by a knight, a queen only by a queen, a seventh-rank pawn matches all.
    struct TCase {
        const char* Fen;
        const char* Capture;
        bool Retakes;
        const char* What;
    } cases[] = {
        {"7k/8/r5N1/4N3/8/8/8/1K6 b - -", "a6g6", true, "knight for knight"},
        {"7k/8/r5N1/8/4B3/8/8/1K6 b - -", "a6g6", false, "a bishop does not answer a knight"},
        {"7k/8/r5Q1/8/8/8/8/1K4R1 b - -", "a6g6", false, "a rook does not answer a queen"},
        {"7k/8/r5Q1/8/8/8/8/1K4Q1 b - -", "a6g6", true, "queen for queen"},
        {"7k/8/r5R1/8/8/8/8/1K4Q1 b - -", "a6g6", true, "a queen answers a rook"},
        {"7k/8/r5R1/8/4B3/8/8/1K6 b - -", "a6g6", false, "a bishop does not answer a rook"},
        {"r4N1k/4P3/8/8/8/8/8/1K6 b - -", "a8f8", true, "the seventh-rank pawn answers a knight"},
        {"r4N1k/8/3B4/8/8/8/8/1K6 b - -", "a8f8", false, "the bishop alone does not"},
        {"k7/8/r5N1/4N3/8/8/8/1K6 b - -", "a6g6", false, "the taken knight stood far from the black king"},
    };
    for (const TCase& c : cases) {
        TFenBoard b(c.Fen, 6);
        TChessboard* child = PlayLine(*b, {c.Capture});
        ASSERT_NE(child, nullptr) << c.What;
        EXPECT_EQ(CanWhiteRecaptureWithLikeFigure(*child), c.Retakes) << c.What;
    }
}

TEST(LastMoveRecaptureTests, PinnedRecaptureTestSkippedUnderStrictPromotedFigureRules)
{
    // The queen beside the king retakes, so the test answers false until the strict promoted-figure
    // rules skip it.
    TFenBoard queen("k2r4/8/8/8/1b6/8/3N4/3QK3 b - -", 6);
    TChessboard* retaken = PlayLine(*queen, {"d8d2"});
    ASSERT_NE(retaken, nullptr);
    ASSERT_FALSE(CannotWhiteRecaptureOnTakenPinnedFigure(*retaken));
    retaken->PlyStack->SearchState.Data.PromotedFiguresStrict = 1;
    EXPECT_TRUE(CannotWhiteRecaptureOnTakenPinnedFigure(*retaken));
    retaken->PlyStack->SearchState.Data.PromotedFiguresStrict = 0;
}

TEST(LastMoveRecaptureTests, CheckingFigureOnlyForASingleCheckByTheMover)
{
    struct TCase {
        const char* Fen;
        const char* Move;
        bool Takes;
        const char* What;
    } cases[] = {
        {"k7/8/8/4n3/8/8/8/3QK3 b - -", "e5d3", true, "the queen takes the checking knight"},
        {"k3r3/8/8/4n3/8/8/8/3QK3 b - -", "e5d3", false, "double check with the rook e8"},
        {"k7/8/8/8/8/8/r7/1K6 b - -", "a2b2", true, "the king takes the undefended rook"},
    };
    for (const TCase& c : cases) {
        TFenBoard b(c.Fen, 6);
        TChessboard* child = PlayLine(*b, {c.Move});
        ASSERT_NE(child, nullptr) << c.What;
        ASSERT_GE(child->WhiteKingChecker, 0) << c.What;
        EXPECT_EQ(CanWhiteCaptureCheckingFigure(*child), c.Takes) << c.What;
    }
}

TEST(LastMoveRecaptureTests, FourQueenChecksInARow)
{
    // Qd1+ Ka2 Qd5+ Ka1 Qd1+ Ka2 Qd5+: the queen gave each check from the field it then left.
    TFenBoard b("7k/8/3q4/8/8/8/8/K7 b - -", 10);
    TChessboard* fourth = PlayLine(*b, {"d6d1", "a1a2", "d1d5", "a2a1", "d5d1", "a1a2", "d1d5"});
    ASSERT_NE(fourth, nullptr);
    EXPECT_TRUE(HasBlackQueenGivenRepeatedChecks(*fourth, 4));
    EXPECT_FALSE(HasBlackQueenGivenRepeatedChecks(*fourth, 5)) << "the first check's grandparent has no parent";
    TChessboard* third = fourth->Parent->Parent;
    EXPECT_TRUE(HasBlackQueenGivenRepeatedChecks(*third, 3));
    EXPECT_FALSE(HasBlackQueenGivenRepeatedChecks(*third, 4));
}

TEST(LastMoveRecaptureTests, KingConfinedInQueenOrPawnEnding)
{
    struct TCase {
        const char* Fen;
        bool Confined;
        const char* What;
    } cases[] = {
        {"3q3k/6pp/8/8/8/1P6/8/K7 w - -", true, "one free field (g8)"},
        {"3q4/8/8/4k3/8/1P6/6p1/K7 w - -", false, "the black king in the open"},
        {"3q3k/7p/8/4K3/8/1P6/8/8 w - -", true, "two free fields, the kings three apart"},
        {"3q3k/7p/8/8/8/1P6/8/K7 w - -", false, "two free fields, the white king far off"},
        {"3q3k/7p/8/8/8/1P6/8/KR6 w - -", true, "pawn and rook: not a case the test judges"},
        {"3q3k/8/8/8/8/1P6/8/K7 w - -", true, "Black without pawns"},
        {"3q3k/7p/8/8/8/8/8/KQ6 w - -", false, "lone queen, two free fields, the white king far off"},
    };
    for (const TCase& c : cases) {
        TFenBoard b(c.Fen, 5);
        EXPECT_EQ(IsBlackKingConfinedInQueenOrPawnEnding(*b), c.Confined) << c.What;
    }
}

TEST(LastMoveRecaptureTests, UnstoppablePawnAfterSafeRecapture)
{
    struct TCase {
        const char* Fen;
        const char* Field;
        int Plies;
        bool Unstoppable;
        const char* What;
    } cases[] = {
        {"k7/7P/8/n7/8/8/8/K2R4 w - -", "d4", 5, true, "the h-pawn promotes at once"},
        {"kb6/7P/8/n7/8/8/8/K2R4 w - -", "d4", 5, false, "two black officers"},
        {"k7/7P/8/n7/8/2P5/8/K7 w - -", "d4", 5, false, "White without an officer"},
        {"k7/7P/8/n7/8/8/8/K2R4 w - -", "e4", 5, false, "White does not hold e4"},
        {"k7/7P/2n5/8/8/8/8/K2R4 w - -", "d4", 5, false, "the knight c6 covers d4"},
        {"k7/8/8/n7/8/8/7P/K2R4 w - -", "d4", 5, false, "the h-pawn is too far back"},
        {"k7/8/8/n7/8/8/7P/K2R4 w - -", "d4", 11, false, "the h-pawn still too far back for eleven plies"},
        {"k7/8/8/n6P/8/8/8/K2R4 w - -", "d4", 11, true, "the h-pawn far enough up for eleven plies"},
        {"k7/8/8/n7/8/8/8/K2R4 w - -", "d4", 11, false, "no white pawn"},
        // The pawn's race is judged as if the recapture had taken one black officer off: the rook that
        // covers h8 no longer holds the h-pawn, and the bishop left over still holds the d-pawn that the
        // white king is too far from to escort.
        {"r7/7P/2k5/8/8/8/8/K6N w - -", "g3", 5, true, "the rook a8 counts as gone"},
        {"4k3/8/8/3P4/8/8/b7/3K3R w - -", "h5", 9, false, "the white king too far from the d-pawn"},
    };
    for (const TCase& c : cases) {
        TFenBoard b(c.Fen, c.Plies);
        const int field = MakeSquare(c.Field[0] - 'a', c.Field[1] - '1');
        EXPECT_EQ(HasUnstoppablePawnAfterSafeRecapture(*b, field), c.Unstoppable) << c.What;
    }
}

TEST(LastMoveRecaptureTests, ListedBlackRooksAndQueens)
{
    // Listed: the rook a8, the bishop c8, the queen d8, the white rook b1 (a white figure never counts).
    TFenBoard b("r1bq3k/8/8/8/8/8/8/KR6 w - -", 5);
    TSearchStateData& d = b->PlyStack->SearchState.Data;
    const u8 listed[8] = {56, 58, 59, 1, 255, 255, 255, 255};
    struct TCase {
        u8 Count;
        u8 Hidden;
        int Expected;
        const char* What;
    } cases[] = {
        {0, 0, 0, "empty list"},
        {0, 2, 2, "empty list: the hidden ones alone"},
        {1, 0, 1, "only the first entry is in force"},
        {2, 0, 1, "the bishop does not count"},
        {3, 0, 2, "rook and queen"},
        {4, 0, 2, "the white rook does not count"},
        {4, 1, 3, "plus one hidden"},
        {6, 0, 2, "empty slots are skipped"},
    };
    std::memcpy(b->DontLetFigureUnblock, listed, sizeof listed);
    for (const TCase& c : cases) {
        d.UnblockCount = c.Count;
        d.UnblockHiddenHeavyCount = c.Hidden;
        EXPECT_EQ(CountListedBlackRooksAndQueens(*b), c.Expected) << c.What;
    }
    d.UnblockCount = 0;
    d.UnblockHiddenHeavyCount = 0;
}

} // namespace
