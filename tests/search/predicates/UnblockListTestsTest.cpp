// The tests of listed SH_DONTLETFIGUREUNBLOCK figures against a reference square, and of a square
// against the lines of White's rooks and queens: tables of small positions, and the line test against a
// plain count over seeded positions, with and without the tracked figure fields.
#include "search/boardfacts/UnblockListTests.h"
#include "tests/search/BoardPredicateTestSupport.h"

namespace {

// Lists the figure on `listed` as entry 0 (board and ply stack) and `target` as entry 1.
void ListFigure(TChessboard& b, const char* listed, int target, bool perBoard)
{
    for (u8& f : b.DontLetFigureUnblock) f = 255;
    b.DontLetFigureUnblock[0] = Sq(listed);
    TSearchStateData& d = b.PlyStack->SearchState.Data;
    d.UnblockCount = 2;
    d.UnblockCurrentFields[0] = Sq(listed);
    d.UnblockCurrentFields[1] = (u8)target;
    d.bUnblockListPerBoard = perBoard ? 1 : 0;
}

TEST(UnblockListTests, FigureAgainstReferenceSquares)
{
    struct TCase {
        const char* Fen;
        const char* Listed;
        const char* Target;
        const char* LastFrom;
        bool PerBoard;
        bool Expected;
    } cases[] = {
        // The target is the figure's own square: only the last move's from-square is looked at.
        {"4k3/8/8/3r4/8/8/8/4K3 w - -", "d5", "d5", "a1", false, false},
        {"4k3/8/8/3r4/8/8/8/4K3 w - -", "d5", "d5", "h5", false, true},
        // The last move's square is off the rook's lines: the target decides.
        {"4k3/8/8/3r4/8/8/8/4K3 w - -", "d5", "h5", "a1", false, true},
        {"4k3/8/8/3rp3/8/8/8/4K3 w - -", "d5", "h5", "a1", false, false},   // its own pawn closes the way
        {"4k3/8/8/3rP3/8/8/8/4K3 w - -", "d5", "h5", "a1", false, true},    // a white unit can be taken
        // Per board: a field two steps from the listed square is needed, or a step off the line.
        {"4k3/8/8/3r4/8/8/8/4K3 w - -", "d5", "h5", "a1", true, true},
        {"4k3/8/8/3rPp2/8/8/8/4K3 w - -", "d5", "h5", "a1", true, true},    // takes on e5, then e4 or e6
        {"4k3/8/4p3/3rPp2/4p3/8/8/4K3 w - -", "d5", "h5", "a1", true, false},
        // A rook pinned on the king's file may not step aside along the rank; along the file it may.
        {"3k4/8/8/3r4/8/8/8/3RK3 w - -", "d5", "h5", "a1", false, false},
        {"3k4/8/8/3r4/8/8/8/3RK3 w - -", "d5", "d2", "a1", false, true},
        // A knight: a jump onto the reference square, unless pinned.
        {"4k3/8/8/8/8/8/8/1n2K3 w - -", "b1", "c3", "h8", false, true},
        {"4k3/8/8/8/8/8/8/1n2K3 w - -", "b1", "c4", "h8", false, false},
        {"4k3/8/8/8/8/8/1n6/4K3 w - -", "b2", "d3", "h8", false, true},
        {"8/8/8/8/8/k7/1n6/2B1K3 w - -", "b2", "d3", "h8", false, false},   // pinned by the bishop on c1
    };
    for (const TCase& c : cases) {
        TFenBoard b(c.Fen);
        ListFigure(*b, c.Listed, Sq(c.Target), c.PerBoard);
        b->LastMove.From = Sq(c.LastFrom);
        EXPECT_EQ(TestUnblockListFigureAgainstRootField(*b, 0, 1), c.Expected)
            << c.Fen << " " << c.Listed << " towards " << c.Target << " / " << c.LastFrom;
    }
    // An empty board entry answers false at once.
    TFenBoard b("4k3/8/8/3r4/8/8/8/4K3 w - -");
    ListFigure(*b, "d5", Sq("h5"), false);
    b->DontLetFigureUnblock[0] = 255;
    EXPECT_FALSE(TestUnblockListFigureAgainstRootField(*b, 0, 1));
}

TEST(UnblockListTests, StepOffTheLine)
{
    struct TCase {
        const char* Fen;
        const char* Listed;
        const char* M;
        u8 Code;
        int Dx, Dy;
        bool Expected;
    } cases[] = {
        {"4k3/8/8/8/r7/8/8/4K3 w - -", "a4", "a5", BROOK, 0, 1, true},      // only b5, to the right, is looked at
        {"4k3/8/8/1p6/r7/8/8/4K3 w - -", "a4", "a5", BROOK, 0, 1, false},
        {"4k3/8/8/8/8/8/8/4K3 w - -", "d4", "e4", BROOK, 1, 0, true},        // e3 below
        {"4k3/8/8/5p2/8/5p2/8/4K3 w - -", "d4", "f4", BROOK, 1, 0, false},   // f3 and f5 both black
        {"4k3/8/8/8/8/8/8/4K3 w - -", "d4", "e5", BBISHOP, 1, 1, true},      // d6 or f4
        {"4k3/8/8/3p4/8/5p2/8/4K3 w - -", "d4", "e4", BBISHOP, 1, 1, false}, // the other diagonal: d5 and f3 black
        {"4k3/8/8/3p4/8/5p2/8/4K3 w - -", "c3", "d4", BBISHOP, 1, 1, true},  // c5 or e3 free
        {"4k3/8/8/8/8/8/8/4K3 w - -", "d4", "e4", BKNIGHT, 1, 0, false},     // only line figures step off
    };
    for (const TCase& c : cases) {
        TFenBoard b(c.Fen);
        EXPECT_EQ(CanListedFigureStepOffLine(*b, Sq(c.Listed), Sq(c.M), c.Code, c.Dx, c.Dy), c.Expected) << c.Fen << " " << c.M;
    }
    // The queen: a black unit next to m needs the field behind it free; any other neighbour two steps
    // from the listed square will do.
    TFenBoard closed("4k3/8/8/2ppp3/2pq4/2ppp3/8/4K3 w - -");
    EXPECT_TRUE(CanListedFigureStepOffLine(*closed, Sq("c4"), Sq("d4"), BQUEEN, 1, 0));   // c3 black, b2 free
    // Every neighbour of d5 black and every field behind them black: no way off (only the squares are read).
    TFenBoard walled("4k3/8/8/8/8/8/8/4K3 w - -");
    for (const char* sq : {"c4", "c5", "c6", "d4", "d6", "e4", "e5", "e6", "b3", "b5", "b7", "d3", "d7", "f3", "f5", "f7"})
        walled->Fields[Sq(sq)] = BPAWN;
    EXPECT_FALSE(CanListedFigureStepOffLine(*walled, Sq("c5"), Sq("d5"), BQUEEN, 1, 0));
    walled->Fields[Sq("f7")] = EMPTY;
    EXPECT_TRUE(CanListedFigureStepOffLine(*walled, Sq("c5"), Sq("d5"), BQUEEN, 1, 0));
    // A free neighbour next to the listed square does not count; one two steps from it does.
    TFenBoard open("4k3/8/8/8/8/8/8/4K3 w - -");
    for (const char* sq : {"c4", "c5", "c6", "d4", "d6", "e4", "e6", "b3", "b5", "b7", "d3", "d7", "f3", "f7"})
        open->Fields[Sq(sq)] = BPAWN;
    EXPECT_TRUE(CanListedFigureStepOffLine(*open, Sq("c5"), Sq("d5"), BQUEEN, 1, 0));   // e5, two files from c5
    EXPECT_FALSE(CanListedFigureStepOffLine(*open, Sq("e4"), Sq("d5"), BQUEEN, 1, 0));  // e5 lies next to e4
}

// Plain model: some white rook or queen shares exactly one of the file and the rank of the square,
// with at most one unit strictly between.
bool OnRookLineByModel(const TChessboard& b, int square)
{
    for (int q = 0; q < 64; ++q) {
        if (b.Fields[q] != WROOK && b.Fields[q] != WQUEEN) continue;
        const bool file = SquareFile(q) == SquareFile(square), rank = SquareRank(q) == SquareRank(square);
        if (file == rank) continue;
        int between = 0;
        for (int s = 0; s < 64; ++s)
            if (b.Fields[s] != EMPTY && IsFieldBetweenFields(s, q, square)) ++between;
        if (between <= 1) return true;
    }
    return false;
}

TEST(UnblockListTests, RookLineAgreesWithThePlainModel)
{
    std::mt19937 random(6169);
    const char* materials[] = {"Rpp", "RRnpP", "QRbbP", "Qqrrpppp", "RQNNpPP"};
    int agreed = 0;
    for (const char* men : materials)
        for (int i = 0; i < 200; ++i) {
            TBenchPosition position;
            ASSERT_TRUE(SetUpRandomPosition(position, random, men, 9));
            TChessboard& b = position.Root();
            for (int sq = 0; sq < 64; ++sq) {
                const bool expected = OnRookLineByModel(b, sq);
                b.FigureFieldsValid = 0;
                ASSERT_EQ(IsFieldOnWhiteRookLineWithAtMostOneBlocker(b, SquareFile(sq), SquareRank(sq)), expected)
                    << FieldsText(b) << " " << SquareName(sq);
                b.RebuildWhiteFigureFields();
                ASSERT_EQ(IsFieldOnWhiteRookLineWithAtMostOneBlocker(b, SquareFile(sq), SquareRank(sq)), expected)
                    << FieldsText(b) << " " << SquareName(sq) << " (tracked)";
                ++agreed;
            }
        }
    EXPECT_EQ(agreed, 1000 * 64);
}

TEST(UnblockListTests, RookLineEdges)
{
    TFenBoard b("4k3/8/8/8/3Q4/8/8/4K3 w - -");
    EXPECT_FALSE(IsFieldOnWhiteRookLineWithAtMostOneBlocker(*b, 5, 5));   // f6: the queen's diagonal does not count
    EXPECT_FALSE(IsFieldOnWhiteRookLineWithAtMostOneBlocker(*b, 3, 3));   // its own field shares file and rank
    EXPECT_TRUE(IsFieldOnWhiteRookLineWithAtMostOneBlocker(*b, 3, 4));    // d5, next to it
    EXPECT_TRUE(IsFieldOnWhiteRookLineWithAtMostOneBlocker(*b, 3, 0));    // d1: nothing between
    TFenBoard two("4k3/8/8/8/1pPQ4/8/8/4K3 w - -");
    EXPECT_TRUE(IsFieldOnWhiteRookLineWithAtMostOneBlocker(*two, 1, 3));  // b4 itself: one unit between
    EXPECT_FALSE(IsFieldOnWhiteRookLineWithAtMostOneBlocker(*two, 0, 3)); // a4: two units between
}

} // namespace
