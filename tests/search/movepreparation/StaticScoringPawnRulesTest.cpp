// The last rules of the static scoring, each run on its own on a hand position with the node data set as
// the rule reads them: checks against a black pawn one step from promotion, the look-ahead lists, the
// pawn race after the last black pawn is taken, the split-file grading and the reduced king-and-pawn
// table. Each case gives the change of the score t and of the sub-score s.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "search/movepreparation/NodeAnalysis.h"
#include "search/movepreparation/WhiteMoveStaticScoringInternal.h"
#include "search/shortsearches/FullMoveLists.h"
#include "tests/search/SearchTestSupport.h"

namespace {

using StaticScoringDetail::TStaticScoring;

struct TRuleCase {
    const char* Name;
    const char* Fen;   // nullptr: a rule that reads no position
    const char* Move;  // long algebraic
    std::function<void(TStaticScoring&, const TMove&, TChessboard& child, int& t, int& s)> Rule;
    int T, S;          // the change of t and of s
};

TMove FindMove(TChessboard& b, const char* name)
{
    TMove moves[MaxMovesPerPosition];
    const u8 n = GenerateFullWhiteMoveList(b, moves);
    for (int i = 0; i < n; ++i)
        if (LongAlgebraic(moves[i]) == name) return moves[i];
    ADD_FAILURE() << name << " is no move";
    return TMove{};
}

TEST(StaticScoringPawnRules, EachRuleChangesTheScoreByItsAmount)
{
    auto checkAgainstPawn = [](TStaticScoring& sc, const TMove& m, TChessboard& child, int& t, int& s) {
        sc.D.AdvanceableBlackPawn = (u8)Sq("c2");
        sc.D.BlackPawnUnstoppable = true;
        sc.ScoreChecksAgainstRunningPawn(m, child, t, s);
    };
    auto splitFile = [](TStaticScoring& sc, const TMove& m, TChessboard& child, int& t, int& s) {
        sc.D.SplitFile = 3;  // the d-file
        sc.ScoreSplitFile(m, child, t, s);
    };
    auto pawnRace = [](TStaticScoring& sc, const TMove& m, TChessboard& child, int& t, int& s) {
        sc.D.BothPawns = true;
        sc.ScorePawnRace(m, child, false, t, s);
    };
    auto reduced = [](u16 n) { return [n](TStaticScoring&, const TMove&, TChessboard&, int& t, int& s) { StaticScoringDetail::ScoreReducedKingPawnMateLength(n, t, s); }; };
    const TRuleCase cases[] = {
        // Checks while the black pawn on c2 is one step from c1 and no black officer is left.
        {"bishop checking from the promotion field", "7K/8/8/8/8/B3k3/2p5/8 w - - 0 1", "a3c1", checkAgainstPawn, -4, -1},
        {"bishop checking from a diagonal through it", "7K/8/5k2/8/8/B7/2p5/8 w - - 0 1", "a3b2", checkAgainstPawn, -4, -1},
        {"queen checking from the promotion field", "7K/8/8/8/8/4k3/2p5/Q7 w - - 0 1", "a1c1", checkAgainstPawn, -4, -1},
        {"knight checking off the promotion field's lines", "7K/8/8/8/4k3/8/2p5/1N6 w - - 0 1", "b1d2", checkAgainstPawn, 0, -1},
        // The look-ahead lists: a promotion-race move that is also in the second material-win list.
        {"promotion race and second list", "4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "a1a7",
         [](TStaticScoring& sc, const TMove& m, TChessboard&, int& t, int&) {
             sc.D.PromotionRaceMoves = {m};
             sc.D.PromotionRaceCount = 1;
             sc.D.MaterialWinMovesB = {m};
             sc.D.MaterialWinCountB = 1;
             sc.ScoreLookAheadLists(m, 0, 0, t);
         },
         -7, 0},
        // The pawn race: taking Black's last pawn gives t -= 4 and nothing else of the race.
        {"the last black pawn taken", "4k3/8/8/8/8/8/3p4/3RK3 w - - 0 1", "d1d2", pawnRace, -4, 0},
        // The split file d: white king d3, black king d5, the rook to d1. Step 1 gives +1 with a safe
        // black pawn move left (a6-a5), -5 without (h5 is blocked); step 2 gives -4; steps 3 and 4 nothing.
        {"split file, a safe pawn move left", "8/8/p7/3k4/8/3K4/8/7R w - - 0 1", "h1d1", splitFile, -3, 0},
        {"split file, no safe pawn move", "8/8/8/3k3p/7P/3K4/8/7R w - - 0 1", "h1d1", splitFile, -9, 0},
        // The reduced king-and-pawn table's mate length.
        {"reduced table, no length", nullptr, nullptr, reduced(0), 0, 0},
        {"reduced table, length 28", nullptr, nullptr, reduced(28), -12, -12},
        {"reduced table, length 2", nullptr, nullptr, reduced(2), -24, -1},
    };
    for (const TRuleCase& c : cases) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp(c.Fen ? c.Fen : "4k3/8/8/8/8/8/8/4K3 w - - 0 1", 3, error)) << c.Name << ": " << error;
        TChessboard& b = p.Root();
        TNodeAnalysis analysis;
        TStaticScoring sc{.B = b, .Count = 0, .Moves = nullptr, .A = analysis, .Tablebase = nullptr, .Ind = {}, .D = {}};
        TMove m{};
        TChessboard& child = *b.PlyStack->ChildSlot(b.PliesLeft);
        child = b;
        child.Parent = &b;
        if (c.Move) {
            m = FindMove(b, c.Move);
            TMove made = m;
            ASSERT_TRUE(child.MakeWhiteMove(&made)) << c.Name;
        }
        int t = 0, s = 0;
        c.Rule(sc, m, child, t, s);
        EXPECT_EQ(t, c.T) << c.Name;
        EXPECT_EQ(s, c.S) << c.Name;
    }
}

