// The re-search of the queen-triangulation pattern: its position gates, and that however it ends (a stop, a
// skip or a thrown error while Black's pawn moves are blocked) it leaves the block level and the board's
// heuristics as it found them. Then the mark that the iterative deepening leaves in the ply stack for the
// nodes below it.
#include <cstring>
#include <stdexcept>

#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "problems/SolveState.h"
#include "search/probes/BlockBlackPawnsReSearch.h"
#include "search/probes/IterativeDeepening.h"
#include "search/probes/SingleDepthSearch.h"
#include "search/searchstate/ProgressCallback.h"
#include "tests/search/SearchTestSupport.h"
#include "tests/support/GlobalGuard.h"

namespace {

// The board's state that a call that proves nothing must leave alone.
struct TEntryState {
    u32 Heur, HeurParams;
    i16 Level;
    u8 TriangleRunning, TriangleActive;
    explicit TEntryState(TSearchProblem& p)
        : Heur(p.Root().Heur), HeurParams(p.Root().HeurParams), Level(p.State().BlockBlackPawnsPly),
          TriangleRunning(p.State().ZugzwangTriangles.bTriangleSearchRunning),
          TriangleActive(p.State().ZugzwangTriangles.bTriangleActive)
    {
    }
    void ExpectSame(TSearchProblem& p, const char* name) const
    {
        EXPECT_EQ(p.Root().Heur, Heur) << name;
        EXPECT_EQ(p.Root().HeurParams, HeurParams) << name;
        EXPECT_EQ(p.State().BlockBlackPawnsPly, Level) << name;
        EXPECT_EQ((u16)p.State().BlockBlackPawnsPly, 65535) << name;
        EXPECT_EQ(p.State().ZugzwangTriangles.bTriangleSearchRunning, TriangleRunning) << name;
        EXPECT_EQ(p.State().ZugzwangTriangles.bTriangleActive, TriangleActive) << name;
    }
};

// Whether the routine went past its gates: its first step builds the position after a White pass in the
// slot of the board's ply. A stop raised before the call then ends it after its first search.
bool RanPastTheGates(TSearchProblem& p)
{
    const TChessboard& root = p.Root();
    const TChessboard& pass = *root.PlyStack->ChildSlot(root.PliesLeft);
    return pass.Parent == &root && pass.PliesLeft == root.PliesLeft - 1 && pass.LastMove.From == pass.LastMove.To &&
           pass.LastMove.From == root.WhiteKingSquare();
}

TEST(BlockBlackPawnsReSearch, GatesOfThePattern)
{
    const struct {
        const char* Name;
        const char* Fen;
        int Moves;
        bool Passes;
    } cases[] = {
        {"queen a1 pins rook f6 against king g7", "8/6k1/5r2/8/8/8/8/Q1K5 w - - 0 1", 11, true},
        {"ten moves are too few", "8/6k1/5r2/8/8/8/8/Q1K5 w - - 0 1", 10, false},
        {"a second rook further off", "8/6k1/5r2/8/8/8/1r6/Q1K5 w - - 0 1", 11, true},
        {"a white figure on the diagonal", "8/6k1/5r2/8/8/2N5/8/Q1K5 w - - 0 1", 11, false},
        {"a black bishop on the diagonal", "8/6k1/5r2/8/8/2b5/8/Q1K5 w - - 0 1", 11, false},
        {"the rook not next to the king", "8/6k1/8/4r3/8/8/8/Q1K5 w - - 0 1", 11, false},
        {"queen on the king's rank", "8/Q4rk1/8/8/8/8/8/2K5 w - - 0 1", 11, false},
        {"queen on the king's file", "6Q1/8/8/8/8/8/6r1/2K3k1 w - - 0 1", 11, false},
        {"a black pawn can take", "8/6k1/5r2/8/8/8/1p6/Q2K4 w - - 0 1", 11, false},
        {"White in check", "8/6k1/5r2/8/8/8/8/Q1K1r3 w - - 0 1", 11, false},
    };
    for (const auto& c : cases) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp(c.Fen, c.Moves, error)) << c.Name << ": " << error;
        ASSERT_TRUE(p.Root().FigureFieldsValid) << c.Name;
        const TEntryState entry(p);
        p.Problem.SolveState.StopAllThreads();
        EXPECT_FALSE(TrySearchWithBlockBlackPawnsLevel(p.Root(), nullptr)) << c.Name;
        EXPECT_EQ(RanPastTheGates(p), c.Passes) << c.Name;
        entry.ExpectSame(p, c.Name);
    }
    // While the triangle search runs on the ply stack, a call from below it does nothing.
    TSearchProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp("8/6k1/5r2/8/8/8/8/Q1K5 w - - 0 1", 11, error)) << error;
    p.State().ZugzwangTriangles.bTriangleSearchRunning = 1;
    const TEntryState entry(p);
    p.Problem.SolveState.StopAllThreads();
    EXPECT_FALSE(TrySearchWithBlockBlackPawnsLevel(p.Root(), nullptr));
    EXPECT_FALSE(RanPastTheGates(p));
    entry.ExpectSame(p, "triangle search running");
}

