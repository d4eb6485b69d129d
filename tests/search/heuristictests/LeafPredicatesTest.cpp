// The leaf predicates of the quick mate tests, by tables of hand positions at the rules' edges: room of
// the black sliders, safe black moves and the classification of few black moves (also under their other
// names), the black king's path, the pawn tests and the queen's line tests.
#include <random>
#include <set>
#include <string>

#include "search/boardfacts/AttackAndReach.h"
#include "search/boardfacts/BlackFigureRoom.h"
#include "search/kingwalks/BlackKingPathSearch.h"
#include "search/kingwalks/LineAndSquareTests.h"
#include "search/boardtests/PositionTestPawnTests.h"
#include "search/quickmates/SafeBlackMoves.h"
#include "search/boardfacts/BlackFigureMobility.h"
#include "search/quickmates/FiguresWithSafeMoves.h"
#include "search/probes/SafeWhiteCheckList.h"
#include "tests/search/PredicateTestSupport.h"
#include "tests/search/SearchTestSupport.h"
#include "tests/support/PlayAnswers.h"
#include "tests/support/RandomPositions.h"
#include "tests/support/TestBoards.h"

namespace {

struct TRoomCase {
    const char* Fen;
    const char* Figure;
    bool Room;
    const char* What;
};

const TRoomCase kRoomCases[] = {
    {"8/7k/8/8/4K3/8/pp6/r1n5 b - -", "a1", false, "rook in the corner, b1 free, a2 c1 b2 black"},
    {"8/7k/8/8/4K3/8/p7/r1n5 b - -", "a1", true, "the turn b1-b2 counts"},
    {"8/7k/8/8/3r4/8/8/K7 b - -", "d4", true, "two free neighbours"},
    {"8/7k/8/8/4K3/8/pp6/rNn5 b - -", "a1", false, "only a white knight beside, nothing free beyond"},
    {"8/7k/8/8/4K3/8/pp6/rN6 b - -", "a1", true, "the field beyond the white knight is free"},
    {"8/8/8/4B3/3b4/2k5/8/K7 b - -", "d4", true, "pinned bishop: takes the pinner, goes on along the line"},
    {"8/8/5p2/4B3/3b4/2k5/8/K7 b - -", "d4", false, "pinned bishop: the line beyond the pinner is blocked"},
    {"k7/r7/R7/p7/8/8/8/4K3 b - -", "a7", false, "rook pinned on the a-file: sideways steps refused"},
    {"4k3/r7/R7/p7/8/8/8/4K3 b - -", "a7", true, "the same rook unpinned"},
    {"6nr/7n/8/8/8/8/8/k3K3 b - -", "h8", false, "cornered rook"},
    {"6nq/6nn/8/8/8/8/8/k3K3 b - -", "h8", false, "cornered queen"},
    {"6nq/6n1/8/8/8/8/8/k3K3 b - -", "h8", true, "queen with h7 then h6"},
    {"6nq/6nn/8/8/8/8/8/k3K2R b - -", "h8", false, "queen with no free neighbour (a white rook behind)"},
};

TEST(LeafPredicates, BlackFigureRoom)
{
    for (const TRoomCase& c : kRoomCases) {
        TFenBoard b(c.Fen, 6);
        const int sq = Sq(c.Figure), f = SquareFile(sq), r = SquareRank(sq);
        bool room = false;
        switch (b->Fields[sq]) {
        case BROOK: room = CanBlackRookReachTwoFields(*b, f, r); break;
        case BBISHOP: room = CanBlackBishopReachTwoFields(*b, f, r); break;
        case BQUEEN: room = CanBlackQueenReachTwoFields(*b, f, r); break;
        default: ADD_FAILURE() << c.What << ": no black slider on " << c.Figure;
        }
        EXPECT_EQ(room, c.Room) << c.What;
        // The mobility test answers for sliders by their room.
        EXPECT_EQ(IsBlackFigureMobile(*b, f, r), c.Room) << c.What;
    }
}

// A slider with room always has a legal move; one without room may still have one only along a longer
// line, never a second field by single steps. Sampled against the legal moves.
TEST(LeafPredicates, RoomImpliesLegalMove)
{
    std::mt19937 random(9220);
    const char* materials[] = {"rbqNBP", "rrPPb", "qbnNRB", "rpppB"};
    for (const char* men : materials)
        for (int i = 0; i < 80; ++i) {
            TBenchPosition position;
            ASSERT_TRUE(SetUpRandomPosition(position, random, men, 6));
            TChessboard& b = position.Root();
            if (b.BlackKingChecker >= 0) continue;
            const std::vector<TMove> legal = ListLegalMoves(b);
            for (int sq = 0; sq < 64; ++sq) {
                const u8 code = b.Fields[sq];
                if (code != BROOK && code != BBISHOP && code != BQUEEN) continue;
                const bool moves = std::any_of(legal.begin(), legal.end(), [&](const TMove& m) { return m.From == sq; });
                if (IsBlackFigureMobile(b, SquareFile(sq), SquareRank(sq))) EXPECT_TRUE(moves) << FieldsText(b) << " " << sq;
            }
        }
}

TEST(LeafPredicates, GenerateBlackMovesToFieldHoldsEveryLegalMove)
{
    std::mt19937 random(7176);
    const char* materials[] = {"QRrbnpp", "RBqrnpP", "QNbbppp", "RRqnpPP"};
    for (const char* men : materials)
        for (int i = 0; i < 60; ++i) {
            TBenchPosition position;
            ASSERT_TRUE(SetUpRandomPosition(position, random, men, 6));
            TChessboard& b = position.Root();
            const std::vector<TMove> legal = ListLegalMoves(b);
            for (int s = 0; s < 64; ++s) {
                TMove out[64];
                const u8 n = GenerateBlackMovesToField(b, s, out);
                for (int k = 0; k < n; ++k) {
                    EXPECT_EQ(out[k].To, s);
                    EXPECT_TRUE(IsBlackFigure(b.Fields[out[k].From])) << FieldsText(b);
                }
                for (const TMove& m : legal) {
                    if (m.To != s) continue;
                    const bool listed = std::any_of(out, out + n, [&](const TMove& g) {
                        // A push to the first rank is listed once (as a queen), captures with every promotion.
                        const bool push = SquareFile(m.From) == SquareFile(m.To);
                        return g.From == m.From && (g.PromotionType() == m.PromotionType() || m.PromotionType() == 0 || push);
                    });
                    EXPECT_TRUE(listed) << FieldsText(b) << " " << LongAlgebraic(m);
                }
            }
        }
}

TEST(LeafPredicates, GenerateBlackMovesToFieldInDoubleCheckListsOnlyTheKing)
{
    // Rook e1 and bishop b5 both check the king on e8.
    TFenBoard b("4k3/8/8/1B6/8/8/8/4R1K1 b - -", 6);
    ASSERT_EQ(b->BlackKingChecker, 64);
    TMove out[16];
    EXPECT_EQ(GenerateBlackMovesToField(*b, Sq("d8"), out), 1);
    EXPECT_EQ(out[0].From, Sq("e8"));
    EXPECT_EQ(GenerateBlackMovesToField(*b, Sq("e7"), out), 1);  // between the rook and the king, yet only the king
}

struct TClassifyCase {
    const char* Fen;
    u8 Code;
    const char* What;
};

const TClassifyCase kClassifyCases[] = {
    {"k7/1Q6/1K6/8/8/8/8/8 b - -", 1, "mate"},
    {"k7/2Q5/1K6/8/8/8/8/8 b - -", 0, "stalemate"},
    {"7k/8/6K1/8/8/8/8/R7 b - -", 1, "a single king move"},
    {"7k/5Q2/8/p1p5/8/8/8/K7 b - -", 2, "two pawn pushes, the king on the edge without a flight field"},
    {"7k/5Q2/8/p1p1p3/8/8/8/K7 b - -", 0, "three moves"},
};

// The classification of few black moves is one routine under two names.
TEST(LeafPredicates, ClassifyFewBlackMoves)
{
    for (const TClassifyCase& c : kClassifyCases) {
        TFenBoard b(c.Fen, 6);
        EXPECT_EQ(ClassifyBlackMobility(*b), c.Code) << c.What;
    }
}

TEST(LeafPredicates, SafeBlackMoves)
{
    // The black rook takes White's last rook: White can no longer mate, so the capture is safe.
    TFenBoard lastRook("k7/8/8/8/8/8/8/r3R2K b - -", 6);
    EXPECT_TRUE(HasBlackFigureSafeMoveWithExceptions(*lastRook, Sq("a1"), true));
    // Captures only: a pawn with pushes alone has no safe move; with the plain rule it has.
    TFenBoard pushes("k7/8/8/3p4/8/8/8/4K2R b - -", 6);
    EXPECT_FALSE(HasBlackFigureSafeMoveWithExceptions(*pushes, Sq("d5"), true));
    EXPECT_TRUE(HasBlackFigureSafeMoveWithExceptions(*pushes, Sq("d5"), false));
    // The other name of the variant: a pawn move that leaves the pawn hanging is not refused for that.
    TFenBoard hanging("k7/8/8/8/3p4/8/2P5/4K2R b - -", 6);
    EXPECT_TRUE(HasSafeMoveOfBlackFigure(*hanging, Sq("d4"), 0));
    // White without a legal move has no safe confining move.
    TFenBoard stalemated("7k/8/8/8/8/8/5q2/7K w - -", 5);
    EXPECT_TRUE(HasWhiteNoSafeConfiningMove(*stalemated));
    // Ra2 keeps the king boxed in (its one step walks into Ra8 mate) and risks nothing.
    TFenBoard quiet("7k/8/6K1/8/8/8/8/R7 w - -", 5);
    EXPECT_FALSE(HasWhiteNoSafeConfiningMove(*quiet));
}

TEST(LeafPredicates, BlackReplyPassingProbe)
{
    struct TCase {
        const char* Fen;
        bool Passes;
        const char* What;
    } cases[] = {
        {"k7/8/8/8/8/8/8/r3R2K b - -", true, "taking the last rook ends White's chances"},
        {"k7/1Q6/1K6/8/8/8/8/8 b - -", false, "no reply at all"},
        {"7k/8/6K1/8/8/8/8/R7 b - -", false, "Kg8, the only reply, allows Ra8 mate at once (the mate-in-one pre-test)"},
        {"7k/8/8/5K2/8/8/8/R7 b - -", true, "Kg7 escapes every short mate"},
        {"7k/8/5K2/8/8/8/8/R7 b - -", false, "Kg8 allows Ra8 mate, Kh7 the mate in two 1.Rg1 and 2.Rh1"},
    };
    for (const TCase& c : cases) {
        TSearchProblem p;  // the probe's searches read the problem of the board
        std::string error;
        ASSERT_TRUE(p.SetUp(c.Fen, 3, error)) << c.Fen << ": " << error;
        EXPECT_EQ(HasBlackReplyPassingProbe(p.Root()), c.Passes) << c.What;
    }
}

// The excused loss: the rook goes to a field where White could take it, but every white answer either
// lets the king out of a mate in one or loses material. The plain test refuses it, the test with the
// exceptions keeps it; a move allowing mate in one is refused by both.
TEST(LeafPredicates, SafeMoveExceptionsNeverKeepAMateInOne)
{
    std::mt19937 random(9221);
    const char* materials[] = {"QRrb", "RRqn", "QBrp", "RNrbp"};
    for (const char* men : materials)
        for (int i = 0; i < 60; ++i) {
            TBenchPosition position;
            ASSERT_TRUE(SetUpRandomPosition(position, random, men, 6));
            TChessboard& b = position.Root();
            for (int sq = 0; sq < 64; ++sq) {
                if (!IsBlackFigure(b.Fields[sq])) continue;
                const bool plain = HasBlackFigureSafeMove(b, sq, false);
                const bool excused = HasBlackFigureSafeMoveWithExceptions(b, sq, false);
                // The exceptions only add moves.
                if (plain) EXPECT_TRUE(excused) << FieldsText(b) << " " << sq;
                if (!excused) continue;
                // Some legal move of the figure avoids mate in one (or ends White's chances).
                bool avoids = false;
                ForEachLegalMove(b, [&](const TMove& m, TChessboard& child) {
                    if (m.From == sq && !HasMateInOneByPlay(child)) avoids = true;
                });
                EXPECT_TRUE(avoids) << FieldsText(b) << " " << sq;
            }
        }
}

TEST(LeafPredicates, BlackKingPath)
{
    TFenBoard next("8/8/4p3/4k3/8/8/8/K7 b - -", 6);
    EXPECT_EQ(FindBlackKingPathToField(*next, Sq("e5"), Sq("e6")), 1) << "a start next to the target still takes a step";

    TFenBoard fenced("7R/p7/7R/8/8/8/8/KR2k3 b - -", 6);
    EXPECT_EQ(FindBlackKingPathToField(*fenced, Sq("e1"), Sq("a7")), 255);

    TFenBoard open("8/4p3/8/8/8/8/8/K3k3 b - -", 6);
    u8 path[64];
    const u8 steps = FindBlackKingPathToField(*open, Sq("e1"), Sq("e7"), path);
    ASSERT_EQ(steps, 5);
    EXPECT_EQ(path[0], Sq("e1"));
    for (int i = 1; i <= steps; ++i) {
        EXPECT_EQ(KingDistance(SquareFile(path[i - 1]), SquareRank(path[i - 1]), SquareFile(path[i]), SquareRank(path[i])), 1);
        for (int j = 0; j < i - 1; ++j)
            EXPECT_GE(KingDistance(SquareFile(path[j]), SquareRank(path[j]), SquareFile(path[i]), SquareRank(path[i])), 2)
                << "a shorter way existed";
    }
    EXPECT_EQ(KingDistance(SquareFile(path[steps]), SquareRank(path[steps]), 4, 6), 1);

    // A white rook on the sixth rank, defended by its king: the rank cannot be crossed.
    TFenBoard cut("8/4p3/R7/K7/8/8/8/4k3 b - -", 6);
    EXPECT_EQ(FindBlackKingPathToField(*cut, Sq("e1"), Sq("e7")), 255) << "the sixth rank is cut";
}

struct TStoppedCase {
    const char* Fen;
    const char* Pawn;
    bool Stopped;
    const char* What;
};

const TStoppedCase kStoppedCases[] = {
    {"4k3/8/8/8/8/8/4p3/K7 b - -", "e2", false, "free run"},
    {"4k3/8/8/8/8/8/4p3/K3n3 b - -", "e2", true, "own knight in front"},
    {"4k3/8/8/8/8/8/4p3/4K3 b - -", "e2", true, "the white king in front"},
    {"4k3/8/8/8/8/8/4p3/K3R3 b - -", "e2", false, "a white rook in front does not stop it"},
    {"4k3/8/8/8/8/3p4/2Nn4/K7 b - -", "d3", false, "taking on c2 gets through"},
    {"4k3/8/8/8/8/3p4/2Nn4/K1n5 b - -", "d3", true, "stopped on its file and after taking on c2"},
};

TEST(LeafPredicates, PawnTests)
{
    for (const TStoppedCase& c : kStoppedCases) {
        TFenBoard b(c.Fen, 6);
        const int sq = Sq(c.Pawn);
        EXPECT_EQ(IsBlackPawnStopped(*b, SquareFile(sq), SquareRank(sq)), c.Stopped) << c.What;
    }
    TFenBoard empty("4k3/8/8/8/8/8/8/K7 b - -", 6);
    EXPECT_FALSE(IsBlackPawnStopped(*empty, 4, 0));

    TFenBoard inTime("4k3/8/8/4P3/8/8/8/RN2K3 w - -", 5);
    EXPECT_TRUE(CanWhitePawnPromoteInTime(*inTime));
    TFenBoard late("4k3/8/8/4P3/8/8/8/RN2K3 w - -", 3);
    EXPECT_FALSE(CanWhitePawnPromoteInTime(*late));
    TFenBoard oneOfficer("4k3/8/8/4P3/8/8/8/R3K3 w - -", 5);
    EXPECT_FALSE(CanWhitePawnPromoteInTime(*oneOfficer));

    TFenBoard rook("r7/6P1/8/8/8/8/8/k3K3 b - -", 6);
    EXPECT_TRUE(DoesBlackMoveAbandonPromotionGuard(*rook, TMove{(u8)Sq("a8"), (u8)Sq("a5"), 0, 0}, Sq("g7")));
    EXPECT_FALSE(DoesBlackMoveAbandonPromotionGuard(*rook, TMove{(u8)Sq("a8"), (u8)Sq("c8"), 0, 0}, Sq("g7")));
    TFenBoard knight("8/4n1P1/8/8/8/8/8/k3K3 b - -", 6);
    EXPECT_TRUE(DoesBlackMoveAbandonPromotionGuard(*knight, TMove{(u8)Sq("e7"), (u8)Sq("c6"), 0, 0}, Sq("g7")));
    TFenBoard twoGuards("r7/4n1P1/8/8/8/8/8/k3K3 b - -", 6);
    EXPECT_FALSE(DoesBlackMoveAbandonPromotionGuard(*twoGuards, TMove{(u8)Sq("e7"), (u8)Sq("c6"), 0, 0}, Sq("g7")));
}

struct TPromotionCase {
    const char* Fen;
    const char* Pawn;
    const char* Target;
    bool Safe;
    u8 Margin;
    const char* What;
};

const TPromotionCase kPromotionCases[] = {
    {"7k/8/8/8/8/8/p7/7K b - -", "a2", "a1", true, 8, "nobody takes the new queen"},
    {"r6k/8/8/8/8/8/pK6/8 b - -", "a2", "a1", true, 8, "next to the white king, defended by the rook a8"},
    {"7k/8/8/8/8/8/pK6/8 b - -", "a2", "a1", false, 0, "next to the white king, undefended"},
    {"6k1/8/8/8/8/1n4K1/p7/7R b - -", "a2", "a1", true, 4, "one white rook takes, the knight retakes"},
    {"7k/8/8/8/8/1n4K1/p7/7R b - -", "a2", "a1", false, 0, "in check from a field other than a1"},
    {"8/8/8/8/8/1k6/1p6/NR5K b - -", "b2", "a1", false, 0, "the pinned pawn would leave its file"},
};

// The promotion gain of a black pawn, known by both names, one routine.
TEST(LeafPredicates, BlackPromotionGain)
{
    for (const TPromotionCase& c : kPromotionCases) {
        TFenBoard b(c.Fen, 6);
        const int p = Sq(c.Pawn), t = Sq(c.Target);
        const TPawnMoveGain g = EvaluateBlackPawnMoveGain(*b, SquareFile(p), SquareRank(p), SquareFile(t), SquareRank(t));
        EXPECT_EQ(g.Worthwhile, c.Safe) << c.What;
        EXPECT_EQ(g.Gain, c.Margin) << c.What;
    }
}

struct TQueenLineCase {
    const char* Fen;
    const char* Target;
    bool File;  // the file member, else the rank member
    bool Takes;
    const char* What;
};

const TQueenLineCase kQueenLineCases[] = {
    {"k7/8/8/8/4N3/8/8/K3Q3 w - -", "e7", true, true, "one white figure between"},
    {"k7/8/8/8/8/8/8/K3Q3 w - -", "e7", true, false, "nothing between: already there"},
    {"k7/8/8/8/4p3/8/8/K3Q3 w - -", "e7", true, true, "an undefended black pawn between"},
    {"k7/8/8/3p4/4p3/8/8/K3Q3 w - -", "e7", true, false, "a defended black pawn between"},
    {"1k6/7r/8/8/8/Q7/8/4K3 w - -", "e7", true, true, "the straight corner e3, the target itself attacked"},
    {"k7/8/8/8/8/8/1QP5/K7 w - -", "e8", true, true, "the diagonal corner e5"},
    {"8/8/8/5k2/8/8/1QP5/K7 w - -", "e8", true, false, "the diagonal corner covered by the black king alone"},
    {"k7/8/8/8/8/8/1QP5/K7 w - -", "h5", false, true, "the rank member: corner b5 straight up"},
};

TEST(LeafPredicates, QueenLineTests)
{
    for (const TQueenLineCase& c : kQueenLineCases) {
        TFenBoard b(c.Fen, 5);
        int queen = -1;
        for (int sq = 0; sq < 64; ++sq)
            if (b->Fields[sq] == WQUEEN) queen = sq;
        const int t = Sq(c.Target);
        const bool takes = c.File ? CanWhiteQueenTakeFileToField(*b, SquareFile(t), SquareRank(t), queen)
                                  : CanWhiteQueenTakeRankToField(*b, SquareFile(t), SquareRank(t), queen);
        EXPECT_EQ(takes, c.Takes) << c.What;
    }
}

TEST(LeafPredicates, LineObstacleCostLeavesBothEndsOut)
{
    struct TCase {
        const char* Fen;
        const char* From;
        const char* To;
        u8 Cost;
    } cases[] = {
        {"7k/8/8/8/8/8/8/R3K3 w - -", "a1", "a8", 0},         // empty line (the rook on the from end is left out)
        {"7k/8/8/8/n7/8/8/R3K3 w - -", "a1", "a8", 1},        // an undefended black knight
        {"7k/8/1p6/n7/8/8/8/R3K3 w - -", "a1", "a8", 8},      // a defended black knight
        {"7k/8/p7/P7/8/8/8/R3K3 w - -", "a1", "a8", 8 + 1},   // a blocked white pawn and the pawn in front
        {"7k/8/pp6/P7/8/8/8/R3K3 w - -", "a1", "a8", 1 + 1},  // the pawn can take on b6
    };
    for (const TCase& c : cases) {
        TFenBoard b(c.Fen, 5);
        const int from = Sq(c.From), to = Sq(c.To);
        EXPECT_EQ(GetLineObstacleCost(*b, SquareFile(from), SquareRank(from), SquareFile(to), SquareRank(to)), c.Cost) << c.Fen;
    }
}

// The king may take a field next to it only where White would not attack it once the king stands there:
// a field behind the king on a white slider's line stays attacked after the king has moved onto it.
TEST(LeafPredicates, BlackCoverOfAField)
{
    struct TCase {
        const char* Fen;
        const char* Field;
        bool Covered;
        const char* What;
    } cases[] = {
        {"4Q3/4k3/8/8/8/8/8/6K1 b - -", "e8", true, "the king takes the undefended queen"},
        {"4Q3/4k3/8/8/8/8/8/4R1K1 b - -", "e8", false, "Re1 sees e8 through the king: Kxe8 stays in check"},
        {"4Q3/4k3/8/8/B7/8/8/6K1 b - -", "e8", false, "Ba4 defends the queen"},
        {"4Q3/4k3/5n2/8/B7/8/8/6K1 b - -", "e8", true, "Nf6 takes the defended queen"},
        {"8/4k3/8/8/8/8/8/Q5K1 b - -", "e7", true, "the king's own field"},
        {"8/4k3/8/8/8/Q7/8/6K1 b - -", "e7", false, "the king's own field, attacked by Qa3"},
        {"4Q3/8/4k3/8/8/8/8/6K1 b - -", "e8", false, "two steps from the king, no other black figure"},
    };
    for (const TCase& c : cases) {
        TFenBoard b(c.Fen, 6);
        const int field = Sq(c.Field);
        EXPECT_EQ(CanBlackCoverField(*b, SquareFile(field), SquareRank(field)), c.Covered) << c.What;
    }
}

// White's safe checks: a check the black king or another black figure can simply take is dropped, one
// the white king or another figure covers next to the black king is kept, and a king step that opens a
// line check counts as a check like any other.
TEST(LeafPredicates, SafeWhiteCheckList)
{
    struct TCase {
        const char* Fen;
        std::set<std::string> Checks;
        const char* What;
    } cases[] = {
        {"7k/8/8/8/8/8/8/K5R1 w - -", {"g1h1"}, "Rg8+ next to the king unguarded: dropped"},
        {"7k/5K2/8/8/8/8/8/6R1 w - -", {"g1h1", "g1g8"}, "Kf7 guards g8"},
        {"7k/8/8/8/8/8/6b1/K5R1 w - -", {}, "Bg2 takes on h1"},
        {"4k3/8/8/8/4K3/8/8/4R3 w - -", {"e4d3", "e4d4", "e4d5", "e4f3", "e4f4", "e4f5"}, "the king steps off the rook's file"},
        {"4k3/8/8/r7/4K3/8/8/4R3 w - -", {"e4d3", "e4d4", "e4f3", "e4f4"}, "Ra5 takes on the fifth rank: d5 and f5 illegal"},
    };
    for (const TCase& c : cases) {
        TFenBoard b(c.Fen, 5);
        TMove out[MaxMovesPerPosition];
        const u8 n = ListSafeWhiteChecks(*b, 255, out);
        std::set<std::string> listed;
        for (int i = 0; i < n; ++i) listed.insert(SquareName(out[i].From) + SquareName(out[i].To));
        EXPECT_EQ(listed, c.Checks) << c.What;
    }
}

} // namespace
