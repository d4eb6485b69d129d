// White's answers to black checks: the parry test against White's legal moves over random checks,
// and the positions that show interposition, en passant, pins and the exposed figure behind the king.
#include "core/BoardQueries.h"
#include "search/boardfacts/CheckParrying.h"
#include "tests/search/BoardPredicateTestSupport.h"

namespace {

TEST(CanWhiteParryBlackCheck, AgreesWithWhitesLegalMovesOnRandomChecks)
{
    std::mt19937 random(2210);
    const char* materials[] = {"q", "rr", "qbn", "rbP", "qrNB", "rnnpP", "qBRp", "bbnQPp"};
    int checks = 0, mates = 0;
    for (const char* men : materials)
        for (int i = 0; i < 2000; ++i) {
            TBenchPosition position;
            ASSERT_TRUE(SetUpRandomPosition(position, random, men, 9));
            TChessboard& b = position.Root();
            if (b.WhiteKingChecker < 0) continue;
            ++checks;
            const bool legal = !ListLegalMoves(b).empty();
            if (!legal) ++mates;
            ASSERT_EQ(CanWhiteParryBlackCheck(b), legal) << FieldsText(b);
        }
    EXPECT_GT(checks, 1000);
    EXPECT_GT(mates, 20);
}

struct TParryCase {
    const char* Fen;
    bool Parried;
    const char* Why;
};

TEST(CanWhiteParryBlackCheck, Positions)
{
    const TParryCase cases[] = {
        {"k7/8/8/8/8/4Q3/5nPP/r6K w - - 0 1", false, "double check, no flight, though the queen attacks one checker"},
        {"4k3/8/8/8/8/4n3/6q1/7K w - - 0 1", false, "protected queen next to the king, attacked by the king alone"},
        {"4k3/6R1/8/8/8/4n3/6q1/7K w - - 0 1", true, "the rook takes the queen"},
        {"4k3/8/8/8/8/8/5nPP/r5BK w - - 0 1", false, "the only capturer of the knight is pinned along the first rank"},
        {"6k1/8/8/8/8/2N5/5PPP/r5K1 w - - 0 1", true, "the knight interposes on b1 or d1"},
        {"6k1/8/8/8/8/8/5PPP/r5K1 w - - 0 1", false, "back-rank mate"},
    };
    for (const TParryCase& c : cases) {
        TFenBoard b(c.Fen);
        ASSERT_GE(b->WhiteKingChecker, 0) << c.Fen;
        EXPECT_EQ(CanWhiteParryBlackCheck(*b), c.Parried) << c.Why << ": " << c.Fen;
        EXPECT_EQ(CanWhiteParryBlackCheck(*b), !ListLegalMoves(*b).empty()) << c.Fen;
    }
}

TEST(CanWhiteParryBlackCheck, EnPassantCaptureOfTheCheckingPawn)
{
    // e7-e5 checks the king on d4; every flight is covered and only d5xe6 e.p. answers.
    const std::string before = "8/4p3/2r5/3P1r2/2nK4/1r6/5n2/k7 b - - 0 1";
    TBenchPosition position;
    ExpectSetUp(position, before, 10);
    TChessboard& root = position.Root();
    TChessboard& child = *root.PlyStack->ChildSlot(root.PliesLeft);
    ASSERT_TRUE(MakeMoveAsChess(root, child, TMove{Sq("e7"), Sq("e5"), 0, 0}));
    ASSERT_EQ(child.WhiteKingChecker, Sq("e5"));
    EXPECT_EQ(CanWhiteParryBlackCheck(child), !ListLegalMoves(child).empty());
    EXPECT_TRUE(CanWhiteParryBlackCheck(child));
    TMove captures[8];
    const u8 n = GenerateWhitePawnCapturesOfChecker(child, SquareFile(Sq("d5")), SquareRank(Sq("d5")), captures);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(captures[0].To, Sq("e6"));

    // A black rook on d8 pins the d5 pawn to the king on d4: no capture, no parry.
    TBenchPosition pinned;
    ExpectSetUp(pinned, "3r4/4p3/2r5/3P1r2/2nK4/1r6/5n2/k7 b - - 0 1", 10);
    TChessboard& proot = pinned.Root();
    TChessboard& pchild = *proot.PlyStack->ChildSlot(proot.PliesLeft);
    ASSERT_TRUE(MakeMoveAsChess(proot, pchild, TMove{Sq("e7"), Sq("e5"), 0, 0}));
    EXPECT_EQ(CanWhiteParryBlackCheck(pchild), !ListLegalMoves(pchild).empty());
    EXPECT_EQ(GenerateWhitePawnCapturesOfChecker(pchild, SquareFile(Sq("d5")), SquareRank(Sq("d5")), captures), 0);
}

TEST(CheckLines, InterpositionAndTheFigureBehindTheKing)
{
    struct TLineCase {
        const char* Fen;
        bool Interpose;
        const char* Behind;  // "-" none
    };
    const TLineCase cases[] = {
        {"4k3/8/8/8/8/8/8/r3K2Q w - - 0 1", false, "h1"},   // a queen behind the king on the first rank
        {"4k3/8/8/8/8/2N5/8/r3K2Q w - - 0 1", true, "h1"},  // the knight can block on b1 or d1
        {"4k3/b7/8/8/3K4/4P3/8/8 w - - 0 1", false, "-"},   // a pawn behind is never exposed
        {"4k3/8/8/8/8/8/8/r3K1RR w - - 0 1", false, "-"},   // one of two rooks, and protected
        {"4k3/8/8/8/8/8/8/r3K1R1 w - - 0 1", false, "g1"},  // White's last rook, as valuable as the checker
        {"4k3/8/8/8/8/8/8/r3K1B1 w - - 0 1", false, "g1"},  // a cheaper figure, unprotected
        {"4k3/8/8/8/8/8/8/r3KB1R w - - 0 1", false, "-"},   // a cheaper figure, protected by the rook
    };
    for (const TLineCase& c : cases) {
        TFenBoard b(c.Fen);
        ASSERT_GE(b->WhiteKingChecker, 0) << c.Fen;
        EXPECT_EQ(CanWhiteInterposeOnCheckLine(*b), c.Interpose) << c.Fen;
        const u8 behind = GetSquareBehindWhiteKingOnCheckLine(*b);
        EXPECT_EQ(behind == NoSquare ? std::string("-") : SquareName(behind), c.Behind) << c.Fen;
    }
}

TEST(FindWhiteFigureMovingToField, PawnSteps)
{
    u8 pair[2];
    TFenBoard open("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1");
    ASSERT_EQ(FindWhiteFigureMovingToField(*open, 4, 3, pair), 1);
    EXPECT_EQ(MakeSquare(pair[0], pair[1]), Sq("e2"));
    TFenBoard blocked("4k3/8/8/8/8/4n3/4P3/4K3 w - - 0 1");
    EXPECT_EQ(FindWhiteFigureMovingToField(*blocked, 4, 3, pair), 0);
}

// With the tracked figure fields valid the tracked figures are tried; a figure the slots cannot hold (a third
// rook or knight, a second queen) is still found, by the walk around the target.
TEST(FindWhiteFigureMovingToField, TrackedFiguresAndFiguresWithoutASlot)
{
    struct TCase {
        const char* Fen;
        const char* Target;
        const char* Mover;  // "-" for none
        const char* Why;
    };
    const TCase cases[] = {
        {"3k4/8/8/7R/8/8/8/R5K1 w - - 0 1", "e5", "h5", "a tracked rook along the rank"},
        {"3k4/8/8/7R/8/8/8/RR4K1 w - - 0 1", "e5", "h5", "the third rook, which has no slot"},
        {"3k4/8/8/8/8/8/8/RRR3K1 w - - 0 1", "e5", "-", "no rook reaches e5"},
        {"3k4/8/8/8/8/3N4/8/NN4K1 w - - 0 1", "e5", "d3", "the third knight jumps in"},
        {"3k4/8/8/8/8/8/QQ6/6K1 w - - 0 1", "e5", "b2", "the second queen along the diagonal"},
        {"3k4/8/8/8/8/8/7B/6K1 w - - 0 1", "e5", "h2", "a tracked bishop"},
    };
    for (const TCase& c : cases) {
        TFenBoard b(c.Fen);
        // The tracking on, also over the figures without a slot (as a board would carry it on after a promotion).
        b->RebuildWhiteFigureFields();
        b->FigureFieldsValid = 1;
        const int t = Sq(c.Target);
        u8 pair[2] = {255, 255};
        const u8 found = FindWhiteFigureMovingToField(*b, SquareFile(t), SquareRank(t), pair);
        EXPECT_EQ(found, std::string(c.Mover) == "-" ? 0 : 1) << c.Fen << ": " << c.Why;
        if (found) EXPECT_EQ(SquareName(MakeSquare(pair[0], pair[1])), c.Mover) << c.Fen << ": " << c.Why;
    }
}

TEST(GenerateWhitePawnCapturesOfChecker, PromotionsOnTheLastRank)
{
    TFenBoard b("6r1/5P2/8/8/8/8/8/k5K1 w - - 0 1");
    ASSERT_EQ(b->WhiteKingChecker, Sq("g8"));
    TMove moves[8];
    ASSERT_EQ(GenerateWhitePawnCapturesOfChecker(*b, 5, 6, moves), 4);
    const u8 order[4] = {FT_QUEEN, FT_ROOK, FT_BISHOP, FT_KNIGHT};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(moves[i].From, Sq("f7"));
        EXPECT_EQ(moves[i].To, Sq("g8"));
        EXPECT_EQ(moves[i].PromotionType(), order[i]);
    }
}

} // namespace

