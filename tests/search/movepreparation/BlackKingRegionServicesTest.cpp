// The black king's region span and the advancing black pawn, on hand positions; the board is left as it
// was by every query.
#include <cstring>

#include "search/quickermate/BlackKingRegionServices.h"
#include "tests/support/FenPositions.h"
#include "tests/support/TestBoards.h"

namespace {

TEST(BlackKingRegionServices, RegionSpan)
{
    const struct {
        const char* Fen;
        int Span;
    } cases[] = {
        // The king on the a-file behind the guarded rook's wall: a8 to a2, one file.
        {"k7/8/8/8/8/8/2K5/1R6 b - -", 1},
        // The same rook unguarded: the king may take it and walk out.
        {"k7/8/8/8/8/8/8/1R5K b - -", 8},
        // A king in check has no own square in its region, and no free neighbour here: nothing.
        {"k7/2K5/8/8/8/8/8/R7 b - -", 0},
        // A free king in the middle of an empty board: eight files and ranks within reach.
        {"8/8/8/4k3/8/8/8/K7 b - -", 8},
    };
    for (const auto& c : cases) {
        TFenBoard board(c.Fen, 3);
        const TChessboard before = *board;
        EXPECT_EQ(GetBlackKingRegionSpan(*board), c.Span) << c.Fen;
        EXPECT_EQ(std::memcmp(&before, &*board, sizeof before), 0) << c.Fen;
    }
}

TEST(BlackKingRegionServices, RegionSpanAfterAMove)
{
    TFenBoard board("k7/8/8/8/8/8/2K5/1R6 b - -", 3);
    const TChessboard before = *board;
    // The rook to b2 still walls the king in on the a-file; to a1 it checks and frees the b-file: the king
    // reaches files b to h and ranks 2 to 8.
    EXPECT_EQ(GetBlackKingRegionSpanAfterMove(*board, Sq("b1"), Sq("b2")), 1);
    EXPECT_EQ(GetBlackKingRegionSpanAfterMove(*board, Sq("b1"), Sq("a1")), 7);
    // The king itself stepping to a7 keeps the same region.
    EXPECT_EQ(GetBlackKingRegionSpanAfterMove(*board, Sq("a8"), Sq("a7")), 1);
    EXPECT_EQ(std::memcmp(&before, &*board, sizeof before), 0);
}

TEST(BlackKingRegionServices, AdvancingBlackPawn)
{
    const struct {
        const char* Fen;
        const char* Pawn; // nullptr: none
    } cases[] = {
        {"4k3/8/8/8/8/3p4/8/7K b - -", "d3"},
        // The white king below the pawn holds it.
        {"4k3/8/8/8/8/3p4/8/4K3 b - -", nullptr},
        // Only pawns on the first four ranks count.
        {"4k3/8/8/3p4/8/8/8/7K b - -", nullptr},
        // A pawn pinned along the rank to its king cannot advance.
        {"8/8/8/8/k2p3R/8/8/7K b - -", nullptr},
        {"8/8/8/8/k2p4/8/8/7K b - -", "d4"},
    };
    for (const auto& c : cases) {
        TFenBoard board(c.Fen, 3);
        const TChessboard before = *board;
        EXPECT_EQ(FindAdvancingBlackPawn(*board), c.Pawn ? Sq(c.Pawn) : 255) << c.Fen;
        EXPECT_EQ(std::memcmp(&before, &*board, sizeof before), 0) << c.Fen;
    }
}

} // namespace
