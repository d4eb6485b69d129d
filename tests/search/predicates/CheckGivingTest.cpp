// Check-giving tests against play: over random positions and random games, every position in which
// the side to move has a legal checking move must be answered true (the tests may answer true now
// and then without a real check, never the other way round), and the queen test is exact.
#include "search/boardtests/CheckGiving.h"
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

} // namespace
