// Reaching a position recorded after a first move: the difference lists, the match rule, the order of
// White's moves towards the record, the short forced search, and the move the search nodes are given.
#include <cstring>
#include <set>
#include <vector>

#include "search/quickermate/RecordPositionReach.h"
#include "search/quickermate/RecordedPositionMoves.h"
#include "tests/search/SearchTestSupport.h"

namespace {

// A board of a problem (with a ply stack) and a record position, both from FEN.
struct TRecordCase {
    TSearchProblem Board, Record;

    // Both positions get the same number of moves. The checks are EXPECT because the ASSERT macros
    // return from the function and cannot be used in a constructor, so a bad FEN is reported but
    // the test runs on.
    TRecordCase(const std::string& board, const std::string& record, int moves = 8)
    {
        std::string error;
        EXPECT_TRUE(Board.SetUp(board, moves, error)) << board << ": " << error;
        EXPECT_TRUE(Record.SetUp(record, moves, error)) << record << ": " << error;
    }
    // The board is handed out as changeable because tests make moves and set LastMove on it, while
    // the record is read through a const reference.
    TChessboard& B() { return Board.Root(); }
    const TChessboard& R() { return Record.Root(); }
};

std::vector<u8> SquaresOf(std::initializer_list<const char*> names)
{
    std::vector<u8> v;
    for (const char* n : names) v.push_back(Sq(n));
    return v;
}

// Turning the list into a set makes the comparison independent of the order in which squares were
// listed. A square listed twice would therefore look the same as one listed once.
std::set<int> ListedSquares(const TFieldList<23>& list) { return std::set<int>(list.Fields, list.Fields + list.Count); }

// All bytes of the object count, so a changed last move or counter shows up as well as a moved
// figure.
bool Unchanged(const TChessboard& before, const TChessboard& after)
{
    return std::memcmp(static_cast<const void*>(&before), static_cast<const void*>(&after), sizeof before) == 0;
}

// A result of 1 means the record holds a figure that the board lacks, and that colour's list stays
// empty. A result of 0 goes with a list of board squares that differ from the record and that no
// listed pawn explains.
TEST(RecordPositionReach, DifferenceLists)
{
    struct TCase {
        const char* Board;
        const char* Record;
        // Squares from which black pawns are taken to have moved. For the white pawn on e3, a pawn
        // listed on d4 takes it directly and one on c6 gets there by c6xd5, d5-d4 and d4xe3,
        // because a knight stands on d5. A pawn listed on a7 has nothing to take on its way and
        // explains nothing.
        std::vector<u8> Pawns;
        // The two colours are judged apart: a black knight that only the record has gives 1 for
        // Black and leaves White's result at 0.
        int WhiteResult, BlackResult;
        std::set<int> White, Black;
        const char* What;
    };
    const TCase cases[] = {
        {"k7/8/8/8/8/8/8/K6R w - -", "k7/8/8/8/3R4/8/8/K6R w - -", {}, 1, 0, {}, {},
         "the record has one more white rook: refused at once, nothing listed"},
        {"k7/8/8/8/8/8/8/K6R w - -", "k7/8/8/8/8/8/8/K5R1 w - -", {}, 0, 0, {Sq("h1")}, {},
         "a misplaced rook is listed on its square of the board"},
        {"k7/8/8/8/8/8/8/K6R w - -", "k7/8/8/3n4/8/8/8/K6R w - -", {}, 0, 1, {}, {},
         "the record has a black knight the board lacks"},
        {"k7/8/8/8/8/4P3/8/K6R w - -", "k7/8/8/8/8/8/4P3/K6R w - -", SquaresOf({"d4"}), 0, 0, {}, {},
         "a white pawn that a listed black pawn could reach is left out"},
        {"k7/8/8/8/8/4P3/8/K6R w - -", "k7/8/8/8/8/8/4P3/K6R w - -", SquaresOf({"a7"}), 0, 0, {Sq("e3")}, {},
         "no listed pawn reaches it: listed"},
        {"k7/8/8/8/8/4P3/8/K6R w - -", "k7/8/8/8/8/8/4P3/K6R w - -", SquaresOf({"e5"}), 0, 0, {Sq("e3")}, {},
         "a listed black pawn straight above comes to e3 by a step, not by a capture: listed"},
        {"k7/8/8/3N4/8/4P3/8/K6R w - -", "k7/8/8/3N4/8/8/4P3/K6R w - -", SquaresOf({"c6"}), 0, 0, {}, {},
         "a listed black pawn that takes the knight on d5 on its way reaches e3"},
        {"k7/8/8/3p4/8/8/8/K6R w - -", "k7/8/4p3/8/8/8/8/K6R w - -", SquaresOf({"e6"}), 0, 0, {}, {},
         "a black pawn explained by a listed square is left out"},
        {"k7/8/8/4p3/8/8/8/K6R w - -", "k7/8/4p3/8/8/8/8/K6R w - -", SquaresOf({"e6"}), 0, 0, {}, {Sq("e5")},
         "a black pawn one step on from the listed square is listed"},
        {"k7/8/8/4p3/8/8/8/K6R w - -", "k7/8/4p3/8/8/8/8/K6R w - -", {}, 0, 0, {}, {Sq("e5")},
         "without a list every differing black pawn is listed"},
        {"k7/8/8/3pp3/8/8/8/K6R w - -", "k7/8/4p3/8/8/8/8/K6R w - -", SquaresOf({"e6"}), 0, 0, {}, {Sq("e5")},
         "one listed square explains one pawn only (d5 takes it first, file by file)"},
    };
    for (const TCase& c : cases) {
        TRecordCase rc(c.Board, c.Record);
        // The lists are new for each row, so squares found in one position cannot appear in the
        // next.
        TFieldList<23> white, black;
        // For rows without pawns the data pointer may be null, and the count of zero passed with
        // it says that there is nothing to read.
        EXPECT_EQ(ListWhiteFieldsDifferingFromRecord(rc.B(), rc.R(), c.Pawns.data(), (u8)c.Pawns.size(), white), c.WhiteResult) << c.What;
        EXPECT_EQ(ListBlackFieldsDifferingFromRecord(rc.B(), rc.R(), c.Pawns.data(), (u8)c.Pawns.size(), black), c.BlackResult) << c.What;
        EXPECT_EQ(ListedSquares(white), c.White) << c.What;
        EXPECT_EQ(ListedSquares(black), c.Black) << c.What;
    }
}

// The board need not equal the record. A white pawn may lag behind its recorded square and a
// listed black pawn may have left, but other figures must stand exactly where the record has them.
// Without a list, closeness to the black king decides: from d6 to e4 is two king steps and spoils
// the match, from d7 it is three and does not.
TEST(RecordPositionReach, MatchRule)
{
    struct TCase {
        const char* Board;
        const char* Record;
        std::vector<u8> Pawns;
        // The square the last move came from. It matters in the second row, where the record wants
        // a pawn on e4 and e4 has just been left; the other rows use a1, which has no part in
        // their difference.
        u8 LastFrom;
        bool Matches;
        const char* What;
    };
    const TCase cases[] = {
        {"k7/8/8/8/8/8/4P3/K6R w - -", "k7/8/8/8/4P3/8/8/K6R w - -", {}, Sq("a1"), true,
         "a white pawn still behind its recorded square matches"},
        {"k7/8/8/8/8/8/4P3/K6R w - -", "k7/8/8/8/4P3/8/8/K6R w - -", {}, Sq("e4"), false,
         "unless the recorded square is the one just left"},
        {"8/8/3k4/8/8/8/4P3/K6R w - -", "8/8/3k4/8/4P3/8/8/K6R w - -", {}, Sq("a1"), false,
         "without a list, a difference within two king steps of the black king spoils the match"},
        {"8/3k4/8/8/8/8/4P3/K6R w - -", "8/3k4/8/8/4P3/8/8/K6R w - -", {}, Sq("a1"), true,
         "three king steps away it does not"},
        {"k7/8/8/8/8/8/8/K5NR w - -", "k7/8/8/8/8/8/8/K6R w - -", {}, Sq("a1"), false,
         "a figure other than a pawn where the record has none"},
        {"k7/8/8/8/8/8/8/K5R1 w - -", "k7/8/8/8/8/8/8/K6R w - -", {}, Sq("a1"), false,
         "a figure missing from its recorded square"},
        {"k7/8/7p/8/8/8/8/K6R w - -", "k7/7p/8/8/8/8/8/K6R w - -", SquaresOf({"h7"}), Sq("a1"), true,
         "a recorded black pawn missing on a listed square"},
        {"k7/8/7p/8/8/8/8/K6R w - -", "k7/7p/8/8/8/8/8/K6R w - -", SquaresOf({"g7"}), Sq("a1"), false,
         "a recorded black pawn missing on a square not listed"},
    };
    for (const TCase& c : cases) {
        TRecordCase rc(c.Board, c.Record);
        // No move has been made on a board fresh from a FEN, so the departure square is written in
        // by hand before the rule reads it.
        rc.B().LastMove.From = c.LastFrom;
        EXPECT_EQ(MatchesRecordPosition(rc.B(), rc.R(), c.Pawns.data(), (u8)c.Pawns.size()), c.Matches) << c.What;
    }
}

// A move that reaches the record comes before every check; moves onto squares Black holds come last.
TEST(RecordPositionReach, MoveOrderTowardRecord)
{
    TRecordCase rc("7k/p7/8/8/8/8/8/1RK5 w - -", "7k/p7/8/1R6/8/8/8/2K5 w - -");
    TMove moves[MaxMovesPerPosition];
    const u8 n = GenerateFullWhiteMoveList(rc.B(), moves);
    // The copy is taken after the moves are generated, so the comparison covers the sorting alone.
    const TChessboard before = rc.B();
    SortWhiteMovesTowardRecord(rc.B(), moves, n, rc.R(), nullptr, 0);
    EXPECT_TRUE(Unchanged(before, rc.B()));
    // Three moves are needed for the first, second and last entries examined below to be different
    // ones.
    ASSERT_GE(n, 3);
    EXPECT_EQ(MoveName(moves[0]), "b1b5");
    // The key is read as signed, and lower keys come first. -128 is the smallest value it can
    // hold, so nothing can sort ahead of a move that reaches the record.
    EXPECT_EQ((i8)moves[0].SortKey, -128);
    EXPECT_EQ(MoveName(moves[1]), "b1b8") << "the only check";
    EXPECT_EQ((i8)moves[1].SortKey, -5);
    EXPECT_EQ(MoveName(moves[n - 1]), "b1b6") << "the square the black pawn holds";
    EXPECT_EQ((i8)moves[n - 1].SortKey, 10);
}

// Black's king is shut in (a7 own pawn, b7 held by the a6 pawn, b8 by the bishop on h2), so Black can
// only move the h-pawn: the white king's walk decides whether the record is forced.
constexpr const char* ShutIn = "k7/p6p/P7/8/8/8/7B/2K5 w - -";

// Plies are counted from Black's reply to Kd2, so two plies are one black move and one white move.
// That is enough for e3, next to d2, while f4 needs a second king move and hence four plies. In
// the last row h7xg6 removes a pawn the record wants.
TEST(RecordPositionReach, ForcedSearchAndCaptures)
{
    struct TCase {
        const char* Board;
        const char* Record;
        u16 Plies;
        bool Forced;
        const char* What;
    };
    const TCase cases[] = {
        {ShutIn, "k7/p6p/P7/8/8/4K3/7B/8 w - -", 2, true, "Kd2 then Ke3 against any h-pawn move"},
        {ShutIn, "k7/p6p/P7/8/5K2/8/7B/8 w - -", 2, false, "f4 is two king moves from d2"},
        {ShutIn, "k7/p6p/P7/8/5K2/8/7B/8 w - -", 4, true, "with four plies it is reached"},
        {"k7/p6p/P5P1/8/8/8/7B/2K5 w - -", "k7/p6p/P5P1/8/8/4K3/7B/8 w - -", 2, false,
         "the h-pawn can take on g6: a capture refutes White's plan"},
    };
    for (const TCase& c : cases) {
        TRecordCase rc(c.Board, c.Record);
        TChessboard& child = *rc.B().PlyStack->ChildSlot(rc.B().PliesLeft);
        // The assignment also copies the root's own Parent, so the link to the root has to be set
        // after it, and both must be done before the move is made.
        child = rc.B();
        child.Parent = &rc.B();
        TMove kd2{Sq("c1"), Sq("d2"), 0, 0};
        ASSERT_TRUE(child.MakeWhiteMove(&kd2)) << c.What;
        const TChessboard before = child;
        // No list of pawns is passed, although Black must move its h-pawn and h7 is then empty.
        // The first row still counts as reached; h7 is seven king steps from a8.
        EXPECT_EQ(CanForceRecordPosition(child, c.Plies, rc.R(), nullptr, 0, false, true), c.Forced) << c.What;
        EXPECT_TRUE(Unchanged(before, child)) << c.What;
    }
}

// The board is the shut-in position throughout and only the record varies. A move is found when a
// single white figure is off its place and near enough: from c1 the king needs two moves to e3 and
// three to f4, but four to g5, which is refused. An extra rook or a second displaced figure also
// ends the attempt.
TEST(RecordPositionReach, MoveTowardRecordedPosition)
{
    struct TCase {
        const char* Record;
        std::vector<u8> Pawns;
        std::set<std::string> Moves;
        const char* What;
    };
    const TCase cases[] = {
        {"k7/p6p/P7/8/8/4K3/7B/8 w - -", SquaresOf({"h7"}), {"c1d2"}, "one figure off: forced within two plies after Kd2"},
        {"k7/p6p/P7/8/5K2/8/7B/8 w - -", SquaresOf({"h7"}), {"c1d2"}, "forced only within four plies after Kd2"},
        {"k7/p6p/P7/8/8/8/7B/2K5 w - -", {}, {"c1"}, "the record itself: the first king move (the king can come back)"},
        {"k7/p6p/P7/6K1/8/8/7B/8 w - -", SquaresOf({"h7"}), {}, "the king is four moves away: not reachable"},
        {"k7/p6p/P7/8/3R4/4K3/7B/8 w - -", SquaresOf({"h7"}), {}, "the record has a rook the board lacks"},
        {"k7/p6p/P7/8/8/4K3/8/6B1 w - -", SquaresOf({"h7"}), {}, "two white figures stand elsewhere"},
    };
    for (const TCase& c : cases) {
        TRecordCase rc(ShutIn, c.Record);
        std::set<u32> found;
        const TChessboard before = rc.B();
        const bool added = FindWhiteMoveTowardRecordedPosition(rc.B(), rc.R(), c.Pawns.data(), (u8)c.Pawns.size(), found);
        EXPECT_TRUE(Unchanged(before, rc.B())) << c.What;
        std::set<std::string> names;
        // Each found move is packed into one 32-bit word, with the origin square in the highest
        // byte, the target in the next and the remaining two members below. The casts to u8 cut
        // off the higher bytes after each shift.
        for (const u32 w : found) names.insert(MoveName(TMove{(u8)(w >> 24), (u8)(w >> 16), (u8)(w >> 8), (u8)w}));
        // The return value has to agree with the set: true exactly when a move is expected in it.
        EXPECT_EQ(added, !c.Moves.empty()) << c.What;
        // A two-letter entry names only the square the one move must start from.
        if (c.Moves.size() == 1 && c.Moves.begin()->size() == 2) {
            // This must hold before the first name is read, since begin() of an empty set may not
            // be dereferenced.
            ASSERT_EQ(names.size(), 1u) << c.What;
            EXPECT_EQ(names.begin()->substr(0, 2), *c.Moves.begin()) << c.What;
        } else {
            EXPECT_EQ(names, c.Moves) << c.What;
        }
    }
}

} // namespace
