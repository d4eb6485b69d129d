// Island cache entries: the default state and the copy under both locks, the reachable squares against a
// plain flood fill over seeded square classes, black pawns on the king's path, the merge of a second
// fill, the path results against the king path search, and the marking of triangles.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>
#include <set>
#include <string>

#include "core/AttacksGeometry.h"
#include "search/seasnake/IslandCacheEntry.h"
#include "tests/support/FenPositions.h"
#include "tests/support/TestBoards.h"

namespace {

void SetClasses(u8* classes, const std::string& text, u8 value)
{
    for (size_t i = 0; i + 1 < text.size(); i += 3) classes[Sq(text.substr(i, 2).c_str())] = value;
}

void PutWhiteKing(TChessboard& board, int square)
{
    board.Fields[board.WhiteKingSquare()] = EMPTY;
    board.Fields[square] = WKING;
    board.WhiteKingFile = (i8)SquareFile(square);
    board.WhiteKingRank = (i8)SquareRank(square);
}

std::set<int> ReachedSet(const TIslandCacheEntry& entry)
{
    return std::set<int>(entry.ReachedSquares.Fields, entry.ReachedSquares.Fields + entry.ReachedSquares.Count);
}

// The squares a king reaches from `from` over squares whose class lets it in (255 counts as free: no
// black pawn stands on the board of the seeded cases).
std::set<int> PlainFloodFill(const u8* classes, int from)
{
    std::set<int> seen{from};
    std::vector<int> stack{from};
    while (!stack.empty()) {
        const int sq = stack.back();
        stack.pop_back();
        for (int df = -1; df <= 1; ++df)
            for (int dr = -1; dr <= 1; ++dr) {
                const int f = SquareFile(sq) + df, r = SquareRank(sq) + dr;
                if ((df == 0 && dr == 0) || f < 0 || f > 7 || r < 0 || r > 7) continue;
                const int n = MakeSquare(f, r);
                const u8 c = classes[n];
                if ((c >= 1 && c <= 127) || c == 255) {
                    if (seen.insert(n).second) stack.push_back(n);
                }
            }
    }
    return seen;
}

TEST(IslandCacheEntry, DefaultStateAndAssign)
{
    TIslandCacheEntry source;
    for (int sq = 0; sq < 64; ++sq) {
        EXPECT_EQ(source.SquareClasses[sq], 255);
        EXPECT_EQ(source.PathResults[sq], -1);
        EXPECT_EQ(source.FirstSteps[sq], 255);
    }
    EXPECT_EQ(source.ReachedSquares.Count, 0);
    EXPECT_EQ(source.Provisional, 0);
    EXPECT_TRUE(source.VisitedSquares.Exits.empty());
    EXPECT_EQ(source.VisitedSquares.Lock.Locked.load(), 0u);
    EXPECT_EQ(source.VisitedSquares.Lock.Readers.load(), 0);

    for (int sq = 0; sq < 64; ++sq) {
        source.SquareClasses[sq] = (u8)(sq * 3);
        source.PathResults[sq] = (i8)(sq - 20);
        source.FirstSteps[sq] = (u8)(63 - sq);
    }
    source.ReachedSquares.AddUnique(Sq("e4"));
    source.ReachedSquares.AddUnique(Sq("d5"));
    source.Provisional = 1;
    TFieldList<23> exits;
    exits.AddUnique(Sq("f5"));
    source.VisitedSquares.Exits[(i8)Sq("e4")] = exits;

    TIslandCacheEntry destination;
    destination.ReachedSquares.AddUnique(Sq("a1"));
    destination.VisitedSquares.Exits[(i8)Sq("h8")] = exits;
    // The destination's lock is held by this thread while the copy is made: it stays held after it.
    TExclusiveSpinLockGuard held(destination.VisitedSquares.Lock);
    destination.Assign(source);
    EXPECT_TRUE(destination.VisitedSquares.Lock.IsHeldExclusivelyByCaller());
    held.Release();
    EXPECT_EQ(destination.VisitedSquares.Lock.Locked.load(), 0u);
    EXPECT_EQ(source.VisitedSquares.Lock.Readers.load(), 0);

    EXPECT_EQ(std::memcmp(destination.SquareClasses, source.SquareClasses, 64), 0);
    EXPECT_EQ(std::memcmp(destination.PathResults, source.PathResults, 64), 0);
    EXPECT_EQ(std::memcmp(destination.FirstSteps, source.FirstSteps, 64), 0);
    EXPECT_EQ(ReachedSet(destination), (std::set<int>{Sq("e4"), Sq("d5")}));
    EXPECT_EQ(destination.ReachedSquares.Fields[0], Sq("e4"));
    EXPECT_EQ(destination.Provisional, 1);
    ASSERT_EQ(destination.VisitedSquares.Exits.size(), 1u);
    EXPECT_TRUE(destination.VisitedSquares.Exits.at((i8)Sq("e4")).Contains(Sq("f5")));
    // Copying an entry onto itself changes nothing.
    destination.Assign(destination);
    EXPECT_EQ(destination.Provisional, 1);
}

TEST(IslandCacheEntry, ReachableSquaresAgreeWithPlainFloodFill)
{
    std::mt19937 rng(1217);
    TFenBoard position("7k/8/8/8/8/8/8/K7 w - -", 9);
    TChessboard& board = *position;
    for (int round = 0; round < 400; ++round) {
        TIslandCacheEntry entry;
        const int blockedPercent = (int)(rng() % 70);
        for (u8& c : entry.SquareClasses) {
            const int roll = (int)(rng() % 100);
            c = roll < blockedPercent ? (u8)(rng() % 2 ? 0 : 128 + rng() % 127) : roll % 5 == 0 ? 255 : (u8)(1 + rng() % 127);
        }
        const int king = (int)(rng() % 63);  // h8 holds the black king
        PutWhiteKing(board, king);
        TFieldList<64> reached;
        u8 path[64];
        EnumerateReachableFieldsRec(board, reached, SquareFile(king), SquareRank(king), entry.SquareClasses, path, 0);
        SCOPED_TRACE(::testing::Message() << "round " << round);
        ASSERT_GT(reached.Count, 0);
        EXPECT_EQ(reached.Fields[0], king);
        const std::set<int> got(reached.Fields, reached.Fields + reached.Count);
        EXPECT_EQ((int)got.size(), reached.Count);  // each square once
        EXPECT_EQ(got, PlainFloodFill(entry.SquareClasses, king));
    }
}

TEST(IslandCacheEntry, BlackPawnsAndTheKingsPath)
{
    struct TCase {
        const char* Name;
        const char* Fen;     // the white king's square and the black pawns
        const char* Free;    // squares of class 1
        const char* Guarded; // squares of class 255
        const char* Blocked; // squares of class 200
        const char* Reached; // expected reached squares, in any order
    };
    const TCase cases[] = {
        {"all neighbours blocked", "7k/8/8/8/3K4/8/8/8 w - -", "a1 h1", "", "", "d4"},
        // b2 is attacked by the pawn on c3, which the walk a1 b1 c2 c3 passes before it turns to b2.
        {"attacking pawn on the path", "7k/8/8/8/8/2p5/8/K7 w - -", "b1 c2 c3", "b2", "", "a1 b1 c2 c3 b2"},
        // The pawn on c3 stands on a blocked square: the walk never passes it.
        {"attacking pawn off the path", "7k/8/8/8/8/2p5/8/K7 w - -", "b1 c2", "b2", "", "a1 b1 c2"},
        // Pawns on a3 and c3 both attack b2: the walk passes c3 only.
        {"one of two attacking pawns on the path", "7k/8/8/8/8/p1p5/8/K7 w - -", "b1 c2 c3", "b2", "", "a1 b1 c2 c3"},
        {"a class of 128 or more is blocked", "7k/8/8/8/8/8/8/K7 w - -", "", "", "a2 b1 b2", "a1"},
        {"no attacking pawn: 255 is free", "7k/8/8/8/8/8/8/K7 w - -", "", "b2", "", "a1 b2"},
    };
    for (const TCase& c : cases) {
        TFenBoard position(c.Fen, 9);
        TIslandCacheEntry entry;
        for (u8& k : entry.SquareClasses) k = 0;
        SetClasses(entry.SquareClasses, c.Free, 1);
        SetClasses(entry.SquareClasses, c.Guarded, 255);
        SetClasses(entry.SquareClasses, c.Blocked, 200);
        EnumerateReachableFields(*position, entry, 255);
        std::set<int> expected;
        const std::string reached = c.Reached;
        for (size_t i = 0; i + 1 < reached.size(); i += 3) expected.insert(Sq(reached.substr(i, 2).c_str()));
        EXPECT_EQ(ReachedSet(entry), expected) << c.Name;
        EXPECT_EQ(entry.ReachedSquares.Fields[0], position->WhiteKingSquare()) << c.Name;
    }
}

TEST(IslandCacheEntry, SecondFillMergesTheReachedSquares)
{
    // Two islands: the a- and b-files, and the g- and h-files.
    TIslandCacheEntry entry;
    for (u8& k : entry.SquareClasses) k = 0;
    for (int r = 0; r < 8; ++r)
        for (int f : {0, 1, 6, 7}) entry.SquareClasses[MakeSquare(f, r)] = 1;
    TFenBoard first("4k3/8/8/8/8/8/8/K7 w - -", 9);
    EnumerateReachableFields(*first, entry, 255);
    EXPECT_EQ(entry.ReachedSquares.Count, 16);
    EXPECT_EQ(entry.ReachedSquares.Fields[0], Sq("a1"));
    const TFieldList<64> before = entry.ReachedSquares;
    // A king square inside the first island adds nothing.
    TFenBoard inside("4k3/8/8/1K6/8/8/8/8 w - -", 9);
    EnumerateReachableFields(*inside, entry, 255);
    EXPECT_EQ(entry.ReachedSquares.Count, 16);
    EXPECT_EQ(std::memcmp(entry.ReachedSquares.Fields, before.Fields, 16), 0);
    // A king square on the other island appends its squares after the first ones.
    TFenBoard other("4k3/8/8/8/8/8/8/7K w - -", 9);
    EnumerateReachableFields(*other, entry, 255);
    EXPECT_EQ(entry.ReachedSquares.Count, 32);
    EXPECT_EQ(std::memcmp(entry.ReachedSquares.Fields, before.Fields, 16), 0);
    EXPECT_EQ(entry.ReachedSquares.Fields[16], Sq("h1"));
}

TEST(IslandCacheEntry, PathResultsAgreeWithTheKingPathSearch)
{
    std::mt19937 rng(30);
    for (int round = 0; round < 60; ++round) {
        TFenBoard position("7k/8/8/8/8/8/8/K7 w - -", 9);
        TChessboard& board = *position;
        TIslandCacheEntry entry;
        for (u8& c : entry.SquareClasses) c = rng() % 100 < 30 ? 0 : 1;
        const int king = (int)(rng() % 63);
        PutWhiteKing(board, king);
        const u8 q = (u8)(rng() % 64);
        u8 classes[64];
        std::memcpy(classes, entry.SquareClasses, 64);
        EnumerateReachableFields(board, entry, q);
        SCOPED_TRACE(::testing::Message() << "round " << round);
        EXPECT_EQ(board.Fields[king], WKING);
        EXPECT_EQ(ReachedSet(entry), PlainFloodFill(classes, king));
        for (int sq = 0; sq < 64; ++sq) {
            if (!ReachedSet(entry).count(sq)) {
                EXPECT_EQ(entry.PathResults[sq], -1);
                EXPECT_EQ(entry.FirstSteps[sq], 255);
                continue;
            }
            u8 walk[64];
            const u8 plain = FindKingPath(board, (u8)SquareFile(sq), (u8)SquareRank(sq), (u8)SquareFile(q), (u8)SquareRank(q),
                                          classes, walk, 0, nullptr, NoKingWalk);
            EXPECT_EQ(entry.PathResults[sq], (i8)plain) << sq;
            if ((i8)plain <= 0) {
                EXPECT_EQ(entry.FirstSteps[sq], 255);
            } else if (plain == 1) {
                EXPECT_EQ(entry.FirstSteps[sq], q);
            } else {
                EXPECT_EQ(KingDistance(entry.FirstSteps[sq], sq), 1) << sq;
                EXPECT_LE(KingDistance(entry.FirstSteps[sq], walk[2 < plain ? 2 : 1]), 1) << sq;
            }
        }
    }
}

TEST(IslandCacheEntry, Triangles)
{
    struct TCase {
        const char* Name;
        const char* Free;          // squares of class 1 (the king stands on the first)
        std::vector<std::pair<const char*, i8>> Results;  // path results set before the fill
        const char* Marked;        // squares of class 2 afterwards
    };
    const TCase cases[] = {
        {"equal results: all three", "d4 d5 e4", {}, "d4 d5 e4"},
        {"results 3, 3 and 5: only the 5", "d4 d5 e4", {{"d4", 3}, {"d5", 3}, {"e4", 5}}, "e4"},
        {"results 3, 4 and 5: all but the least", "d4 d5 e4", {{"d4", 3}, {"d5", 4}, {"e4", 5}}, "d5 e4"},
        {"two squares make no triangle", "d4 d5", {}, ""},
        {"a diagonal pair with the square on the first's file", "d4 e5 d5", {{"d4", 2}, {"e5", 2}, {"d5", 4}}, "d5"},
        {"a rank pair, the third square above", "a1 b1 b2", {{"a1", 6}, {"b1", 5}, {"b2", 5}}, "a1"},
    };
    for (const TCase& c : cases) {
        TIslandCacheEntry entry;
        for (u8& k : entry.SquareClasses) k = 0;
        SetClasses(entry.SquareClasses, c.Free, 1);
        for (const auto& [square, result] : c.Results) entry.PathResults[Sq(square)] = result;
        const std::string king = std::string(c.Free).substr(0, 2);
        TFenBoard position("7k/8/8/8/8/8/8/K7 w - -", 9);
        TChessboard& board = *position;
        PutWhiteKing(board, Sq(king.c_str()));
        EnumerateReachableFields(board, entry, 255);
        std::set<int> marked, expected;
        for (int sq = 0; sq < 64; ++sq)
            if (entry.SquareClasses[sq] == IslandTriangleSquare) marked.insert(sq);
        const std::string m = c.Marked;
        for (size_t i = 0; i + 1 < m.size(); i += 3) expected.insert(Sq(m.substr(i, 2).c_str()));
        EXPECT_EQ(marked, expected) << c.Name;
    }
}

} // namespace
