// Board tests of the heuristic choice (the almost-strict edge rule, a black pawn's promotion race, a rook's
// way to a square beside the black king and the two list filters) and the White moves of the queen triangle:
// tables of hand positions at the rules' edges.
#include <cstring>
#include <set>
#include <vector>

#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "search/boardtests/ChoiceHelpers.h"
#include "search/shortsearches/HeuristicParams.h"
#include "search/boardfacts/SpecialHeuristicServices.h"
#include "search/nodes/FindMate.h"
#include "search/shortsearches/FullMoveLists.h"
#include "search/probes/OneColourRegion.h"
#include "search/shortsearches/PositionPredicateServices.h"
#include "search/probes/ZugzwangTriangles.h"
#include "tests/search/PredicateTestSupport.h"
#include "tests/search/SearchTestSupport.h"

namespace {

TFieldList<23> ListOf(std::initializer_list<const char*> names)
{
    TFieldList<23> list;
    for (const char* n : names) list.Fields[list.Count++] = Sq(n);
    return list;
}

// Nine plies with White to move, eight with Black.
int PliesFor(const char* fen) { return std::string(fen).find(" b ") != std::string::npos ? 8 : 9; }

std::vector<int> SquaresOf(const TFieldList<23>& list) { return std::vector<int>(list.Fields, list.Fields + list.Count); }

TEST(ChoiceHelpers, KeepKingAlmostStrict)
{
    const struct { bool Edge; u8 Strict, Exceptions; bool Expected; } kCases[] = {
        {true, 1, 1, true},
        {true, 1, 0, false},
        {true, 0, 1, false},
        {false, 1, 1, false},
    };
    for (const auto& c : kCases) {
        TFenBoard b("k7/8/8/8/8/8/8/K5Q1 w - -");
        b->Heur = c.Edge ? SH_KEEPKINGONTHEEDGE : SH_KEEPKINGWITHINEXTEDGE;
        b->PlyStack->SearchState.Data.KeepKingOnTheEdgeStrict = c.Strict;
        b->PlyStack->SearchState.Data.bKeepKingAllowExceptions = c.Exceptions;
        EXPECT_EQ(IsKeepKingAlmostStrict(*b), c.Expected) << c.Edge << int(c.Strict) << int(c.Exceptions);
    }
}

TEST(ChoiceHelpers, BlackPawnPromotesInTime)
{
    const struct { const char* Fen; int Plies; bool Expected; const char* What; } kCases[] = {
        {"k7/8/8/8/3p4/8/8/K5Q1 w - -", 9, true, "four moves, distance three"},
        {"k7/3p4/8/8/8/8/8/K5Q1 w - -", 9, false, "the start rank counts five"},
        {"k7/3p4/8/8/8/8/8/K5Q1 b - -", 12, true, "six moves from the start rank"},
        {"k7/3p4/8/8/8/8/8/K5Q1 w - -", 11, false, "five moves from the start rank"},
        {"k7/8/8/8/8/8/8/K5Q1 w - -", 99, false, "no black pawn"},
        {"k7/7p/8/8/8/8/p7/K5Q1 w - -", 5, true, "the pawn on a2 (first in square order) decides"},
        {"k7/7p/8/8/8/8/p7/K5Q1 w - -", 3, false, "one move is short of a2's distance one"},
        {"k7/8/8/8/3p4/8/8/K5Q1 w - -", 7, false, "three moves, distance three"},
    };
    for (const auto& c : kCases) {
        TFenBoard b(c.Fen, c.Plies);
        EXPECT_EQ(CanBlackPawnPromoteInTime(*b), c.Expected) << c.What;
    }
}

// Black king e5 throughout.
TEST(ChoiceHelpers, ReachesSquareBesideBlackKing)
{
    const struct { const char* Fen; const char* Square; bool Expected; const char* What; } kCases[] = {
        {"8/8/8/4k3/8/8/8/K7 w - -", "d4", true, "next to the king"},
        {"8/8/8/4k3/8/8/8/K7 w - -", "e5", true, "the king's own square"},
        {"8/8/8/4k3/8/8/8/K7 w - -", "c3", false, "two files and two ranks away"},
        {"8/8/8/4k3/8/8/8/K7 w - -", "e1", true, "up the file to e4 over empty squares"},
        {"8/8/8/4k3/4P3/8/8/K7 w - -", "e1", false, "a white pawn on the target e4"},
        {"8/8/8/4k3/4p3/8/8/K7 w - -", "e1", true, "a black pawn on the target does not stop it"},
        {"8/8/8/4k3/8/4n3/8/K7 w - -", "e1", false, "a man on the way"},
        {"8/8/8/4k3/8/4n3/8/K3R3 w - -", "e1", true, "a white rook sees through the way"},
        {"8/8/8/4k3/4P3/4n3/8/K3R3 w - -", "e1", false, "a white rook still stops at a white pawn on the target"},
        {"3R4/8/8/4k3/8/8/8/K7 w - -", "d8", true, "one file off, down to d6"},
        {"8/3b4/8/4k3/8/8/8/K2R4 w - -", "d8", false, "d7 blocks the way from d8"},
        {"8/8/8/R1b1k3/8/8/8/K7 w - -", "a5", true, "along the rank: a white rook ignores c5"},
        {"8/8/8/B1b1k3/8/8/8/K7 w - -", "a5", false, "along the rank: c5 blocks a bishop's square"},
        {"8/8/8/R2Pk3/8/8/8/K7 w - -", "a5", false, "the target d5 holds a white pawn"},
        {"8/8/8/4k3/2n5/8/8/K7 w - -", "c4", true, "the target d4 is the very next square"},
        {"8/8/8/4k3/2nP4/8/8/K7 b - -", "c4", false, "the very next square holds a white pawn"},
        {"8/8/8/4k3/8/8/8/K7 w - -", "h6", true, "from the other side, down to f6"},
    };
    for (const auto& c : kCases) {
        TFenBoard b(c.Fen, PliesFor(c.Fen));
        EXPECT_EQ(ReachesSquareBesideBlackKing(*b, Sq(c.Square)), c.Expected) << c.What;
    }
}

TEST(ChoiceHelpers, FiltersKeepInputOrderWithoutDuplicates)
{
    TFenBoard b("r2qk3/p7/8/8/8/8/2B5/KRN1Q3 b - -", 8);
    TFieldList<23> out = ListOf({"h8"});  // emptied first
    const TFieldList<23> in = ListOf({"e1", "c2", "a8", "b1", "d8", "c1", "a1", "e1", "h3"});
    EXPECT_EQ(SquaresOf(FilterRookLineFields(*b, out, in)), (std::vector<int>{Sq("e1"), Sq("a8"), Sq("b1"), Sq("d8")}));
    // Black king e8: b1 and c2 stand two files and two ranks off or more; the others reach e7, f8, d8 or f7.
    const TFieldList<23> around = ListOf({"h8", "e1", "b1", "d8", "c2", "a8", "d8", "f2"});
    EXPECT_EQ(SquaresOf(FilterFieldsReachingSquareBesideBlackKing(*b, out, around)),
              (std::vector<int>{Sq("h8"), Sq("e1"), Sq("d8"), Sq("a8"), Sq("f2")}));
    EXPECT_EQ(FilterRookLineFields(*b, out, TFieldList<23>{}).Count, 0);
}

// --- the queen triangle ---

// Black king h8, black rook g7 pinned by the queen e5, white king h6: the triangle e5 - b8 - b2 (the corner
// on the king's file, h2, is not usable).
constexpr const char* kTriangle = "7k/6r1/7K/4Q3/8/8/8/8 w - -";

TZugzwangTriangleRecord TriangleRecord()
{
    TFenBoard home(kTriangle, 11);
    TZugzwangTriangleRecord r;
    BuildZugzwangTriangleRecord(*home, r, Sq("e5"));
    std::memcpy(r.ReferenceFields, home->Fields, 64);
    r.bTriangleActive = 1;
    return r;
}

void Install(TChessboard& b, const TZugzwangTriangleRecord& r, u32 heur)
{
    b.PlyStack->SearchState.Data.ZugzwangTriangles = r;
    b.Heur = heur;
    b.HeurParams = ComputeHeurParams(b);
}

std::string MovesOf(const TMove* m, int n)
{
    std::string s;
    for (int i = 0; i < n; ++i) s += SquareName(m[i].From) + SquareName(m[i].To) + (m[i].Promotion ? "=" : "") + " ";
    return s;
}

TEST(ZugzwangTriangleMoves, TheQueenWalksTheTriangle)
{
    const TZugzwangTriangleRecord r = TriangleRecord();
    ASSERT_EQ(r.ReflectedField, Sq("b2"));
    ASSERT_EQ(r.KingRankCorner, Sq("b8"));
    ASSERT_EQ(r.KingFileCorner, NoSquare);
    const struct { const char* Fen; const char* Expected; const char* What; } kCases[] = {
        {kTriangle, "e5b8 ", "home: to the usable corner"},
        {"1Q4rk/8/7K/8/8/8/8/8 w - -", "b8b2 ", "on the corner, the rook on g8: to the reflected square"},
        {"7k/6r1/7K/8/8/8/1Q6/8 w - -", "b2e5 ", "on the reflected square: home"},
        {"7k/6r1/7K/3p4/8/8/8/8 w - -", "", "no queen (the count says none): the pattern has gone"},
        {"7k/6r1/3p3K/4Q3/8/8/8/8 w - -", "", "a black pawn moved onto d6: no move through it"},
        {"7k/6r1/7K/8/8/8/1Qp5/8 w - -", "b2e5 ", "a pawn beside the line does not matter"},
        {"7k/6r1/7K/8/2p5/8/1Q6/8 w - -", "b2e5 ", "c4 lies off the diagonal b2-e5"},
        {"7k/6r1/7K/8/8/2p5/1Q6/8 w - -", "", "c3 blocks the way home"},
    };
    for (const auto& c : kCases) {
        TFenBoard b(c.Fen, 11);
        Install(*b, r, SH_ZUGZWANGTRIANGLES);
        TMove out[2] = {{0, 0, 0, 77}, {0, 0, 0, 78}};
        const u8 n = GetZugzwangTrianglesWhiteMoves(*b, out);
        EXPECT_EQ(MovesOf(out, n), c.Expected) << c.What;
        if (n) {
            EXPECT_EQ(out[0].SortKey, 77) << "the sort key is left alone";
        }
    }
}

// The tracked queen square may be stale: the moves start where the queen stands on the board.
TEST(ZugzwangTriangleMoves, StaleTrackedQueenSquareIsNotRead)
{
    const TZugzwangTriangleRecord r = TriangleRecord();
    const struct { u8 Valid; const char* Tracked; } kCases[] = {{0, "a1"}, {0, "e5"}, {0, "b8"}, {1, "a1"}};
    for (const auto& c : kCases) {
        TFenBoard b(kTriangle, 11);
        Install(*b, r, SH_ZUGZWANGTRIANGLES);
        b->FigureFieldsValid = c.Valid;
        b->WhiteQueenField = (i8)Sq(c.Tracked);
        TMove out[2];
        ASSERT_EQ(GetZugzwangTrianglesWhiteMoves(*b, out), 1) << c.Tracked;
        EXPECT_EQ(MovesOf(out, 1), "e5b8 ") << "valid " << int(c.Valid) << ", tracked " << c.Tracked;
    }
}

TEST(ZugzwangTriangleMoves, PatternGoneSwitchesTheHeuristicOff)
{
    const TZugzwangTriangleRecord r = TriangleRecord();
    const struct { const char* Fen; const char* What; } kCases[] = {
        {"7k/6r1/7K/4Q3/8/8/8/Q7 w - -", "two white queens"},
        {"7k/6b1/7K/4Q3/8/8/8/8 w - -", "no black rook"},
    };
    for (const auto& c : kCases) {
        TFenBoard b(c.Fen, 11);
        Install(*b, r, SH_ZUGZWANGTRIANGLES | SH_KEEPKINGONTHEEDGE);
        const u32 params = b->HeurParams;
        TMove out[2];
        EXPECT_EQ(GetZugzwangTrianglesWhiteMoves(*b, out), 0) << c.What;
        EXPECT_EQ(b->Heur, (u32)SH_KEEPKINGONTHEEDGE) << c.What;
        EXPECT_EQ(b->HeurParams, ComputeHeurParams(*b)) << c.What;
        EXPECT_NE(b->HeurParams, params) << c.What << ": the triangle's squares left the parameters";
        // A board without the heuristic (an exact search reordering its list) keeps its words as they are.
        b->Heur = 0;
        b->HeurParams = 0x5a5a5a5a;
        EXPECT_EQ(GetZugzwangTrianglesWhiteMoves(*b, out), 0) << c.What;
        EXPECT_EQ(b->Heur, 0u);
        EXPECT_EQ(b->HeurParams, 0x5a5a5a5au) << c.What;
    }
    // The queen at home with neither corner usable: no move, and the heuristic stays.
    TZugzwangTriangleRecord none = r;
    none.KingRankCorner = none.KingFileCorner = NoSquare;
    TFenBoard b(kTriangle, 11);
    Install(*b, none, SH_ZUGZWANGTRIANGLES);
    TMove out[2];
    EXPECT_EQ(GetZugzwangTrianglesWhiteMoves(*b, out), 0);
    EXPECT_EQ(b->Heur, (u32)SH_ZUGZWANGTRIANGLES);
    // A record square off the queen's lines (or none at all) hands out no move either.
    for (u8 reflected : {Sq("c1"), NoSquare}) {
        TZugzwangTriangleRecord off = r;
        off.ReflectedField = reflected;
        TFenBoard corner("1Q4rk/8/7K/8/8/8/8/8 w - -", 11);
        Install(*corner, off, SH_ZUGZWANGTRIANGLES);
        EXPECT_EQ(GetZugzwangTrianglesWhiteMoves(*corner, out), 0) << int(reflected);
    }
}

// With both corners usable the rank corner comes first unless the triangle test rejects its move (the test
// searches, so the board belongs to a problem).
TEST(ZugzwangTriangleMoves, TwoCornersInTheTestedOrder)
{
    TZugzwangTriangleRecord r = TriangleRecord();
    r.KingFileCorner = Sq("h2");  // set by hand: a second queen step from e5
    TSearchProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp(kTriangle, 6, error)) << error;
    TChessboard& b = p.Root();
    Install(b, r, SH_ZUGZWANGTRIANGLES);
    const TMove toB8{Sq("e5"), Sq("b8"), 0, 0}, toH2{Sq("e5"), Sq("h2"), 0, 0};
    const bool b8Passes = IsZugzwangTriangleWhiteMove(b, toB8);
    TMove out[2];
    ASSERT_EQ(GetZugzwangTrianglesWhiteMoves(b, out), 2);
    EXPECT_EQ(MovesOf(out, 2), b8Passes ? "e5b8 e5h2 " : "e5h2 e5b8 ");
    // The other way round: h2 as the rank corner goes first only when its move passes the test.
    TZugzwangTriangleRecord swapped = r;
    swapped.KingRankCorner = Sq("h2");
    swapped.KingFileCorner = Sq("b8");
    Install(b, swapped, SH_ZUGZWANGTRIANGLES);
    const bool h2Passes = IsZugzwangTriangleWhiteMove(b, toH2);
    ASSERT_EQ(GetZugzwangTrianglesWhiteMoves(b, out), 2);
    EXPECT_EQ(MovesOf(out, 2), h2Passes ? "e5h2 e5b8 " : "e5b8 e5h2 ");
}

