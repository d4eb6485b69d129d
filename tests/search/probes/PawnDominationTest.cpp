// White figures dominated by black pawns: the square test against legal pawn captures on sampled
// positions, and tables of positions for the figure and band tests.
#include <cstring>

#include "core/SpecialHeuristicNames.h"
#include "search/boardtests/PawnDomination.h"
#include "tests/search/PredicateTestSupport.h"

namespace {

bool IsKnightJump(int a, int b) { return AbsInt(SquareFile(a) - SquareFile(b)) * AbsInt(SquareRank(a) - SquareRank(b)) == 2; }

// An empty square below the 7th rank is dead exactly when a black pawn could legally take a white
// figure standing there (a knight is put there for the question; Black to move, not in check).
TEST(PawnDomination, DeadSquaresAgainstLegalPawnCaptures)
{
    TPositionSampler sampler(1631, 16);
    int dead = 0;
    for (int i = 0; i < 250; ++i) {
        TFenBoard board(sampler.NextFen(false, false), 6);
        TChessboard& b = *board;
        for (int sq = 0; sq < 48; ++sq) {
            if (b.Fields[sq] != EMPTY || IsKnightJump(sq, b.BlackKingSquare())) continue;
            const bool answer = IsFieldDeadForWhiteFigure(b, SquareFile(sq), SquareRank(sq));
            TChessboard probe = b;
            probe.PutFigure(sq, WKNIGHT);
            bool plain = false;
            for (const TMove& m : ListLegalMoves(probe)) plain |= m.To == sq && probe.Fields[m.From] == BPAWN;
            dead += answer;
            EXPECT_EQ(answer, plain) << FieldsText(b) << " " << SquareName(sq);
        }
    }
    EXPECT_GT(dead, 100);
}

TEST(PawnDomination, TableOfSquares)
{
    struct TCase {
        const char* Fen;
        const char* Square;
        bool Dead;
    } cases[] = {
        {"7k/8/8/4p3/4P3/8/8/K7 w - -", "e4", true},        // a blocked pawn without a capture
        {"7k/8/8/3np3/4P3/8/8/K7 w - -", "e4", false},      // the pawn may take the knight
        {"7k/8/8/2pnp3/4P3/8/8/K7 w - -", "d4", true},      // c5 takes on d4
        {"7k/8/8/3n4/8/8/8/K7 w - -", "d5", false},         // a black officer's square
        {"7k/8/8/8/8/8/1p6/K7 w - -", "c1", true},          // a capture onto the first rank counts
        {"7k/3p4/8/8/8/8/8/K7 w - -", "c6", true},          // d7 takes on c6
        {"7k/3p4/8/8/8/8/8/K7 w - -", "c7", false},         // the 7th rank and above are never dead
        {"8/8/8/8/8/8/8/K6k w - -", "d4", false},           // Black has no pawns
        // Pinned against the capture direction: not dead. Pinned along the capture diagonal: dead.
        {"8/8/5k2/4p3/3B4/8/8/K7 w - -", "f4", false},
        {"8/8/5k2/4p3/8/8/1B6/K7 w - -", "d4", true},
    };
    for (const TCase& c : cases) {
        TFenBoard b(c.Fen);
        EXPECT_EQ(IsFieldDeadForWhiteFigure(*b, SquareFile(Sq(c.Square)), SquareRank(Sq(c.Square))), c.Dead) << c.Fen << " " << c.Square;
    }
}

TEST(PawnDomination, TableOfFigures)
{
    // The knight on a1: b3 and c2 both taken by free pawns.
    TFenBoard knight("7k/8/8/8/2p5/1p1p4/8/N3K3 w - -");
    EXPECT_TRUE(IsWhiteKnightDominatedByBlackPawns(*knight, Sq("a1")));
    TFenBoard knightFree("7k/8/8/8/2p5/8/8/N3K3 w - -");
    EXPECT_FALSE(IsWhiteKnightDominatedByBlackPawns(*knightFree, Sq("a1")));

    // A bishop on h1 behind its blocked pawn g2; with a knight on f3 to take, g2 is no longer dead.
    TFenBoard bishop("7k/8/8/8/8/6p1/6P1/K6B w - -");
    EXPECT_TRUE(IsWhiteBishopDominatedByBlackPawns(*bishop, Sq("h1")));
    TFenBoard bishopFree("7k/8/8/8/8/5np1/6P1/K6B w - -");
    EXPECT_FALSE(IsWhiteBishopDominatedByBlackPawns(*bishopFree, Sq("h1")));
    // A dead square may be slid through: h3 takes on g2, but f3 beyond it is free.
    TFenBoard slide("7k/8/8/8/8/7p/8/K6B w - -");
    EXPECT_FALSE(IsWhiteBishopDominatedByBlackPawns(*slide, Sq("h1")));
    // b3 towards the corner: a2 is live and turns the bishop onto b1, another edge square; judged from a2,
    // b1 turns onto the dead c2 and b3 (left empty) leads only over dead squares, so the bishop is shut in.
    // The board is left as it was.
    TFenBoard corner("7k/8/4p3/1p1p4/p7/1B1p4/4p3/7K w - -");
    const TChessboard before = *corner;
    EXPECT_TRUE(IsWhiteBishopDominatedByBlackPawns(*corner, Sq("b3")));
    EXPECT_EQ(std::memcmp(&before, &*corner, sizeof before), 0);
    // Without the pawn on d3, c2 is live off the edge: a way out.
    TFenBoard cornerOpen("7k/8/4p3/1p1p4/p7/1B6/4p3/7K w - -");
    EXPECT_FALSE(IsWhiteBishopDominatedByBlackPawns(*cornerOpen, Sq("b3")));

    // A queen in the open is never dominated; a queen on h1 behind pawn-covered units is.
    TFenBoard queenFree("8/7k/8/8/3Q4/8/8/K7 w - -");
    EXPECT_FALSE(IsWhiteQueenDominatedByBlackPawns(*queenFree, Sq("d4")));
    TFenBoard queen("7k/8/8/8/8/6pp/5pPP/K5NQ w - -");
    EXPECT_TRUE(IsWhiteQueenDominatedByBlackPawns(*queen, Sq("h1")));
    // Without f2 the knight's square g1 is live, and on the first rank the queen goes on to f1.
    TFenBoard queenEdge("7k/8/8/8/8/6pp/6PP/K5NQ w - -");
    EXPECT_FALSE(IsWhiteQueenDominatedByBlackPawns(*queenEdge, Sq("h1")));

    // A rook in the open is free; one boxed in by its king and a pawn-covered a2 is not.
    TFenBoard rookFree("7k/8/8/8/8/8/8/R3K3 w - -");
    EXPECT_FALSE(IsWhiteRookDominatedByBlackPawns(*rookFree, Sq("a1")));
    TFenBoard rook("7k/8/8/8/p7/Pp6/2p5/RN2K3 w - -");   // b1 and a2 covered, a3 a blocked pawn
    EXPECT_TRUE(IsWhiteRookDominatedByBlackPawns(*rook, Sq("a1")));
}

TEST(PawnDomination, BandOfOtherFigures)
{
    TFenBoard firstRank("7k/8/8/8/8/8/8/2K5 w - -");
    EXPECT_TRUE(AreOtherWhiteFiguresFree(*firstRank, 4, 0));    // the king two files away
    EXPECT_FALSE(AreOtherWhiteFiguresFree(*firstRank, 3, 0));
    TFenBoard pawnBelow("7k/8/8/8/8/8/3P4/K7 w - -");
    EXPECT_FALSE(AreOtherWhiteFiguresFree(*pawnBelow, 4, 4));   // a white pawn in the band
    EXPECT_TRUE(AreOtherWhiteFiguresFree(*pawnBelow, 6, 4));
    TFenBoard knight("7k/8/8/8/2p5/1p1p4/8/N3K3 w - -");
    EXPECT_FALSE(AreOtherWhiteFiguresFree(*knight, 1, 3));      // the dominated knight on a1
    TFenBoard blocker("8/8/8/8/8/1k6/2n5/K2B4 w - -");          // c2 pinned on the diagonal d1-b3
    EXPECT_TRUE(AreOtherWhiteFiguresFree(*blocker, 2, 3));
    EXPECT_FALSE(AreOtherWhiteFiguresFreeNoPinnedBlocker(*blocker, 2, 3));
}

TEST(PawnDomination, UndominatedFiguresOfTheBestKind)
{
    // A dominated queen on h1, a free rook and a free knight: only the rook is listed.
    TFenBoard b("7k/8/8/8/R7/6pp/5pPP/K3N1NQ w - -");
    TFieldList<64> list;
    list.AddUnique(Sq("e4"));   // the list is emptied first
    CollectUndominatedWhiteFigures(*b, list);
    ASSERT_EQ(list.Count, 1);
    EXPECT_EQ(list.Fields[0], Sq("a4"));
    TFenBoard minors("7k/8/8/8/8/8/8/K2NB3 w - -");
    CollectUndominatedWhiteFigures(*minors, list);
    EXPECT_EQ(list.Count, 2);
}

}  // namespace

