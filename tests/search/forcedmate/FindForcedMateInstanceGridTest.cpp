// The grid of FindForcedMate step and launcher instances (FFMInstanceGrid.inc, one row per instance with
// its six values, its links and whether the program builds it) against the program: the link functions on
// each row's key give the row's links without instantiating anything, every row is built (the dispatch of
// the worker slots can choose each of them) and holds every step a pass can reach, and for each built
// instance its launcher hands the worker slots that very instance with its six values.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <stdexcept>

#include "search/forcedmate/FindForcedMateThreadDispatch.h"
#include "search/forcedmate/FindForcedMateWorkerCall.h"
#include "search/forcedmate/FindForcedMateStep.h"
#include "search/forcedmate/FindForcedMateStepInstances.h"
#include "search/boardfacts/SearchExtensions.h"

namespace {

struct TGridRow {
    char Kind;  // 'S' a step, 'L' the launcher of the step with the same six values
    TFFMStepKey Key;
    bool HasRelaxation;
    TFFMStepKey Relaxation;  // the level-3 instance after a knight-check cycle
    bool HasFallback;
    TFFMStepKey Fallback;    // the level-2 instance after White took the black queen
    TFFMStepKey Child;       // the instance of the positions after Black's replies
    TFFMStepKey Launcher;    // the instance that the launcher's workers run
    int GeneratorLevel;
    bool GeneratorVerifies;
    bool WatchesKnightCheckCycle;
    bool Runs;
};

constexpr TGridRow Grid[] = {
#include "tests/search/forcedmate/FFMInstanceGrid.inc"
};

std::string Name(const TFFMStepKey& k)
{
    std::ostringstream s;
    s << '<' << k.Level << ',' << k.Group << ',' << k.LogMoves << ',' << k.UseRegister << ',' << k.CapDepth << ',' << k.QuickDepth << '>';
    return s.str();
}

TEST(FFMInstanceGrid, LinkFunctionsGiveEveryRowsLinks)
{
    for (const TGridRow& row : Grid) {
        const TFFMStepKey& k = row.Key;
        SCOPED_TRACE(std::string(1, row.Kind) + Name(k));
        EXPECT_EQ(FFMChildStep(k), row.Child);
        EXPECT_EQ(FFMHasRelaxation(k), row.HasRelaxation);
        if (row.HasRelaxation) EXPECT_EQ(FFMRelaxationStep(k), row.Relaxation);
        EXPECT_EQ(FFMHasHeuristicsFallback(k), row.HasFallback);
        if (row.HasFallback) EXPECT_EQ(FFMHeuristicsFallbackStep(k), row.Fallback);
        // A launcher's workers run the instance that called it: the launcher row names its own key.
        EXPECT_EQ(row.Launcher, k);
        const TFFMGeneratorChoice gen = FFMCandidateGenerator(k);
        EXPECT_EQ(gen.Level, row.GeneratorLevel);
        EXPECT_EQ(gen.Verify, row.GeneratorVerifies);
        EXPECT_EQ(FFMWatchesKnightCheckCycle(k), row.WatchesKnightCheckCycle);
    }
}

TEST(FFMInstanceGrid, EveryRowIsBuiltAndTheReachableStepsArePartOfIt)
{
    constexpr TFFMStepSet built = FFMBuiltSteps();
    constexpr TFFMStepSet reachable = FFMReachableSteps();
    TFFMStepSet steps, launchers;
    int rows = 0;
    for (const TGridRow& row : Grid) {
        SCOPED_TRACE(std::string(1, row.Kind) + Name(row.Key));
        ++rows;
        EXPECT_TRUE(row.Runs);
        EXPECT_TRUE(built.Contains(row.Key));
        (row.Kind == 'S' ? steps : launchers).Add(row.Key);
    }
    EXPECT_EQ(rows, 2 * 486);
    EXPECT_TRUE(steps == built);
    EXPECT_TRUE(launchers == built);
    for (int i = 0; i < reachable.Count; ++i) EXPECT_TRUE(built.Contains(reachable.Keys[i])) << Name(reachable.Keys[i]);
    // Every link of a row leads to a row.
    for (const TGridRow& row : Grid) {
        EXPECT_TRUE(built.Contains(row.Child)) << Name(row.Key);
        if (row.HasRelaxation) EXPECT_TRUE(built.Contains(row.Relaxation)) << Name(row.Key);
        if (row.HasFallback) EXPECT_TRUE(built.Contains(row.Fallback)) << Name(row.Key);
    }
}

// A stand-in launcher: what the step's launcher call hands the worker slots.
TFFMLaunchValues SeenValues{};
u8 RecordingLauncher(TChessboard&, u8, TMove*, u16, const TFFMLaunchValues& values)
{
    SeenValues = values;
    return FFMThreadsNotStarted;
}

struct TBuiltInstance {
    TFFMStepKey Key;
    TFFMStep Step;
    u8 (*Launch)(TChessboard&, u8, TMove*, u16);
};

template <size_t I>
constexpr TBuiltInstance BuiltInstance()
{
    constexpr TFFMStepKey k = FFMBuiltSteps().Keys[I];
    return {k, &FindForcedMateThreadLevel<k.Level, k.Group, k.LogMoves, k.UseRegister, k.CapDepth, k.QuickDepth>,
            &FindMateMultithreadingLevelFFM<k.Level, k.Group, k.LogMoves, k.UseRegister, k.CapDepth, k.QuickDepth>};
}

template <size_t... I>
std::vector<TBuiltInstance> BuiltInstances(std::index_sequence<I...>)
{
    return {BuiltInstance<I>()...};
}

TEST(FFMInstanceGrid, EveryLauncherHandsItsSlotsItsOwnInstance)
{
    const std::vector<TBuiltInstance> built = BuiltInstances(std::make_index_sequence<(size_t)FFMBuiltSteps().Count>());
    ASSERT_EQ(built.size(), 486u);
    const TFFMLauncher installed = SearchExtensions.FindForcedMateLauncher.exchange(&RecordingLauncher);
    TChessboard board{};
    TMove moves[2] = {};
    for (const TBuiltInstance& b : built) {
        SCOPED_TRACE(Name(b.Key));
        SeenValues = TFFMLaunchValues{};
        EXPECT_EQ(b.Launch(board, 2, moves, 0x7FFF), FFMThreadsNotStarted);
        // The slot's values choose the launching instance itself; those of the quicker-mate forms without a
        // row (the deep levels' entry step, the position test's steps) name no step.
        if (IsFFMDispatchQuickDepth(b.Key.QuickDepth)) EXPECT_EQ(SelectFFMWorkerStep(SeenValues), b.Step);
        else EXPECT_THROW((void)SelectFFMWorkerStep(SeenValues), std::runtime_error);
        const TFFMStepKey seen{SeenValues.ThreatLevel, SeenValues.VerifyHeuristics, SeenValues.LogMoves != 0,
                               SeenValues.UseTemporaryRegister != 0, SeenValues.CapDepthAfterQueenMove != 0,
                               SeenValues.LookForQuickerMateDepth};
        EXPECT_EQ(seen, b.Key);
    }
    SearchExtensions.FindForcedMateLauncher = installed;
    // Distinct instances: no two keys share a step.
    for (size_t i = 0; i < built.size(); ++i)
        for (size_t j = i + 1; j < built.size(); ++j) EXPECT_NE(built[i].Step, built[j].Step) << Name(built[i].Key);
}

} // namespace
