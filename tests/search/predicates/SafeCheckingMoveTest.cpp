// Safe checking move of a white figure: every check it reports is a legal check after which no
// legal Black reply takes the moved figure, over random positions; and the positions of its rules.
#include "search/probes/WhiteSafeChecks.h"
#include "tests/search/BoardPredicateTestSupport.h"

namespace {

bool HasSafeCheckByPlay(TChessboard& b, int field)
{
    for (const TMove& m : ListLegalMoves(b)) {
        if (m.From != field) continue;
        TChessboard* child = b.PlyStack->ChildSlot(b.PliesLeft);
        if (!MakeMoveAsChess(b, *child, m) || child->BlackKingChecker < 0) continue;
        bool taken = false;
        for (const TMove& r : ListLegalMoves(*child)) taken |= r.To == m.To;
        if (!taken) return true;
    }
    return false;
}

TEST(HasWhiteFigureSafeMoveAfterPass, ItsChecksAreSafeInPlay)
{
    std::mt19937 random(154);
    const char* materials[] = {"Qr", "QRbn", "RNp", "BBn", "QPPpp", "RBNrbn"};
    int reported = 0, figures = 0;
    for (const char* men : materials)
        for (int i = 0; i < 150; ++i) {
            TBenchPosition position;
            ASSERT_TRUE(SetUpRandomPosition(position, random, men, 9));
            TChessboard& b = position.Root();
            for (int sq = 0; sq < 64; ++sq) {
                if (!IsWhiteFigure(b.Fields[sq])) continue;
                ++figures;
                if (!HasWhiteFigureSafeMoveAfterPass(b, sq)) continue;
                ++reported;
                ASSERT_TRUE(HasSafeCheckByPlay(b, sq)) << SquareName(sq) << " in " << FieldsText(b);
            }
        }
    EXPECT_GT(reported, 200);
    EXPECT_GT(figures, 1000);
}

TEST(HasWhiteFigureSafeMoveAfterPass, Branches)
{
    // The queen's checks land on b8, which the rook a8 guards, and on h7, which the king takes; with
    // h7 defended by the knight f6 the capture there is safe.
    TFenBoard guarded("r6k/6pp/8/8/8/8/8/1Q4K1 w - -");
    EXPECT_EQ(HasWhiteFigureSafeMoveAfterPass(*guarded, Sq("b1")), 0);
    TFenBoard defended("r6k/6pp/5N2/8/8/8/8/1Q4K1 w - -");
    EXPECT_EQ(HasWhiteFigureSafeMoveAfterPass(*defended, Sq("b1")), 1);
    // A knight in front of the rook on the king's file discovers check to a quiet square.
    TFenBoard discovered("4k3/8/8/8/4N3/8/8/4R1K1 w - -");
    EXPECT_EQ(HasWhiteFigureSafeMoveAfterPass(*discovered, Sq("e4")), 1);
    // Not a white figure: 0.
    EXPECT_EQ(HasWhiteFigureSafeMoveAfterPass(*discovered, Sq("e8")), 0);
    EXPECT_EQ(HasWhiteFigureSafeMoveAfterPass(*discovered, Sq("a1")), 0);
    // Short castling checks along the open f-file.
    TFenBoard castle("5k2/8/8/8/8/8/8/4K2R w K -");
    EXPECT_EQ(HasWhiteFigureSafeMoveAfterPass(*castle, Sq("e1")), 1);
    TFenBoard noRight("5k2/8/8/8/8/8/8/4K2R w - -");
    EXPECT_EQ(HasWhiteFigureSafeMoveAfterPass(*noRight, Sq("e1")), 0);
}

TEST(HasWhiteFigureSafeMoveAfterPass, BlackToMovePassesFirst)
{
    TFenBoard black("4k3/8/8/8/4N3/8/8/4R1K1 b - -", 10);
    const std::string before = FieldsText(*black);
    EXPECT_EQ(HasWhiteFigureSafeMoveAfterPass(*black, Sq("e4")), 1);
    EXPECT_EQ(FieldsText(*black), before);
    EXPECT_EQ(black->PliesLeft, 10);
    // In check Black cannot pass.
    TFenBoard check("4k3/8/8/8/8/8/8/4R1K1 b - -", 10);
    EXPECT_EQ(HasWhiteFigureSafeMoveAfterPass(*check, Sq("e1")), 0);
}

} // namespace
