// Check-giving tests against play: over random positions and random games, every position in which
// the side to move has a legal checking move must be answered true (the tests may answer true now
// and then without a real check, never the other way round), and the queen test is exact.
#include "search/boardtests/CheckGiving.h"
#include "search/boardfacts/FreeMoveTest.h"
#include "tests/search/BoardPredicateTestSupport.h"

namespace {

struct TChecksByPlay {
    bool Any = false;
    bool ByQueen[64] = {};
};

TChecksByPlay ChecksByPlay(TChessboard& b)
{
    TChecksByPlay result;
    const bool white = b.IsWhiteToMove();
    for (const TMove& m : ListLegalMoves(b)) {
        TChessboard* child = b.PlyStack->ChildSlot(b.PliesLeft);
        const u8 mover = b.Fields[m.From];
        if (!MakeMoveAsChess(b, *child, m)) continue;
        if ((white ? child->BlackKingChecker : child->WhiteKingChecker) < 0) continue;
        result.Any = true;
        if (FigureType(mover) == FT_QUEEN) result.ByQueen[m.From] = true;
    }
    return result;
}

struct TTally {
    int Positions = 0, Checks = 0, ExtraTrue = 0;
};

void ExpectNoCheckMissed(TChessboard& b, TTally& tally)
{
    const bool white = b.IsWhiteToMove();
    const TChecksByPlay plain = ChecksByPlay(b);
    const bool quick = white ? CanWhiteGiveCheck(b) : CanBlackGiveCheck(b);
    ++tally.Positions;
    tally.Checks += plain.Any;
    tally.ExtraTrue += quick && !plain.Any;
    ASSERT_TRUE(quick || !plain.Any) << "a check missed in " << FieldsText(b);
    if ((white ? b.WhiteKingChecker : b.BlackKingChecker) >= 0) return;
    for (int sq = 0; sq < 64; ++sq) {
        if (FigureType(b.Fields[sq]) != FT_QUEEN || IsWhiteFigure(b.Fields[sq]) != white) continue;
        const bool queen = white ? CanWhiteQueenGiveCheck(b, sq) : CanBlackQueenGiveCheck(b, sq);
        ASSERT_EQ(queen, plain.ByQueen[sq]) << "queen on " << SquareName(sq) << " in " << FieldsText(b);
    }
}

TEST(CheckGiving, NoCheckIsMissedOnRandomPositions)
{
    std::mt19937 random(109);
    const char* materials[] = {"Qq", "Rr", "Bbn", "Nn", "PPpp", "QRBNPqrbnp", "RBPPrbpp", "PPPPpppp", "QNPPrbpp", "qrnpBP"};
    TTally tally;
    for (const char* men : materials)
        for (int i = 0; i < 250; ++i) {
            TBenchPosition position;
            ASSERT_TRUE(SetUpRandomPosition(position, random, men, 9 + i % 2));
            ExpectNoCheckMissed(position.Root(), tally);
            if (HasFailure()) return;
        }
    EXPECT_GT(tally.Checks, 800);
    // The quick answers stay close to the truth.
    EXPECT_LT(tally.ExtraTrue * 10, tally.Positions);
}

TEST(CheckGiving, NoCheckIsMissedInRandomGames)
{
    // Games from the start: castling, double steps and en passant come up on their own.
    std::mt19937 random(1092);
    TTally tally;
    for (int game = 0; game < 60; ++game) {
        TBenchPosition position;
        std::string error;
        ASSERT_TRUE(position.SetUp("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 161, error)) << error;
        RandomWalk(position.Root(), 120, random, [&](TChessboard& b) {
            if (!HasFailure()) ExpectNoCheckMissed(b, tally);
        });
        if (HasFailure()) return;
    }
    EXPECT_GT(tally.Checks, 500);
}

struct TCheckCase {
    const char* Fen;
    bool Expected;
};

TEST(CheckGiving, EdgeCases)
{
    const TCheckCase black[] = {
        // Double check on e8: only a king step off the eighth rank, uncovering the rook h8 against
        // the king a8, counts; with f7 covered too there is none.
        {"K3k2r/8/8/1B6/8/8/8/4R3 b - -", true},
        {"K3k2r/8/7N/1B6/8/8/8/4R3 b - -", false},
        // A knight whose checking squares hold black men still counts (no real check here).
        {"7k/8/8/8/3n4/1b6/2b5/K7 b - -", true},
        // A bishop on the other colour from the white king never checks directly.
        {"7k/8/8/8/8/8/8/K2b4 b - -", false},
        // c2 with c1 empty promotes with check along the first rank to a1 (b1 empty).
        {"7k/8/8/8/8/8/2p5/K7 b - -", true},
        // The king on a2: the knight promotion on c1 checks.
        {"7k/8/8/8/8/8/K1p5/8 b - -", true},
        // b8 occupied: no queenside castling check although c8 and d8 are free; without the knight, one.
        {"rn2k3/p7/8/8/8/3K4/8/8 b q -", false},
        {"r3k3/p7/8/8/8/3K4/8/8 b q -", true},
        // In check from e5: the rook taking it from a5 checks along the e-file.
        {"8/6k1/8/r3B3/8/8/8/4K3 b - -", true},
    };
    for (const TCheckCase& c : black) {
        TFenBoard b(c.Fen);
        EXPECT_EQ(CanBlackGiveCheck(*b), c.Expected) << c.Fen;
    }
    // A white pawn masking a slider is no discovered check for the quick test; a knight is.
    TFenBoard pawn("7B/8/8/4P3/8/2k5/8/7K w - -");
    EXPECT_FALSE(CanWhiteGiveDiscoveredCheck(*pawn));
    TFenBoard knight("7B/8/8/4N3/8/2k5/8/7K w - -");
    EXPECT_TRUE(CanWhiteGiveDiscoveredCheck(*knight));
}

TEST(CheckGiving, EnPassant)
{
    // After d2-d4 with the white king on c2, the pawn e4 takes en passant on d3 with check.
    TFenBoard b("7k/8/8/8/3Pp3/8/2K5/8 b - d3");
    EXPECT_TRUE(CanBlackGiveCheck(*b));
    TFenBoard none("7k/8/8/8/3Pp3/8/2K5/8 b - -");
    EXPECT_FALSE(CanBlackGiveCheck(*none));
}

// The free-move test of Black: a figure on the outer ring can be pinned only along an edge line it shares with
// its king standing on that edge; whether the king stands on the ring is read from its edge distance in the
// position flags.
TEST(CheckGiving, BlackFreeMoveTestOnTheOuterRing)
{
    struct TCase {
        const char* Fen;
        const char* From;
        const char* To;
        bool Passes;
    };
    const TCase cases[] = {
        // The bishop c8 pinned along the eighth rank by the rook a8: off the line it may not go, along it it may.
        {"R1b1k3/8/8/8/8/8/8/4K3 b - -", "c8", "d7", false},
        {"R1b1k3/8/8/8/8/8/8/4K3 b - -", "c8", "b8", true},
        // The king off the ring: a figure on the ring on one of its lines is free.
        {"8/3k4/8/8/b7/8/8/4K1Q1 b - -", "a4", "a3", true},
        // Off every line of the king.
        {"R1b5/8/8/8/8/8/k7/4K3 b - -", "c8", "d7", true},
    };
    for (const TCase& c : cases) {
        TFenBoard b(c.Fen);
        EXPECT_EQ(PassesFreeMoveTest<false>(*b, Sq(c.From), Sq(c.To)), c.Passes) << c.Fen << " " << c.From << c.To;
    }
    // With the edge distance in the flags saying the king is off the ring, the figure on the ring is free.
    TFenBoard pinned("R1b1k3/8/8/8/8/8/8/4K3 b - -");
    pinned->PositionFlags = (u16)((pinned->PositionFlags & ~PF_BLACK_KING_EDGE_MASK) | (1 << PF_BLACK_KING_EDGE_SHIFT));
    EXPECT_TRUE(PassesFreeMoveTest<false>(*pinned, Sq("c8"), Sq("d7")));
}

// Whether taking en passant opens a line to the king: the line through the capturing pawn's square by where the
// king stands (its rank, a diagonal, its file), then the diagonal through the taken pawn's square by the first
// figure beyond it only, whatever stands between it and the king.
TEST(CheckGiving, EnPassantDiscoveries)
{
    struct TCase {
        const char* Fen;
        const char* Pawn;  // the capturing pawn
        bool Expected;
    };
    const TCase cases[] = {
        // The king on the pawns' rank: both pawns leave it, the rook beyond the farther one checks.
        {"7k/8/8/8/K2Pp2r/8/8/8 b - d3", "e4", true},
        {"7k/8/8/8/K2Ppn1r/8/8/8 b - d3", "e4", false},
        // The capturing pawn on a diagonal of the king: the bishop behind it checks, unless the pawn lands on
        // that diagonal between them.
        {"7k/8/6b1/8/4pP2/8/8/1K6 b - f3", "e4", true},
        {"7k/8/6b1/8/3Pp3/8/8/1K6 b - d3", "e4", false},
        // The king on the far side: the landing square d3 beyond the pawn is not looked at (no real check).
        {"8/7K/8/8/3Pp3/8/8/1b5k b - d3", "e4", true},
        // The capturing pawn on the king's file.
        {"7k/4r3/8/8/3Pp3/8/8/4K3 b - d3", "e4", true},
        // The taken pawn on a diagonal of the king, with the bishop first beyond it: true, also with the
        // knight b2 between the king and the taken pawn.
        {"7k/8/5b2/8/3Pp3/8/8/K7 b - d3", "e4", true},
        {"7k/8/5b2/8/3Pp3/8/1N6/K7 b - d3", "e4", true},
        {"7k/8/5n2/8/3Pp3/8/8/K7 b - d3", "e4", false},
        // White's twin, mirrored.
        {"k7/1n6/8/3pP3/8/5B2/8/7K w - d6", "e5", true},
        {"k7/8/8/3pP3/8/5N2/8/7K w - d6", "e5", false},
        {"1k6/8/8/4Pp2/8/6B1/8/7K w - f6", "e5", true},
    };
    for (const TCase& c : cases) {
        TFenBoard b(c.Fen);
        const int pawn = Sq(c.Pawn);
        const bool white = b->IsWhiteToMove();
        const bool discovers = white ? DoesWhiteEnPassantDiscoverCheck(*b, SquareFile(pawn), SquareRank(pawn))
                                     : DoesBlackEnPassantDiscoverCheck(*b, SquareFile(pawn), SquareRank(pawn));
        EXPECT_EQ(discovers, c.Expected) << c.Fen;
    }
}

} // namespace
