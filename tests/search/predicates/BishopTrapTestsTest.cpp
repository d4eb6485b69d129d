// Field safety for a trapped black figure, the closing of a white line figure's flanks and the capture that
// would check along the line, each on the positions of its rules.
#include "search/figuretraps/BishopTrapTests.h"
#include "tests/search/BoardPredicateTestSupport.h"

#include <cstring>

namespace {

TEST(BishopTrapTests, CaptureOnFieldChecksAlongTheLine)
{
    const struct { const char* Fen; const char* F; const char* W; bool Expected; const char* What; } kCases[] = {
        {"k7/8/8/8/n7/8/8/R3K3 w - -", "a4", "a1", true, "the rook takes the knight and checks along the file"},
        {"k7/8/p7/8/n7/8/8/R3K3 w - -", "a4", "a1", false, "a pawn stands between the field and the king"},
        {"k7/8/8/8/r7/8/8/R3K3 w - -", "a4", "a1", false, "a black rook on the field: same line kind"},
        {"k7/8/8/8/n7/8/N7/R3K3 w - -", "a4", "a1", false, "a figure between the rook and the field"},
        {"8/8/8/6k1/8/4n3/8/2B1K3 w - -", "e3", "c1", true, "the bishop along its diagonal"},
        {"k7/8/8/8/n7/8/8/Q3K3 w - -", "a4", "a1", false, "a queen is judged along diagonals only"},
        {"8/8/7k/8/8/K7/3p4/2B5 w - -", "d2", "c1", false, "a pawn one rank above the bishop"},
        {"8/8/8/6k1/8/4p3/8/2B1K3 w - -", "e3", "c1", true, "a pawn two ranks above, its front field empty"},
        {"k7/8/8/8/p7/8/8/R3K3 w - -", "a4", "a1", false, "a pawn on the file, no white figure on its capture fields"},
        {"k7/8/8/8/p7/1N6/8/R3K3 w - -", "a4", "a1", true, "a pawn on the file with a white figure on a capture field"},
        {"k7/8/8/8/n7/8/8/N3K3 w - -", "a4", "a1", false, "a knight is no line figure"},
    };
    for (const auto& c : kCases) {
        TFenBoard b(c.Fen);
        const int f = Sq(c.F), w = Sq(c.W);
        EXPECT_EQ(WouldCaptureOnFieldCheckBlackKing(*b, SquareFile(f), SquareRank(f), SquareFile(w), SquareRank(w)), c.Expected) << c.What;
    }
}

TEST(BishopTrapTests, WhiteFigureClosesItsLine)
{
    const struct { const char* Fen; const char* W; const char* Target; bool Expected; const char* What; } kCases[] = {
        {"7k/8/8/8/8/8/8/K2NRB2 w - -", "e1", "e5", true, "white figures on both flanks of the rook"},
        {"7k/8/8/8/8/8/8/K3RB2 w - -", "e1", "e5", false, "an empty flank"},
        {"3r3k/8/8/8/8/8/8/K2nRB2 w - -", "e1", "e5", true, "a defended black knight on the flank"},
        {"7k/8/8/8/8/8/8/K2nRB2 w - -", "e1", "e5", false, "an undefended black knight on the flank"},
        {"3r4/8/8/8/8/7K/8/k2nRB2 w - -", "e1", "e5", false, "taking the flanking knight would check"},
        {"7k/8/8/8/8/8/8/K2NRB2 w - -", "e1", "d5", false, "a rook off the target's file and rank"},
        {"7k/8/8/8/8/8/8/K2NQB2 w - -", "e1", "e5", false, "a queen does not close a line"},
        {"7k/8/8/8/8/8/1N1N4/K1B5 w - -", "c1", "g5", true, "a bishop with both flanks white"},
        {"7k/8/8/8/8/8/3N4/K1B5 w - -", "c1", "g5", false, "a bishop with an empty flank"},
    };
    for (const auto& c : kCases) {
        TFenBoard b(c.Fen);
        const int w = Sq(c.W), t = Sq(c.Target);
        EXPECT_EQ(CanWhiteFigureCloseLine(*b, SquareFile(w), SquareRank(w), SquareFile(t), SquareRank(t)), c.Expected) << c.What;
    }
}

TEST(BishopTrapTests, FieldSafeForBlackFigure)
{
    const struct {
        const char* Fen;
        const char* Field;
        const char* Reached;
        const char* Held;
        bool Expected;
        const char* NotedAttacker;
        const char* What;
    } kCases[] = {
        {"7k/8/8/8/8/8/8/K2NRB2 w - -", "e5", nullptr, nullptr, false, "e1", "an attacker not on the reached list"},
        {"7k/8/8/8/8/8/8/K2NRB2 w - -", "e5", "e1", nullptr, false, "e1", "a reached rook that closes its line"},
        {"7k/8/8/8/8/8/8/K3RB2 w - -", "e5", "e1", nullptr, true, nullptr, "a reached rook with an open flank"},
        {"7k/8/8/8/8/8/8/K7 w - -", "e5", nullptr, nullptr, true, nullptr, "no white attacker"},
        {"7k/8/2n5/8/2n5/8/8/K3R3 w - -", "e5", nullptr, nullptr, true, nullptr, "two free black defenders"},
        {"7k/8/2n5/8/2n5/8/8/K3R3 w - -", "e5", nullptr, "c6", false, "e1", "one of the two defenders is held"},
    };
    for (const auto& c : kCases) {
        TFenBoard b(c.Fen);
        TFieldList<23> reached, attackers;
        TFieldList<64> held;
        if (c.Reached) reached.AddUnique((u8)Sq(c.Reached));
        if (c.Held) held.AddUnique((u8)Sq(c.Held));
        const int f = Sq(c.Field);
        EXPECT_EQ(IsFieldSafeForBlackFigure(*b, SquareFile(f), SquareRank(f), reached, attackers, held), c.Expected) << c.What;
        ASSERT_EQ(attackers.Count, c.NotedAttacker ? 1 : 0) << c.What;
        if (c.NotedAttacker) {
            EXPECT_EQ(attackers.Fields[0], Sq(c.NotedAttacker)) << c.What;
        }
    }
}

TEST(BishopTrapTests, BishopHeldOnBoard)
{
    const struct { const char* Fen; const char* Bishop; bool Expected; int Fields; const char* What; } kCases[] = {
        {"b1k5/1p6/8/8/8/8/8/N3K3 w - -", "a8", true, 1, "its only diagonal neighbour holds a black pawn"},
        {"k7/8/1K6/8/8/8/4b2Q/8 w - -", "e2", false, 0, "White mates at once: no field is tried"},
        {"7k/8/8/3b4/8/8/8/K7 w - -", "d5", false, 3, "a second free landing field sets it free"},
    };
    for (const auto& c : kCases) {
        TFenBoard b(c.Fen);
        TFieldList<23> x, a, attackers, passed;
        TFieldList<64> held;
        const TChessboard before = *b;
        EXPECT_EQ(IsBlackBishopHeldOnBoard(*b, Sq(c.Bishop), x, a, attackers, passed, held), c.Expected) << c.What;
        EXPECT_EQ(x.Count, c.Fields) << c.What;
        if (x.Count > 0) {
            EXPECT_EQ(x.Fields[0], Sq(c.Bishop)) << c.What;
        }
        EXPECT_EQ(std::memcmp(before.Fields, b->Fields, 64), 0) << c.What << ": the board was changed";
    }
}

// A pass-over field is crossed untested, but a white figure on it still ends the walk: the bishop on a8 cannot
// get past the knight on b7. On an empty pass-over field the walk goes on beyond it.
TEST(BishopTrapTests, PassOverFieldWithAWhiteFigureEndsTheWalk)
{
    const struct { const char* Fen; const char* Passed; bool Expected; int Fields; const char* What; } kCases[] = {
        {"b6k/1N6/8/8/8/8/8/K7 w - -", "b7", true, 1, "the knight on the pass-over field stops the bishop"},
        {"b6k/8/8/8/8/8/8/K7 w - -", "b7", false, 3, "an empty pass-over field: c6 and d5 are reached"},
    };
    for (const auto& c : kCases) {
        TFenBoard b(c.Fen);
        TFieldList<23> x, a, attackers, passed;
        TFieldList<64> held;
        passed.AddUnique((u8)Sq(c.Passed));
        EXPECT_EQ(IsBlackBishopHeldOnBoard(*b, Sq("a8"), x, a, attackers, passed, held), c.Expected) << c.What;
        EXPECT_EQ(x.Count, c.Fields) << c.What;
        EXPECT_FALSE(x.Contains((u8)Sq(c.Passed))) << c.What << ": the pass-over field is not tried";
    }
}

// On a6 the bishop no longer covers e8 and White mates at once (Re8). That mate does not keep the field
// off the bishop's list: the capture and rook rules that follow ask only about fields without a mate, and
// such a field is one more the bishop can go to. So a4 (still on the e8 diagonal) and a6, the first two
// fields of the walk, set the bishop free before c4 is reached.
TEST(BishopTrapTests, FieldWithAMateAfterTheLandingIsListed)
{
    TFenBoard b("7k/6pp/8/1b6/8/8/8/1K2R3 w - -");
    TFieldList<23> x, a, attackers, passed;
    TFieldList<64> held;
    EXPECT_FALSE(IsBlackBishopHeldOnBoard(*b, Sq("b5"), x, a, attackers, passed, held));
    ASSERT_EQ(x.Count, 3);
    EXPECT_EQ(x.Fields[0], Sq("b5"));
    EXPECT_EQ(x.Fields[1], Sq("a4"));
    EXPECT_EQ(x.Fields[2], Sq("a6"));
}

} // namespace
