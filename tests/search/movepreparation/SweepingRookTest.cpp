// The sweeping rook's plan and the look-aheads it runs: tables of hand positions, and the board left as
// it was found, also when the tracked rook field is stale.
#include <cstring>

#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "search/probes/SweepingRookLookAheads.h"
#include "search/trialsearches/SweepingRookPlan.h"
#include "tests/search/PlainBoards.h"
#include "tests/search/PredicateTestSupport.h"

namespace {

TEST(SweepingRookLookAheads, EscapeFromMatingPlan)
{
    struct TCase {
        const char* Fen;
        const char* MateField;
        i8 MoveField;
        bool Escape;
        const char* Why;
    } cases[] = {
        // The pawn's a3-a2 is generated first; the rook on h8 covers h2 after any move.
        {"k6r/8/8/8/8/p7/8/K2Q4 b - - 0 1", "h2", -1, true, "the first legal reply leaves the rook covering h2"},
        {"k6r/8/8/8/8/p7/8/K2Q4 b - - 0 1", "h2", (i8)Sq("a2"), false, "a reply onto the move field met first ends the search"},
        {"k7/8/8/8/8/p7/8/K2Q4 b - - 0 1", "h2", -1, false, "nothing covers h2 and no approach is found"},
    };
    for (const TCase& c : cases) {
        TFenBoard b(c.Fen, 10);
        EXPECT_EQ(CanBlackEscapeMatingPlan(*b, Sq(c.MateField), c.MoveField), c.Escape) << c.Why;
    }
}

// An approach brings the moved figure itself where it reaches the target: the knight that only uncovers the
// rook's file is no approach, a rook that comes onto a line to it is.
TEST(SweepingRookLookAheads, ApproachMovesBringTheFigureItself)
{
    struct TCase {
        const char* Fen;
        u8 Count;
        const char* Why;
    } cases[] = {
        {"7r/k7/7n/8/8/2K5/8/8 b - - 0 1", 0, "the knight's moves off the h-file only uncover the rook"},
        {"8/k7/8/8/8/2K5/r7/8 b - - 0 1", 2, "the rook comes to a1 or h2, each on a line to h1"},
    };
    for (const TCase& c : cases) {
        TFenBoard b(c.Fen, 10);
        TMove moves[MaxMovesPerPosition];
        EXPECT_EQ(CollectBlackApproachMovesToField(*b, 7, 0, moves, -1), c.Count) << c.Why;
    }
}

TEST(SweepingRookLookAheads, MateThreatAfterBlackPass)
{
    struct TCase {
        const char* Fen;
        int Plies;
        bool Threat;
        const char* MateTo;  // nullptr: not checked
        const char* Why;
    } cases[] = {
        {"7k/8/6K1/8/8/8/8/1Q6 b - - 0 1", 10, true, "b8", "Qb8 mates after a pass"},
        {"7k/8/8/8/8/8/8/KQ6 b - - 0 1", 10, false, nullptr, "no mate in one after a pass"},
        {"7k/8/6K1/8/8/8/8/1Q6 b - - 0 1", 2, true, "b8", "the pass leaves White its last ply"},
        {"7k/8/6K1/8/8/8/8/1Q6 b - - 0 1", 0, false, nullptr, "no ply left for the pass: no threat"},
    };
    for (const TCase& c : cases) {
        TFenBoard b(c.Fen, c.Plies);
        b->PliesLeft = (u16)c.Plies;  // the set-up gives a side to move at least one move
        const TChessboard before = *b;
        EXPECT_EQ(HasWhiteMateInOneAfterBlackPass(*b), c.Threat) << c.Why;
        if (c.MateTo) {
            EXPECT_EQ(b->PlyStack->SearchState.Data.LastMatingMove.To, Sq(c.MateTo)) << c.Why;
        }
        EXPECT_EQ(0, std::memcmp(before.Fields, b->Fields, 64)) << c.Why;
    }
}

TEST(SweepingRookLookAheads, GuardFieldSafely)
{
    struct TCase {
        const char* Fen;
        const char* Field;
        bool Guard;
        const char* Why;
    } cases[] = {
        {"7k/8/8/7r/8/8/Q7/K7 b - - 0 1", "d4", true, "the rook goes to h4 and guards d4 along the rank"},
        {"7k/8/8/8/8/8/Q7/K7 b - - 0 1", "d4", false, "the king alone is too far"},
        {"7k/8/8/8/8/8/Q7/K7 b - - 0 1", "g6", true, "the king steps next to g6"},
        // The queen's only moves run along the first rank; the pawns on a2 and b2 box it in.
        {"7k/8/8/8/8/7K/pp6/1q6 b - - 0 1", "a1", false, "a queen retreating along a line through the field passes its own square"},
        {"7k/8/8/8/8/7K/pp6/3q4 b - - 0 1", "b1", true, "the queen steps next to b1 along the rank"},
    };
    for (const TCase& c : cases) {
        TFenBoard b(c.Fen, 10);
        EXPECT_EQ(CanBlackGuardFieldSafely(*b, (i8)Sq(c.Field)), c.Guard) << c.Why;
    }
}

TEST(SweepingRookLookAheads, PromotionFieldGuardedNearAdvancedPawn)
{
    struct TCase {
        const char* Fen;
        const char* Field;
        bool Guarded;
        const char* Why;
    } cases[] = {
        {"k7/8/8/8/8/2p5/p7/7K w - - 0 1", "h1", true, "a2 is low, c3 stands beside b1, which a2 takes on"},
        {"k7/8/8/8/8/2p5/p7/7K w - - 0 1", "a1", true, "a2 is on the field's file: the next pawn, c3, is low enough"},
        {"k7/8/8/8/8/8/p7/7K w - - 0 1", "a1", false, "the only black pawn is on the field's file"},
        {"k7/8/8/8/8/8/8/7K w - - 0 1", "a1", false, "no black pawn"},
        {"k7/8/8/8/2p5/8/p7/7K w - - 0 1", "h1", false, "no black pawn on the third rank"},
        {"k7/8/8/8/2p5/8/8/7K w - - 0 1", "h1", false, "the lowest pawn stands on the fourth rank"},
    };
    for (const TCase& c : cases) EXPECT_EQ(IsPromotionFieldGuardedNearAdvancedPawn(PlainBoard(c.Fen), Sq(c.Field)), c.Guarded) << c.Why;
}

TEST(SweepingRookPlan, PawnTargets)
{
    struct TCase {
        const char* Fen;
        int Expected;
        const char* Why;
    } cases[] = {
        {"k7/8/8/8/8/8/p1p5/K6R w - - 0 1", 0, "two black pawns on the second rank: no plan"},
        {"7k/8/8/3p4/8/8/8/K2R4 w - - 0 1", -Sq("d5"), "the only pawn stands on the rook's file: take it"},
        {"7k/8/4p3/3p4/8/8/8/K2R4 w - - 0 1", Sq("e6"), "d5 is defended: go to e1 and attack e6 from below"},
        {"7k/8/8/8/8/8/8/K2R4 w - - 0 1", 0, "no black pawn"},
        {"7k/8/8/3p4/8/8/8/K7 w - - 0 1", 0, "no white rook"},
    };
    for (const TCase& c : cases) {
        TFenBoard b(c.Fen, 9);
        const TChessboard before = *b;
        EXPECT_EQ(FindSweepingRookPawnTarget(*b), c.Expected) << c.Why;
        EXPECT_EQ(0, std::memcmp(before.Fields, b->Fields, 64)) << c.Why;
    }
}

// Near the leaves the capture analysis's look-ahead has no room in the ply stack (White to move with one
// ply, Black with two); a pawn named without it (its race lost, its line free) is named there too.
TEST(SweepingRookPlan, NoPlanNearTheLeaves)
{
    struct TCase {
        const char* Fen;
        int Plies;
        int Pawn;  // the answer of both operations (the target's sign left out)
    } cases[] = {
        // The pawn's race is lost and its line free: it is named without the capture analysis's
        // look-ahead, so also where there is no room for that.
        {"7k/8/8/3p4/8/8/8/K2R4 w - - 0 1", 1, Sq("d5")},
        {"7k/8/8/3p4/8/8/8/K2R4 w - - 0 1", 3, Sq("d5")},
        {"7k/8/8/3p4/8/8/8/K2R4 w - - 0 1", 5, Sq("d5")},
        {"7k/8/8/3p4/8/8/8/K2R4 b - - 0 1", 2, Sq("d5")},
        {"7k/8/8/3p4/8/8/8/K2R4 b - - 0 1", 4, Sq("d5")},
    };
    for (const TCase& c : cases) {
        TFenBoard b(c.Fen, c.Plies);
        EXPECT_EQ(GetSweepingRookPawnAboveField(*b, Sq("d1")), c.Pawn) << c.Plies;
        if (b->IsWhiteToMove()) EXPECT_EQ(FindSweepingRookPawnTarget(*b), -c.Pawn) << c.Plies;
    }
}

// The capture analysis of a pawn on the black king's line needs no look-ahead: the rook on the pawn's
// field checks, and the check test on the pass's copy decides, with one ply left as with more. The pawn
// on h2 wins its race, so the analysis is asked.
TEST(SweepingRookPlan, LineCaptureIsJudgedWithOnePlyLeft)
{
    const struct {
        const char* Fen;
        const char* Pawn;  // nullptr: 0
        const char* Why;
    } cases[] = {
        {"k7/2K5/8/p7/8/8/7p/R7 w - - 0 1", "a5", "Rxa5 mates: the king on c7 holds b7 and b8"},
        {"k7/8/8/p7/8/8/7p/R6K w - - 0 1", nullptr, "after Rxa5+ the king steps to b7 or b8"},
    };
    for (const int plies : {1, 3}) {
        for (const auto& c : cases) {
            TFenBoard b(c.Fen, plies);
            EXPECT_EQ(GetSweepingRookPawnAboveField(*b, Sq("a1")), c.Pawn ? Sq(c.Pawn) : 0) << c.Why << ", plies " << plies;
        }
    }
}

TEST(SweepingRookPlan, PawnAboveField)
{
    struct TCase {
        const char* Fen;
        const char* Field;
        const char* Pawn;  // nullptr: 0
        const char* Why;
    } cases[] = {
        {"7k/8/8/3p4/8/8/8/K2R4 w - - 0 1", "d1", "d5", "a free pawn above the rook"},
        {"7k/8/8/3N4/8/8/8/K2R4 w - - 0 1", "d1", nullptr, "a white figure above"},
        {"7k/8/8/3n4/8/8/8/K2R4 w - - 0 1", "d1", nullptr, "a black figure other than a pawn"},
        {"7k/8/8/8/8/8/8/K2R4 w - - 0 1", "d1", nullptr, "nothing above up to the seventh rank"},
        {"7k/8/4p3/3p4/8/8/8/K2R4 w - - 0 1", "d1", nullptr, "the pawn is defended"},
        // Black to move in check from the rook on a1: the capture analysis answers at once.
        {"k7/8/8/3p4/8/5K2/7p/R2R4 b - - 0 1", "d1", "d5", "Black in check: accepted without analysis"},
    };
    for (const TCase& c : cases) {
        TFenBoard b(c.Fen, c.Fen[std::strlen(c.Fen) - 9] == 'b' ? 10 : 9);
        EXPECT_EQ(GetSweepingRookPawnAboveField(*b, Sq(c.Field)), c.Pawn ? Sq(c.Pawn) : 0) << c.Why;
    }
}

// The capture analysis takes the rook from its tracked field and puts it back there. A tracked field a
// child position did not keep up to date named a square the rook had left, and the rook came back on
// that square; the rook is now looked up on the squares, and the board is left exactly as it was.
TEST(SweepingRookPlan, StaleRookFieldLeavesTheBoardAsFound)
{
    // The pawn on h2 wins the race, so the pawn on d5 goes through the capture analysis.
    const char* fen = "k7/8/8/3p4/8/5K2/7p/3R4 w - - 0 1";
    TFenBoard fresh(fen, 9);
    const u8 expected = GetSweepingRookPawnAboveField(*fresh, Sq("d1"));
    for (const char* stale : {"b4", "f3", "h2"}) {
        TFenBoard b(fen, 9);
        b->WhiteRookFields[0] = (i8)Sq(stale);
        const TChessboard before = *b;
        EXPECT_EQ(GetSweepingRookPawnAboveField(*b, Sq("d1")), expected) << stale;
        EXPECT_EQ(0, std::memcmp(before.Fields, b->Fields, 64)) << "a rook put back on " << stale;
        EXPECT_EQ(0, std::memcmp(&before.WhiteQueens, &b->WhiteQueens, 18)) << "counters and tracked fields, " << stale;
        EXPECT_EQ(FindSweepingRookPawnTarget(*b), FindSweepingRookPawnTarget(*fresh)) << stale;
        EXPECT_EQ(0, std::memcmp(before.Fields, b->Fields, 64)) << "a rook put back on " << stale;
        EXPECT_EQ(b->WhiteRookFields[0], (i8)Sq(stale)) << "valid tracking is not written over";
    }
}

// With the black king in check after White's move in the capture position, every evasion was shown to run
// into a mate in one; the escape test used to read the mate record that an earlier test left behind, so the
// answer hung on it. After the rook takes d5 (h2 wins the race, so the capture is analysed) a queen check such as
// Qb8+ (Kh7 Rh5#, Bf8 Qxf8#) is such a move: the pawn is named whatever the record holds.
TEST(SweepingRookPlan, CheckInTheCapturePositionIgnoresAStaleMateRecord)
{
    TFenBoard b("7k/8/5K2/3p4/8/b7/7p/1Q1R4 w - - 0 1", 9);
    for (int stale = 0; stale < 64; ++stale) {
        b->PlyStack->SearchState.Data.LastMatingMove = TMove{0, (u8)stale, 0, 0};
        EXPECT_EQ(GetSweepingRookPawnAboveField(*b, Sq("d1")), Sq("d5")) << "record left on field " << stale;
    }
}

}  // namespace