// The slider that a black move unmasks towards a square g: protected by another black figure (with g empty
// for that test), or beside the black king and attacked by at most one white figure, counted with the figure
// on g among them.
TEST(FindSliderUnmaskedByLastMove, BlackMoveUnmasksARookTowardsTheQueen)
{
    struct TCase {
        const char* Fen;  // Black to move; Nd4-e6 unmasks the rook on d7 towards the queen on d1
        const char* Found;  // "-" for none
        const char* Why;
    };
    const TCase cases[] = {
        {"4k3/3r4/8/8/3n4/8/8/3Q3K b - - 0 1", "d7", "beside the king, the queen on g its only attacker"},
        {"4k3/3r4/1N6/8/3n4/8/8/3Q3K b - - 0 1", "-", "the knight and the queen on g: two attackers"},
        {"4k3/3r4/1N6/1b6/3n4/8/8/3Q3K b - - 0 1", "d7", "the bishop protects the rook"},
        {"5k2/3r4/8/8/3n4/8/8/3Q3K b - - 0 1", "-", "unprotected and away from the king"},
    };
    for (const TCase& c : cases) {
        TBenchPosition position;
        ExpectSetUp(position, c.Fen, 10);
        TChessboard& root = position.Root();
        TChessboard& child = *root.PlyStack->ChildSlot(root.PliesLeft);
        ASSERT_TRUE(MakeMoveAsChess(root, child, TMove{Sq("d4"), Sq("e6"), 0, 0})) << c.Fen;
        const u8 found = FindSliderUnmaskedByLastMove(child, SquareFile(Sq("d1")), SquareRank(Sq("d1")));
        EXPECT_EQ(found == NoSquare ? std::string("-") : SquareName(found), c.Found) << c.Why << ": " << c.Fen;
        EXPECT_EQ(child.Fields[Sq("d1")], WQUEEN) << "the queen is back on g";
    }
}

