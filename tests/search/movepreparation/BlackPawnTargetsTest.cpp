// Black pawns as White's targets and the promotion test of a capture: tables of hand positions.
#include <cstring>
#include <ostream>
#include <set>

#include "search/boardfacts/BlackPawnTargets.h"
#include "tests/search/PlainBoards.h"
#include "tests/search/PredicateTestSupport.h"

namespace {

// Checks the assessment of black pawns as targets, the test whether a white move leaves a
// promotion open, and the lifting and putting back of single figures. The eight numbers of the
// assessment are gathered in one value that can be compared and printed, so a table row states
// them together. The two queries receive a board they could write to, hence the byte comparisons
// with a copy taken before. The last test checks that the figure counters and tracked rook and
// bishop fields follow the board.
struct TTargets {
    u8 Total, Attacked, Winnable, FreeDistance, UnsupportedDistance, AttackedLow, WinnableLow, StuckLow;
    bool operator==(const TTargets&) const = default;
};

std::ostream& operator<<(std::ostream& os, const TTargets& t)
{
    // The unary plus turns the u8 values into int; without it the stream would print them as
    // characters. The last three numbers are the low pawns: attacked, winnable, stuck.
    return os << "{total " << +t.Total << ", attacked " << +t.Attacked << ", winnable " << +t.Winnable << ", free " << +t.FreeDistance
              << ", unsupported " << +t.UnsupportedDistance << ", low " << +t.AttackedLow << "/" << +t.WinnableLow << "/" << +t.StuckLow << "}";
}

TTargets Assess(TChessboard& b, const TFieldList<23>* pawns = nullptr)
{
    TTargets t{};
    // The results are passed by position, and all but the total have the same type, so a swapped
    // pair would compile and merely mix up the numbers. A null list leaves the choice of pawns to
    // the query, which is not the same as an empty list.
    t.Total = AssessBlackPawnTargets(b, t.Attacked, t.Winnable, t.FreeDistance, t.UnsupportedDistance, t.AttackedLow, t.WinnableLow,
                                     t.StuckLow, pawns);
    return t;
}

TEST(BlackPawnTargets, Counts)
{
    struct TCase {
        const char* Fen;
        // In these rows both distances match the king steps from the white king to the nearest
        // pawn that qualifies, with 8 for none. From a1, d5 is 4 away and e6 is 5: while e6
        // defends d5 the result is 5, and once the pin ends that defence it is 4.
        TTargets Expected;
        const char* Why;
    } cases[] = {
        {"k7/8/8/8/8/8/8/K7 w - - 0 1", {0, 0, 0, 8, 8, 0, 0, 0}, "no black pawn"},
        {"k7/8/4p3/3p4/2P5/8/8/K7 w - - 0 1", {1, 1, 1, 5, 5, 0, 0, 0}, "a pawn a white pawn attacks is winnable though defended"},
        // e6 is pinned by the bishop along c8-h3: its capture toward d5 leaves the line.
        {"2k5/8/4p3/3p4/8/7B/8/K2R4 w - - 0 1", {2, 2, 2, 4, 4, 0, 0, 0}, "a defender pinned off the capture line defends nothing"},
        {"2k5/8/4p3/3p4/8/8/8/K2R4 w - - 0 1", {1, 1, 0, 5, 5, 0, 0, 0}, "the same defender unpinned"},
        // The rook's capture on d5 lets the pawn on h2 promote on h1, which nothing covers.
        {"k7/8/8/3p4/8/8/7p/K2R4 w - - 0 1", {1, 1, 0, 4, 4, 0, 0, 0}, "a single capture that lets a second-rank pawn promote"},
        {"3k4/8/8/3p4/8/8/7p/K2R4 w - - 0 1", {1, 1, 1, 4, 4, 0, 0, 0}, "the capture gives check: that promotion does not count"},
        {"k7/p7/8/8/8/8/8/K7 w - - 0 1", {0, 0, 0, 8, 6, 0, 0, 0}, "the free distance leaves out a pawn next to the black king"},
        {"k7/8/8/8/8/p7/1K6/8 w - - 0 1", {1, 1, 1, 1, 1, 1, 1, 0}, "a low pawn the king takes: it can still take the king's field"},
        {"k7/8/8/8/1K6/p7/P7/8 w - - 0 1", {1, 1, 1, 1, 1, 1, 1, 1}, "a low pawn the king takes, Black left without a move"},
    };
    for (const TCase& c : cases) {
        TChessboard b = PlainBoard(c.Fen);
        const TChessboard before = b;
        EXPECT_EQ(Assess(b), c.Expected) << c.Why;
        EXPECT_EQ(0, std::memcmp(&before, &b, sizeof b)) << c.Why;
    }
}

TEST(BlackPawnTargets, GivenPawnList)
{
    TChessboard b = PlainBoard("k7/8/4p3/3p4/2P5/8/8/K7 w - - 0 1");
    TFieldList<23> list;
    list.AddUnique(Sq("e6"));
    list.AddUnique(Sq("h7"));  // no pawn there: left out
    // The white pawn still attacks d5, but d5 is not on the list, so nothing is counted as
    // attacked. Both distances come from e6, five king steps from a1.
    EXPECT_EQ(Assess(b, &list), (TTargets{0, 0, 0, 5, 5, 0, 0, 0})) << "only e6 is looked at";
    TFieldList<23> empty;
    // An empty list gives the same result as a board without black pawns, although two stand
    // there.
    EXPECT_EQ(Assess(b, &empty), (TTargets{0, 0, 0, 8, 8, 0, 0, 0}));
}

TEST(BlackPawnTargets, CaptureLeavesNoSafePromotion)
{
    struct TCase {
        const char* Fen;
        const char* From;
        const char* To;
        // True is the good answer for White: no black pawn can promote safely after the move. A
        // pawn on the capture square is gone by then, which is why taking on h2 passes when that
        // pawn is alone.
        bool NoSafePromotion;
        const char* Why;
    } cases[] = {
        {"k7/8/8/8/8/8/3R3p/K7 w - - 0 1", "d2", "h2", true, "the pawn on the capture square is not tested"},
        {"k7/8/8/8/8/8/3R2pp/K7 w - - 0 1", "d2", "h2", false, "g2 promotes on g1 after the capture"},
        {"6R1/k7/8/8/8/8/6p1/K7 w - - 0 1", "g8", "g7", true, "the rook stays on the g-file and covers g1"},
        {"6R1/k7/8/8/8/8/6p1/K7 w - - 0 1", "g8", "b8", false, "the rook leaves the g-file"},
        {"6R1/k7/8/8/8/8/6p1/K7 w - - 0 1", "g8", "a8", true, "the move gives check: the promotion does not count"},
        {"k7/8/8/8/8/8/6p1/K5R1 w - - 0 1", "a1", "b1", true, "g1 is taken by the rook and nothing stands on f1 or h1 to take"},
        {"k7/8/8/8/8/8/6p1/K4N1R w - - 0 1", "a1", "b1", false, "g2 takes the rook on h1, which nothing protects"},
        // The first of two tracked rooks takes: the board must come back with its tracked fields in their order.
        {"k7/8/8/8/8/8/1R4pp/K6R w - - 0 1", "h1", "h2", false, "g2 promotes on g1 once the rook has left h1"},
    };
    for (const TCase& c : cases) {
        TChessboard b = PlainBoard(c.Fen);
        const TChessboard before = b;
        EXPECT_EQ(DoesWhiteMoveLeaveNoSafePromotion(b, Sq(c.From), Sq(c.To)), c.NoSafePromotion) << c.Why;
        // Stricter than the sets in the next test: comparing the whole board also demands that the
        // tracked fields return in the same slots.
        EXPECT_EQ(0, std::memcmp(&before, &b, sizeof b)) << c.Why;
    }
}

// Lifting figures with RemoveFigure and putting them back with PutFigure keeps the counters and the
// tracked fields in step.
TEST(BlackPawnTargets, RemoveFigureIsUndoneByPutFigure)
{
    const TChessboard start = PlainBoard("k7/p7/8/3q4/8/2BB4/8/KR2R3 w - - 0 1");
    // Takes both rooks and both bishops, so each tracked slot is emptied once, then a queen, a
    // pawn, the white king and, with h4, an empty field.
    for (const char* square : {"b1", "e1", "c3", "d3", "d5", "a7", "a1", "h4"}) {
        TChessboard b = start;
        // The code must be read before the lift, which empties the field; it is needed later to
        // put the figure back.
        const u8 s = Sq(square), code = b.Fields[s];
        RemoveFigure(b, s);
        EXPECT_EQ(b.Fields[s], EMPTY);
        int counted = 0;
        for (int i = 0; i < 10; ++i) counted += b.FigureCounts()[i];
        int before = 0;
        for (int i = 0; i < 10; ++i) before += start.FigureCounts()[i];
        // The ten counters leave out the kings. The start has six counted figures, so five remain
        // after a rook is lifted, but still six after the king on a1 or the empty h4.
        EXPECT_EQ(counted, before - (code != EMPTY && FigureType(code) != FT_KING ? 1 : 0)) << square;
        if (code == WROOK || code == WBISHOP) {
            // Two figures of the kind are on the board, so after one is lifted the first slot has
            // to name the other: with b1 gone it must not still say b1.
            const i8* slots = code == WROOK ? b.WhiteRookFields : b.WhiteBishopFields;
            EXPECT_NE(slots[0], (i8)s) << "the first tracked slot no longer names " << square;
        }
        if (code != EMPTY) b.PutFigure(s, code);
        EXPECT_EQ(0, std::memcmp(start.Fields, b.Fields, 64)) << square;
        EXPECT_EQ(0, std::memcmp(start.FigureCounts(), b.FigureCounts(), 10)) << square;
        // Sets ignore the slot order, which may change when a figure is put back. A field tracked
        // twice would shrink the set and fail.
        std::set<int> rooks{b.WhiteRookFields[0], b.WhiteRookFields[1]}, bishops{b.WhiteBishopFields[0], b.WhiteBishopFields[1]};
        EXPECT_EQ(rooks, (std::set<int>{Sq("b1"), Sq("e1")})) << square;
        EXPECT_EQ(bishops, (std::set<int>{Sq("c3"), Sq("d3")})) << square;
    }
}

}  // namespace