// Qa1 pins Rg7 against Kh8 and Kf8 guards g7: after a White pass Kh7, Black's only move, allows Qxg7 mate (a threat
// at two plies), but White mates at once anyway. That short mate is the ordinary search's: the routine
// proves nothing and leaves the triangle record and the queen target alone.
TEST(BlockBlackPawnsReSearch, ADirectMateWithinTheThreatDepthIsLeftToTheOrdinarySearch)
{
    TSearchProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp("5K1k/6r1/8/8/8/8/8/Q7 w - - 0 1", 11, error)) << error;
    const TEntryState entry(p);
    const TZugzwangTriangleRecord record = p.State().ZugzwangTriangles;
    const i8 queenTarget = p.State().TargetField;
    TMove key{0, 0, 0, 0};
    EXPECT_FALSE(TrySearchWithBlockBlackPawnsLevel(p.Root(), &key));
    // The direct search ran on a copy re-rooted at five plies (threat depth two and three plies more).
    const TChessboard& direct = p.Root().PlyStack->Snapshots[6];
    EXPECT_EQ(direct.PliesLeft, 5);
    EXPECT_EQ(direct.RootPliesLeft, 5);
    EXPECT_EQ(std::memcmp(direct.Fields, p.Root().Fields, 64), 0);
    entry.ExpectSame(p, "direct mate");
    EXPECT_EQ(std::memcmp(&p.State().ZugzwangTriangles, &record, sizeof record), 0);
    EXPECT_EQ(p.State().TargetField, queenTarget);
    EXPECT_EQ(p.Root().NodeFlags & 0x200, 0);
    EXPECT_EQ(key.From, key.To);
}

// The iterative deepening tries the re-search once its iterations reach a third of the board's plies, but
// not while the position test of the special heuristics runs below: that test asks its own questions.
TEST(BlockBlackPawnsReSearch, TheDeepeningLeavesItOutInsideTheSpecialHeuristicsTest)
{
    for (const u8 testDepth : {0, 1}) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp("8/6k1/5r2/8/8/8/8/Q1K5 w - - 0 1", 11, error)) << error;
        p.State().SpecialHeuristicsTestDepth = testDepth;
        // Stopped: every search ends at its first poll, the re-search after its first threat probe.
        p.Problem.SolveState.StopAllThreads();
        EXPECT_FALSE(DispatchSearchVariant(p.Root(), 17)) << (int)testDepth;
        EXPECT_EQ(RanPastTheGates(p), testDepth == 0) << (int)testDepth;
        EXPECT_EQ(p.Root().PliesLeft, 21);
    }
}

// The single-depth search (the deeper threat test of the forced-mate candidates) makes the same try before
// its one depth, and leaves it out in the same way inside the position test of the special heuristics.
TEST(BlockBlackPawnsReSearch, TheSingleDepthSearchLeavesItOutInsideTheSpecialHeuristicsTest)
{
    for (const u8 testDepth : {0, 1}) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp("8/6k1/5r2/8/8/8/8/Q1K5 w - - 0 1", 11, error)) << error;
        p.State().SpecialHeuristicsTestDepth = testDepth;
        p.Problem.SolveState.StopAllThreads();
        EXPECT_FALSE(SingleDepthSearch<9>(p.Root())) << (int)testDepth;
        EXPECT_EQ(RanPastTheGates(p), testDepth == 0) << (int)testDepth;
        EXPECT_EQ(p.Root().PliesLeft, 21);
        EXPECT_EQ(p.State().DeepeningNesting, 0);
    }
}

