// The king walk's barred squares from the queen return search: the cases in which the list ends empty.
#include "core/PlyStack.h"
#include "search/kingwalks/QueenReturnSquares.h"
#include "tests/search/PredicateTestSupport.h"

namespace {

// Calls the queen return search on positions where it cannot start, and checks that the barred
// list is emptied and the board left unchanged.
TEST(QueenReturnSquares, ListEndsEmptyWhenTheSearchCannotStart)
{
    struct TCase {
        const char* Fen;
        // Rows that fail for another reason get 17 plies, so that too few plies cannot be what
        // empties their list.
        int Plies;
        const char* Why;
    } cases[] = {
        {"7k/8/8/8/8/8/8/K5R1 w - - 0 1", 17, "no white queen"},
        {"k7/8/2K5/8/8/8/8/6Q1 w - - 0 1", 15, "fewer than 17 plies"},
        {"k7/8/8/8/8/8/2r4Q/2K5 w - - 0 1", 17, "the white king in check"},
        {"4k3/8/8/8/8/8/8/K6Q w - - 0 1", 17, "more than one king move after the pass"},
        {"k7/2Q5/1K6/8/8/8/8/8 w - - 0 1", 17, "no king move after the pass"},
    };
    for (const TCase& c : cases) {
        TFenBoard b(c.Fen, c.Plies);
        TSearchStateData& d = b->PlyStack->SearchState.Data;
        // Two stale entries come first: a list that began empty would hide an early return that
        // forgets to clear the count.
        d.KingWalkBarredCount = 2;
        d.KingWalkBarredFields[0] = 1;
        d.KingWalkBarredFields[1] = 2;
        const TChessboard before = *b;
        CollectQueenReturnSquares(*b);
        EXPECT_EQ(d.KingWalkBarredCount, 0) << c.Why;
        EXPECT_EQ(std::memcmp(&before, &*b, sizeof before), 0) << c.Why;
    }
}

}  // namespace
