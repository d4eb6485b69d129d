// Static exchange tests: free black attackers against legal captures by play, and the exchange
// verdicts on the positions that show each branch of the rule.
#include "search/boardfacts/StaticExchange.h"
#include "tests/search/PredicateTestSupport.h"

namespace {

TEST(StaticExchangeTest, FreeBlackAttackersMatchLegalCaptures)
{
    TPositionSampler sampler(606);
    for (int n = 0; n < 800; ++n) {
        auto position = Position(sampler.NextFen(false, false));
        TChessboard& b = position->Root();
        const std::vector<TMove> legal = ListLegalMoves(b);
        for (int t = 0; t < 64; ++t) {
            if (!IsWhiteFigure(b.Fields[t]) || b.Fields[t] == WKING) continue;
            bool byType[17] = {};
            for (const TMove& m : legal)
                if (m.To == t) byType[FigureType(b.Fields[m.From])] = true;
            const int f = SquareFile(t), r = SquareRank(t);
            const std::string where = FieldsText(b) + " " + SquareName(t);
            ASSERT_EQ(IsFieldAttackedByFreeBlackKnight(b, f, r), byType[FT_KNIGHT]) << where;
            ASSERT_EQ(IsFieldAttackedByFreeBlackBishop(b, f, r), byType[FT_BISHOP]) << where;
            ASSERT_EQ(IsFieldAttackedByFreeBlackRook(b, f, r), byType[FT_ROOK]) << where;
            ASSERT_EQ(IsFieldAttackedByFreeBlackQueen(b, f, r), byType[FT_QUEEN]) << where;
        }
    }
}

// The board after `move` (long algebraic) played from the FEN position.
struct TAfterMove {
    std::unique_ptr<TBenchPosition> Position;
    TChessboard* Child = nullptr;
};

TAfterMove After(const std::string& fen, const std::string& move)
{
    TAfterMove a{Position(fen), nullptr};
    TChessboard& root = a.Position->Root();
    for (const TMove& m : ListLegalMoves(root)) {
        if (LongAlgebraic(m) != move) continue;
        a.Child = root.PlyStack->ChildSlot(root.PliesLeft);
        EXPECT_TRUE(MakeMoveAsChess(root, *a.Child, m));
    }
    EXPECT_NE(a.Child, nullptr) << fen << " " << move;
    return a;
}

TEST(StaticExchangeTest, BranchesOfTheExchangeRule)
{
    // Each case is checked on the board after White's move.
    struct TCase {
        const char* Fen;
        const char* Move;
        bool Expected;
    };
    const std::vector<TCase> cases = {
        {"7k/8/8/4b3/8/3N4/8/K7 w - - 0 1", "d3e5", false},      // knight takes bishop: nothing attacks it
        {"7k/8/5p2/4b3/8/3N4/8/K7 w - - 0 1", "d3e5", true},      // equal value: the pawn wins the knight
        {"7k/8/5p2/4q3/8/3N4/8/K7 w - - 0 1", "d3e5", false},     // the knight took a queen
        {"7k/8/8/8/8/8/1r6/K1N5 w - - 0 1", "c1d3", false},       // nothing attacks d3
        {"7k/8/8/8/8/1r6/8/K1Q5 w - - 0 1", "c1c3", true},        // a cheaper rook attacker
        {"7k/8/8/8/8/8/6q1/1K2N3 w - - 0 1", "e1c2", false},      // one dearer attacker, the white king next to c2
        {"7k/8/8/3r4/8/8/8/K1R5 w - - 0 1", "c1c5", true},        // one attacker of equal value, undefended
        {"7k/8/8/3r4/8/8/2R5/K1R5 w - - 0 1", "c2c5", false},     // defended by the other rook
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const TCase& c = cases[i];
        TAfterMove a = After(c.Fen, c.Move);
        if (a.Child) {
            EXPECT_EQ(StaticExchangeOfLastMove(*a.Child), c.Expected) << c.Fen << " " << c.Move;
        }
    }
    // A white queen attacked only by the black king and defended by a pinned rook: not won; the same
    // queen attacked by a rook instead: won (a pinned figure does not defend against a rook).
    TAfterMove kingOnly = After("8/8/8/4k3/1Q6/8/r2RK3/8 w - - 0 1", "b4d4");
    ASSERT_NE(kingOnly.Child, nullptr);
    EXPECT_FALSE(StaticExchangeOfLastMove(*kingOnly.Child));
    TAfterMove rookOnly = After("7k/8/8/3r4/1Q6/8/r2RK3/8 w - - 0 1", "b4d4");
    ASSERT_NE(rookOnly.Child, nullptr);
    EXPECT_TRUE(StaticExchangeOfLastMove(*rookOnly.Child));
    // A white king move is never lost.
    TAfterMove king = After("7k/8/8/8/8/8/8/K7 w - - 0 1", "a1b1");
    ASSERT_NE(king.Child, nullptr);
    EXPECT_FALSE(StaticExchangeOfLastMove(*king.Child));
    // Black: a knight that takes a bishop of equal value is not judged lost.
    TAfterMove black = After("7k/8/8/8/3n4/8/4B3/K2R4 b - - 0 1", "d4e2");
    ASSERT_NE(black.Child, nullptr);
    EXPECT_FALSE(StaticExchangeOfLastBlackMove(*black.Child));
    TAfterMove blackHangs = After("7k/8/8/8/3n4/8/8/K3R3 b - - 0 1", "d4e2");
    ASSERT_NE(blackHangs.Child, nullptr);
    EXPECT_TRUE(StaticExchangeOfLastBlackMove(*blackHangs.Child));
    // Free black rook along its pin line: c8 yes, e1 no.
    auto pin = Position("R3r2k/8/8/8/8/8/8/K7 w - - 0 1");
    EXPECT_TRUE(IsFieldAttackedByFreeBlackRook(pin->Root(), 2, 7));
    EXPECT_FALSE(IsFieldAttackedByFreeBlackRook(pin->Root(), 4, 0));
    // A black bishop on the edge with its king in the middle is free without a pin walk.
    auto edge = Position("7b/8/8/3k4/8/8/8/K7 w - - 0 1");
    EXPECT_TRUE(IsFieldAttackedByFreeBlackBishop(edge->Root(), 6, 6));
}

} // namespace
