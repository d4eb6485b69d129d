// Safe checks and the checking-move testers against plain play on sampled positions, and the table
// of the king-step screen.
#include "search/probes/WhiteSafeChecks.h"
#include "tests/search/BoardPredicateTestSupport.h"
#include "tests/support/PlayAnswers.h"

namespace {

struct TPlainCheck {
    bool Safe = false;        // a legal check whose moved figure no legal reply takes
    bool DirectSafe = false;  // such a check given by the moved figure alone
};

TPlainCheck PlainSafeCheck(TChessboard& board)
{
    TPlainCheck answer;
    for (const TMove& m : ListLegalMoves(board)) {
        TChessboard* child = board.PlyStack->ChildSlot(board.PliesLeft);
        if (!MakeMoveAsChess(board, *child, m) || child->BlackKingChecker < 0) continue;
        const std::vector<TMove> replies = ListLegalMoves(*child);
        const bool taken = std::any_of(replies.begin(), replies.end(), [&](const TMove& r) { return r.To == m.To; });
        if (taken) continue;
        answer.Safe = true;
        if (child->BlackKingChecker == m.To) answer.DirectSafe = true;
    }
    return answer;
}

TEST(WhiteSafeChecks, SafeCheckAgainstPlainPlay)
{
    std::mt19937 random(2146);
    const char* materials[] = {"Q", "R", "RB", "QNp", "RRpp", "BNp", "QRbn", "Rr", "Qq", "RBnp"};
    int safe = 0, unsafe = 0;
    for (const char* men : materials)
        for (int i = 0; i < 120; ++i) {
            const int plies = i % 3 == 0 ? 4 : 3;
            TBenchPosition position;
            ASSERT_TRUE(SetUpRandomPosition(position, random, men, plies));
            TChessboard& b = position.Root();
            if (!b.IsWhiteToMove() && b.BlackKingChecker >= 0) continue;
            const TChessboard before = b;
            const u8 answer = HasWhiteSafeCheck(b);
            ASSERT_EQ(0, memcmp(&before, &b, sizeof b)) << FieldsText(b);
            // Black to move: the plain answer after a black pass, on a copy with White to move.
            TChessboard white = b;
            if (!white.IsWhiteToMove()) --white.PliesLeft;
            const TPlainCheck plain = PlainSafeCheck(white);
            if (answer) {
                ++safe;
                EXPECT_TRUE(plain.Safe) << FieldsText(b);
            } else {
                ++unsafe;
                EXPECT_FALSE(plain.DirectSafe) << FieldsText(b);
            }
        }
    EXPECT_GT(safe, 100);
    EXPECT_GT(unsafe, 100);
}

TEST(WhiteSafeChecks, KingStepsCountOnlyWhenTheyUncoverACheck)
{
    // Hand-picked cases, each checked against plain play too.
    const char* fens[] = {
        "4k3/8/8/8/8/8/4K3/4R3 w - -",
        "4k3/8/8/8/8/4K3/8/8 w - -",
        "4k3/8/3K4/8/8/8/8/8 w - -",
        "k7/8/1K6/8/8/8/8/7R w - -",
        "k7/1p6/1K6/8/8/8/8/8 w - -",
    };
    const u8 expected[] = {1, 0, 0, 1, 0};
    for (size_t i = 0; i < std::size(fens); ++i) {
        TFenBoard board(fens[i], 3);
        EXPECT_EQ(HasWhiteSafeCheck(*board), expected[i]) << fens[i];
        EXPECT_EQ(PlainSafeCheck(*board).Safe, expected[i] != 0) << fens[i];
    }
}

TEST(WhiteSafeChecks, TestersAgainstPlainPlay)
{
    std::mt19937 random(21461);
    const char* materials[] = {"QR", "RR", "QB", "QNp", "RRpp", "QBn"};
    int forcing = 0, mates = 0;
    for (const char* men : materials)
        for (int i = 0; i < 60; ++i) {
            const int plies = i % 2 ? 1 : 3;
            TBenchPosition position;
            ASSERT_TRUE(SetUpRandomPosition(position, random, men, plies));
            TChessboard& b = position.Root();
            std::vector<TMove> passing;
            for (const TMove& m : ListLegalMoves(b)) {
                if (m.Promotion || !TestWhiteCheckingMove(b, m.From, m.To)) continue;
                EXPECT_TRUE(TestWhiteCheckingMoveByFileRank(b, SquareFile(m.From), SquareRank(m.From), SquareFile(m.To),
                                                            SquareRank(m.To)));
                passing.push_back(m);
            }
            // Plain play gets two plies more: the move makers refuse every reply on a board without
            // plies left, which would make any final check look like a mate.
            b.PliesLeft = (u16)(b.PliesLeft + 2);
            for (const TMove& m : passing) {
                ++forcing;
                TChessboard* child = b.PlyStack->ChildSlot(b.PliesLeft);
                ASSERT_TRUE(MakeMoveAsChess(b, *child, m));
                const std::vector<TMove> replies = ListLegalMoves(*child);
                if (replies.empty()) {
                    ++mates;
                    EXPECT_GE(child->BlackKingChecker, 0) << FieldsText(b);
                    continue;
                }
                // With one ply only a mate at once passes; else every reply runs into a mate in one.
                EXPECT_EQ(plies, 3) << FieldsText(b) << " " << LongAlgebraic(m);
                for (const TMove& r : replies) {
                    TChessboard* grandchild = child->PlyStack->ChildSlot(child->PliesLeft);
                    ASSERT_TRUE(MakeMoveAsChess(*child, *grandchild, r));
                    EXPECT_TRUE(HasMateInOneByPlay(*grandchild)) << FieldsText(b) << " " << LongAlgebraic(m);
                }
            }
        }
    EXPECT_GT(forcing, 20);
    EXPECT_GT(mates, 5);
}

TEST(WhiteSafeChecks, RecordingTesterAndCastling)
{
    // Ra8 mates: recorded in FoundWhiteMove; a quiet move is refused and the record kept.
    TFenBoard mate("6k1/5ppp/8/8/8/8/8/R5K1 w - -", 3);
    EXPECT_TRUE(TestWhiteCheckingMoveAndRecord(*mate, 0, 0, 0, 7));
    EXPECT_EQ(mate->PlyStack->SearchState.Data.FoundWhiteMove.To, Sq("a8"));
    EXPECT_FALSE(TestWhiteCheckingMoveAndRecord(*mate, 0, 0, 0, 1));
    EXPECT_EQ(mate->PlyStack->SearchState.Data.FoundWhiteMove.To, Sq("a8"));
    // 0-0 mates: the rook lands on f1 and checks the boxed-in king on f8.
    TFenBoard castle("4rkr1/4p1p1/8/8/8/1B6/8/4K2R w K -", 1);
    TFenBoard castleByPlay("4rkr1/4p1p1/8/8/8/1B6/8/4K2R w K -", 3);
    ASSERT_TRUE(HasMateInOneByPlay(*castleByPlay));
    EXPECT_TRUE(TestWhiteCastlingCheck(*castle, Sq("g1")));
    // Without the g7 pawn the king escapes to g7: with one ply left no longer true.
    TFenBoard escapeByPlay("4rkr1/4p3/8/8/8/8/8/4K2R w K -", 3);
    EXPECT_FALSE(HasMateInOneByPlay(*escapeByPlay));
    TFenBoard escape("4rkr1/4p3/8/8/8/8/8/4K2R w K -", 1);
    EXPECT_FALSE(TestWhiteCastlingCheck(*escape, Sq("g1")));
}

} // namespace
