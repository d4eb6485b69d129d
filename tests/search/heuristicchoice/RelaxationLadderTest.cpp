// The relaxation ladder: every start ends with no heuristic left, the dry run leaves every byte as it found
// it and counts what the real ladder does, long ladders stay within the table of step times, and the
// time-dependent step decides by the solve's clock, which a test sets.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/SpecialHeuristicNames.h"
#include "platform/System.h"
#include "search/shortsearches/HeuristicParams.h"
#include "search/heuristicchoice/RelaxationLadder.h"
#include "search/boardtests/SolveDriverServices.h"
#include "tests/search/SearchTestSupport.h"

namespace {

// The solve clock of these tests: a value they set.
u64 ClockNow = 0;
u64 TestClock(const TProblemContext&) { return ClockNow; }

// The program-log lines written meanwhile.
std::vector<std::string> LoggedLines;
void CaptureLogLine(const char* text) { LoggedLines.push_back(text); }

struct TLogCapture {
    TLogCapture() : m_Before(SetProgramLogHook(&CaptureLogLine)) { LoggedLines.clear(); }
    ~TLogCapture() { SetProgramLogHook(m_Before); }
    TProgramLogHook m_Before;
};

struct TLadderBoard {
    explicit TLadderBoard(const char* fen, int moves = 6)
    {
        std::string error;
        EXPECT_TRUE(p.SetUp(fen, moves, error)) << fen << ": " << error;
        p.Problem.SolveClock = &TestClock;
        // Every step time is far beyond the limit unless a test says otherwise.
        ClockNow = 100000;
        p.Problem.SolveStartTick = 0;
        p.Problem.RelaxClockResetTicks = 1;
    }
    TChessboard& B() { return p.Root(); }
    TSearchStateData& D() { return p.State(); }
    void Set(u32 heur)
    {
        B().Heur = heur;
        B().HeurParams = ComputeHeurParams(B());
    }
    TSearchProblem p;
};

// A start setting of the ladder: the heuristics and the parameters set beside them.
struct TStart {
    const char* What;
    const char* Fen;
    u32 Heur;
    std::function<void(TLadderBoard&)> Params;
};

void SetFindForcedMate(TSearchStateData& d, u8 level, u8 count)
{
    d.FFMThreatLevel = level;
    d.FFMInitialLevel = level;
    d.FFMRelaxationCount = count;
}

const char* const kRooks = "8/8/8/4k3/8/8/8/RRB3K1 w - - 0 1";
const char* const kQueen = "8/8/8/4k3/8/8/Q7/6K1 w - - 0 1";
const char* const kEdge = "4k3/8/4K3/8/8/8/8/7R w - - 0 1";
const char* const kUnblock = "k2q4/8/3n4/8/8/3r4/8/5QRK w - - 0 1";

const std::vector<TStart>& Starts()
{
    static const std::vector<TStart> starts = {
        {"nothing set", kRooks, 0, nullptr},
        {"sweeping rook and zugzwang", kRooks, SH_SWEEPINGWHITEROOK | SH_ZUGZWANG, nullptr},
        {"every bit", kRooks, 0xFFFFFFFFu, nullptr},
        {"every bit, with every parameter", kUnblock, 0xFFFFFFFFu,
         [](TLadderBoard& t) {
             TSearchStateData& d = t.D();
             SetFindForcedMate(d, 2, 3);
             d.CustomThreatLevel = 1;
             d.FFMCustomRelaxationSteps = 2;
             d.PreliminaryPass = 1;
             d.HeurBeforePreliminaryPass = 0xFFFFFFFFu;
             d.VerifyHeuristics = 1;
             d.KeepKingOnTheEdgeStrict = 1;
             d.bKeepKingAllowExceptions = 1;
             d.bEdgeEarlySurround = 1;
             d.bExtEdgeStrict = 1;
             d.SurroundedKingStrict = 1;
             d.bDLFUReducible = 1;
             d.bDLFUPending = 1;
             d.FreeBlackOfficersAtRoot = 3;
             d.bMayDropBlackQueenCheckTwice = 1;
             d.bMayDropPromotedQueenMove = 1;
             d.UnblockCount = 3;
             d.UnblockCurrentFields[0] = Sq("d3");
             d.UnblockCurrentFields[1] = Sq("d6");
             d.UnblockCurrentFields[2] = Sq("d8");
             d.UnblockReleaseFields[0] = Sq("d3");
             d.UnblockReleaseCount = 1;
         }},
        {"FindForcedMate levels with a custom range", kRooks, SH_FINDFORCEDMATE | SH_KEEPKINGWITHINEXTEDGE,
         [](TLadderBoard& t) {
             SetFindForcedMate(t.D(), 2, 2);
             t.D().CustomThreatLevel = 1;
             t.D().FFMCustomRelaxationSteps = 3;
         }},
        {"FindForcedMate with a preliminary pass", kQueen, SH_FINDFORCEDMATE | SH_KEEPKINGONTHEEDGE,
         [](TLadderBoard& t) {
             SetFindForcedMate(t.D(), 3, 1);
             t.D().PreliminaryPass = 1;
             t.D().HeurBeforePreliminaryPass = SH_FINDFORCEDMATE | SH_KEEPKINGONTHEEDGE;
         }},
        {"strict edge with exceptions and early surround", kEdge, SH_KEEPKINGONTHEEDGE | SH_DONTLOSEANYFIGURES,
         [](TLadderBoard& t) {
             t.D().KeepKingOnTheEdgeStrict = 1;
             t.D().bKeepKingAllowExceptions = 1;
             t.D().bEdgeEarlySurround = 1;
         }},
        {"strict edge and the unblock list", kUnblock, SH_KEEPKINGONTHEEDGE | SH_DONTLETFIGUREUNBLOCK | SH_KEYWHITEFIGURE,
         [](TLadderBoard& t) {
             t.D().KeepKingOnTheEdgeStrict = 1;
             t.D().UnblockCount = 3;
             t.D().UnblockCurrentFields[0] = Sq("d3");
             t.D().UnblockCurrentFields[1] = Sq("d6");
             t.D().UnblockCurrentFields[2] = Sq("d8");
         }},
        {"swap of the unblock list for the key figure pending", kUnblock, SH_DONTLETFIGUREUNBLOCK | SH_KEEPKINGWITHINEXTEDGE,
         [](TLadderBoard& t) {
             t.D().bSwapDLFUForKeyFigure = 1;
             t.D().bExtEdgeStrict = 1;
         }},
        {"restoring the unblock list pending", kUnblock, SH_ASSERTBLACKKINGSURROUNDED,
         [](TLadderBoard& t) {
             t.D().bRestoreDLFU = 1;
             t.D().SurroundedKingStrict = 1;
         }},
        {"pending dynamic unblock list without the bit", kRooks, SH_AREKINGSNEAR | SH_SAVEQUEENROOK,
         [](TLadderBoard& t) { t.D().bDLFUPending = 1; }},
        {"one-colour play and sea snake", kRooks, SH_ONECOLORPLAYPOSSIBLE | SH_SEASNAKE | SH_KEEPKINGNEARCORNER,
         [](TLadderBoard& t) { t.B().ModeFlags |= 1; }},
        {"relaxation switched off", kRooks, SH_KEEPKINGWITHINEXTEDGE | SH_FINDFORCEDMATE,
         [](TLadderBoard& t) { t.D().bRelaxationEnabled = 0; }},
        {"step numbers at their end", kRooks, SH_KEEPKINGWITHINEXTEDGE | SH_SKIPWORSTWHITEMOVES,
         [](TLadderBoard& t) { t.D().RelaxationStep = LastRelaxationStep; }},
    };
    return starts;
}

TEST(RelaxationLadder, EveryStartEndsWithoutHeuristics)
{
    for (const TStart& s : Starts()) {
        TLadderBoard t(s.Fen);
        t.Set(s.Heur);
        if (s.Params) s.Params(t);
        t.B().HeurParams = ComputeHeurParams(t.B());
        int calls = 0;
        i8 result = 1;
        while (result != 0 && calls < 600) {
            result = TryRelaxSpecialHeuristics(t.B());
            ++calls;
            // A step that asks for another pass leaves a heuristic for it.
            if (result != 0) EXPECT_NE(t.B().Heur, 0u) << s.What << " call " << calls;
        }
        EXPECT_EQ(result, 0) << s.What << ": the ladder did not end";
        EXPECT_EQ(t.B().Heur, 0u) << s.What;
        EXPECT_EQ(t.B().HeurParams, 0u) << s.What;
    }
}

TEST(RelaxationLadder, BlackToMoveRelaxesThePositionBefore)
{
    TLadderBoard t(kRooks);
    t.Set(SH_SWEEPINGWHITEROOK | SH_ZUGZWANG);
    TChessboard& child = *t.B().PlyStack->ChildSlot(t.B().PliesLeft);
    child = t.B();
    child.Parent = &t.B();
    TMove move{(u8)Sq("a1"), (u8)Sq("a2"), 0, 0};
    ASSERT_TRUE(child.MakeWhiteMove(&move));
    EXPECT_EQ(TryRelaxSpecialHeuristics(child), 1);
    EXPECT_EQ(child.Heur, (u32)SH_ZUGZWANG);
    EXPECT_EQ(t.B().Heur, (u32)SH_ZUGZWANG);
    EXPECT_EQ(TryRelaxSpecialHeuristics(child), 0);
    EXPECT_EQ(child.Heur, 0u);

    // Without a position before it nothing can be relaxed, and no heuristic stays for a last pass.
    child.Parent = nullptr;
    child.Heur = SH_KEEPKINGWITHINEXTEDGE;
    child.HeurParams = ComputeHeurParams(child);
    EXPECT_EQ(TryRelaxSpecialHeuristics(child), 0);
    EXPECT_EQ(child.Heur, 0u);
    EXPECT_EQ(child.HeurParams, 0u);
}

TEST(RelaxationLadder, FirstStepsInTheirOrder)
{
    TLadderBoard t(kRooks);
    t.Set(SH_SWEEPINGWHITEROOK | SH_ZUGZWANG);
    EXPECT_EQ(TryRelaxSpecialHeuristics(t.B()), 1);
    EXPECT_EQ(t.B().Heur, (u32)SH_ZUGZWANG);
    EXPECT_EQ(TryRelaxSpecialHeuristics(t.B()), 0);

    // The FindForcedMate levels: two raises within the allowance, then the time rule, then the bit goes.
    TLadderBoard f(kRooks);
    f.Set(SH_FINDFORCEDMATE | SH_KEEPKINGWITHINEXTEDGE);
    SetFindForcedMate(f.D(), 3, 2);
    EXPECT_EQ(TryRelaxSpecialHeuristics(f.B()), 1);
    EXPECT_EQ(f.D().FFMThreatLevel, 4);
    EXPECT_EQ(TryRelaxSpecialHeuristics(f.B()), 1);
    EXPECT_EQ(f.D().FFMThreatLevel, 5);
    EXPECT_EQ(TryRelaxSpecialHeuristics(f.B()), 1);  // level 5 without a queen, root within 21 plies: 6
    EXPECT_EQ(f.D().FFMThreatLevel, 6);
    EXPECT_EQ(TryRelaxSpecialHeuristics(f.B()), 1);  // the time rule refuses: the bit goes
    EXPECT_EQ(f.B().Heur, (u32)SH_KEEPKINGWITHINEXTEDGE);
}

// A reducible unblock list: the release squares go first, the next reduction drops the heuristic and, on a
// fresh search state, marks the drop; the call after that clears the mark.
TEST(RelaxationLadder, UnblockReductionReleasesThenDropsAndMarksTheDrop)
{
    TLadderBoard t(kUnblock);
    t.Set(SH_DONTLETFIGUREUNBLOCK);
    TSearchStateData& d = t.D();
    d.bDLFUReducible = 1;
    d.UnblockCount = 3;
    d.UnblockCurrentFields[0] = Sq("d3");
    d.UnblockCurrentFields[1] = Sq("d6");
    d.UnblockCurrentFields[2] = Sq("d8");
    d.UnblockReleaseFields[0] = Sq("d6");
    d.UnblockReleaseCount = 1;
    EXPECT_EQ(TryRelaxSpecialHeuristics(t.B()), 1);
    EXPECT_EQ(d.UnblockCount, 2);
    EXPECT_EQ(d.bDLFUDroppedMark, 0);
    EXPECT_NE(t.B().Heur & SH_DONTLETFIGUREUNBLOCK, 0u);
    EXPECT_EQ(TryRelaxSpecialHeuristics(t.B()), 0);
    EXPECT_EQ(t.B().Heur & SH_DONTLETFIGUREUNBLOCK, 0u);
    EXPECT_EQ(d.bDLFUDroppedMark, 1);
    TryRelaxSpecialHeuristics(t.B());
    EXPECT_EQ(d.bDLFUDroppedMark, 0);
}

// The dry run against the real ladder: the same number of steps, and afterwards every byte of the board, the
// search state, the ply stack's slots of the board's own line (above the slot its children are built in: that
// slot and those below are the board tests' work space) and the problem's clock slots as before.
TEST(RelaxationLadder, DryRunRestoresEveryByteAndCountsTheRealSteps)
{
    for (const TStart& s : Starts()) {
        TLadderBoard t(s.Fen);
        t.Set(s.Heur);
        if (s.Params) s.Params(t);
        t.B().HeurParams = ComputeHeurParams(t.B());
        TPlyStack& stack = *t.B().PlyStack;
        // Marked bytes in the slots the board tests may write into.
        for (int i = 0; i < PlyStackSlots; ++i) std::memset(static_cast<void*>(&stack.Snapshots[i].Fields[0]), i & 0xFF, 64);
        for (int i = 0; i < SecondBlockSlots; ++i) std::memset(static_cast<void*>(&stack.SecondBlock[i].Fields[0]), 0xA5, 64);
        t.p.Problem.bRemoveDoubtfulPending = 0;

        std::vector<unsigned char> board(sizeof(TChessboard)), data(sizeof(TSearchStateData));
        std::memcpy(board.data(), static_cast<const void*>(&t.B()), board.size());
        std::memcpy(data.data(), static_cast<const void*>(&t.D()), data.size());
        const int line = t.B().PliesLeft + 1;
        const std::vector<unsigned char> snapshots(reinterpret_cast<unsigned char*>(stack.Snapshots + line),
                                                   reinterpret_cast<unsigned char*>(stack.Snapshots + PlyStackSlots));
        std::vector<u64> ticks(std::begin(t.p.Problem.RelaxStepTicks), std::end(t.p.Problem.RelaxStepTicks));

        TRelaxationCounts counts;
        FinishPassAndRelaxHeuristics(t.B(), counts, false);

        EXPECT_EQ(std::memcmp(board.data(), &t.B(), board.size()), 0) << s.What;
        EXPECT_EQ(std::memcmp(data.data(), &t.D(), data.size()), 0) << s.What;
        EXPECT_EQ(std::memcmp(snapshots.data(), stack.Snapshots + line, snapshots.size()), 0) << s.What;
        EXPECT_EQ(std::vector<u64>(std::begin(t.p.Problem.RelaxStepTicks), std::end(t.p.Problem.RelaxStepTicks)), ticks) << s.What;
        EXPECT_EQ(t.p.Problem.bRemoveDoubtfulPending, 0) << s.What;

        // The real ladder from the same start, with the initial-pass edge heuristics as the drivers apply them.
        ApplyInitialPassEdgeHeuristics(t.B());
        u64 steps = 0;
        while (TryRelaxSpecialHeuristics(t.B()) != 0 && steps < 600) ++steps;
        EXPECT_EQ(counts.Steps, steps) << s.What;
    }
}

// The end of the preliminary pass, seven raises of a custom range, the time rule with the custom flag's
// restart at step 9, seven raises of the ordinary range and the time rule again at step 17, then the ladder
// without FindForcedMate: more than sixteen steps.
TEST(RelaxationLadder, LongLadderKeepsItsStepTimesInTheTable)
{
    static_assert(TProblemContext::RelaxStepSlots > LastRelaxationStep, "a slot for every step number");
    TLadderBoard t(kRooks);
    const u32 heur = SH_FINDFORCEDMATE | SH_SWEEPINGWHITEROOK | SH_ZUGZWANG | SH_DONTLEAVEMAINDIAGONAL | SH_SINGLEQUEENMATE |
                     SH_DONTLOSEANYFIGURES | SH_ASSERTBLACKKINGSURROUNDED | SH_KEEPKINGWITHINEXTEDGE | SH_SKIPWORSTWHITEMOVES;
    t.Set(heur);
    t.D().PreliminaryPass = 1;
    t.D().HeurBeforePreliminaryPass = heur;
    SetFindForcedMate(t.D(), 2, 7);
    t.D().CustomThreatLevel = 1;
    t.D().FFMCustomRelaxationSteps = 7;
    t.D().SurroundedKingStrict = 1;
    t.D().bExtEdgeStrict = 1;
    ClockNow = 7000;
    t.B().HeurParams = ComputeHeurParams(t.B());

    std::vector<u8> stepsAtTimeRule;
    u64 steps = 0;
    for (;;) {
        const u8 level = t.D().FFMThreatLevel;
        const bool ffm = (t.B().Heur & SH_FINDFORCEDMATE) != 0;
        const i8 result = TryRelaxSpecialHeuristics(t.B());
        if (ffm && t.p.Problem.RelaxStepTicks[t.D().RelaxationStep] == ClockNow && level >= 9) stepsAtTimeRule.push_back(t.D().RelaxationStep);
        if (result == 0) break;
        ++steps;
        ASSERT_LT(steps, 600u);
    }
    EXPECT_GT(steps, 16u);
    EXPECT_EQ(t.B().Heur, 0u);
    ASSERT_EQ(stepsAtTimeRule.size(), 2u);
    EXPECT_EQ(stepsAtTimeRule[0], 9);
    EXPECT_EQ(stepsAtTimeRule[1], 17);
    EXPECT_EQ(t.p.Problem.RelaxStepTicks[17], 7000u);
    EXPECT_EQ(t.p.Problem.RelaxStepTicks[18], 0u);
}

// The time-dependent FindForcedMate step at the limit of 1000 ms, with the program-log line from 800 to
// 1200 ms. White has two rooks and a bishop: no rule before the time rule applies at level 2.
TEST(RelaxationLadder, TimeRuleReadsTheSolveClock)
{
    struct TCase {
        u64 T;
        i8 Result;
        u8 Level;      // the threat level afterwards
        bool Dropped;  // SH_FINDFORCEDMATE has gone
        const char* Line;
    };
    const TCase cases[] = {
        {799, -1, 4, false, nullptr},
        {999, -1, 4, false, "Time dependent relaxation near the limit: calcTime=999 msec.; limit=1000 msec. (additional relaxation accepted)"},
        {1000, 1, 2, true, "Time dependent relaxation near the limit: calcTime=1000 msec.; limit=1000 msec. (additional relaxation refused)"},
        {1201, 1, 2, true, nullptr},
    };
    for (const TCase& c : cases) {
        TLogCapture log;
        TLadderBoard t(kRooks);
        t.Set(SH_FINDFORCEDMATE | SH_KEEPKINGWITHINEXTEDGE);
        SetFindForcedMate(t.D(), 2, 0);
        t.p.Problem.SolveStartTick = 50000;
        t.p.Problem.RelaxClockResetTicks = 40000;
        ClockNow = 50000 + c.T;
        EXPECT_EQ(TryRelaxSpecialHeuristics(t.B()), c.Result) << c.T;
        EXPECT_EQ(t.D().FFMThreatLevel, c.Level) << c.T;
        EXPECT_EQ((t.B().Heur & SH_FINDFORCEDMATE) == 0, c.Dropped) << c.T;
        EXPECT_EQ(LoggedLines.size(), c.Line ? 1u : 0u) << c.T;
        if (c.Line && !LoggedLines.empty()) EXPECT_EQ(LoggedLines[0], c.Line);
        // A later call for the same step reads the time stored for it, not the clock.
        EXPECT_EQ(t.p.Problem.RelaxStepTicks[1], 50000 + c.T);
    }
}

TEST(RelaxationLadder, TimeRuleRaisesByLevel)
{
    struct TCase {
        const char* Fen;
        u8 From;
        i8 Result;
        u8 To;
    };
    const char* const queenAndKnights = "8/8/8/4k3/8/8/Q7/1NN3K1 w - - 0 1";
    const TCase cases[] = {
        {kRooks, 2, -1, 4},
        {queenAndKnights, 2, 1, 2},  // refused from level 2 with a queen
        {kRooks, 4, -1, 6},
        {kRooks, 6, 1, 6},           // refused at 6
    };
    for (const TCase& c : cases) {
        TLadderBoard t(c.Fen);
        t.Set(SH_FINDFORCEDMATE | SH_KEEPKINGWITHINEXTEDGE);
        SetFindForcedMate(t.D(), c.From, 0);
        ClockNow = 10;
        t.p.Problem.SolveStartTick = 0;
        EXPECT_EQ(TryRelaxSpecialHeuristics(t.B()), c.Result) << c.Fen << " from " << (int)c.From;
        EXPECT_EQ(t.D().FFMThreatLevel, c.To) << c.Fen << " from " << (int)c.From;
    }
}

}  // namespace
