// Mate in one or a forcing check: against the mate in one at one ply, against exhaustive play at
// three, and on the positions that show what counts as forcing and what is recorded.
#include <cstring>

#include "search/probes/ForcingMateInOne.h"
#include "tests/search/BoardPredicateTestSupport.h"

namespace {

TEST(ForcingMateInOne, OnePlyLeftIsTheMateInOneQuestion)
{
    std::mt19937 random(172);
    const char* materials[] = {"Q", "R", "RB", "QNp", "RRpp", "BNp", "QRbn", "PPp"};
    int mates = 0;
    for (const char* men : materials)
        for (int i = 0; i < 200; ++i) {
            TBenchPosition position;
            ASSERT_TRUE(SetUpRandomPosition(position, random, men, 1));
            TChessboard& b = position.Root();
            const bool expected = b.HasWhiteMateInOne();
            mates += expected;
            ASSERT_EQ(HasWhiteMateInOneWithMakeMove(b), expected) << FieldsText(b);
            ASSERT_EQ(FindWhiteMateInOneVariant(b), expected) << FieldsText(b);
        }
    EXPECT_GT(mates, 30);
}

TEST(ForcingMateInOne, AForcingCheckIsAMateInTwo)
{
    std::mt19937 random(1721);
    const char* materials[] = {"QR", "RR", "QB", "QNp", "RRpp", "QBn"};
    int forcing = 0, withoutMate = 0;
    for (const char* men : materials)
        for (int i = 0; i < 60; ++i) {
            TBenchPosition position;
            ASSERT_TRUE(SetUpRandomPosition(position, random, men, 3));
            TChessboard& b = position.Root();
            if (!HasWhiteMateInOneWithMakeMove(b)) continue;
            ++forcing;
            EXPECT_TRUE(HasMateWithinByPlay(WithPlies(b, 5)->Root(), 2)) << FieldsText(b);
            ASSERT_TRUE(FindWhiteMateInOneVariant(b));
            const TMove m = b.PlyStack->SearchState.Data.MateInOneMove;
            // The recorded move is a check; when it does not mate, its checker cannot be taken.
            TChessboard* child = b.PlyStack->ChildSlot(b.PliesLeft);
            ASSERT_TRUE(MakeMoveAsChess(b, *child, m)) << FieldsText(b);
            ASSERT_GE(child->BlackKingChecker, 0) << FieldsText(b);
            const std::vector<TMove> replies = ListLegalMoves(*child);
            if (replies.empty()) continue;
            ++withoutMate;
            for (const TMove& r : replies) EXPECT_TRUE(r.To != m.To) << "the checker can be taken in " << FieldsText(b);
        }
    EXPECT_GT(forcing, 20);
    EXPECT_GT(withoutMate, 0);
}

// Asked on a board with no ply left (a trial of the edge test), the question is answered on local copies:
// the lowest slot of the ply stack, where an ancestor of the board may stand, is left untouched.
TEST(ForcingMateInOne, NoPlyLeftLeavesTheLowestSlotAlone)
{
    const struct {
        const char* Fen;
        bool Mate;
    } cases[] = {{"6k1/5ppp/8/8/8/8/8/R5K1 w - -", true}, {"6k1/5pp1/7p/8/8/8/8/R5K1 w - -", false}};
    for (const auto& c : cases) {
        TFenBoard board(c.Fen, 1);
        TChessboard& lowest = *board->PlyStack->ChildSlot(0);
        lowest = *board;
        const TChessboard before = lowest;
        TChessboard trial = *board;
        trial.PliesLeft = 0;
        trial.Parent = &lowest;
        EXPECT_EQ(HasWhiteMateInOneWithMakeMove(trial), c.Mate) << c.Fen;
        EXPECT_EQ(std::memcmp(&before, &lowest, sizeof before), 0) << c.Fen;
    }
}

TEST(ForcingMateInOne, MateInOneMoveKeptAfterAFalseAnswer)
{
    TFenBoard none("7k/8/8/8/8/8/8/6K1 w - -", 3);
    none->PlyStack->SearchState.Data.MateInOneMove = TMove{Sq("d1"), Sq("d8"), 0, 0};
    EXPECT_FALSE(FindWhiteMateInOneVariant(*none));
    EXPECT_EQ(none->PlyStack->SearchState.Data.MateInOneMove.To, Sq("d8"));
}

// The recording search tries a piece's move with the recording tester, which writes MateInOneMove and
// leaves FoundWhiteMove as it was; the plain search records nothing.
TEST(ForcingMateInOne, APieceMoveIsRecordedByItsTester)
{
    const TMove earlier{Sq("h1"), Sq("h2"), 0, 0};
    TFenBoard plain("6k1/5ppp/8/8/8/8/8/R5K1 w - -", 3);
    plain->PlyStack->SearchState.Data.FoundWhiteMove = earlier;
    EXPECT_TRUE(HasWhiteMateInOneWithMakeMove(*plain));
    EXPECT_EQ(plain->PlyStack->SearchState.Data.FoundWhiteMove.To, Sq("h2"));

    TFenBoard recorded("6k1/5ppp/8/8/8/8/8/R5K1 w - -", 3);
    recorded->PlyStack->SearchState.Data.FoundWhiteMove = earlier;
    ASSERT_TRUE(FindWhiteMateInOneVariant(*recorded));
    const TSearchStateData& d = recorded->PlyStack->SearchState.Data;
    EXPECT_EQ(d.MateInOneMove.From, Sq("a1"));
    EXPECT_EQ(d.MateInOneMove.To, Sq("a8"));
    EXPECT_EQ(d.FoundWhiteMove.From, Sq("h1"));
    EXPECT_EQ(d.FoundWhiteMove.To, Sq("h2"));
}

// The candidates come in the mate in one's order: of two promotion captures that both mate, the one
// towards the a-file is tried and recorded first (e7xd8=N, not e7xf8=N); the push is blocked by the
// knight e8 and the rook a7 holds the seventh rank.
TEST(ForcingMateInOne, CandidatesInTheOrderOfTheMateInOne)
{
    TFenBoard b("3bnb2/R3P3/3pkp2/3ppp2/8/8/8/7K w - -", 3);
    ASSERT_TRUE(b->HasWhiteMateInOne());
    ASSERT_TRUE(FindWhiteMateInOneVariant(*b));
    const TMove& m = b->PlyStack->SearchState.Data.MateInOneMove;
    EXPECT_EQ(m.From, Sq("e7"));
    EXPECT_EQ(m.To, Sq("d8"));
    EXPECT_EQ(m.PromotionType(), FT_KNIGHT);
}

} // namespace
