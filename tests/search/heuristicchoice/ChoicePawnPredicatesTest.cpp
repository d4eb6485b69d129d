// King-zone and pawn measures of the heuristic choice: tables of hand positions at each rule's edges (zone
// bounds, wrap-round at the board's edge, blocked lines, marked attackers), and the trimming of the
// SH_DONTLETFIGUREUNBLOCK list by the sea-snake pendulum fields.
#include <set>

#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "search/pawnraces/ChoicePawnPredicates.h"
#include "search/shortsearches/HeuristicParams.h"
#include "search/boardtests/UnblockList.h"
#include "tests/search/PredicateTestSupport.h"

namespace {

// Nine plies with White to move, eight with Black.
int PliesFor(const char* fen) { return std::string(fen).find(" b ") != std::string::npos ? 8 : 9; }

// Only the first Count entries are valid, hence the end pointer. A set drops order and repeats, so
// a test that cares about duplicates has to compare Count as well.
std::set<int> SetOf(const TFieldList<23>& list) { return std::set<int>(list.Fields, list.Fields + list.Count); }

std::set<int> SetOf(std::initializer_list<const char*> names)
{
    std::set<int> s;
    for (const char* n : names) s.insert(Sq(n));
    return s;
}

TEST(ChoicePawnPredicates, PawnsOnTheSeventhRank)
{
    // Advancing counts pawns that have at least one move, not the moves themselves. In the
    // two-pawn row a7 can push or take b8 and c7 can push or take b8 or d8, five moves in all, yet
    // 2 is expected. The h7 row guards the board's edge: with squares numbered row by row from a1
    // = 0, a7 is 48 and a take to the left would land on 48 + 7 = 55, which is h7.
    const struct { const char* Fen; u8 Seventh, Advancing; const char* What; } kCases[] = {
        {"8/P7/8/4k3/8/8/8/K7 w - -", 1, 1, "a free push"},
        {"r7/P7/8/4k3/8/8/8/K7 w - -", 1, 0, "a7 blocked, nothing to take"},
        {"rn6/P7/8/4k3/8/8/8/K7 w - -", 1, 1, "a7 takes towards the b-file"},
        {"r7/P6p/8/4k3/8/8/8/K7 w - -", 1, 0, "a7 does not take round the edge onto h7"},
        {"6nr/7P/8/4k3/8/8/8/K7 w - -", 1, 1, "h7 takes towards the g-file"},
        {"6Rr/7P/8/4k3/8/8/8/K7 w - -", 1, 0, "a white rook on g8 is nothing to take"},
        {"1r1n4/P1P5/8/4k3/8/8/8/K7 w - -", 2, 2, "a7 pushes, c7 takes on b8 or d8"},
        {"8/8/P7/4k3/8/8/8/K7 w - -", 0, 0, "the 6th rank does not count"},
        {"8/8/8/4k3/8/8/8/K7 w - -", 0, 0, "no white pawn"},
    };
    for (const auto& c : kCases) {
        TFenBoard b(c.Fen, PliesFor(c.Fen));
        // The row's What text is attached to each check because all rows share these lines, and
        // only the text tells which position failed.
        EXPECT_EQ(CountWhitePawnsOnSeventhRank(*b), c.Seventh) << c.What;
        EXPECT_EQ(CountAdvancingWhitePawnsOnSeventhRank(*b), c.Advancing) << c.What;
    }
}

TEST(ChoicePawnPredicates, PawnsAroundTheBlackKing)
{
    // Rows for WhiteInZone mix pawns just inside the zone with pawns just outside it, so a bound
    // shifted by one changes the count. The zone reaches two files to each side, and its lower
    // edge is not a fixed distance from the king: rank index 4 gives 1, while index 5 gives 3.
    // BlackNear includes the pawns of BlackNext: with the king on e5, d5 and e4 count in both, c6
    // and f7 only in BlackNear, giving 2 and 4.
    const struct { const char* Fen; u8 WhiteInZone, BlackNext, BlackNear; const char* What; } kCases[] = {
        // King e5: files c-g, rank indexes 1..5 (the 2nd to the 6th rank).
        {"8/4P3/6P1/4k3/1P6/8/2P5/K7 w - -", 2, 0, 0, "c2 and g6 in, e7 above, b4 beside"},
        // King e6: rank indexes 3..6.
        {"8/3P4/4k3/7P/4P3/8/2P5/K7 w - -", 2, 0, 0, "e4 and d7 in, c2 below, h5 beside"},
        // King e4: rank indexes 1..4.
        {"8/8/4P3/8/4k3/8/3P4/K7 w - -", 1, 0, 0, "d2 in, e6 above"},
        // King a8: rank indexes 5..6, files a-c.
        {"k7/P7/2P5/8/8/8/8/K7 w - -", 2, 0, 0, "in the corner"},
        {"8/5p2/2p5/3pk3/4p3/8/8/K7 w - -", 0, 2, 4, "d5 and e4 next to the king, c6 and f7 two away"},
        {"7k/5ppp/8/8/8/8/8/K7 w - -", 0, 2, 3, "in the corner: g7 and h7 next to the king, f7 two away"},
    };
    for (const auto& c : kCases) {
        TFenBoard b(c.Fen, PliesFor(c.Fen));
        EXPECT_EQ(CountWhitePawnsInBlackKingZone(*b), c.WhiteInZone) << c.What;
        EXPECT_EQ(CountBlackPawnsNextToBlackKing(*b), c.BlackNext) << c.What;
        // Unlike the two counts above, this one is a method of the board itself; it is tested here
        // so that the distance-one and distance-two counts are held against the same positions.
        EXPECT_EQ(b->CountBlackPawnsNearBlackKing(), c.BlackNear) << c.What;
    }
}

TEST(ChoicePawnPredicates, FreeFieldsTwoStepsAway)
{
    // The ring is the 5x5 block around the king without the inner 3x3, so 25 - 9 = 16 in the
    // middle and 9 - 4 = 5 in the corner. A field drops out when White attacks it or a black unit
    // stands on it. With the rook on a6 only f7 and f8 remain, and a black pawn on f7 leaves just
    // f8.
    const struct { const char* Fen; u8 Expected; const char* What; } kCases[] = {
        {"8/8/8/4k3/8/8/8/K7 w - -", 16, "the whole ring in the middle"},
        {"7k/8/8/8/8/8/8/K7 w - -", 5, "in the corner the ring keeps f6, f7, f8, g6, h6"},
        {"7k/8/R7/8/8/8/8/K7 w - -", 2, "a rook on the 6th rank takes f6, g6, h6"},
        {"7k/5p2/R7/8/8/8/8/K7 w - -", 1, "a black pawn on f7"},
        {"7k/5P2/R7/8/8/8/8/K7 w - -", 2, "a white pawn on f7 (not a black unit, not attacked)"},
    };
    for (const auto& c : kCases) {
        TFenBoard b(c.Fen, PliesFor(c.Fen));
        EXPECT_EQ(CountFreeFieldsTwoStepsFromBlackKing(*b), c.Expected) << c.What;
    }
}

TEST(ChoicePawnPredicates, NeighboursOnWhiteRookLines)
{
    // The result counts fields next to the king, not pairs of rook and field, so e4 stays one
    // although the rooks on a4 and e1 both see it. The king itself blocks a line: from h5 the rook
    // reaches f5 through g5 but not d5 behind the king.
    const struct { const char* Fen; u8 Expected; const char* What; } kCases[] = {
        {"8/8/8/4k3/R7/8/8/K7 w - -", 3, "d4, e4 and f4 see the rook on a4"},
        {"8/8/8/4k3/R7/8/8/K3R3 b - -", 3, "e4 counts once; the king blocks e6's line to e1"},
        {"8/8/8/4k3/Q7/8/8/K7 w - -", 0, "a queen is no rook"},
        {"8/8/8/4k3/R1n5/8/8/K7 w - -", 0, "a knight on c4 blocks the rank"},
        {"8/8/8/4k2R/8/8/8/K7 b - -", 1, "f5 sees h5; d5's line runs into the king"},
    };
    for (const auto& c : kCases) {
        TFenBoard b(c.Fen, PliesFor(c.Fen));
        EXPECT_EQ(CountBlackKingNeighboursOnWhiteRookLines(*b), c.Expected) << c.What;
    }
}

TEST(ChoicePawnPredicates, BlackRooksGuardingWhiteKingNeighbours)
{
    // Here rooks are counted, not fields. The neighbours of e1 are d1, d2, e2, f1 and f2, so a
    // rook on d8 bears on both d1 and d2 and still counts once. A rook standing behind another
    // rook on the same file counts too.
    const struct { const char* Fen; u8 Expected; const char* What; } kCases[] = {
        {"3r1r1k/8/8/8/8/8/8/4K3 w - -", 2, "d8 and f8"},
        {"3r3k/3r4/8/8/8/8/8/4K3 w - -", 2, "d8 behind d7 counts by x-ray"},
        {"3q3k/8/8/8/8/8/8/4K3 w - -", 0, "a queen is no rook"},
        {"r6k/8/8/8/8/8/8/4K3 w - -", 0, "a8 guards none of them"},
        {"3r3k/8/8/8/8/8/3N4/4K3 w - -", 1, "the rook guards d2 (holding a knight) and counts once"},
    };
    for (const auto& c : kCases) {
        TFenBoard b(c.Fen, PliesFor(c.Fen));
        EXPECT_EQ(CountBlackRooksGuardingWhiteKingNeighbours(*b), c.Expected) << c.What;
    }
}

TEST(ChoicePawnPredicates, WhiteGuardsOfTheBlackKingsNeighbours)
{
    // The neighbours of h8 are g8, g7 and h7. In the first row the king guards g7, the rook g7 and
    // g8 along the file, and the bishop g8 along a2-g8; the pawn on h6 also attacks g7 but must
    // not appear. LinePieces is the part of Guards that moves along lines, so the king and the
    // knight drop out.
    const struct { const char* Fen; std::set<int> Guards, LinePieces; const char* What; } kCases[] = {
        {"7k/8/5K1P/8/8/8/B7/6R1 w - -", SetOf({"f6", "g1", "a2"}), SetOf({"g1", "a2"}), "king, rook and bishop; the pawn left out"},
        {"K6k/1R6/8/8/8/8/8/8 w - -", SetOf({"b7"}), SetOf({"b7"}), "the rook on the 7th"},
        {"K6k/1R6/2b5/8/8/8/8/8 w - -", SetOf({}), SetOf({}), "the same rook pinned: a marked entry"},
        {"7k/8/5N2/8/8/8/8/K7 b - -", SetOf({"f6"}), SetOf({}), "a knight is no line piece"},
    };
    for (const auto& c : kCases) {
        TFenBoard b(c.Fen, PliesFor(c.Fen));
        TFieldList<23> out;
        out.AddUnique(Sq("h1"));  // emptied first
        EXPECT_EQ(SetOf(CollectWhiteGuardsOfBlackKingNeighbours(*b, out)), c.Guards) << c.What;
        // The set would hide a guard listed twice, for example the knight on f6, which covers both
        // g8 and h7, so the raw count is compared with the set's size.
        EXPECT_EQ(out.Count, c.Guards.size()) << c.What << ": no duplicates";
        // The list still holds the previous result on purpose: if this call did not empty it
        // first, f6 would remain in the first row and the check would fail.
        EXPECT_EQ(SetOf(CollectWhiteLinePiecesGuardingBlackKingNeighbours(*b, out)), c.LinePieces) << c.What;
    }
}

TEST(ChoicePawnPredicates, BlackTakesAListedField)
{
    // One takeable field is enough for true: in the third row nothing takes a2, but the king can
    // step to g7. The two rows with the rook on h5 differ only in the white rook on h1, so the pin
    // along the h-file alone decides between false and true.
    const struct { const char* Fen; std::initializer_list<const char*> Fields; bool Expected; const char* What; } kCases[] = {
        {"r6k/8/8/8/8/8/B7/K7 w - -", {}, false, "an empty list"},
        {"r6k/8/8/8/8/8/B7/K7 w - -", {"a2"}, true, "the rook a8 takes a2"},
        {"7k/8/8/8/8/8/B7/K7 w - -", {"a2", "g7"}, true, "g7 next to the king and free (the bishop's diagonal misses it)"},
        {"7k/8/8/8/8/8/8/BK6 b - -", {"g7"}, false, "g7 next to the king but covered by the bishop a1"},
        {"7k/8/8/7r/8/8/8/K6R w - -", {"a5"}, false, "the rook h5 is pinned to its king"},
        {"7k/8/8/7r/8/8/8/K7 w - -", {"a5"}, true, "the same rook unpinned"},
    };
    for (const auto& c : kCases) {
        TFenBoard b(c.Fen, PliesFor(c.Fen));
        TFieldList<23> list;
        // The braced lists in kCases stay valid here because aggregate initialisation extends the
        // life of their backing arrays to that of the table.
        for (const char* n : c.Fields) list.AddUnique(Sq(n));
        EXPECT_EQ(CanBlackTakeAnyListedField(*b, list), c.Expected) << c.What;
    }
}

TEST(ChoicePawnPredicates, WeakSoleGuard)
{
    // A sole guard is reported only when it can be taken. The king counts as an attacker only if
    // the guard is unprotected: on g7, protection by the king on f6 clears the rook, and adding
    // the bishop on h6 makes it weak again.
    const struct { const char* Fen; std::set<int> Expected; const char* What; } kCases[] = {
        {"7k/R7/8/8/8/8/8/K7 w - -", SetOf({}), "the rook a7 alone guards g7 and h7, unattacked"},
        {"7k/R7/8/1n6/8/8/8/K7 w - -", SetOf({"a7"}), "the knight b5 attacks it"},
        {"7k/6R1/8/8/8/8/8/K7 w - -", SetOf({"g7"}), "next to the king and unprotected"},
        {"7k/6R1/5K2/8/8/8/8/8 w - -", SetOf({}), "protected, and only the king attacks it"},
        {"7k/6R1/5K1b/8/8/8/8/8 w - -", SetOf({"g7"}), "protected, but the bishop h6 attacks it too"},
        {"7k/6Q1/8/8/8/8/8/K7 b - -", SetOf({}), "a queen that can move is not weak"},
    };
    for (const auto& c : kCases) {
        TFenBoard b(c.Fen, PliesFor(c.Fen));
        TFieldList<23> out;
        // A leftover entry that no row expects; it would show up in the set if the function did
        // not empty the list.
        out.AddUnique(Sq("a1"));
        EXPECT_EQ(SetOf(FindWeakSoleGuardOfBlackKingZone(*b, out)), c.Expected) << c.What;
        EXPECT_LE(out.Count, 1) << c.What;
    }
}

// Black king e5 throughout.
TEST(ChoicePawnPredicates, RookOrQueenReachesTheKingZone)
{
    // Rows come in pairs that differ by one blocker or one square. A queen may also walk
    // diagonally towards the king until it stands beside him, and that walk can pass the king's
    // rank: from a3 it goes b4, c5, d6. A blocker ends the walk, but on a field already next to
    // the king, such as d4, the answer is still true.
    const struct { const char* Fen; bool Expected; const char* What; } kCases[] = {
        {"8/8/8/4k3/8/8/8/K6B w - -", false, "neither rook nor queen"},
        {"8/8/8/4k3/8/8/3R4/K7 w - -", true, "d2: one field (d3) between it and d4"},
        {"8/8/8/4k3/8/3p4/3R4/K7 w - -", false, "d3 occupied"},
        {"8/8/8/4k3/8/8/8/K2R4 w - -", true, "d1 up the file"},
        {"8/8/8/R3k3/8/8/8/K7 b - -", true, "a5 along the rank to d5"},
        {"8/8/8/R1p1k3/8/8/8/K7 w - -", false, "c5 blocks the rank"},
        {"8/8/8/4k3/8/8/1R6/K7 w - -", false, "b2: off by three files and ranks"},
        {"8/8/6R1/4k3/8/8/8/K7 w - -", true, "a rook on g6, two files and a rank away, is near"},
        {"8/8/8/4k3/8/8/1Q6/K7 b - -", true, "a queen on b2 along the diagonal to d4"},
        {"8/8/8/4k3/8/2p5/1Q6/K7 w - -", false, "c3 ends the diagonal walk"},
        {"8/8/8/4k3/3p4/8/1Q6/K7 w - -", true, "d4 is occupied but next to the king: the walk ends there with true"},
        {"8/8/8/4k3/8/8/8/K6Q w - -", true, "h1: steps g2, f3, e4"},
        {"8/8/8/4k3/Q7/8/8/K7 w - -", true, "a4: the rank next to the king's, then d4"},
        {"8/8/8/4k3/8/Q7/8/K7 w - -", true, "a3: steps b4, c5, then d6 beside the king"},
        {"8/8/8/4k3/8/R7/8/K7 w - -", false, "a rook on a3 has neither file nor rank"},
    };
    for (const auto& c : kCases) {
        TFenBoard b(c.Fen, PliesFor(c.Fen));
        EXPECT_EQ(CanWhiteRookOrQueenReachBlackKingZone(*b), c.Expected) << c.What;
    }
}

// The board member is initialised before the constructor body runs, so the list can be set on a
// finished position. Black figures stand on b8, c8, b7 and c7, the squares the tests list.
struct TUnblockBoard {
    TFenBoard Board{"1nb4k/1pp5/8/8/8/8/8/K7 w - -", 9};
    TUnblockBoard(std::initializer_list<const char*> listed)
    {
        // There is no bounds check while filling, so a caller may list at most eight squares; the
        // tests use up to four.
        u8 squares[8];
        u8 n = 0;
        for (const char* s : listed) squares[n++] = Sq(s);
        // The tests rely on this call also turning on SH_DONTLETFIGUREUNBLOCK, since none of them
        // sets the flag before the first removal.
        SetDontLetFigureUnblockFields(*Board, n, squares);
    }
    // Returned by reference, so a test can plant a sea-snake record in the ply stack through it.
    TSearchStateData& State() { return Board->PlyStack->SearchState.Data; }
    // The list is kept in three places: the board's array and the current and root fields of the
    // search state. Each read checks that they agree, so every comparison through this method also
    // proves that a removal updated all three. Order is kept, as a removal must not reshuffle the
    // rest.
    std::vector<int> Listed()
    {
        std::vector<int> v;
        for (int i = 0; i < State().UnblockCount; ++i) {
            EXPECT_EQ(State().UnblockCurrentFields[i], Board->DontLetFigureUnblock[i]);
            EXPECT_EQ(State().UnblockRootFields[i], Board->DontLetFigureUnblock[i]);
            v.push_back(Board->DontLetFigureUnblock[i]);
        }
        return v;
    }
};

// Only the two pendulum fields differ from an empty record, so no other field can influence a
// removal.
TSeaSnakeRecord Pendulum(const char* one, const char* two)
{
    TSeaSnakeRecord r = EmptySeaSnakeRecord();
    r.PendulumField1 = Sq(one);
    r.PendulumField2 = Sq(two);
    return r;
}

TEST(ChoicePawnPredicates, PendulumFiguresLeaveTheUnblockList)
{
    {
        TUnblockBoard u({"b8", "c8", "b7", "c7"});
        // A fatal check, because the rest means nothing if the setup is wrong. The extra
        // parentheses keep the macro from splitting the braced list at its commas.
        ASSERT_EQ(u.Listed(), (std::vector<int>{Sq("b8"), Sq("c8"), Sq("b7"), Sq("c7")}));
        // c8 and b7 are entries 1 and 2. When c8 goes and the rest moves up, b7 slides into index
        // 1, where a loop that had already stepped on would miss it.
        const TSeaSnakeRecord r = Pendulum("c8", "b7");
        RemoveRecordFiguresFromUnblockList(*u.Board, &r);
        EXPECT_EQ(u.Listed(), (std::vector<int>{Sq("b8"), Sq("c7")})) << "two neighbouring entries both go";
        EXPECT_TRUE(u.Board->Heur & SH_DONTLETFIGUREUNBLOCK);
    }
    {
        TUnblockBoard u({"c8", "b7"});
        // The fields are given in the reverse of the list order, so the match cannot depend on
        // which pendulum field holds which square.
        const TSeaSnakeRecord r = Pendulum("b7", "c8");
        RemoveRecordFiguresFromUnblockList(*u.Board, &r);
        EXPECT_EQ(u.State().UnblockCount, 0);
        EXPECT_FALSE(u.Board->Heur & SH_DONTLETFIGUREUNBLOCK) << "an emptied list ends the heuristic";
    }
    {
        // Without a record the ply stack's one is used only under SH_SEASNAKE.
        TUnblockBoard u({"b8", "c8"});
        // h1 is not listed, so b8 is the only entry this record can remove.
        u.State().SeaSnakeRecord = Pendulum("b8", "h1");
        RemoveRecordFiguresFromUnblockList(*u.Board, nullptr);
        EXPECT_EQ(u.Listed(), (std::vector<int>{Sq("b8"), Sq("c8")}));
        // The same call is repeated with just this flag changed, which pins the different result
        // on SH_SEASNAKE.
        u.Board->Heur |= SH_SEASNAKE;
        RemoveRecordFiguresFromUnblockList(*u.Board, nullptr);
        EXPECT_EQ(u.Listed(), (std::vector<int>{Sq("c8")}));
    }
    {
        // Without SH_DONTLETFIGUREUNBLOCK nothing changes; an empty pendulum (255) matches no entry.
        TUnblockBoard u({"b8", "c8"});
        // Both listed squares match the record below, so only the cleared flag can keep the count
        // at 2.
        u.Board->Heur &= ~(u32)SH_DONTLETFIGUREUNBLOCK;
        const TSeaSnakeRecord r = Pendulum("b8", "c8");
        RemoveRecordFiguresFromUnblockList(*u.Board, &r);
        EXPECT_EQ(u.State().UnblockCount, 2);
        // The flag must be back on, otherwise the empty record would pass merely because the
        // function does nothing without it.
        u.Board->Heur |= SH_DONTLETFIGUREUNBLOCK;
        const TSeaSnakeRecord none = EmptySeaSnakeRecord();
        RemoveRecordFiguresFromUnblockList(*u.Board, &none);
        EXPECT_EQ(u.State().UnblockCount, 2);
    }
}

} // namespace
