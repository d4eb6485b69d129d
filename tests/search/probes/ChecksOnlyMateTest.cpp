// The checks-only mate search: every mate it reports is confirmed by exhaustive play on sampled
// positions, and a table of positions shows the counters' branches and the search's filters.
#include "search/probes/ChecksOnlyMate.h"
#include "search/shortsearches/MateInTwo.h"
#include "tests/search/BoardPredicateTestSupport.h"
#include "tests/support/PlayAnswers.h"

namespace {

// Exhaustive play within `moves` moves, with two plies more on the board than the line needs: the
// move makers refuse every reply on a board without plies left, which would make any final check
// look like a mate.
bool IsMateConfirmedByPlay(TChessboard& board, int moves)
{
    const u16 saved = board.PliesLeft;
    board.PliesLeft = (u16)(2 * moves + 1);
    const bool mate = HasMateWithinByPlay(board, moves);
    board.PliesLeft = saved;
    return mate;
}

// The Black replies of a position by plain play that leave White no mate in one.
int CountRepliesAvoidingMateInOne(TChessboard& board)
{
    int count = 0;
    for (const TMove& reply : ListLegalMoves(board)) {
        TChessboard* child = board.PlyStack->ChildSlot(board.PliesLeft);
        if (MakeMoveAsChess(board, *child, reply) && !HasMateInOneByPlay(*child)) ++count;
    }
    return count;
}

TEST(ChecksOnlyMate, EveryReportedMateIsConfirmedByPlay)
{
    std::mt19937 random(2143);
    const char* materials[] = {"QR", "RR", "QB", "QN", "QRp", "RRBp", "QBnp", "QRpp", "RBNp"};
    int found = 0, deeper = 0;
    for (const char* men : materials)
        for (int i = 0; i < 150; ++i) {
            const int plies = i % 2 ? 5 : 3;
            TBenchPosition position;
            ASSERT_TRUE(SetUpRandomPosition(position, random, men, plies));
            TChessboard& b = position.Root();
            if (b.HasWhiteMateInOne()) continue;  // callers ask only after the mate-in-one test
            const TChessboard before = b;
            const bool mate = SearchChecksOnlyMate(b, 7);
            ASSERT_EQ(0, memcmp(&before, &b, sizeof b)) << "the board was changed: " << FieldsText(b);
            if (!mate) continue;
            ++found;
            if (plies == 3) {
                EXPECT_TRUE(HasWhiteMateInTwo(b)) << FieldsText(b);
            }
            EXPECT_TRUE(IsMateConfirmedByPlay(b, (plies + 1) / 2)) << FieldsText(b);
            if (plies == 5 && !IsMateConfirmedByPlay(b, 2)) ++deeper;
        }
    EXPECT_GT(found, 20);
    EXPECT_GT(deeper, 0);
}

// The thorough step finds only mates too, and whatever the plain step finds (its defences are a
// subset of the thorough counters' defences plus the free-square shortcut) is sound as well.
TEST(ChecksOnlyMate, ThoroughStepMatesAreConfirmedByPlay)
{
    std::mt19937 random(21431);
    const char* materials[] = {"QR", "RR", "QB", "QRp", "RBNp"};
    int found = 0;
    for (const char* men : materials)
        for (int i = 0; i < 100; ++i) {
            TBenchPosition position;
            ASSERT_TRUE(SetUpRandomPosition(position, random, men, 5));
            TChessboard& b = position.Root();
            if (!SearchChecksOnlyMateThoroughStep(b, 7)) continue;
            ++found;
            EXPECT_TRUE(IsMateConfirmedByPlay(b, 3)) << FieldsText(b);
        }
    EXPECT_GT(found, 20);
}

// The thorough counter against plain play: its single defence is the only reply that leaves White
// without a mate in one.
TEST(ChecksOnlyMate, ThoroughCounterMatchesPlainPlay)
{
    std::mt19937 random(21432);
    const char* materials[] = {"QR", "RB", "QN", "Rp", "QBp"};
    int single = 0;
    for (const char* men : materials)
        for (int i = 0; i < 120; ++i) {
            TBenchPosition position;
            ASSERT_TRUE(SetUpRandomPosition(position, random, men, 4));
            TChessboard& b = position.Root();
            TMove defence{};
            const u8 code = FindOnlyBlackReplyAvoidingMateInOne(b, defence);
            if (code == OD_NONE) continue;  // may also stand for a reply the engine calls a draw
            const int plain = CountRepliesAvoidingMateInOne(b);
            // In check, "mated" also covers every reply running into a mate in one.
            if (code == OD_MATED) {
                EXPECT_TRUE(plain == 0 && b.BlackKingChecker >= 0) << FieldsText(b);
                continue;
            }
            ++single;
            EXPECT_EQ(plain, 1) << FieldsText(b);
        }
    EXPECT_GT(single, 5);
}

TEST(ChecksOnlyMate, EntryAndStepsStopAtTheirPlies)
{
    // Ra8 mates at once: the entry leaves mate in one to its callers at one ply, finds it as a
    // check without defence otherwise; the step's own mate-in-one test finds it at any depth.
    TFenBoard oneMove("6k1/5ppp/8/8/8/8/8/R5K1 w - -", 1);
    EXPECT_FALSE(SearchChecksOnlyMate(*oneMove, 7));
    EXPECT_TRUE(SearchChecksOnlyMateStep(*oneMove, 1));
    TFenBoard threePlies("6k1/5ppp/8/8/8/8/8/R5K1 w - -", 3);
    EXPECT_TRUE(SearchChecksOnlyMate(*threePlies, 7));
    // Even and spent depths end the search without a move.
    EXPECT_FALSE(SearchChecksOnlyMate(*threePlies, 0));
    EXPECT_FALSE(SearchChecksOnlyMate(*threePlies, 1));
}

// The plain counter in check against plain play: a king move or a capture of the checker always
// counts, any other reply only when White has no mate in one after it.
TEST(ChecksOnlyMate, CounterInCheckMatchesPlainPlay)
{
    std::mt19937 random(21433);
    const char* materials[] = {"QRn", "RBbp", "QNr", "RRnp", "QBpp"};
    int inCheck = 0, single = 0;
    for (const char* men : materials)
        for (int i = 0; i < 300; ++i) {
            TBenchPosition position;
            ASSERT_TRUE(SetUpRandomPosition(position, random, men, 4));
            TChessboard& b = position.Root();
            if (b.BlackKingChecker < 0) continue;
            ++inCheck;
            TMove defence{};
            const u8 code = FindOnlyBlackDefenceExceptToField(b, defence, -1);
            if (code == OD_NONE) continue;
            int plain = 0;
            for (const TMove& reply : ListLegalMoves(b)) {
                TChessboard* child = b.PlyStack->ChildSlot(b.PliesLeft);
                if (!MakeMoveAsChess(b, *child, reply)) continue;
                const bool direct = reply.From == b.BlackKingSquare() || reply.To == (u8)b.BlackKingChecker;
                if (direct || !HasMateInOneByPlay(*child)) ++plain;
            }
            if (code == OD_MATED) {
                EXPECT_EQ(plain, 0) << FieldsText(b);
                continue;
            }
            ++single;
            EXPECT_EQ(plain, 1) << FieldsText(b);
        }
    EXPECT_GT(inCheck, 50);
    EXPECT_GT(single, 3);
}

TEST(ChecksOnlyMate, DefenceCounterTable)
{
    // The black king on a8 has two free squares, a7 and b7.
    TFenBoard twoFree("k7/3N4/8/8/8/8/7Q/7K b - -", 4);
    TMove defence{};
    EXPECT_EQ(FindOnlyBlackDefenceExceptToField(*twoFree, defence, -1), OD_NONE);
    EXPECT_FALSE(FindOnlyBlackDefence(*twoFree, defence));
    defence = TMove{};
    EXPECT_EQ(FindOnlyBlackDefenceExceptToField(*twoFree, defence, (i8)Sq("a7")), OD_ONE);
    EXPECT_EQ(defence.To, Sq("b7"));
    EXPECT_EQ(FindOnlyBlackDefenceExceptToField(*twoFree, defence, (i8)Sq("b7")), OD_ONE);
    EXPECT_EQ(defence.To, Sq("a7"));

    // Checkmated: code 2 from the in-check counters, false from the boolean ones.
    TFenBoard mated("R5k1/5ppp/8/8/8/8/8/6K1 b - -", 2);
    EXPECT_EQ(FindOnlyBlackDefenceExceptToField(*mated, defence, -1), OD_MATED);
    EXPECT_EQ(FindOnlyBlackReplyAvoidingMateInOne(*mated, defence), OD_MATED);

}

} // namespace
