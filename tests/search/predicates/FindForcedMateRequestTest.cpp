// The FindForcedMate request's board routines: the threat-level settings a request turns into, the
// queen-near-king raise, the material measures corrected for promotions, the white promotion threat, the
// range classification and its helpers. Every expected value is worked out by hand from the position;
// every query must leave the board's bytes as they were.
#include <cstring>
#include <string>

#include "core/PlyStack.h"
#include "search/forcedmaterequest/FindForcedMateRequest.h"
#include "search/boardfacts/KingZone.h"
#include "tests/search/BoardPredicateTestSupport.h"
#include "tests/support/TestBoards.h"

namespace {

// The board's 144 bytes before a query, compared after it.
struct TBoardBytes {
    u8 Bytes[sizeof(TChessboard)];
    explicit TBoardBytes(const TChessboard& b) { std::memcpy(Bytes, &b, sizeof b); }
    bool Same(const TChessboard& b) const { return std::memcmp(Bytes, &b, sizeof b) == 0; }
};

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

// --- range classification ---

struct TClassCase {
    const char* Fen;
    u16 W;
    u16 B;
    bool RooksHampered;
    int Expected;
    const char* Why;
};

TEST(ClassifyFindForcedMateRange, Rules)
{
    const TClassCase cases[] = {
        // A: neither queen nor rook.
        {"7k/8/8/8/8/8/8/KBN5 w - -", 6, 0, false, 2, "no promotion threat"},
        {"7k/4P3/8/8/8/8/8/KBN5 w - -", 7, 0, false, 1, "with the threat on to rule 8"},
        {"7k/8/8/8/8/8/8/KBN5 b - -", 6, 0, false, 2, "Black to move, no white pawns"},
        // 1: king, rook and one minor figure against much material.
        {"k7/8/8/8/8/8/8/1K1RB3 w - -", 8, 24, false, 4, "5W/2 <= B"},
        {"k7/8/8/8/8/8/8/1K1RB3 w - -", 8, 19, false, 2, "5W/2 > B"},
        {"k7/8/8/8/8/8/8/1KNRB3 w - -", 11, 40, false, 2, "two minor figures"},
        // 2: much black material against few white figures.
        {"8/8/3k4/8/8/8/8/K1QB4 w - -", 12, 25, false, 2, "queen and bishop, no corner defence"},
        {"k7/8/8/8/8/8/8/K1RR4 w - -", 10, 21, false, 3, "two rooks"},
        // 4: three minor figures and a rook; in the corner one defender must be stoppable.
        {"3k4/8/8/8/8/2K5/8/1RB2BN1 w - -", 14, 10, false, 3, "king not in a corner"},
        {"7k/8/8/8/8/2K5/8/1RB2BN1 w - -", 14, 10, false, 3, "corner without defenders"},
        {"7k/r7/3PP3/8/8/2K5/8/1RB2BN1 w - -", 14, 10, false, 3, "the rook a7 blocked by d6-d7"},
        {"7k/r7/8/8/8/2K5/8/1RB2BN1 w - -", 14, 10, false, 0, "the rook a7 not stoppable: rule 9"},
        // 5: the rooks flag.
        {"3k4/8/8/8/8/K7/8/R6R w - -", 10, 16, true, 2, "rooks hampered"},
        {"3k4/8/8/8/8/K7/8/R6R w - -", 10, 16, false, 0, "rooks free: rule 9 with two rooks"},
        // 6 to 9.
        {"8/8/3k4/8/8/8/8/K1Q5 w - -", 20, 37, false, 1, "B >= 37"},
        {"8/8/3k4/8/8/8/8/K1Q5 w - -", 20, 36, false, 1, "three white captures next to the king"},
        {"8/8/3k4/8/8/8/8/K1Q1R3 w - -", 20, 36, false, 0, "six captures; queen and rook"},
        {"8/8/3k4/8/8/8/8/K1Q5 w - -", 20, 34, false, 0, "rule 9 with a queen"},
        {"8/8/3k4/8/8/8/8/K1Q1R3 w - -", 19, 36, false, 1, "2W - 2 <= B"},
        {"k7/8/K7/PP6/8/8/8/7R w - -", 10, 12, false, 1, "kings two apart, the white king hemmed in"},
        {"k7/8/K7/8/8/8/PP6/7R w - -", 10, 12, false, 0, "kings two apart, three free fields"},
        // 10: one rook, no queen.
        {"3k4/8/8/8/8/K7/P7/7R w - -", 10, 16, false, 1, "few white men"},
        {"3k4/8/8/8/8/K7/P7/7R w - -", 10, 14, false, 0, "3W/2 > B"},
        {"3k4/8/8/8/8/K2N4/P7/4B2R w - -", 16, 24, false, 0, "three hunters"},
        {"3k4/8/8/8/8/K7/P7/2N1B2R w - -", 16, 24, false, 1, "the knight far: two hunters"},
    };
    for (const TClassCase& c : cases) {
        TFenBoard b(c.Fen);
        const TBoardBytes before(*b);
        EXPECT_EQ(ClassifyFindForcedMateRange(*b, c.W, c.B, c.RooksHampered), c.Expected) << c.Fen << ": " << c.Why;
        EXPECT_TRUE(before.Same(*b)) << c.Fen;
    }
}

TEST(DoBlackPawnsHoldCentre, PawnPairs)
{
    struct { const char* Fen; bool Expected; } cases[] = {
        {"k7/8/8/8/8/8/8/7K w - -", false},                 // no pawns
        {"k7/8/2pp4/2pp4/8/8/8/7K w - -", true},            // all four inner groups
        {"k7/8/2pp4/8/8/8/8/7K w - -", false},              // two
        {"k7/8/4pp2/5p2/8/8/8/7K w - -", false},            // three inner and e6|g6: four
        {"k7/8/4pp2/5pp1/8/8/8/7K w - -", true},            // ... and e5|g5: five
        {"k7/8/4pp2/2pp4/8/8/8/6KB w - -", true},           // d5 pinned on the king's file + rank diagonal counts
        {"6B1/8/2p2p2/2pp4/8/8/k7/6K1 w - -", false},       // d5 pinned off it: only b5|d5 takes it
        {"8/8/2p2p2/2pp4/8/8/k7/6K1 w - -", true},          // the same unpinned
    };
    for (const auto& c : cases) {
        TFenBoard b(c.Fen);
        EXPECT_EQ(DoBlackPawnsHoldCentre(*b), c.Expected) << c.Fen;
    }
}

TEST(IsBlackRookCornerDefence, EachConditionBreaks)
{
    struct { const char* Fen; bool Expected; } cases[] = {
        {"k3q3/7r/2pp4/2pp4/8/8/8/3Q2K1 w - -", true},
        {"1k2q3/7r/2pp4/2pp4/8/8/8/3Q2K1 w - -", false},    // king off the corner
        {"k3q3/7r/2pp4/K1pp4/8/8/8/3Q4 w - -", false},      // the white king three steps away
        {"k3q3/7r/8/8/8/8/8/3Q2K1 w - -", false},           // no pawn barrier
        {"k3n3/7b/2pp4/2pp4/8/8/8/3Q2K1 w - -", false},     // no black rook
        {"k7/7r/2pp4/2pp4/8/8/8/3Q2K1 w - -", false},       // a lone rook
        {"k3q3/7r/2pp4/2pp4/8/8/8/1NNNB1K1 w - -", false},  // four white figures
        {"k3q3/7r/2pp4/2pp4/8/8/8/1R4K1 w - -", true},      // one white figure on the king's zone
        {"k3q3/7r/2pp4/N1pp4/8/8/8/1R4K1 w - -", false},    // two
    };
    for (const auto& c : cases) {
        TFenBoard b(c.Fen);
        EXPECT_EQ(IsBlackRookCornerDefence(*b), c.Expected) << c.Fen;
    }
}

TEST(CanBlackRookReachBlackKingLines, Walks)
{
    struct { const char* Fen; const char* Rook; bool Expected; } cases[] = {
        {"k7/1r6/8/8/8/8/8/7K w - -", "b7", true},          // next to the king
        {"k7/8/8/8/8/r7/8/7K w - -", "a3", false},          // on the king's file
        {"k3r3/8/8/8/8/8/8/7K w - -", "e8", false},         // on the king's rank
        {"k7/8/8/8/8/7r/8/6K1 w - -", "h3", true},          // up the h-file to the 8th rank
        {"k7/8/8/7P/8/7r/8/6K1 w - -", "h3", true},         // h5 blocks; along the 3rd rank to the a-file
        {"k7/8/8/7P/8/3P3r/8/6K1 w - -", "h3", false},      // both blocked
    };
    for (const auto& c : cases) {
        TFenBoard b(c.Fen);
        EXPECT_EQ(CanBlackRookReachBlackKingLines(*b, Sq(c.Rook)), c.Expected) << c.Fen;
    }
}

TEST(GetDefenderApproachField, ByFigure)
{
    struct { const char* Fen; const char* Figure; const char* King; const char* Expected; } cases[] = {
        // knights
        {"8/8/5n2/4k3/8/8/8/K7 w - -", "f6", "e5", "e4"},
        {"7k/6n1/8/8/8/8/8/K7 w - -", "g7", "h8", "-"},       // both approach squares off the board
        {"8/8/8/4k3/8/8/1n6/K7 w - -", "b2", "e5", "-"},      // three files and three ranks away
        {"8/8/8/4k3/8/8/2n5/K7 w - -", "c2", "e5", "d4"},
        {"8/8/8/nK2k3/8/8/8/8 w - -", "a5", "e5", "-"},
        {"8/8/8/1n2k3/8/8/8/K7 w - -", "b5", "e5", "d4"},
        {"8/8/8/4k3/8/4n3/8/K7 w - -", "e3", "e5", "d5"},
        {"8/8/8/k7/8/n7/8/7K w - -", "a3", "a5", "b5"},
        {"8/8/8/8/8/8/8/Kn2k3 w - -", "b1", "e1", "d2"},
        // rooks
        {"8/8/8/4k3/8/8/8/r6K w - -", "a1", "e5", "-"},
        {"8/8/8/4k3/r7/8/8/7K w - -", "a4", "e5", "e4"},
        {"8/8/8/4k3/r1P5/8/8/7K w - -", "a4", "e5", "-"},
        {"8/8/8/4k3/r2p4/8/8/7K w - -", "a4", "e5", "d4"},
        {"8/8/8/4k3/8/8/8/3r3K w - -", "d1", "e5", "d5"},
        {"8/8/8/4k3/8/3P4/8/3r3K w - -", "d1", "e5", "-"},
        {"8/8/8/4k3/3p4/8/8/3r3K w - -", "d1", "e5", "d4"},
        // bishops
        {"8/8/8/4k3/8/8/8/b6K w - -", "a1", "e5", "d4"},
        {"8/8/8/4k3/8/2P5/8/b6K w - -", "a1", "e5", "-"},
        {"8/8/8/b3k3/8/8/8/7K w - -", "a5", "e5", "-"},
        {"8/8/8/2b1k3/8/8/8/7K w - -", "c5", "e5", "d4"},
        {"7K/8/8/8/8/8/8/1b1k4 w - -", "b1", "d1", "c2"},
        // queens: the rook walk, and the bishop rule when it is blocked
        {"8/8/8/3k4/q7/8/8/7K w - -", "a4", "d5", "d4"},
        {"8/8/8/3k4/qP6/8/8/7K w - -", "a4", "d5", "c6"},
        {"8/8/8/3k4/rP6/8/8/7K w - -", "a4", "d5", "-"},
        {"8/8/8/4k3/8/1q6/8/7K w - -", "b3", "e5", "d5"},
        // pawns and kings
        {"8/4p3/8/4k3/8/8/8/K7 w - -", "e7", "e5", "d6"},
        {"8/p7/8/k7/8/8/8/7K w - -", "a7", "a5", "b6"},
        {"8/4p3/8/8/4k3/8/8/K7 w - -", "e7", "e4", "-"},
        {"8/8/8/8/4k3/8/4P3/K7 w - -", "e2", "e4", "d3"},
        {"8/8/8/4k3/8/5K2/8/8 w - -", "f3", "e5", "e4"},
        {"8/8/8/4k3/8/8/8/K7 w - -", "c3", "e5", "-"},           // an empty square
    };
    for (const auto& c : cases) {
        TFenBoard b(c.Fen);
        const int expected = c.Expected[0] == '-' ? 255 : Sq(c.Expected);
        EXPECT_EQ(GetDefenderApproachField(*b, Sq(c.Figure), Sq(c.King)), expected) << c.Fen << " " << c.Figure;
    }
}

TEST(CanWhiteStopDefender, Cases)
{
    struct { const char* Fen; const char* Defender; const char* Approach; bool Expected; } cases[] = {
        {"k7/8/8/3n4/4P3/8/8/4K3 w - -", "d5", "-", true},          // the pawn takes it
        {"k3r3/8/8/3n4/4P3/8/8/4K3 w - -", "d5", "-", false},       // the pawn is pinned on its file
        {"k7/8/8/3n4/8/8/8/3RK3 w - -", "d5", "-", true},           // the rook takes it safely
        {"7k/r7/3PP3/8/8/2K5/8/8 w - -", "a7", "h7", true},         // d6-d7 blocks the rank
        {"7k/r7/3PP3/8/8/2K5/8/8 w - -", "a7", "-", false},         // no approach square: no block
        {"7k/r7/4P3/8/8/2K5/8/8 w - -", "a7", "h7", false},         // no pawn below d7 or f7
        {"7k/n7/3PP3/8/8/2K5/8/8 w - -", "a7", "c8", false},        // a knight is not blocked
    };
    for (const auto& c : cases) {
        TFenBoard b(c.Fen);
        const int approach = c.Approach[0] == '-' ? 255 : Sq(c.Approach);
        EXPECT_EQ(CanWhiteStopDefender(*b, Sq(c.Defender), approach), c.Expected) << c.Fen << " " << c.Approach;
    }
}

TEST(CountWhiteHuntingFigures, Cases)
{
    struct { const char* Fen; int Expected; } cases[] = {
        {"7k/8/8/8/8/8/8/K1RBQ3 w - -", 3},
        {"7k/8/8/8/8/8/1N6/K7 w - -", 0},      // the knight on b2 is six steps from h8
        {"7k/8/8/8/8/2N5/8/K7 w - -", 1},      // c3 is five
        {"7k/8/8/8/3K4/8/8/8 w - -", 1},       // the kings four apart
        {"7k/8/8/8/2K5/8/8/8 w - -", 0},       // five apart
    };
    for (const auto& c : cases) {
        TFenBoard b(c.Fen);
        EXPECT_EQ(CountWhiteHuntingFigures(*b), c.Expected) << c.Fen;
    }
}

} // namespace
