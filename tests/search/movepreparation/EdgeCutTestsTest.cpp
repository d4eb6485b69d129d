// The two-rooks-and-minor corner ending: recognition, the rooks cutting the black king off along the
// edge lines and the minor figure's support of those lines. Tables of hand positions.
#include "search/boardfacts/EdgeCutTests.h"
#include "tests/search/PlainBoards.h"
#include "tests/search/PredicateTestSupport.h"

namespace {

// Each refused row departs from an accepted position in a feature the test must notice: the
// material, the king's place or a check already given. With the bishop on c3 and the diagonal open
// to h8, the material and the corner king fit, yet the answer is still no.
TEST(EdgeCutTests, CornerPositionRecognised)
{
    struct TCase {
        const char* Fen;
        bool Recognised;
        const char* Why;
    } cases[] = {
        {"7k/R7/1R6/8/8/3B4/8/n3K3 w - - 0 1", true, "two rooks and a bishop against a knight, the king in the corner"},
        {"7k/R7/1R6/8/8/3N4/8/n3K3 w - - 0 1", true, "the same with a white knight"},
        {"7k/R7/1R6/8/8/3B4/r7/4K3 w - - 0 1", false, "Black has a rook"},
        {"7k/R7/1R6/8/8/3B4/8/4K3 w - - 0 1", false, "Black has no minor figure"},
        {"7k/R7/1R6/8/8/3B4/3N4/n3K3 w - - 0 1", false, "White has two minor figures"},
        {"8/6k1/R7/8/8/3B4/1R6/n3K3 w - - 0 1", false, "the king in the corner block but off the edge"},
        {"4k3/R7/1R6/8/8/3B4/8/n3K3 w - - 0 1", false, "the king on the edge outside the corner blocks"},
        {"7k/R7/1R6/8/8/3B4/8/n3K1Q1 w - - 0 1", false, "White has a queen"},
        {"7k/R7/8/8/8/2B5/1R6/n3K3 w - - 0 1", false, "the bishop gives check"},
    };
    for (const TCase& c : cases) EXPECT_EQ(IsTwoRooksAndMinorCornerPosition(PlainBoard(c.Fen)), c.Recognised) << c.Why;
}

// The answer is a zero-based line number: 0 or 7 for an edge line, or NoSquare when there is no
// cut. With the king on b2 and the black knight on the same rank, the rank test gives 1, the
// king's own rank.
TEST(EdgeCutTests, RooksCuttingTheEdgeLines)
{
    struct TCase {
        const char* Fen;
        bool ByRank;
        // This rook is put into the byte before the call, so the search has to pass over it. With
        // c3 left out, the file test answers 0 and changes the byte from c3 to c6.
        const char* LeftOut;   // nullptr: none
        u8 Expected;
        // A found line does not imply a written rook: with a rook on a8 beside the king on g7 the
        // result is 7, but the byte keeps its value.
        const char* Written;   // nullptr: the byte keeps its value
        const char* Why;
    } cases[] = {
        // Black king b2; rooks c3 and c6.
        {"8/7B/2R5/4K3/8/2R5/1k6/7n w - - 0 1", true, nullptr, 0, "c3", "c3 can go to c1"},
        {"8/7B/2R5/4K3/8/2R5/1k6/7n w - - 0 1", false, nullptr, 0, "c3", "c3 can go to a3 as well"},
        {"8/7B/2R5/4K3/8/2R5/1k6/7n w - - 0 1", false, "c3", 0, "c6", "with c3 left out the file is c6's"},
        {"8/7B/2R5/4K3/8/2R5/1k6/7n w - - 0 1", true, "c3", NoSquare, nullptr, "no other rook near the king's rank"},
        {"8/7B/2R5/4K3/8/2R5/1k5n/8 w - - 0 1", true, nullptr, 1, nullptr, "the black knight on the king's rank"},
        {"8/7B/2R5/4K3/8/2R5/1kn5/8 w - - 0 1", true, nullptr, 1, nullptr, "the knight on the king's rank, next to it"},
        // Black king g7.
        {"R7/6k1/8/8/8/3B4/8/n3K3 w - - 0 1", true, nullptr, 7, nullptr, "a rook on the edge rank next to the king's rank"},
        {"8/6k1/7R/8/8/8/8/n3K3 w - - 0 1", true, nullptr, 7, "h6", "h6 can go to h8"},
        {"8/6k1/6nR/8/8/8/8/4K3 w - - 0 1", true, nullptr, NoSquare, nullptr, "the knight on g6 covers h8"},
        {"7n/6k1/7R/8/8/8/8/4K3 w - - 0 1", true, nullptr, 7, "h6", "a black figure on h8 itself does not stop the rook test"},
        // Black king g5: ranks 2 to 5 are never cut.
        {"8/8/8/6k1/7R/8/8/n3K3 w - - 0 1", true, nullptr, NoSquare, nullptr, "the king in the middle ranks"},
    };
    for (const TCase& c : cases) {
        const TChessboard b = PlainBoard(c.Fen);
        u8 rook = c.LeftOut ? Sq(c.LeftOut) : NoSquare;
        // Saved before the call, because the function may overwrite the byte through the pointer.
        const u8 before = rook;
        const u8 result = c.ByRank ? FindRookCuttingBlackKingRank(b, &rook) : FindRookCuttingBlackKingFile(b, &rook);
        EXPECT_EQ(result, c.Expected) << c.Why;
        // Where no rook is expected, the byte must still hold its starting value, so a stray write
        // fails even if the result is right.
        EXPECT_EQ(rook, c.Written ? Sq(c.Written) : before) << c.Why;
    }
}

// Each edge line adds at most one to the count. The bishop on a3 stands on file 0 and reaches c1
// on rank 0, giving 2; a pawn on b2 shuts off c1 and leaves 1.
TEST(EdgeCutTests, MinorFigureSupportOfEdgeLines)
{
    struct TCase {
        const char* Fen;
        // Zero-based lines handed in by the caller: 0, 0 means the a-file and first rank, 7, 7 the
        // h-file and eighth rank. The black king stays on a8 in every row, so the differing counts
        // come from the lines and the white figures.
        i8 EdgeFile, EdgeRank;
        u8 Expected;
        const char* Why;
    } cases[] = {
        {"k7/8/8/8/8/B7/8/4K3 w - - 0 1", 0, 0, 2, "on the edge file, and c1 reached over b2"},
        {"k7/8/8/8/8/B7/1P6/4K3 w - - 0 1", 0, 0, 1, "b2 blocks the way to c1"},
        {"k7/8/8/8/8/B7/8/2N1K3 w - - 0 1", 0, 0, 1, "the bishop counts, the knight is not asked; c1 is occupied"},
        {"k7/8/8/8/3B4/8/8/4K3 w - - 0 1", 7, 7, 2, "d4 reaches h8, on both edge lines"},
        {"k7/8/8/8/8/2N5/8/4K3 w - - 0 1", 0, 7, 1, "a knight two files from the edge file, far from the edge rank"},
        {"k7/8/8/8/8/2N5/8/4K3 w - - 0 1", 0, 0, 2, "a knight near both edge lines"},
        {"k7/8/8/8/8/8/8/4K3 w - - 0 1", 0, 0, 0, "no minor figure"},
    };
    for (const TCase& c : cases) EXPECT_EQ(CountMinorFigureSupportOfEdges(PlainBoard(c.Fen), c.EdgeFile, c.EdgeRank), c.Expected) << c.Why;
}

}  // namespace