// The progress hook acts once, on its first call while Black's pawn moves are blocked: it records the block
// level and then stops the solve, asks to skip the move, or throws.
enum class TInterruption { Stop, Skip, Throw };
struct THookState {
    TProblemContext* Problem = nullptr;
    TInterruption Action = TInterruption::Stop;
    int LevelSeen = -1;
};
THookState Hook;

void InterruptWhilePawnsBlocked(const TChessboard* board, unsigned long long)
{
    if (!board || Hook.LevelSeen >= 0) return;
    const i16 level = board->PlyStack->SearchState.Data.BlockBlackPawnsPly;
    if ((u16)level == 65535) return;
    Hook.LevelSeen = level;
    switch (Hook.Action) {
    case TInterruption::Stop: Hook.Problem->SolveState.StopAllThreads(); break;
    case TInterruption::Skip: EXPECT_TRUE(Hook.Problem->SolveState.RequestSkip(SS_ALL_THREADS, board->PliesLeft, 0)); break;
    case TInterruption::Throw: throw std::runtime_error("interrupted");
    }
}

// Queen and rook alone: no threat of a mate within eight plies after a White pass, so the threat search
// reaches ten plies, where its nodes pass a progress point.
TEST(BlockBlackPawnsReSearch, AnInterruptionLeavesTheBlockLevelAsItWas)
{
    for (const TInterruption action : {TInterruption::Stop, TInterruption::Skip, TInterruption::Throw}) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp("8/6k1/5r2/8/8/8/8/Q1K5 w - - 0 1", 13, error)) << error;
        const TEntryState entry(p);
        Hook = THookState{&p.Problem, action, -1};
        const TGlobalGuard progressHook(ProgressCallback, InterruptWhilePawnsBlocked);
        bool thrown = false;
        bool mate = false;
        try {
            mate = TrySearchWithBlockBlackPawnsLevel(p.Root(), nullptr);
        } catch (const std::runtime_error&) {
            thrown = true;
        }
        const char* name = action == TInterruption::Stop ? "stop" : action == TInterruption::Skip ? "skip" : "throw";
        EXPECT_FALSE(mate) << name;
        EXPECT_EQ(thrown, action == TInterruption::Throw) << name;
        EXPECT_GT(Hook.LevelSeen, 0) << name << ": the hook never ran with the pawns blocked";
        entry.ExpectSame(p, name);
    }
}

// What the nodes below an iterative deepening read of it: the deepening is marked with the plies of its
// board while it runs (the global register is then asked without its depth cut-offs), and unmarked after.
struct TDeepeningSeen {
    TProblemContext* Problem = nullptr;
    int Marked = 0;
    u16 Depth = 0;
};
TDeepeningSeen Deepening;

void RecordDeepeningState(const TChessboard* board, unsigned long long)
{
    if (!board || !board->PlyStack) return;
    const TSearchStateData& s = board->PlyStack->SearchState.Data;
    if (!s.InDeepeningSearch || s.DeepeningNesting == 0) return;
    ++Deepening.Marked;
    Deepening.Depth = s.DeepeningDepth;
    Deepening.Problem->SolveState.StopAllThreads();
}

TEST(BlockBlackPawnsReSearch, TheDeepeningMarksItselfWhileItRuns)
{
    TSearchProblem p;
    std::string error;
    // Thirteen plies: the deepening's iterations reach the nodes of eleven plies, where progress is reported.
    ASSERT_TRUE(p.SetUp("8/6k1/5r2/8/8/8/8/Q1K5 w - - 0 1", 7, error)) << error;
    Deepening = TDeepeningSeen{&p.Problem, 0, 0};
    const TGlobalGuard progressHook(ProgressCallback, RecordDeepeningState);
    EXPECT_FALSE(DispatchSearchVariant(p.Root(), (i16)p.Root().PliesLeft)) << "stopped: no mate";
    EXPECT_GT(Deepening.Marked, 0) << "no node below the deepening saw it marked";
    EXPECT_EQ(Deepening.Depth, p.Root().PliesLeft);
    EXPECT_EQ(p.State().InDeepeningSearch, 0);
    EXPECT_EQ(p.State().DeepeningDepth, 0);
}

} // namespace
