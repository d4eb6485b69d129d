// The queen triangle: the record built on the positions that show its rules, the reference test after the
// changes the triangle allows and after the others, and the reordering of the move list.
#include <cstring>
#include <vector>

#include "search/shortsearches/PositionPredicateServices.h"
#include "search/probes/ZugzwangTriangles.h"
#include "tests/search/BoardPredicateTestSupport.h"

namespace {

// Black king h8, black rook g7 pinned on the diagonal by the queen e5; the white king h6 holds h7 and g7.
constexpr const char* kTriangle = "7k/6r1/7K/4Q3/8/8/8/8 w - -";

// Builds the record for the queen's present square and returns it by value, so a test can alter
// its copy freely.
TZugzwangTriangleRecord Build(TChessboard& b)
{
    TZugzwangTriangleRecord r;
    return BuildZugzwangTriangleRecord(b, r, b.WhiteQueenField);
}

// The reflected square lies as far beyond the queen as the king lies before her: h8 to e5 is three
// files and three ranks down, and three more give b2. The corners join the lines of h8 and b2,
// giving h2 on the king's file and b8 on his rank. The rook's two squares are g7 carried over to
// the same file and rank, h7 and g8.
TEST(ZugzwangTriangles, RecordOfTheTriangle)
{
    TFenBoard b(kTriangle);
    const TZugzwangTriangleRecord r = Build(*b);
    EXPECT_EQ(r.ReflectedField, Sq("b2"));
    EXPECT_EQ(r.QueenHomeField, Sq("e5"));
    EXPECT_EQ(r.KingFileCorner, NoSquare);     // the queen on h2 leaves g8
    EXPECT_EQ(r.KingRankCorner, Sq("b8"));     // from b8 the queen holds g8, the king h7
    EXPECT_EQ(r.RookField, Sq("g7"));
    EXPECT_EQ(r.RookKingFileField, Sq("h7"));
    EXPECT_EQ(r.RookKingRankField, Sq("g8"));
    // A newly built record has both flags off; building it does not put it into use.
    EXPECT_EQ(r.bTriangleActive, 0);
    EXPECT_EQ(r.bTriangleSearchRunning, 0);
}

// NoSquare in ReflectedField marks a record that is not in force, so this one field is checked for
// each row. In the row with the white king on a1, the queen on h2 leaves g8 and on b8 leaves h7,
// so neither corner is usable.
TEST(ZugzwangTriangles, RecordNotInForce)
{
    const struct { const char* Fen; const char* Why; } kCases[] = {
        {"7k/6r1/7K/8/7Q/8/8/8 w - -", "the queen on the king's file"},
        {"7k/8/5b1K/4Q3/8/8/8/8 w - -", "the first black man met is a bishop"},
        {"7k/6p1/7K/4Q3/8/8/8/8 w - -", "the first black man met is a pawn"},
        {"7k/6r1/8/4Q3/8/8/8/K7 w - -", "both corners leave the king a flight"},
        {"7k/6r1/7K/4Q3/8/8/1B6/8 w - -", "a white figure on the reflected square"},
        {"7k/6r1/7K/4Q3/3p4/8/8/8 w - -", "a man between the queen and the reflected square"},
        {"1N5k/6r1/7K/4Q3/8/8/8/8 w - -", "the only usable corner held by White"},
        {"k7/8/8/3r4/8/8/8/K6Q w - -", "the reflected square off the board"},
    };
    for (const auto& c : kCases) {
        TFenBoard b(c.Fen);
        EXPECT_EQ(Build(*b).ReflectedField, NoSquare) << c.Fen << ": " << c.Why;
    }
}

TEST(ZugzwangTriangles, CornerHeldByBlackStaysUsableAndTheBoardIsUnchanged)
{
    TFenBoard b("1n5k/6r1/7K/4Q3/8/8/8/8 w - -");
    const TChessboard before = *b;
    const TZugzwangTriangleRecord r = Build(*b);
    EXPECT_EQ(r.ReflectedField, Sq("b2"));
    EXPECT_EQ(r.KingRankCorner, Sq("b8"));
    // Covers the 64 squares only, hence the separate check of the stored queen square below.
    EXPECT_EQ(std::memcmp(before.Fields, b->Fields, 64), 0);
    EXPECT_EQ(b->WhiteQueenField, Sq("e5"));
    EXPECT_EQ(DoesQueenOnFieldLeaveBlackKingFlight(*b, Sq("h2")), 1);
    EXPECT_EQ(DoesQueenOnFieldLeaveBlackKingFlight(*b, Sq("b8")), 0);
    // Read after both flight queries: b8 was just tried as a queen square, and the knight standing
    // there must still be in place.
    EXPECT_EQ(b->Fields[Sq("b8")], BKNIGHT);
}

TEST(ZugzwangTriangles, PositionMatchesTheReference)
{
    TFenBoard b("7k/p5r1/7K/4Q3/8/8/8/8 w - -");
    TZugzwangTriangleRecord r = Build(*b);
    // Stops the test here, since without a record in force the rows below would prove nothing.
    ASSERT_EQ(r.ReflectedField, Sq("b2"));
    // The reference is taken from the same position the record was built on, so the row without
    // changes must match.
    std::memcpy(r.ReferenceFields, b->Fields, 64);
    struct TChange { const char* Square; u8 Code; };
    // Each row lists the squares that differ from the reference. QueenDelta adjusts the white
    // queen count, needed only where the queen is captured.
    const struct { std::vector<TChange> Changes; int QueenDelta; bool Expected; const char* What; } kCases[] = {
        {{}, 0, true, "unchanged"},
        {{{"a7", EMPTY}, {"a6", BPAWN}}, 0, true, "the black pawn moved"},
        {{{"e5", EMPTY}, {"b8", WQUEEN}}, 0, true, "the queen on its corner"},
        {{{"e5", EMPTY}, {"b2", WQUEEN}}, 0, true, "the queen on the reflected square"},
        {{{"g7", EMPTY}, {"g8", BROOK}}, 0, true, "the rook on its square of the king's rank"},
        {{{"g7", EMPTY}, {"h7", BROOK}}, 0, true, "the rook on its square of the king's file"},
        {{{"e5", EMPTY}, {"h2", WQUEEN}}, 0, false, "the queen on the unusable corner"},
        {{{"e5", EMPTY}, {"d4", WQUEEN}}, 0, false, "the queen off the triangle"},
        {{{"h6", EMPTY}, {"g6", WKING}}, 0, false, "the white king moved"},
        {{{"g7", EMPTY}, {"f7", BROOK}}, 0, false, "the rook off its squares"},
        {{{"a7", EMPTY}, {"e5", BPAWN}}, -1, false, "a black pawn took the queen on its home square"},
    };
    for (const auto& c : kCases) {
        TChessboard copy = *b;
        // Only the squares are rewritten. WhiteQueenField stays at e5 even in rows that put the
        // queen elsewhere, so the expected answers cannot depend on it being current.
        for (const TChange& ch : c.Changes) copy.Fields[Sq(ch.Square)] = ch.Code;
        copy.WhiteQueens = (u8)(copy.WhiteQueens + c.QueenDelta);
        EXPECT_EQ(MatchesZugzwangTrianglePosition(copy, r), c.Expected) << c.What;
    }
    // The rook still stands on g7 in Fields; the count alone is zero, and that must be enough for
    // a refusal.
    TChessboard noRook = *b;
    noRook.BlackRooks = 0;
    EXPECT_FALSE(MatchesZugzwangTrianglePosition(noRook, r));
    // The ply stack's record answers only while it is active.
    b->PlyStack->SearchState.Data.ZugzwangTriangles = r;
    // The board is unchanged and the stored record fits it, so the inactive flag is the sole
    // reason for false here.
    EXPECT_FALSE(MatchesZugzwangTrianglePosition(*b));
    b->PlyStack->SearchState.Data.ZugzwangTriangles.bTriangleActive = 1;
    EXPECT_TRUE(MatchesZugzwangTrianglePosition(*b));
}

// Each allowed move found in the list goes to the front in turn, so the last one allowed ends up
// first, and the rest keep their order. For C A D B with A and B allowed, A gives A C D B, then B
// gives B A C D.
TEST(ZugzwangTriangles, AllowedMovesGoToTheFront)
{
    const TMove A{Sq("e5"), Sq("b8"), 0, 7}, B{Sq("e5"), Sq("b2"), 0, 9}, C{Sq("h6"), Sq("g6"), 0, 1}, D{Sq("e5"), Sq("e4"), 0, 2};
    // The sort key is part of the text, so a move that is shifted without its own key shows up as
    // a difference.
    auto text = [](const TMove* m, int n) {
        std::string t;
        for (int i = 0; i < n; ++i) t += SquareName(m[i].From) + SquareName(m[i].To) + "/" + std::to_string(m[i].SortKey) + " ";
        return t;
    };
    const struct { std::vector<TMove> Moves; std::vector<TMove> Allowed; std::vector<TMove> Expected; } kCases[] = {
        {{B, A, C}, {A, B}, {B, A, C}},
        {{C, D, A}, {A}, {A, C, D}},
        {{C, A, D, B}, {A, B}, {B, A, C, D}},
        {{A}, {B}, {A}},
        {{C, D}, {A, B}, {C, D}},
        {{C, TMove{Sq("e5"), Sq("b8"), 12, 0}}, {A}, {C, TMove{Sq("e5"), Sq("b8"), 12, 0}}},  // another promotion type
    };
    for (const auto& c : kCases) {
        // The reordering works in place, so each row hands over a copy of its constant list.
        std::vector<TMove> moves = c.Moves;
        MoveAllowedMovesToFront((u8)moves.size(), moves.data(), c.Allowed.data(), (u8)c.Allowed.size());
        EXPECT_EQ(text(moves.data(), (int)moves.size()), text(c.Expected.data(), (int)c.Expected.size()));
    }
}

} // namespace
