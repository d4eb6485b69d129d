// Measures of the kings' surroundings for the reply filters: the centre distances on the positions
// that show their walks, the white king's free fields against the generators, and the loose white
// figures next to the black king.
#include "core/SpecialHeuristicNames.h"
#include "search/shortsearches/KingZoneMeasures.h"
#include "search/probes/RegisterBackedMates.h"
#include "tests/search/BoardPredicateTestSupport.h"

namespace {

struct TCentreCase {
    const char* Fen;
    int First, Variant;
    const char* Why;
};

// The result is a number of king steps over fields White leaves open, from 0 in the centre up to
// 6. From a8 the way b7, c6 gives 2. The same king shut in by the queen on c7 and the king on b6
// gets 6, so 6 also stands for no way out and not just for a distance.
TEST(BlackKingDistanceToCentre, Positions)
{
    const TCentreCase cases[] = {
        {"8/8/8/8/3k4/8/8/R3K3 b - - 0 1", 0, 0, "in the centre, whatever attacks it"},
        {"8/8/8/8/3k4/8/8/3RK3 b - - 0 1", 0, 0, "in check in the centre"},
        {"8/1k6/8/8/8/8/8/4K3 b - - 0 1", 1, 1, "c6 is a central neighbour"},
        {"k7/8/8/8/8/8/8/4K3 b - - 0 1", 2, 2, "b7, then c6"},
        {"k7/2Q5/1K6/8/8/8/8/8 w - - 0 1", 6, 6, "every neighbour attacked or held"},
    };
    for (const TCentreCase& c : cases) {
        TFenBoard b(c.Fen);
        EXPECT_EQ(GetBlackKingDistanceToCentre(*b), c.First) << c.Why;
        EXPECT_EQ(GetBlackKingDistanceToCentreVariant(*b), c.Variant) << c.Why;
    }
}

TEST(BlackKingDistanceToCentre, NeverAboveSixOnRandomPositions)
{
    std::mt19937 random(140);
    for (int i = 0; i < 3000; ++i) {
        TBenchPosition position;
        ASSERT_TRUE(SetUpRandomPosition(position, random, "QRNppP", 8));
        TChessboard& b = position.Root();
        const TChessboard before = b;
        EXPECT_LE(GetBlackKingDistanceToCentre(b), 6);
        EXPECT_LE(GetBlackKingDistanceToCentreVariant(b), 6);
        ASSERT_EQ(std::memcmp(&before, &b, sizeof b), 0) << "the lifted king is put back";
    }
}

// The king is lifted on a copy because it would otherwise shield the field behind it: with a black
// rook on e8 and the king on e4, e3 would look free although the king can't step back there.
// Fields held by black men stay in the count if no other black man protects them, since the king
// may capture.
TEST(CountWhiteKingFreeFields, AgreesWithTheGeneratorsWithTheKingLifted)
{
    std::mt19937 random(141);
    const char* materials[] = {"r", "q", "bn", "rpP", "qbNP", "rrppPP"};
    for (const char* men : materials)
        for (int i = 0; i < 500; ++i) {
            TBenchPosition position;
            ASSERT_TRUE(SetUpRandomPosition(position, random, men, 9));
            TChessboard& b = position.Root();
            TChessboard lifted = b;
            lifted.Fields[b.WhiteKingSquare()] = EMPTY;
            int free = 0;
            // The nine values of d walk the 3 by 3 block around the king: d = 5 gives file +1,
            // rank 0, and d = 4 is the king's own field. The board test must come before the field
            // is read, or a king on the edge would index outside the board.
            for (int d = 0; d < 9; ++d) {
                const int f = b.WhiteKingFile + d % 3 - 1, r = b.WhiteKingRank + d / 3 - 1;
                if (d == 4 || !IsOnBoard(f, r) || IsWhiteFigure(b.Fields[MakeSquare(f, r)])) continue;
                if (!IsAttackedByBlackByGenerators(lifted, MakeSquare(f, r))) ++free;
            }
            ASSERT_EQ(CountWhiteKingFreeFields(b), free) << FieldsText(b);
        }
}

// Two numbers share one u16: the count in the low byte, the loose figures in the high byte, so two
// figures, both loose, give 0x0202. A figure held only by a loose one is loose as well, which is
// why the lone rook on d3 doesn't save the knight on c3. A second rook on d1 secures both, yet
// isn't counted, as it is not next to the king.
TEST(CountBlackKingNeighbourSquaresOfWhiteFigures, LooseFigures)
{
    struct TCase {
        const char* Fen;
        int Count, Loose;
    };
    const TCase cases[] = {
        {"8/8/8/8/3k4/4R3/8/K7 b - - 0 1", 1, 0},     // one rook: never counted loose
        {"8/8/8/8/3k4/2NR4/8/K7 b - - 0 1", 2, 2},    // the rook is loose, the knight held only by it
        {"8/8/8/8/3k4/2NR4/8/K2R4 b - - 0 1", 2, 0},  // d1 holds d3 and d3 holds c3
        {"8/8/8/8/3k4/2N1N3/8/K7 b - - 0 1", 2, 2},   // two knights: neither protects the other
    };
    for (const TCase& c : cases) {
        TFenBoard b(c.Fen);
        const u16 r = CountBlackKingNeighbourSquaresOfWhiteFigures(*b);
        EXPECT_EQ(r & 0xFF, c.Count) << c.Fen;
        EXPECT_EQ(r >> 8, c.Loose) << c.Fen;
    }
}

TEST(HasBlackPawnLostProtectionNearBlackKing, AfterTheDefenderLeaves)
{
    TBenchPosition position;
    ExpectSetUp(position, "8/8/3k4/4p3/3b4/8/8/7K b - - 0 1", 10);
    TChessboard& root = position.Root();
    TChessboard& child = *root.PlyStack->ChildSlot(root.PliesLeft);
    ASSERT_TRUE(MakeMoveAsChess(root, child, TMove{Sq("d4"), Sq("b2"), 0, 0}));
    EXPECT_FALSE(HasBlackPawnLostProtectionNearBlackKing(child)) << "the king still holds e5";
    // This move starts again from the root and overwrites the same child, so the bishop is back on
    // d4 and the two moves are tried separately, not in sequence.
    ASSERT_TRUE(MakeMoveAsChess(root, child, TMove{Sq("d6"), Sq("c7"), 0, 0}));
    EXPECT_FALSE(HasBlackPawnLostProtectionNearBlackKing(child)) << "the bishop still holds e5";
    TBenchPosition alone;
    ExpectSetUp(alone, "8/8/8/2k1p3/3b4/8/8/7K b - - 0 1", 10);
    TChessboard& aroot = alone.Root();
    TChessboard& achild = *aroot.PlyStack->ChildSlot(aroot.PliesLeft);
    ASSERT_TRUE(MakeMoveAsChess(aroot, achild, TMove{Sq("d4"), Sq("e3"), 0, 0}));
    EXPECT_TRUE(HasBlackPawnLostProtectionNearBlackKing(achild));
}

TEST(CheckAssertBlackKingSurrounded, NeedsItsHeuristic)
{
    TFenBoard b("8/8/8/3k4/8/8/8/K6R w - - 0 1");
    // A reference, so that each comparison below reads the live counter; it must be back at its
    // old value both when the heuristic is off and after a full probe.
    u8& nesting = b->PlyStack->SearchState.Data.MateProbeNesting;
    const u8 before = nesting;
    b->Heur = 0;
    EXPECT_FALSE(CheckAssertBlackKingSurrounded<false>(*b));
    EXPECT_EQ(nesting, before);
    b->Heur = SH_ASSERTBLACKKINGSURROUNDED;
    EXPECT_TRUE(CheckAssertBlackKingSurrounded<false>(*b)) << "a free king in the centre and no quick mate";
    EXPECT_EQ(nesting, before);
}

// The test runs the same probe (checking first moves only) under the same counter with the moves log on or
// off: switching the moves log on changes no verdict.
TEST(CheckAssertBlackKingSurrounded, TheMovesLogChangesNoVerdict)
{
    const char* fens[] = {
        "8/8/8/3k4/8/8/8/K6R w - - 0 1",
        "8/8/8/3k4/8/8/1Q6/K6R w - - 0 1",
        "8/8/4k3/8/8/2Q5/8/K2R4 w - - 0 1",
        "8/8/8/4k3/8/3QK3/8/7R w - - 0 1",
    };
    for (const char* fen : fens)
        for (const int plies : {3, 5}) {
            TFenBoard b(fen, plies);
            b->Heur = SH_ASSERTBLACKKINGSURROUNDED;
            const u8 before = b->PlyStack->SearchState.Data.MateProbeNesting;
            const bool silent = CheckAssertBlackKingSurrounded<false>(*b);
            EXPECT_EQ(silent, CheckAssertBlackKingSurrounded<true>(*b)) << fen << " with " << plies << " plies";
            EXPECT_EQ(b->PlyStack->SearchState.Data.MateProbeNesting, before) << fen;
        }
}

} // namespace
