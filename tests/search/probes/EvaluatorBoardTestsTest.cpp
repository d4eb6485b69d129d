// Small board tests of the move evaluators: the attack test and the mobile-figure count against plain
// answers on sampled positions, tables for the rest.
#include "search/boardfacts/AttackAndReach.h"
#include "search/boardtests/EvaluatorBoardTests.h"
#include "tests/search/LinePlayTestSupport.h"
#include "tests/search/PredicateTestSupport.h"

namespace {

TEST(EvaluatorBoardTests, WhiteFigureAttackAgainstGeometry)
{
    std::mt19937 random(2157);
    const char* materials[] = {"QRBNPP", "RRNNpp", "BBPPPq", "QNPrb", "PPPPPPnr"};
    int attacked = 0;
    for (const char* men : materials)
        for (int i = 0; i < 80; ++i) {
            TBenchPosition position;
            ASSERT_TRUE(SetUpRandomPosition(position, random, men, i % 2 ? 5 : 6));
            TChessboard& b = position.Root();
            for (int sq = 0; sq < 64; ++sq) {
                bool plain = false;
                for (int from = 0; from < 64; ++from)
                    if (IsWhiteFigure(b.Fields[from]) && b.Fields[from] != WKING && GeometricallyAttacks(b.Fields, from, sq)) plain = true;
                attacked += plain;
                EXPECT_EQ(IsFieldAttackedByWhiteExceptKing(b, (u8)SquareFile(sq), (u8)SquareRank(sq)), plain)
                    << FieldsText(b) << " " << SquareName(sq);
            }
        }
    EXPECT_GT(attacked, 5000);
}

TEST(EvaluatorBoardTests, MobileWhiteFiguresAgainstPlainPlay)
{
    std::mt19937 random(21571);
    const char* materials[] = {"QRBNPP", "RNPPpp", "BPPPqr", "QNPrbn"};
    for (const char* men : materials)
        for (int i = 0; i < 80; ++i) {
            TBenchPosition position;
            ASSERT_TRUE(SetUpRandomPosition(position, random, men, i % 2 ? 5 : 6));
            TChessboard& b = position.Root();
            if (!b.IsWhiteToMove() && b.BlackKingChecker >= 0) {
                EXPECT_EQ(CountMobileWhiteFigures(b), 0u) << "no pass in check: " << FieldsText(b);
                continue;
            }
            if (!b.IsWhiteToMove()) {
                // The count after Black's pass: the same placement with White to move.
                std::string text = FieldsText(b);
                text[text.size() - 1] = 'w';
                TFenBoard passed(text + " - - 0 1", 5);
                std::set<int> from;
                for (const TMove& m : ListLegalMoves(*passed)) from.insert(m.From);
                EXPECT_EQ(CountMobileWhiteFigures(b), (u32)from.size()) << FieldsText(b);
                continue;
            }
            std::set<int> from;
            for (const TMove& m : ListLegalMoves(b)) from.insert(m.From);
            EXPECT_EQ(CountMobileWhiteFigures(b), (u32)from.size()) << FieldsText(b);
        }
}

TEST(EvaluatorBoardTests, DiagonalSquaresEmpty)
{
    TFenBoard b("7k/8/8/2p5/8/8/8/K7 w - -", 5);
    EXPECT_FALSE(AreDiagonalSquaresEmptyUpRight(*b, 7, 4, 1)) << "from h5 the first square is off the board";
    EXPECT_TRUE(AreDiagonalSquaresEmptyUpRight(*b, 0, 1, 3)) << "b3 c4 d5";
    EXPECT_FALSE(AreDiagonalSquaresEmptyUpRight(*b, 0, 2, 2)) << "b4, then the pawn on c5";
    EXPECT_FALSE(AreDiagonalSquaresEmptyUpRight(*b, 4, 4, 4)) << "runs off the board after h8";
    EXPECT_TRUE(AreDiagonalSquaresEmptyDownRight(*b, 0, 7, 6));
    EXPECT_FALSE(AreDiagonalSquaresEmptyDownLeft(*b, 3, 5, 1)) << "c5 holds the pawn";
    EXPECT_TRUE(AreDiagonalSquaresEmptyUpLeft(*b, 4, 1, 2));
}

TEST(EvaluatorBoardTests, BlackFigurePinnedByWhiteFigure)
{
    struct TCase {
        const char* Fen;
        const char* Square;
        bool Pinned;
    } cases[] = {
        {"4k3/8/4n3/8/8/8/8/K3R3 w - -", "e1", true},    // a knight on the file
        {"4k3/8/4r3/8/8/8/8/K3R3 w - -", "e1", false},   // a rook moves along the pin itself
        {"4k3/8/4p3/8/8/8/8/K3R3 w - -", "e1", false},   // pawns do not count
        {"4k3/4n3/4n3/8/8/8/8/K3R3 w - -", "e1", false}, // two figures in between
        {"4k3/8/8/8/8/8/8/K3R3 b - -", "e1", false},     // nothing in between
        {"7k/8/5n2/8/3B4/8/8/K7 w - -", "d4", true},     // a knight on the diagonal
        {"7k/8/5q2/8/3B4/8/8/K7 w - -", "d4", false},    // a queen moves along the diagonal
        {"7k/8/5n2/8/3R4/8/8/K7 w - -", "d4", false},    // a rook does not pin on a diagonal
        {"8/8/8/8/8/8/4k3/K3R3 b - -", "e1", false},     // the king right next to the slider
        {"4k3/8/4b3/8/8/8/8/4RK2 w - -", "e1", true},    // a bishop cannot move along the file
        {"4k3/8/2b5/8/B7/8/8/5K2 w - -", "a4", false},   // a black bishop moves along the diagonal
        {"4k3/3n4/8/1B6/8/8/8/5K2 w - -", "f1", false},  // the white king is no slider
    };
    for (const auto& c : cases) {
        TFenBoard b(c.Fen, 6);
        EXPECT_EQ(IsBlackFigurePinnedByWhiteFigure(*b, (i8)Sq(c.Square)), c.Pinned) << c.Fen;
    }
}

TEST(EvaluatorBoardTests, BlackPawnReachOrAttack)
{
    // Pawn on b2, target a1 diagonally in front: attacks it.
    TFenBoard b("7k/8/8/8/8/8/1p6/7K b - -", 6);
    EXPECT_TRUE(CanBlackPawnReachOrAttackField(*b, 0, 0, (i8)Sq("b2")));
    EXPECT_FALSE(CanBlackPawnReachOrAttackField(*b, 1, 1, (i8)Sq("b2"))) << "its own square does not count";
    EXPECT_TRUE(CanBlackPawnReachOrAttackFieldStep(*b, 1, 1, (i8)Sq("b2")));
    // A pawn on d6 goes down the file to d3 and then attacks c2 and e2; a capture on c5 opens the c-file.
    TFenBoard run("7k/8/3p4/2N5/8/8/8/7K b - -", 6);
    EXPECT_TRUE(CanBlackPawnReachOrAttackField(*run, 4, 1, (i8)Sq("d6")));
    EXPECT_TRUE(CanBlackPawnReachOrAttackField(*run, 1, 1, (i8)Sq("d6"))) << "through the capture on c5";
    EXPECT_FALSE(CanBlackPawnReachOrAttackField(*run, 6, 1, (i8)Sq("d6")));
    EXPECT_FALSE(CanBlackPawnReachOrAttackField(*run, 3, 6, (i8)Sq("d6"))) << "pawns never go back";
    // A white blocker straight ahead stops the run.
    TFenBoard blocked("7k/8/3p4/3N4/8/8/8/7K b - -", 6);
    EXPECT_FALSE(CanBlackPawnReachOrAttackField(*blocked, 3, 1, (i8)Sq("d6")));
}

TEST(EvaluatorBoardTests, QueenAttackedAfterLastWhiteMove)
{
    struct TCase {
        const char* Fen;
        const char* Move;
        bool Facing;
        const char* Why;
    } cases[] = {
        {"7k/8/4q3/8/8/8/4N3/K7 w - -", "e2d4", true, "the knight attacks the queen from d4, though the queen cannot take it"},
        {"7k/8/4q3/8/8/8/6N1/K7 w - -", "g2e3", false, "the queen could take on e3, but the knight does not reach e6"},
        {"7k/8/4q3/8/8/8/8/K4B2 w - -", "f1c4", true, "the bishop attacks the queen along c4-e6"},
        {"7k/8/8/7q/8/8/7P/K7 w - -", "h2h3", false, "a pawn step the queen can take, but the pawn does not attack h5"},
        {"3q3k/8/8/8/3N4/8/8/K2R4 w - -", "d4f5", true, "moving off the file uncovers the rook behind"},
        {"3q3k/8/8/8/3N4/8/8/K2N4 w - -", "d4f5", false, "a knight behind the moved figure opens no line"},
        {"3q3k/8/8/8/8/8/6N1/K7 w - -", "g2e1", false, "a quiet move elsewhere"},
    };
    for (const TCase& c : cases) {
        TFenBoard board(c.Fen, 5);
        TChessboard* after = PlayLine(*board, {c.Move});
        ASSERT_NE(after, nullptr) << c.Why;
        EXPECT_EQ(IsBlackQueenAttackedAfterLastMove(*after), c.Facing) << c.Why;
    }
}

TEST(EvaluatorBoardTests, HeavyMovesNeedRoomBetweenTheFiles)
{
    TMove out[MaxMovesPerPosition];
    // The black king on the file next to F: nothing.
    TFenBoard near("8/8/8/8/8/1k6/8/K4Q1R w - -", 5);
    EXPECT_EQ(ListSafeWhiteHeavyMovesBetweenFiles(*near, 0, out), 0);
    // No queen and no rook: nothing.
    TFenBoard light("8/8/8/8/8/6k1/8/K2B4 w - -", 5);
    EXPECT_EQ(ListSafeWhiteHeavyMovesBetweenFiles(*light, 0, out), 0);
}

} // namespace
