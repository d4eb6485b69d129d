// White pawn promotion tests: the immediate promotion and the capture lists against legal play on
// sampled positions, and a table of positions for the race judgements.
#include "search/boardfacts/PromotionRaces.h"
#include "search/boardtests/WhitePromotionTests.h"
#include "tests/search/PredicateTestSupport.h"

namespace {

// White promotes to a queen now and no legal Black move then takes on the promotion square.
bool HasSafePromotionByPlay(TChessboard& b)
{
    for (const TMove& m : ListLegalMoves(b)) {
        if (m.PromotionType() != FT_QUEEN) continue;
        TChessboard* child = b.PlyStack->ChildSlot(b.PliesLeft);
        if (!MakeMoveAsChess(b, *child, m)) continue;
        bool taken = false;
        for (const TMove& reply : ListLegalMoves(*child)) taken |= reply.To == m.To;
        if (!taken) return true;
    }
    return false;
}

int CountWhitePawns(const TChessboard& b, int rank)
{
    int n = 0;
    for (int f = 0; f < 8; ++f) n += b.Fields[MakeSquare(f, rank)] == WPAWN;
    return n;
}

// Positions whose only white pawn stands on the 7th rank, White out of check: the predicate's
// promotions are the ones that play shows to be safe (the two-pawn capture, the 6th-rank lines and
// the running-pawn answer in check are shown by the table).
TEST(WhitePromotion, SafePromotionAgreesWithPlay)
{
    TPositionSampler sampler(1621, 10);
    int promoted = 0, checked = 0;
    while (checked < 400) {
        const bool whiteToMove = checked % 2 == 0;
        TFenBoard board(sampler.NextFen(whiteToMove, false), whiteToMove ? 5 : 6);
        TChessboard& b = *board;
        if (b.WhitePawns != 1 || CountWhitePawns(b, 6) != 1) continue;
        ++checked;
        const bool answer = CanWhitePromotePawnSafely(b);
        promoted += answer;
        if (!answer) continue;
        if (whiteToMove) {
            EXPECT_TRUE(HasSafePromotionByPlay(b)) << FieldsText(b);
        } else {
            bool everyReply = true;
            ForEachLegalMove(b, [&](const TMove&, TChessboard& child) {
                // In check White's answer comes from the running-pawn rule, which play does not decide.
                if (child.WhiteKingChecker < 0 && CountWhitePawns(child, 6) == 1 && !HasSafePromotionByPlay(child)) everyReply = false;
            });
            EXPECT_TRUE(everyReply) << FieldsText(b);
        }
    }
    EXPECT_GT(promoted, 10);
}

TEST(WhitePromotion, TableOfPromotionLines)
{
    struct TCase {
        const char* Fen;
        int Plies;
        bool Safely, NoCheckTest;
    } cases[] = {
        {"6nr/6P1/8/8/8/8/8/K5k1 w - -", 5, true, true},              // g7xh8, nothing covers h8
        {"6nr/6Pk/8/8/8/8/8/K7 w - -", 5, false, false},              // the king on h7 takes back
        {"6nr/6Pk/8/8/8/2B5/8/K7 w - -", 5, true, true},              // the bishop behind g7 covers h8
        {"6rn/6P1/6K1/8/8/8/8/4k3 w - -", 5, false, false},           // g7 is pinned along the g-file
        {"6r1/4nP1P/8/8/8/8/8/K3k3 w - -", 5, true, true},            // two pawns against one guard of g8
        {"6r1/4nP1P/4b3/8/8/8/8/K3k3 w - -", 5, false, false},        // two guards of g8
        {"8/8/4P3/8/8/8/8/K5k1 w - -", 1, false, false},              // no time for two moves
        {"8/8/4P3/8/8/8/8/K5k1 w - -", 5, true, true},                // e7 and e8 out of Black's reach
        {"8/8/4P3/8/8/K3n3/8/6k1 w - -", 5, false, true},             // after e7 the knight checks on c2
        {"7k/5Q2/8/8/8/8/1P6/K7 b - -", 6, false, false},             // stalemate: no reply accepted
        {"6k1/8/8/8/8/8/8/K7 w - -", 5, false, false},                // no white pawn
        {"3k4/7R/4P3/1B6/8/8/K7/8 w - -", 5, true, true},             // the king beside e8 cannot stop e7-e8
        {"3k4/7R/4P3/1B6/8/8/K7/4r3 w - -", 5, false, false},         // ... but the rook behind the pawn can
    };
    for (const TCase& c : cases) {
        TFenBoard board(c.Fen, c.Plies);
        EXPECT_EQ(CanWhitePromotePawnSafely(*board), c.Safely) << c.Fen;
        EXPECT_EQ(CanWhitePromotePawnSafelyNoCheckTest(*board), c.NoCheckTest) << c.Fen;
    }
    TFenBoard pinned("6rn/6P1/6K1/8/8/8/8/4k3 w - -", 5);
    EXPECT_FALSE(IsWhitePromotionSquareSafe(*pinned, 6, 6, 7, 7));
}

TEST(WhitePromotion, CheckedPromotionTakesTheChecker)
{
    TFenBoard knightChecks("6n1/7P/5K2/8/8/8/8/6k1 w - -", 5);   // the knight on g8 gives check
    ASSERT_GE(knightChecks->WhiteKingChecker, 0);
    EXPECT_TRUE(CanWhitePromotePawnSafely(*knightChecks));
    TFenBoard farChecker("8/7P/8/4n3/6K1/8/8/k7 w - -", 5);   // a checker on e5: only the running-pawn rule may answer
    ASSERT_GE(farChecker->WhiteKingChecker, 0);
    EXPECT_EQ(CanWhitePromotePawnSafely(*farChecker), HasRunningWhitePawnOnSeventhRank(*farChecker));
}

TEST(WhitePromotion, CaptureListsAgainstLegalMoves)
{
    TPositionSampler sampler(1622, 12);
    int listed = 0;
    for (int i = 0; i < 300; ++i) {
        const bool whiteToMove = i % 2 == 0;
        TFenBoard board(sampler.NextFen(whiteToMove, false), whiteToMove ? 5 : 6);
        TChessboard& b = *board;
        const std::vector<TMove> legal = ListLegalMoves(b);
        for (int target = 0; target < 64; ++target) {
            const u8 code = b.Fields[target];
            if (whiteToMove ? !(IsBlackFigure(code) && code != BKING) : !(IsWhiteFigure(code) && code != WKING)) continue;
            TMove out[17];
            const u8 n = whiteToMove ? ListWhiteCapturesOnField(b, target, out) : ListBlackRecapturesOnField(b, target, out);
            listed += n;
            std::vector<TMove> expected;
            const u8 king = whiteToMove ? WKING : BKING;
            for (const TMove& m : legal)
                if (m.To == target && b.Fields[m.From] != king && (m.PromotionType() == 0 || m.PromotionType() == FT_KNIGHT))
                    expected.push_back(m);
            std::vector<TMove> got(out, out + n);
            EXPECT_TRUE(SameMoveSet(got, expected)) << FieldsText(b) << " on " << SquareName(target) << ": " << MovesText(got) << "/ "
                                                    << MovesText(expected);
        }
    }
    EXPECT_GT(listed, 50);
    TFenBoard promotion("7r/6P1/8/8/8/8/8/K5k1 w - -", 5);
    TMove out[17];
    ASSERT_EQ(ListWhiteCapturesOnField(*promotion, Sq("h8"), out), 1);
    EXPECT_EQ(out[0].From, Sq("g7"));
    EXPECT_EQ(out[0].Promotion, FT_KNIGHT);
}

TEST(WhitePromotion, RacesAndPawnSquares)
{
    TFenBoard twoPawns("8/8/8/8/8/8/PP6/K6k w - -", 9);
    EXPECT_EQ(FindLastWhitePawnSquare(*twoPawns), Sq("b2"));
    TFenBoard none("8/8/8/8/8/8/8/K6k w - -", 9);
    EXPECT_EQ(FindLastWhitePawnSquare(*none), NoSquare);
    EXPECT_EQ(HasUnstoppableWhitePawn(*none, nullptr), 0);

    // The black king four files away from a pawn on a6 that needs two moves: out of reach.
    TFenBoard far("8/8/P7/8/4k3/8/8/K7 w - -", 9);
    EXPECT_TRUE(IsWhitePawnUnstoppable(*far, Sq("a6")));
    u8 flag = 7;
    EXPECT_EQ(HasUnstoppableWhitePawn(*far, &flag), 1);
    EXPECT_EQ(flag, 0);
    EXPECT_TRUE(HasWhitePawnInReachOfPromotion(*far));
    // A black rook that is free stops every race.
    TFenBoard rook("7r/8/P7/8/4k3/8/8/K7 w - -", 9);
    EXPECT_FALSE(IsWhitePawnUnstoppable(*rook, Sq("a6")));
    EXPECT_FALSE(HasWhitePawnInReachOfPromotion(*rook));
    // The black king in front of the pawn.
    TFenBoard blocked("k7/8/P7/8/8/8/8/7K w - -", 9);
    EXPECT_FALSE(IsWhitePawnUnstoppable(*blocked, Sq("a6")));
    // A 7th-rank pawn with its square ahead free and not covered by Black.
    TFenBoard seventh("8/P7/8/8/8/8/8/K5k1 w - -", 3);
    EXPECT_TRUE(IsWhitePawnUnstoppable(*seventh, Sq("a7")));
    // One officer less: the rook no longer counts, and the king race decides.
    EXPECT_TRUE(IsWhitePawnUnstoppableWithOneOfficerLess(*rook, Sq("a6")));
}

TEST(WhitePromotion, PromotionSquareSafety)
{
    TFenBoard open("8/6P1/8/8/8/8/8/K3k3 w - -", 5);
    EXPECT_TRUE(IsWhitePromotionSquareSafe(*open, 6, 6, 6, 7));
    TFenBoard covered("3r4/6P1/8/8/8/8/8/K3k3 w - -", 5);   // the rook on d8 covers g8
    EXPECT_FALSE(IsWhitePromotionSquareSafe(*covered, 6, 6, 6, 7));
    // A line check: g8 on the black king's rank with an open line.
    TFenBoard rankCheck("2k5/6P1/8/8/8/8/8/K7 w - -", 5);
    EXPECT_TRUE(IsWhitePromotionWithLineCheckSafe(*rankCheck, 6, 6, 6, 7));
    TFenBoard blockedLine("2k1n3/6P1/8/8/8/8/8/K7 w - -", 5);
    EXPECT_FALSE(IsWhitePromotionWithLineCheckSafe(*blockedLine, 6, 6, 6, 7));
    TFenBoard offLine("8/6P1/8/8/1k6/8/8/K7 w - -", 5);
    EXPECT_FALSE(IsWhitePromotionWithLineCheckSafe(*offLine, 6, 6, 6, 7));
}

// The race as if Black had one free officer less: the king race when no black officer is left free, the
// material rules after it.
TEST(WhitePromotion, OnePawnRunsThroughWithOneOfficerLess)
{
    struct TCase {
        const char* Fen;
        const char* Pawn;
        int Plies;
        bool Runs;
        const char* What;
    } cases[] = {
        {"k7/7P/8/8/8/8/8/K7 w - -", "h7", 1, true, "h8 empty and not attacked: promotes at once"},
        {"r7/7P/2k5/8/8/8/8/K7 w - -", "h7", 5, true, "the rook a8 counts as gone, the black king below the pawn"},
        {"r7/7P/2k5/6K1/8/8/8/6N1 w - -", "h7", 5, true, "the rook counts as gone, the black king below"},
        {"4k3/8/8/3P4/8/8/b7/3K3R w - -", "d5", 9, false, "the white king four steps away, then the black bishop holds"},
        {"4k3/8/8/3P4/8/8/b7/3K3R w - -", "d5", 7, false, "the black bishop holds"},
        {"k7/8/8/3P4/8/8/b7/3K3R w - -", "d5", 7, false, "the white king too far for seven plies, then the bishop"},
        {"k7/8/8/3P4/8/8/b2K4/7R w - -", "d5", 5, false, "three steps are too many for five plies, then the bishop"},
        {"k6K/8/8/3P4/8/8/b7/7R w - -", "d5", 5, false, "the white king too far away, and a black bishop"},
        {"k7/8/8/3P4/8/8/n6n/3K3R w - -", "d5", 9, false, "two black knights"},
        {"k7/8/4p3/8/3P4/8/8/3K1N1R w - -", "d4", 9, false, "a black pawn in the way: the pawn too far back for nine plies"},
        {"k7/8/4p3/8/3P4/8/8/3K1N2 w - -", "d4", 9, false, "a black pawn in the way, one white knight"},
        {"k7/8/4p3/8/3P4/8/8/1B1K4 w - -", "d4", 9, false, "a black pawn in the way: too far back for nine plies"},
        {"k7/8/4p3/8/3P4/8/8/2BK4 w - -", "d4", 9, false, "a black pawn in the way off the bishop's colour"},
        {"k7/8/8/8/8/8/3P4/3K3R w - -", "d2", 3, false, "too far back for three plies"},
        {"k7/8/8/8/8/8/3P4/3K3R w - -", "d2", 9, false, "the king race lost, and too far back for nine plies"},
        {"k7/8/3P4/8/8/8/8/7K w - -", "d6", 9, true, "no king race without a white officer; a free path, far enough up"},
        {"k7/8/4p3/3P4/8/8/8/3K1N1R w - -", "d5", 21, true, "a black pawn in the way, two white officers and plies enough"},
    };
    for (const TCase& c : cases) {
        TFenBoard b(c.Fen, c.Plies);
        const int pawn = MakeSquare(c.Pawn[0] - 'a', c.Pawn[1] - '1');
        EXPECT_EQ(IsWhitePawnUnstoppableWithOneOfficerLess(*b, pawn), c.Runs) << c.What;
    }
}

}  // namespace
