// The FindForcedMate request's board routines: the threat-level settings a request turns into, the
// queen-near-king raise, the material measures corrected for promotions, the white promotion threat, the
// range classification and its helpers. Every expected value is worked out by hand from the position;
// every query must leave the board's bytes as they were.
#include <cstring>
#include <string>

#include "core/PlyStack.h"
#include "search/predicates/FindForcedMateRequest.h"
#include "tests/search/BoardPredicateTestSupport.h"

namespace {

// The board's 144 bytes before a query, compared after it.
struct TBoardBytes {
    u8 Bytes[sizeof(TChessboard)];
    explicit TBoardBytes(const TChessboard& b) { std::memcpy(Bytes, &b, sizeof b); }
    bool Same(const TChessboard& b) const { return std::memcmp(Bytes, &b, sizeof b) == 0; }
};

int Sq(const char* name) { return MakeSquare(name[0] - 'a', name[1] - '1'); }

TSearchStateData& Settings(TChessboard& b) { return b.PlyStack->SearchState.Data; }

// --- the threat level ---

// A white queen with no black man within two king steps of h8 (the raise applies), and a position without
// a queen and nothing white near the black king (no raise).
const char* const kQueenNear = "7k/8/8/8/8/8/8/K5Q1 w - -";
const char* const kNothingNear = "7k/8/8/8/8/8/8/K5R1 w - -";

struct TInitCase {
    const char* Fen;
    u16 Request;
    int Level;
    int Steps;
};

TEST(InitFFMThreatLevel, RequestsTurnIntoLevelAndRelaxationRange)
{
    const TInitCase cases[] = {
        {kQueenNear, 0x0001, 2, 0},    // range 1: no relaxation, and the queen test is not made
        {kNothingNear, 0x0001, 2, 0},
        {kQueenNear, 0x0002, 3, 1},    // range 2 without raise: one step; the queen raises to "#1"
        {kNothingNear, 0x0002, 2, 1},
        {kNothingNear, 0x0003, 2, 3},
        {kQueenNear, 0x0004, 3, 3},    // level 3 with four steps keeps three
        {kNothingNear, 0x0004, 2, 4},
        {kQueenNear, 0x0104, 4, 4},    // the cut to three is for level 3 only
        {kQueenNear, 0x0103, 4, 3},
        {kQueenNear, 0x0005, 3, 5},
        {kQueenNear, 0x0206, 5, 4},    // 5 + 6 exceeds 9: capped to 4
        {kNothingNear, 0x0206, 4, 5},
        {kQueenNear, 0x0309, 6, 3},
        {kNothingNear, 0x0309, 5, 4},
        {kNothingNear, 0x0202, 4, 2},  // range 2 with a raise keeps two steps
        {kNothingNear, 0x0502, 7, 2},  // the raised request: "#3" with two steps
        {kQueenNear, 0x0502, 8, 1},    // or "#4" with one after the queen test
        {kNothingNear, 0x0700, 9, 0},
        {kQueenNear, 0x000A, 3, 6},
    };
    for (const TInitCase& c : cases) {
        TFenBoard b(c.Fen);
        TSearchStateData& s = Settings(*b);
        s.FFMThreatLevel = 77, s.FFMInitialLevel = 88, s.FFMRelaxationCount = 99, s.FFMAddCaptures = 0, s.VerifyHeuristics = 1;
        const TBoardBytes before(*b);
        InitFFMThreatLevel(*b, c.Request);
        const std::string what = std::string(c.Fen) + " request " + std::to_string(c.Request);
        EXPECT_EQ(s.FFMThreatLevel, c.Level) << what;
        EXPECT_EQ(s.FFMInitialLevel, c.Level) << what;
        EXPECT_EQ(s.FFMRelaxationCount, c.Steps) << what;
        EXPECT_LE(s.FFMThreatLevel + s.FFMRelaxationCount, 9) << what;
        EXPECT_EQ(s.FFMAddCaptures, 1) << what;
        EXPECT_EQ(s.VerifyHeuristics, 255) << what;
        EXPECT_TRUE(before.Same(*b)) << what;
    }
}

TEST(InitFFMThreatLevel, AZeroRequestLeavesTheSettingsAlone)
{
    // The callers pass only non-zero requests; a zero one (no FindForcedMate) must not switch anything on.
    TFenBoard b(kQueenNear);
    TSearchStateData& s = Settings(*b);
    s.FFMThreatLevel = 6, s.FFMInitialLevel = 5, s.FFMRelaxationCount = 2, s.FFMAddCaptures = 0, s.VerifyHeuristics = 1;
    InitFFMThreatLevel(*b, 0);
    EXPECT_EQ(s.FFMThreatLevel, 6);
    EXPECT_EQ(s.FFMInitialLevel, 5);
    EXPECT_EQ(s.FFMRelaxationCount, 2);
    EXPECT_EQ(s.FFMAddCaptures, 0);
    EXPECT_EQ(s.VerifyHeuristics, 1);
}

TEST(InitFFMThreatLevel, FourFiguresAroundTheKingRaiseOnlyWithARook)
{
    // No queen: four white figures within two steps of e8 raise the level only when one is a rook.
    struct { const char* Fen; int Level; } cases[] = {
        {"4k3/6R1/2NBKB2/8/8/8/8/8 w - -", 3},   // K, N, B, B and the rook on g7
        {"4k3/7R/2NBKB2/8/8/8/8/8 w - -", 2},    // the rook three files away
    };
    for (const auto& c : cases) {
        TFenBoard b(c.Fen);
        InitFFMThreatLevel(*b, 0x0002);
        EXPECT_EQ(Settings(*b).FFMThreatLevel, c.Level) << c.Fen;
        EXPECT_EQ(Settings(*b).FFMRelaxationCount, 1) << c.Fen;
    }
}

TEST(IsQueenNearBlackKingWithoutBlackCover, Positions)
{
    struct { const char* Fen; bool Expected; } cases[] = {
        {kQueenNear, true},                           // the black king itself is not a cover
        {"7k/6p1/8/8/8/8/8/K5Q1 w - -", false},       // a pawn next to the king covers it
        {"7k/8/5p2/8/8/8/8/K5Q1 w - -", false},       // two steps away still counts
        {"7k/8/4p3/8/8/8/8/K5Q1 w - -", true},        // three steps away does not
        {"7k/8/5n2/8/8/8/8/K7 w - -", false},         // no queen, nothing white near
        {kNothingNear, false},
        {"4k3/8/2NBKB2/8/8/8/8/7R w - -", false},     // four near, none a rook or queen
        {"4k3/6R1/2NBKB2/8/8/8/8/8 w - -", true},     // with the rook among them
        {"4k3/7R/2NBKB2/8/8/8/8/8 w - -", false},     // the rook three files away
        {"4k3/8/2N1K3/8/8/8/8/6R1 w - -", false},     // only two near
        {"4k3/3p4/2NQKB2/8/8/8/8/8 w - -", true},     // covered, but four near with the queen
        {"4k3/3p4/2NQK3/8/8/8/8/8 w - -", false},     // covered, and only three near
    };
    for (const auto& c : cases) {
        TFenBoard b(c.Fen);
        const TBoardBytes before(*b);
        EXPECT_EQ(IsQueenNearBlackKingWithoutBlackCover(*b), c.Expected) << c.Fen;
        EXPECT_TRUE(before.Same(*b)) << c.Fen;
    }
}

// --- material measures ---

TEST(GetBlackMaterialWithPromotions, PawnsOnTheSecondRank)
{
    struct { const char* Fen; int Expected; } cases[] = {
        {"8/8/8/8/8/8/3p4/3k3K w - -", 12},          // d2 with its own king on d1 counts
        {"k7/8/8/8/8/8/p7/N6K w - -", 10},           // a2 blocked by a white knight: nothing to take
        {"k7/8/8/8/8/8/p7/NR5K w - -", 12},          // ... but the rook on b1 can be taken
        {"2k5/8/8/8/8/8/R6p/K6N w - -", 10},          // h2 blocked; a2 is not the square beside it
        {"2k5/8/8/8/8/8/R6p/K5NN w - -", 12},         // h2 blocked, g1 can be taken
        {"k7/8/8/8/8/8/3p4/3n3K w - -", 10},         // d2 blocked by its own knight
        {"k7/8/8/8/8/8/3p4/2NR3K w - -", 12},        // d2 blocked, takes on c1
        {"k7/8/8/8/8/8/3p4/3RN2K w - -", 12},        // d2 blocked, takes on e1
        {"k7/8/8/8/8/8/1p1p4/7K w - -", 14},         // two free pawns
        {"k7/8/8/8/8/3p4/8/7K w - -", 10},           // a pawn on the third rank does not count
    };
    for (const auto& c : cases) {
        TFenBoard b(c.Fen);
        const TBoardBytes before(*b);
        EXPECT_EQ(GetBlackMaterialWithPromotions(*b, 10), c.Expected) << c.Fen;
        EXPECT_TRUE(before.Same(*b)) << c.Fen;
    }
}

TEST(GetWhiteMaterialWithPromotions, PromotionThreatAndEndangeredQueen)
{
    struct { const char* Fen; u16 W; int Expected; } cases[] = {
        {"k7/4P3/8/8/8/8/8/4K3 w - -", 1, 9},               // e7-e8 is safe: +8
        {"k6r/4P3/8/8/8/8/8/4K3 w - -", 1, 1},              // the rook covers e8
        {"k7/8/8/8/8/8/8/K6Q b - -", 9, 9},                 // Black to move, no white pawns: no test
        {"k7/8/8/8/8/8/7Q/K7 w - -", 9, 9},                 // a free queen
        {"4K3/8/8/8/8/8/PP4k1/Q6r w - -", 20, 13},          // the queen on a1 has no safe square: -7
    };
    for (const auto& c : cases) {
        TFenBoard b(c.Fen);
        const TBoardBytes before(*b);
        EXPECT_EQ(GetWhiteMaterialWithPromotions(*b, c.W), c.Expected) << c.Fen;
        EXPECT_TRUE(before.Same(*b)) << c.Fen;
    }
}

// --- promotion threat ---

TEST(HasWhitePromotionThreat, Positions)
{
    struct { const char* Fen; int Plies; bool Expected; } cases[] = {
        // White to move, 7th rank.
        {"k7/4P3/8/8/8/8/8/4K3 w - -", 9, true},                // the push is safe
        {"k6r/4P3/8/8/8/8/8/4K3 w - -", 9, false},              // a rook covers e8, nothing on the 6th rank
        {"3r4/2P1P3/8/8/8/K7/8/3r3k w - -", 9, true},           // d8 covered once: a supported capture passes
        {"3r4/2P1Pn2/8/8/8/K7/8/3r3k w - -", 9, false},         // d8 covered twice: even supported it fails
        // White to move and in check.
        {"7r/6P1/8/k7/8/8/8/7K w - -", 9, true},                // g7xh8 takes the checker safely
        {"7r/6P1/8/k7/8/8/5n2/7K w - -", 9, false},             // double check; the pawn cannot run either
        {"7r/2P5/8/k7/8/8/8/7K w - -", 9, false},               // the checker is not on a capture square
        {"6kr/6P1/8/8/8/8/8/7K w - -", 9, false},               // h8 touches the black king, White does not cover it
        {"6kr/6P1/8/4B3/8/8/8/7K w - -", 9, true},              // ... the bishop covers it through the lifted pawn
        // White to move, 6th rank.
        {"k7/8/4P3/8/8/8/8/4K3 w - -", 9, false},               // after e6-e7 the black king can still move
        {"7k/5K2/3P2P1/8/8/8/8/8 w - -", 9, true},              // d6-d7: Black has no move and no check
        {"7k/5K2/3P2P1/8/8/8/8/8 w - -", 1, false},             // with one ply left the 6th rank is not asked
        {"5k2/3K4/4P3/8/8/8/8/8 w - -", 9, true},               // beside the king on f8: d7 covers e7 and e8
        {"r4k2/3K4/4P3/8/8/8/8/8 w - -", 9, false},             // the rook a8 covers e8
        // Black to move.
        {"k7/P7/1K6/8/8/8/8/8 b - -", 10, false},               // no legal reply
        {"7k/4P3/8/8/8/8/8/K7 b - -", 10, true},                // every king move leaves e8 safe
        {"7k/4P3/8/8/8/1b6/8/K7 b - -", 10, false},             // Ba4 (or Bf7) covers e8
    };
    for (const auto& c : cases) {
        TFenBoard b(c.Fen, c.Plies);
        const TBoardBytes before(*b);
        EXPECT_EQ(HasWhitePromotionThreat(*b), c.Expected) << c.Fen << " plies " << c.Plies;
        EXPECT_TRUE(before.Same(*b)) << c.Fen;
    }
}

} // namespace