// The pawn race's capture on the lowest ranks: the file below the taken pawn is judged on the node's board.
// Rd1xd2 leaves d1 empty on the child, but on the node the rook stands there, so the race gets no credit for
// an open file below: t falls by the 4 of the taken pawn only.
TEST(StaticScoringPawnRules, PawnRaceJudgesTheFileBelowACaptureOnTheNode)
{
    TSearchProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp("4k3/8/8/7p/8/8/3p4/3R3K w - - 0 1", 3, error)) << error;
    TChessboard& b = p.Root();
    TNodeAnalysis analysis;
    TStaticScoring sc{.B = b, .Count = 0, .Moves = nullptr, .A = analysis, .Tablebase = nullptr, .Ind = {}, .D = {}};
    TChessboard& child = *b.PlyStack->ChildSlot(b.PliesLeft);
    child = b;
    child.Parent = &b;
    const TMove m = FindMove(b, "d1d2");
    TMove made = m;
    ASSERT_TRUE(child.MakeWhiteMove(&made));
    int t = 0, s = 0;
    sc.ScorePawnRace(m, child, false, t, s);
    EXPECT_EQ(t, -4);
}

// Stopping the lowest black pawn from below, with the node's flag set and the child's clear (d = -1): a
// checking move after which Black cannot take on the pawn's field and has no other legal move costs nothing,
// also when the move takes the pawn; otherwise t rises by 1, and s by 6 when Black has only the king and
// White more than one piece.
TEST(StaticScoringPawnRules, StoppingFromBelowSparesAWinningCheck)
{
    struct TCase {
        const char* Name;
        const char* Fen;
        const char* Move;
        int T, S;
    } const cases[] = {
        // Nd4xc2 is mate: the king on a3 holds a2 and b2, the rook b1 and b2, the bishop c2.
        {"check taking the pawn, its field held", "1R6/8/8/8/3N4/K7/2p5/k2B4 w - - 0 1", "d4c2", 0, 0},
        // The same capture with a black knight on e3 that guards c2.
        {"check taking the pawn, Black guards its field", "1R6/8/8/8/3N4/K3n3/2p5/k2B4 w - - 0 1", "d4c2", 1, 0},
        // The bishop takes the pawn without check.
        {"capture without check", "1R6/8/8/8/3N4/K7/2p5/k2B4 w - - 0 1", "d1c2", 1, 6},
    };
    for (const TCase& c : cases) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp(c.Fen, 3, error)) << c.Name << ": " << error;
        TChessboard& b = p.Root();
        TNodeAnalysis analysis;
        TStaticScoring sc{.B = b, .Count = 0, .Moves = nullptr, .A = analysis, .Tablebase = nullptr, .Ind = {}, .D = {}};
        sc.D.AdvanceableBlackPawn = (u8)Sq("c2");
        sc.D.StoppableBelow = true;
        sc.D.BlackPawnAttacked = true;
        TChessboard& child = *b.PlyStack->ChildSlot(b.PliesLeft);
        child = b;
        child.Parent = &b;
        TMove made = FindMove(b, c.Move);
        ASSERT_TRUE(child.MakeWhiteMove(&made)) << c.Name;
        int t = 0, s = 0;
        sc.ScoreStoppingFromBelow(child, child.BlackKingChecker >= 0, t, s);
        EXPECT_EQ(t, c.T) << c.Name;
        EXPECT_EQ(s, c.S) << c.Name;
    }
}

}  // namespace
