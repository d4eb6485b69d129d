// Mate in one and the check parry test, against a table of known positions and against
// exhaustive play over random walks and random thin-material positions.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <iterator>

#include "core/MateInOneCandidates.h"
#include "core/PlyStack.h"
#include "tests/rules/RulesTestSupport.h"

namespace {

// The black king on a file and rank between the two bounds, the white king, White's men and Black's men placed
// near it within their reaches; false where the men do not make a legal position with Black not in check, or
// the position does not set up. The position has White to move, one ply to go.
struct TRandomMateInOneLayout {
    int KingLow, KingHigh, WhiteKingReach, WhiteReach, BlackReach;
};

bool SetUpRandomMateInOnePosition(std::mt19937& random, const TRandomMateInOneLayout& layout, const char* const* materials,
                                  size_t materialCount, const char* const* blackMen, size_t blackMenCount,
                                  TBenchPosition& position, std::string& fen)
{
    u8 fields[64] = {};
    const int span = layout.KingHigh - layout.KingLow + 1;
    const int bkf = layout.KingLow + (int)(random() % span), bkr = layout.KingLow + (int)(random() % span);
    fields[MakeSquare(bkf, bkr)] = BKING;
    auto placeNear = [&](u8 code, int reach) {
        for (int attempt = 0; attempt < 200; ++attempt) {
            const int f = bkf - reach + (int)(random() % (2 * reach + 1)), r = bkr - reach + (int)(random() % (2 * reach + 1));
            if (!IsOnBoard(f, r) || fields[MakeSquare(f, r)] != EMPTY) continue;
            if ((code & FT_TYPE_MASK) == FT_PAWN && (r == 0 || r == 7)) continue;
            fields[MakeSquare(f, r)] = code;
            return;
        }
    };
    placeNear(WKING, layout.WhiteKingReach);
    for (const char* m = materials[random() % materialCount]; *m; ++m) placeNear(FigureCodeByLetter[(u8)*m], layout.WhiteReach);
    for (const char* m = blackMen[random() % blackMenCount]; *m; ++m) placeNear(FigureCodeByLetter[(u8)*m], layout.BlackReach);
    TChessboard probe;
    std::memset(static_cast<void*>(&probe), 0, sizeof probe);
    probe.InitEmpty(false);
    std::memcpy(probe.Fields, fields, 64);
    if (!probe.RecomputeFromSquares(true) || probe.BlackKingChecker >= 0) return false;
    probe.PliesLeft = 1;
    fen = FieldsText(probe) + " - -";
    std::string error;
    return position.SetUp(fen, 5, error);
}

struct TMateCase {
    const char* Name;
    const char* Fen;
    bool Mate;
};

// Positions with White to move; each name ends with the expected answer, which exhaustive play confirms.
// Castling, en passant, promotions and discovered checks among the mating moves; stalemates, pinned figures
// and checks the king walks out of among the non-mates.
constexpr TMateCase MateCases[] = {
    {"back-rank rook: mate", "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", true},
    {"back-rank rook, the king has luft: no mate", "6k1/5pp1/7p/8/8/8/8/R5K1 w - - 0 1", false},
    {"queen supported by the king: mate", "7k/8/6K1/8/8/8/8/1Q6 w - - 0 1", true},
    {"only a stalemate or a parried check: no mate", "7k/5K2/6P1/8/8/8/8/8 w - - 0 1", false},
    {"queen along the back rank: mate", "k7/8/1K6/8/8/8/8/2Q5 w - - 0 1", true},
    {"bare kings and a pawn: no mate", "8/8/8/4k3/8/8/3P4/3K4 w - - 0 1", false},
    {"short castling checks, the king walks away: no mate", "5k2/8/8/8/8/8/6PP/4K2R w K - 0 1", false},
    {"short castling mates on the f-file: mate", "4rkr1/4p1p1/8/8/8/8/8/4K2R w K - 0 1", true},
    {"short castling mates where the rook move does not: mate", "8/8/8/8/4p1p1/4pkp1/8/2N1K2R w K - 0 1", true},
    {"the same without the castling right: no mate", "8/8/8/8/4p1p1/4pkp1/8/2N1K2R w - - 0 1", false},
    {"castling through an attacked square is illegal: no mate", "4rkr1/4p1p1/8/8/8/8/b7/4K2R w K - 0 1", false},
    {"long castling on the d-file: mate", "2rkr3/2p1p3/8/8/8/8/8/R3K3 w Q - 0 1", true},
    {"long castling parried by a rook on the second rank: no mate", "2rkr3/2p1p3/8/8/8/8/1r6/R3K3 w Q - 0 1", false},
    {"long castling with b1 attacked (only the king's path counts): mate", "2rkr3/2p1p3/8/8/8/n7/8/R3K3 w Q - 0 1", true},
    {"en passant checks with the pawn, the king escapes: no mate", "8/8/3k4/2pPp3/2P1P3/3K4/8/8 w - e6 0 1", false},
    {"en passant along the kings' rank: no mate", "8/8/8/KPp4k/8/8/6PP/8 w - c6 0 1", false},
    {"en passant opens a diagonal beside the king: no mate", "8/4B3/8/1Pp5/k7/8/8/2K5 w - c6 0 1", false},
    {"promotion to queen: mate", "6k1/4P3/6K1/8/8/8/8/8 w - - 0 1", true},
    {"under-promotion to knight: mate", "6bn/5Ppk/6pp/8/8/8/8/K7 w - - 0 1", true},
    {"promotion to queen only stalemates, to rook mates: mate", "k7/2P5/1K6/8/8/8/8/8 w - - 0 1", true},
    {"a knight move uncovers the rook, the king escapes: no mate", "6k1/5ppp/8/8/8/8/8/4N1KR w - - 0 1", false},
    {"a king move uncovers the bishop, the king escapes: no mate", "7k/6pp/8/8/8/8/8/B5K1 w - - 0 1", false},
    {"the rook that would mate is pinned: no mate", "6k1/5ppp/8/8/8/8/r2R3K/8 w - - 0 1", false},
    {"White in check, the evasions do not mate: no mate", "6k1/5ppp/8/8/8/8/3R4/r2K4 w - - 0 1", false},
    {"smothered mate: mate", "6rk/6pp/8/6N1/8/8/8/6K1 w - - 0 1", true},
    {"White in check, a king evasion mates by discovery: mate", "RK5k/b5pp/8/8/8/8/8/8 w - - 0 1", true},
    {"back-rank rook met by an interposition: no mate", "6k1/5ppp/8/8/8/8/1r6/R5K1 w - - 0 1", false},
    {"White in check, no evasion mates: no mate", "6k1/5pp1/7p/8/8/8/1r6/R6K w - - 0 1", false},
    // b5xc6 e.p. empties b5 and c5: the rook checks along the fifth rank; the knights and the king hold the rest.
    {"only en passant mates, by opening the rook's rank: mate", "1NN5/8/8/kPp4R/8/1K6/8/8 w - c6 0 1", true},
    // Any move of the knight on d8 opens the rook's back rank; g8 is the rook's, g7 and h7 are Black's own.
    {"a knight move uncovers the rook on the back rank: mate", "R2N3k/6pp/8/8/8/8/8/6K1 w - - 0 1", true},
};

TEST(MateInOne, KnownPositions)
{
    for (const TMateCase& c : MateCases) {
        TBenchPosition position;
        std::string error;
        ASSERT_TRUE(position.SetUp(c.Fen, 7, error)) << c.Name << ": " << error;
        TChessboard& root = position.Root();
        const bool byPlay = HasMateInOneByPlay(root);
        EXPECT_EQ(byPlay, c.Mate) << c.Name << " (table entry disagrees with exhaustive play) " << c.Fen;
        EXPECT_EQ(root.HasWhiteMateInOne(), byPlay) << c.Name << " " << c.Fen;
    }
}

// Seed positions for the random walks: openings, middle games and endings with every kind of
// special move within reach.
constexpr const char* WalkSeeds[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1",
    "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1",
    "8/5k2/8/8/8/8/2Q5/4K3 w - - 0 1",
    "7k/8/8/8/8/8/8/KNB5 w - - 0 1",
};

TEST(MateInOne, AgreesWithExhaustivePlayOnRandomWalks)
{
    std::mt19937 random(12345);
    int whiteNodes = 0, checks = 0;
    for (const char* fen : WalkSeeds) {
        for (int walk = 0; walk < 12; ++walk) {
            TBenchPosition position;
            std::string error;
            ASSERT_TRUE(position.SetUp(fen, 60, error)) << error;
            RandomWalk(position.Root(), 40, random, [&](TChessboard& b) {
                if (b.PliesLeft < 4) return;
                if (b.IsWhiteToMove()) {
                    ++whiteNodes;
                    ASSERT_EQ(b.HasWhiteMateInOne(), HasMateInOneByPlay(b)) << FieldsText(b);
                } else if (b.BlackKingChecker >= 0) {
                    ++checks;
                    const bool parry = !ListLegalMoves(b).empty();
                    ASSERT_EQ(b.CanBlackParryCheck(), parry) << FieldsText(b);
                }
            });
        }
    }
    EXPECT_GT(whiteNodes, 1000);
    EXPECT_GT(checks, 50);
}

// Random positions with little White material: the thin-material pre-test must never turn a
// mate into "no mate".
TEST(MateInOne, ThinMaterialPreTestKeepsEveryMate)
{
    std::mt19937 random(777);
    const char* materials[] = {"P", "PP", "R", "RP", "B", "BP", "N", "NP", "NPP", "RPP"};
    const char* blackMen[] = {"", "p", "pp", "r", "b", "n", "pn", "rb", "ppp", "qp"};
    int positions = 0, mates = 0;
    for (int trial = 0; trial < 300000; ++trial) {
        // The black king off the edge, where the pre-test applies, with White's men close by.
        TBenchPosition position;
        std::string fen;
        if (!SetUpRandomMateInOnePosition(random, {1, 6, 2, 3, 1}, materials, std::size(materials), blackMen, std::size(blackMen),
                                          position, fen))
            continue;
        ++positions;
        const bool byPlay = HasMateInOneByPlay(position.Root());
        mates += byPlay;
        ASSERT_EQ(position.Root().HasWhiteMateInOne(), byPlay) << fen;
    }
    EXPECT_GT(positions, 50000);
    EXPECT_GT(mates, 100);
    std::printf("thin-material positions %d, mates %d\n", positions, mates);
}

// Every candidate made in full (a copy, the make and the parry test): the reference for the core's tester,
// which refuses quiet candidates that leave a flight and tests the quiet figure checks in place.
struct TFullMakeTester {
    TChessboard& B;
    bool Promotion(int from, int to, u8 promotion) { return B.DoesWhitePromotionMate(from, to, promotion); }
    bool Move(int from, int to) { return Promotion(from, to, 0); }
    bool FileRank(int f, int r, int tf, int tr) { return Promotion(MakeSquare(f, r), MakeSquare(tf, tr), 0); }
    bool FromE1(int to) { return B.DoesWhiteMoveFromE1Mate(to); }
    bool RookInPlace(int from, int to) { return Promotion(from, to, 0); }
    bool BishopInPlace(int from, int to) { return Promotion(from, to, 0); }
    bool KnightInPlace(int from, int to) { return Promotion(from, to, 0); }
};

struct TInPlaceCounts {
    int Positions = 0, Mates = 0, PawnStepMates = 0;
    int QuietDiscoveryMates = 0;  // by a quiet move of a pawn, knight, bishop or rook that opens a line to the king
    int InCheck = 0, InCheckMates = 0;  // White in check: its evasions are the candidates
    int FigureCaptureMates = 0;         // by a knight's, bishop's or rook's capture
    int QueenCaptureMates = 0;          // by a queen's capture
};

// On random positions of the layout: the core's mate in one leaves the board as it found it, accepts the
// same first candidate as the walk that makes every candidate in full, and leaves the same capture records in
// the search state (both start from the same marked records). Fails the calling test at the first difference
// (with the position's FEN).
TInPlaceCounts CompareInPlaceWithFullMake(std::mt19937& random, int trials, const TRandomMateInOneLayout& layout,
                                          const char* const* materials, size_t materialCount, const char* const* blackMen,
                                          size_t blackMenCount)
{
    TInPlaceCounts n;
    for (int trial = 0; trial < trials; ++trial) {
        TBenchPosition position;
        std::string fen;
        if (!SetUpRandomMateInOnePosition(random, layout, materials, materialCount, blackMen, blackMenCount, position, fen)) continue;
        ++n.Positions;
        TChessboard& b = position.Root();
        TChessboard before = b;
        TMove fast{}, full{};
        EXPECT_NE(b.PlyStack, nullptr) << fen;
        if (!b.PlyStack) return n;
        auto& slots = b.PlyStack->SearchState.Data.WhiteCaptureSlots;
        std::memset(&slots, 0xEE, sizeof slots);
        const bool mate = b.FindWhiteMateInOne(&fast);
        EXPECT_EQ(std::memcmp(static_cast<const void*>(&before), static_cast<const void*>(&b), sizeof b), 0) << fen;
        u8 fastSlots[sizeof slots];
        std::memcpy(fastSlots, &slots, sizeof slots);
        std::memset(&slots, 0xEE, sizeof slots);
        TFullMakeTester reference{b};
        EXPECT_EQ(MateInOneCandidates::FindAcceptedCandidate(b, reference, &full), mate) << fen;
        EXPECT_EQ(std::memcmp(fastSlots, &slots, sizeof slots), 0) << "capture records " << fen;
        if (::testing::Test::HasFailure()) return n;
        n.Mates += mate;
        n.InCheck += b.WhiteKingChecker >= 0;
        n.InCheckMates += mate && b.WhiteKingChecker >= 0;
        if (mate) {
            EXPECT_TRUE(fast.From == full.From && fast.To == full.To && fast.Promotion == full.Promotion) << fen;
            if (::testing::Test::HasFailure()) return n;
        }
        n.PawnStepMates += mate && b.Fields[fast.From] == WPAWN && !fast.Promotion && SquareFile(fast.From) == SquareFile(fast.To);
        const u8 moved = b.Fields[fast.From];
        n.FigureCaptureMates += mate && IsBlackFigure(b.Fields[fast.To]) && (moved == WKNIGHT || moved == WBISHOP || moved == WROOK);
        n.QueenCaptureMates += mate && IsBlackFigure(b.Fields[fast.To]) && moved == WQUEEN;
        if (mate && !fast.Promotion && b.Fields[fast.To] == EMPTY && (moved == WPAWN || moved == WKNIGHT || moved == WBISHOP || moved == WROOK)) {
            TChessboard child = b;
            child.Parent = &b;
            TMove move = fast;
            const bool made = child.MakeWhiteMoveChecked(&move);
            n.QuietDiscoveryMates += made && child.BlackKingChecker != fast.To;
        }
    }
    return n;
}

// Random positions with a white queen near the black king: the core's mate in one accepts the same first
// candidate as the walk that makes every candidate in full, leaves the same capture records (the queen's
// checking captures are tested in place as its quiet checks are) and leaves the board as it found it.
TEST(MateInOne, InPlaceTestsAcceptTheCandidateTheFullMakeAccepts)
{
    std::mt19937 random(4242);
    const char* materials[] = {"Q", "QQ", "QR", "QB", "QN", "QP", "QRB", "QNP", "QBB", "QRN"};
    const char* blackMen[] = {"", "p", "pp", "r", "b", "n", "pn", "rb", "ppp", "qp", "bnp", "rr"};
    const TInPlaceCounts n = CompareInPlaceWithFullMake(random, 100000, {0, 7, 3, 4, 2}, materials, std::size(materials), blackMen,
                                                        std::size(blackMen));
    EXPECT_GT(n.Positions, 10000);
    EXPECT_GT(n.Mates, 500);
    EXPECT_GT(n.QueenCaptureMates, 200);
    std::printf("queen positions %d, mates %d, by a queen's capture %d\n", n.Positions, n.Mates, n.QueenCaptureMates);
}

// The same with pawns near the black king (its rank 1-5, so that steps, double steps and their checks come
// into reach) beside sliders of both colours: a pawn's check by a step is tested in place, and a pin of the
// pawn on the white king, a discovered check and the en passant of a pawn checking after its double step
// must answer as the full make does.
TEST(MateInOne, InPlacePawnStepsAcceptTheCandidateTheFullMakeAccepts)
{
    std::mt19937 random(5151);
    const char* materials[] = {"PPP", "PPPP", "RPP", "BPP", "NPP", "QPP", "RBPP", "PPPN", "BBPP", "RRP"};
    const char* blackMen[] = {"ppp", "pppp", "rbp", "rnp", "bnpp", "qrp", "rrpp", "pbn", "ppbb", "qpp"};
    const TInPlaceCounts n = CompareInPlaceWithFullMake(random, 500000, {1, 5, 3, 3, 1}, materials, std::size(materials), blackMen,
                                                        std::size(blackMen));
    EXPECT_GT(n.Positions, 10000);
    EXPECT_GT(n.PawnStepMates, 30);
    std::printf("pawn positions %d, mates %d, by a pawn step %d\n", n.Positions, n.Mates, n.PawnStepMates);
}

// The same with White's sliders behind knights, bishops, rooks and pawns on the black king's lines, and White
// often in check: the moves that open a line to the king (a check by the line alone, or a double check with the
// figure's own) and White's evasions, which the core tests for a check before it asks about the flights, must
// answer as the full make does.
TEST(MateInOne, DiscoveriesAndEvasionsAcceptTheCandidateTheFullMakeAccepts)
{
    std::mt19937 random(6262);
    const char* materials[] = {"RN", "BN", "RB", "QN", "QB", "QR", "RNP", "BNP", "RBP", "RRN", "BBN", "QNP", "RPP", "BPP"};
    const char* blackMen[] = {"", "p", "pp", "r", "b", "n", "pn", "rb", "qp", "bnp", "rr", "ppp"};
    const TInPlaceCounts n = CompareInPlaceWithFullMake(random, 800000, {0, 7, 4, 4, 2}, materials, std::size(materials), blackMen,
                                                        std::size(blackMen));
    EXPECT_GT(n.Positions, 10000);
    EXPECT_GT(n.QuietDiscoveryMates, 100);
    EXPECT_GT(n.InCheckMates, 200);
    EXPECT_GT(n.FigureCaptureMates, 200);
    std::printf("discovery positions %d, mates %d, by a quiet discovering move %d, by a figure's capture %d; White in check %d, "
                "mates %d\n",
                n.Positions, n.Mates, n.QuietDiscoveryMates, n.FigureCaptureMates, n.InCheck, n.InCheckMates);
}

// The walk skips a knight or a pawn whose square is off the king's source tables: every square from which
// such a figure can step, jump or take onto a square that checks the king must be in them (exhaustive over
// all pairs of squares; a missed square would drop a mating candidate).
TEST(MateInOne, CheckSourceTablesHoldEveryDirectCheck)
{
    using namespace MateInOneCandidates;
    const auto pawnAttacks = [](int from, int king) {
        const int f = SquareFile(from);
        return (f > 0 && from + 7 == king) || (f < 7 && from + 9 == king);
    };
    for (int king = 0; king < 64; ++king)
        for (int sq = 0; sq < 64; ++sq) {
            if (sq == king) continue;
            const bool knightChecks = (StepTargets.Knight[sq] & StepTargets.Knight[king]) != 0;
            EXPECT_EQ((KnightCheckSources.Of[king] >> sq & 1) != 0, knightChecks) << "knight " << sq << " king " << king;
            if (sq < 8 || sq >= 56) continue;
            const int f = SquareFile(sq);
            bool pawnChecks = pawnAttacks(sq + 8, king) || (f > 0 && pawnAttacks(sq + 7, king)) ||
                              (f < 7 && pawnAttacks(sq + 9, king)) || (sq < 16 && pawnAttacks(sq + 16, king));
            if (sq >= 48) pawnChecks = false;  // promotions: the seventh rank is always visited
            if (pawnChecks) EXPECT_NE(PawnCheckSources.Of[king] >> sq & 1, 0u) << "pawn " << sq << " king " << king;
        }
}

} // namespace