namespace {

// Under SH_DONTLETFIGUREUNBLOCK a white unit under a black pawn whose square a listed figure can reach
// stays put; with the heuristic off, or no listed figure reaching the pawn's square, it is mobile.
TEST(PawnDomination, UnitBlockingPawnNextToListedFigure)
{
    struct TCase {
        const char* Fen;
        bool Heuristic;
        bool Expected;
    } cases[] = {
        {"2b4k/3p2pp/3N4/8/8/8/8/K7 w - -", true, false},
        {"2b4k/3p2pp/3N4/8/8/8/8/K7 w - -", false, true},
        {"1b5k/3p2pp/3N4/8/8/8/8/K7 w - -", true, true},    // the listed bishop on b8 cannot reach d7
    };
    for (const TCase& c : cases) {
        TFenBoard board(c.Fen, 7);
        TChessboard& b = *board;
        for (u8& f : b.DontLetFigureUnblock) f = 255;
        const int listed = b.Fields[Sq("c8")] == BBISHOP ? Sq("c8") : Sq("b8");
        b.DontLetFigureUnblock[0] = (u8)listed;
        b.PlyStack->SearchState.Data.UnblockCount = 1;
        b.PlyStack->SearchState.Data.UnblockCurrentFields[0] = (u8)listed;
        if (c.Heuristic) b.Heur |= SH_DONTLETFIGUREUNBLOCK;
        EXPECT_EQ(IsWhiteUnitOnFieldMobile(b, 3, 5), c.Expected) << c.Fen << (c.Heuristic ? " with" : " without") << " the heuristic";
    }
}

// A white unit under a black pawn stays put when a trapped black figure attacks the pawn's square: one
// pinned to its king attacks the square too, and so counts.
TEST(PawnDomination, UnitBlockingPawnGuardedByTrappedFigure)
{
    const struct {
        const char* Fen;
        bool Expected;
        const char* Why;
    } cases[] = {
        {"kn5R/3p4/p1pN4/8/8/8/8/7K w - -", false, "the knight b8, hemmed in and pinned on the rank, guards d7"},
        {"kn6/3p4/p1pN4/8/8/8/8/7K w - -", false, "the same knight unpinned"},
        {"kn5R/3p4/p2N4/8/8/8/8/7K w - -", true, "the pinned knight b8 has c6 free: not trapped"},
    };
    for (const auto& c : cases) {
        TFenBoard board(c.Fen, 7);
        EXPECT_EQ(IsWhiteUnitOnFieldMobile(*board, 3, 5), c.Expected) << c.Why;
    }
}

}  // namespace

namespace {

// The white king's mobility is its flight test with the king lifted: the field behind it on the checking
// rank is no flight.
TEST(PawnDomination, WhiteKingMobileOnlyWithAFlight)
{
    TFenBoard checked("7k/8/8/8/8/8/7r/1K5r w - -", 7);
    EXPECT_FALSE(IsWhiteUnitOnFieldMobile(*checked, 1, 0)) << "a1 lies behind the king on the rook's rank";
    TFenBoard free("7k/8/8/8/8/8/7r/1K6 w - -", 7);
    EXPECT_TRUE(IsWhiteUnitOnFieldMobile(*free, 1, 0)) << "out of check the king has a1 and c1";
}

}  // namespace