// Qxg7 mates at once (the king h6 guards g7), yet the triangle allows only Qb8+. Searched as a mate in two with
// the triangle record in force: the exact search (Heur 0) only reorders its list and finds the mate; under
// SH_ZUGZWANGTRIANGLES the node tries the triangle move alone, and its failure reads as doubtful, never as
// a refutation. Safe and quick mode alike.
TEST(ZugzwangTriangleMoves, RestrictedNodesNeverAnswerNoMate)
{
    const TZugzwangTriangleRecord r = TriangleRecord();
    const struct { u32 Heur; u8 SafeMode; TSearchResult Expected; } kCases[] = {
        {0, 1, SR_MATE},
        {0, 0, SR_MATE},
        {SH_ZUGZWANGTRIANGLES, 1, SR_DOUBTFUL},
        {SH_ZUGZWANGTRIANGLES, 0, SR_DOUBTFUL},
    };
    for (const auto& c : kCases) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp(kTriangle, 2, error)) << error;
        p.Problem.SafeMode = c.SafeMode;
        Install(p.Root(), r, c.Heur);
        EXPECT_EQ((FindMate<SM_SOLVE, false>(p.Root(), false)), c.Expected) << "heur " << c.Heur << ", safe " << int(c.SafeMode);
    }
}

// An exact search only reorders its full list by the triangle moves: every move stays, and the triangle
// move leads.
TEST(ZugzwangTriangleMoves, ReorderingKeepsEveryMove)
{
    const TZugzwangTriangleRecord r = TriangleRecord();
    for (const char* fen : {kTriangle, "1Q4rk/8/7K/8/8/8/8/8 w - -", "7k/6r1/7K/8/8/8/1Q6/8 w - -"}) {
        TFenBoard b(fen, 11);
        Install(*b, r, 0);
        ASSERT_TRUE(MatchesZugzwangTrianglePosition(*b)) << fen;
        TMove moves[MaxMovesPerPosition];
        const u8 n = GenerateFullWhiteMoveList(*b, moves);
        const std::vector<TMove> before(moves, moves + n);
        MoveZugzwangTriangleMovesToFront(*b, n, moves);
        const std::vector<TMove> after(moves, moves + n);
        EXPECT_TRUE(SameMoveSet(before, after)) << fen;
        TMove allowed[2];
        ASSERT_EQ(GetZugzwangTrianglesWhiteMoves(*b, allowed), 1) << fen;
        EXPECT_EQ(MovesOf(moves, 1), MovesOf(allowed, 1)) << fen;
        EXPECT_EQ(b->Heur, 0u) << fen;
    }
}

} // namespace