// The mirror for a white move: the figure on g is off the board for the protection test alone; beside the
// white king the slider still counts when Black attacks it at most once, counted on the board as it stands,
// the black figure on g among them.
TEST(FindSliderUnmaskedByLastMove, WhiteMoveUnmasksARookTowardsABlackRook)
{
    struct TCase {
        const char* Fen;  // White to move; Ne3-g4 unmasks the rook on e1 towards the black rook on e6
        const char* Found;  // "-" for none
        const char* Why;
    };
    const TCase cases[] = {
        {"7k/8/4r3/8/8/4N3/5K2/4R3 w - - 0 1", "e1", "beside the king, the rook on g its only attacker"},
        {"7k/8/4r3/8/8/4N3/2n2K2/4R3 w - - 0 1", "-", "the knight and the rook on g: two attackers"},
        {"7k/8/4r3/8/1B6/4N3/2n2K2/4R3 w - - 0 1", "e1", "the bishop protects the rook"},
        {"4Q3/7k/4r3/8/8/4N3/2n2K2/4R3 w - - 0 1", "e1", "the queen protects it through g, emptied for that test"},
        {"7k/8/4r3/8/8/4N3/6K1/4R3 w - - 0 1", "-", "unprotected and away from the king"},
    };
    for (const TCase& c : cases) {
        TBenchPosition position;
        ExpectSetUp(position, c.Fen, 11);
        TChessboard& root = position.Root();
        TChessboard& child = *root.PlyStack->ChildSlot(root.PliesLeft);
        ASSERT_TRUE(MakeMoveAsChess(root, child, TMove{Sq("e3"), Sq("g4"), 0, 0})) << c.Fen;
        const int rooks = child.BlackRooks;
        const u8 found = FindSliderUnmaskedByLastMove(child, SquareFile(Sq("e6")), SquareRank(Sq("e6")));
        EXPECT_EQ(found == NoSquare ? std::string("-") : SquareName(found), c.Found) << c.Why << ": " << c.Fen;
        EXPECT_EQ(child.Fields[Sq("e6")], BROOK) << "the rook is back on g";
        EXPECT_EQ(child.BlackRooks, rooks) << "and counted";
    }
}
