#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/Options.h"
#include "platform/System.h"
#include "problems/ProblemContext.h"
#include "problems/ProblemHeader.h"
#include "core/SpecialHeuristicNames.h"
#include "tests/support/GlobalGuard.h"

namespace {

TEST(ProblemContext, NewObjectDefaults)
{
    const TGlobalGuard restoreQuickMode(EngineSettings.QuickMode);
    const TGlobalGuard restoreSchedulerLevels(EngineSettings.SchedulerLevels);
    EngineSettings.QuickMode = true;
    EngineSettings.SchedulerLevels = 6;
    TProblemContext p;
    EXPECT_EQ(p.Type, PT_MATE);
    EXPECT_EQ(p.Plies, 3);
    EXPECT_EQ(p.StipulationPlies, 3);
    EXPECT_EQ(p.StartBoard->PliesLeft, 5);
    EXPECT_EQ(p.StartBoard->RootPliesLeft, 5);
    EXPECT_EQ(p.StartBoard->Problem, &p);
    EXPECT_EQ(p.DisplayedBoard, p.StartBoard);
    ASSERT_NE(p.StartBoard->PlyStack, nullptr);
    EXPECT_EQ(p.StartBoard->PlyStack->SearchState.Data.RootBoard, p.StartBoard);
    EXPECT_EQ(p.FileThreads, 255);
    EXPECT_EQ(p.FileSchedulerLevels, -1);
    EXPECT_EQ(p.SafeMode, 0);
    EXPECT_EQ(p.SchedulerLevels, 6);
    EXPECT_EQ(p.SolveState.GetState(), SS_RUN);
    EXPECT_EQ(p.SolveState.Spin.load(), 0);
    EXPECT_EQ(p.SolveState.Idle.load(), 1);
    const u32 cores = GetPhysicalCoreCount();
    if (cores > 1) {
        EXPECT_TRUE(p.IsStartBoardMultithreaded());
        EXPECT_EQ(p.SchedulerMode, 5);
        EXPECT_EQ(p.Threads, (u8)std::min<u32>(cores, 255));
        EXPECT_EQ(static_cast<TMultithreadedRootBoard*>(p.StartBoard)->RootThreadCount, p.Threads);
    } else {
        EXPECT_EQ(p.SchedulerMode, 1);
        EXPECT_EQ(p.Threads, 1);
    }
    EngineSettings.QuickMode = false;
    TProblemContext safe;
    EXPECT_EQ(safe.SafeMode, 1);
    EngineSettings.QuickMode = true;
}

// The scheduler levels a solve starts from are the header's, else the options' (held as the file's value plus
// one); only the header's levels of 0 switch the problem's custom scheduler off.
TEST(ProblemContext, PreparingASolveSwitchesTheCustomSchedulerOffForNoLevelsInTheHeader)
{
    const TGlobalGuard restoreSchedulerLevels(EngineSettings.SchedulerLevels);
    const struct {
        u16 option;
        i16 file;
        u8 levels;
        u8 custom;
    } cases[] = {{6, -1, 6, 1}, {0, -1, 0, 1}, {6, 0, 0, 0}, {0, 3, 3, 1}, {0, 0, 0, 0}};
    for (const auto& c : cases) {
        EngineSettings.SchedulerLevels = c.option;
        TProblemContext p;
        p.FileSchedulerLevels = c.file;
        p.CustomScheduler = 1;
        p.PrepareForSolving(0);
        EXPECT_EQ(p.SchedulerLevels, c.levels) << "option " << c.option << ", SCHEDULERLEVELS " << c.file;
        EXPECT_EQ(p.CustomScheduler, c.custom) << "option " << c.option << ", SCHEDULERLEVELS " << c.file;
    }
}

// Preparing the problem for a new solve empties its island cache.
TEST(ProblemContext, PreparingForASolveEmptiesTheIslandCache)
{
    TProblemContext p;
    TIslandKey key{};
    key.fill(0);
    ASSERT_TRUE(p.IslandCache.Store(key, std::make_shared<TIslandCacheEntry>(), false));
    ASSERT_EQ(p.IslandCache.Size(), 1u);
    p.PrepareForSolving(0);
    EXPECT_EQ(p.IslandCache.Size(), 0u);
}

// A second solve of the same problem starts with the per-solve maps and sets and the move records empty: the
// first solve's first-move map would otherwise switch the zugzwang heuristic on for it.
TEST(ProblemContext, ASecondSolveStartsWithEmptyPerSolveMapsAndSets)
{
    TProblemContext p;
    p.PrepareForSolving(0);
    const u32 key = 12u | (28u << 8);
    ASSERT_TRUE(p.FirstMoveMap);
    (*p.FirstMoveMap)[key] = TFirstMoveRecord{};
    p.FirstMoveRecords[key].Count = 1;
    p.ListedFirstMoves.insert(key);
    p.EarlierListedFirstMoves.insert(key);
    p.EvaluatedPositions.insert(TEvaluatedPosition{});
    p.CandidatePositions.insert(TPositionSquares{});
    p.PrepareForSolving(0);
    ASSERT_TRUE(p.FirstMoveMap);
    const struct {
        const char* name;
        bool empty;
    } cases[] = {{"first-move map", p.FirstMoveMap->empty()},
                 {"first-move records", p.FirstMoveRecords.empty()},
                 {"listed first moves", p.ListedFirstMoves.empty()},
                 {"earlier listed first moves", p.EarlierListedFirstMoves.empty()},
                 {"evaluated positions", p.EvaluatedPositions.empty()},
                 {"candidate positions", p.CandidatePositions.empty()}};
    for (const auto& c : cases) EXPECT_TRUE(c.empty) << c.name;
}

// The engine's change of the count during a solve keeps the count before it (the numbering of the threads below
// the root is limited by it); a count set up for a solve (the window's, between solves) builds the root afresh
// and keeps none, while the count the root has already changes nothing.
TEST(ProblemContext, OnlyTheEnginesChangeOfTheThreadCountKeepsTheEarlierCount)
{
    TProblemContext p;
    if (!p.IsStartBoardMultithreaded()) GTEST_SKIP() << "one core: the start board is a plain board";
    auto* root = static_cast<TMultithreadedRootBoard*>(p.StartBoard);
    EXPECT_EQ(root->SavedThreadCount, 0u);
    p.SetThreadCount(2);
    const struct {
        bool bEngine;  // the engine's change during a solve, else the set-up of a solve
        u8 threads;
        u32 saved;
    } steps[] = {{false, 8, 0},  // raised from 2 to 8 between solves: no count kept
                 {true, 4, 8},   // the engine asks for 4 during the solve: 8 kept
                 {false, 4, 8},  // the next solve set up with the count the root has: nothing changes
                 {true, 4, 8},   // the engine's same count again: nothing changes
                 {false, 8, 0},  // the next solve with 8 again: built afresh
                 {true, 3, 8},
                 {false, 1, 0}};
    for (const auto& step : steps) {
        if (step.bEngine) p.ChangeRunningThreadCount(step.threads);
        else p.SetThreadCount(step.threads);
        const std::string label = std::string(step.bEngine ? "engine " : "set-up ") + std::to_string(step.threads);
        EXPECT_EQ(p.Threads, step.threads) << label;
        EXPECT_EQ(root->RootThreadCount, step.threads) << label;
        EXPECT_EQ(root->SavedThreadCount, step.saved) << label;
        EXPECT_EQ(root->ThreadsPerLevelLimit.load(), step.saved) << label;
    }
    EXPECT_EQ(p.StartBoard, root) << "the start board is not rebuilt";
}

// A solve prepared with the window's count after the count was raised between solves: the lower levels start
// as many workers a node as the first, and the panel's threads text shows that count on every level.
TEST(ProblemContext, APreparedSolveKeepsNoCountOfAnEarlierSolve)
{
    TProblemContext p;
    if (!p.IsStartBoardMultithreaded()) GTEST_SKIP() << "one core: the start board is a plain board";
    auto* root = static_cast<TMultithreadedRootBoard*>(p.StartBoard);
    p.Threads = 2;
    p.PrepareForSolving(0);
    p.ChangeRunningThreadCount(4);
    ASSERT_EQ(root->SavedThreadCount, 2u);
    p.Threads = 8;
    p.PrepareForSolving(0);
    EXPECT_EQ(root->RootThreadCount, 8);
    EXPECT_EQ(root->SavedThreadCount, 0u);
    EXPECT_EQ(root->ThreadsPerLevelLimit.load(), 0u);
}

TEST(ProblemContext, CopyForSolving)
{
    TProblemContext p;
    p.Id = 4;
    p.Description = L"desc";
    p.Tags = {L"t"};
    p.Variants[L"v"] = TVariant{L"v", {}};
    ParseSortIndications(p.SortIndications, "e2-e4");
    p.StartBoard->RootPliesLeft = p.StartBoard->PliesLeft = 15;
    p.StartBoard->Fields[4] = WKING;
    p.SchedulerLevels = 4;
    p.SolveState.Pause(SS_ALL_THREADS);
    TProblemContext c(p);
    EXPECT_EQ(c.Id, 4);
    EXPECT_TRUE(c.Description.empty());
    EXPECT_TRUE(c.Variants.empty());
    EXPECT_EQ(c.Tags, p.Tags);
    EXPECT_EQ(c.SortIndications, p.SortIndications);
    EXPECT_NE(c.StartBoard, p.StartBoard);
    EXPECT_EQ(c.DisplayedBoard, c.StartBoard);
    EXPECT_EQ(c.StartBoard->Problem, &c);
    EXPECT_NE(c.StartBoard->PlyStack, p.StartBoard->PlyStack);
    EXPECT_EQ(c.StartBoard->Fields[4], WKING);
    EXPECT_EQ(c.FileSchedulerLevels, 4);
    EXPECT_EQ(c.SolveState.GetState(), SS_PAUSE);
    EXPECT_EQ(c.SolveState.Spin.load(), 0);
    ASSERT_NE(c.FirstMoveMap, nullptr);
}

TEST(ProblemContext, DefenceMovesAndProgress)
{
    TProblemContext p;
    const TMove e7e5{52, 36, 0, 0};
    p.SetDefenceMoveFlag(e7e5, true);
    p.SetDefenceMoveFlag(e7e5, false);
    EXPECT_FALSE(p.DefenceMoveFlags[0]);
    p.SetDefenceMoveFlag(e7e5, true);
    EXPECT_FALSE(p.DefenceMoveFlags[0]);
    EXPECT_FALSE(p.RemoveFlaggedDefenceMove(e7e5));
    EXPECT_EQ(p.DefenceMoves.size(), 1u);

    const auto flagged = [](std::vector<TDefenceResult> records) {
        TProblemContext q;
        TDefenceResultList list;
        list.Results = std::move(records);
        q.FlagBestCountedDefence(list);
        EXPECT_TRUE(list.Results.empty());
        return q.DefenceMoves.empty() ? -1 : (int)q.DefenceMoves[0].From;
    };
    EXPECT_EQ(flagged({{0x0001, 10, 0, 1}, {0x0002, 40, 0, 1}, {0x0003, 20, 0, 1}}), 2);
    EXPECT_EQ(flagged({{0x0001, 30, 10, 1}, {0x0002, 5, 90, 1}}), 2);
    EXPECT_EQ(flagged({{0x0001, 30, 10, 1}, {0x0002, 5, 90, 0}, {0x0003, 6, 0, 1}}), 2);
    EXPECT_EQ(flagged({{0x0001, 30, 10, 1}, {0x0002, 5, 0, 0}, {0x0003, 40, 0, 1}}), 3);
    EXPECT_EQ(flagged({{0x0001, 0, 10, 1}}), -1);
    EXPECT_EQ(flagged({}), -1);

    p.ProgressUnitTotal = 2;
    p.UpdateProgressPercent();  // no scale yet: the percentage stays
    EXPECT_EQ(p.ProgressPercent.load(), 0.0f);
    // One unit more per relaxation state, however many threads step to it.
    p.RegisterProgressUnit(1, 2);
    p.RegisterProgressUnit(1, 2);
    EXPECT_EQ(p.ProgressUnitTotal.load(), 3u);
    EXPECT_EQ(p.ProgressUnitScale.load(), 0u);
    p.ProgressUnitScale = 1;
    p.UpdateProgressPercent();  // 2 of 1 x 3
    EXPECT_FLOAT_EQ(p.ProgressPercent.load(), 200.0f / 3.0f);
    p.RegisterProgressUnit(2, 1);
    EXPECT_EQ(p.ProgressUnitTotal.load(), 4u);
    p.UpdateProgressPercent();  // 3 of 4
    EXPECT_FLOAT_EQ(p.ProgressPercent.load(), 75.0f);
    p.UpdateProgressPercent();
    p.UpdateProgressPercent();  // 5 of 4: no more than 100 %
    EXPECT_FLOAT_EQ(p.ProgressPercent.load(), 100.0f);
    p.ProgressUnitTotal = 10;
    p.UpdateProgressPercent();  // 6 of 10: the share is stored every time, a lower one too
    EXPECT_FLOAT_EQ(p.ProgressPercent.load(), 60.0f);
    p.DefenceAnalysisActive = 1;
    p.UpdateProgressPercent();
    EXPECT_EQ(p.ProgressUnitsDone.load(), 6u);
}

// The plan of the multithreaded solve: the passes (total) times the jobs of one pass (scale); a relaxation
// state a worker registers is one pass more, that is one more unit for every job.
TEST(ProblemContext, ProgressOfARegisteredRelaxationStateIsOnePassOfAllJobs)
{
    struct TCase {
        u64 Passes, Jobs, Registered, Done;
        float Percent;
    } const cases[] = {
        {2, 3, 0, 3, 50.0f},            // 3 of 2 x 3
        {2, 3, 1, 3, 100.0f / 3.0f},    // 3 of 3 x 3
        {2, 3, 2, 6, 50.0f},            // 6 of 4 x 3
        {1, 4, 1, 10, 100.0f},          // 10 of 2 x 4: never more than 100 %
    };
    for (const TCase& c : cases) {
        TProblemContext p;
        p.ProgressUnitTotal = c.Passes;
        p.ProgressUnitScale = c.Jobs;
        for (u32 i = 0; i < c.Registered; ++i) p.RegisterProgressUnit(i + 1, 7);
        for (u64 i = 0; i < c.Done; ++i) p.UpdateProgressPercent();
        EXPECT_EQ(p.ProgressUnitTotal.load(), c.Passes + c.Registered);
        EXPECT_EQ(p.ProgressUnitScale.load(), c.Jobs);
        EXPECT_FLOAT_EQ(p.ProgressPercent.load(), c.Percent) << c.Passes << " " << c.Jobs << " " << c.Registered;
    }
}

// The driver that searches every first move in every pass: before its last pass, the passes its plan counted
// that are not to run count as done, so that the last pass takes the figure to 100 %.
TEST(ProblemContext, ProgressOfTheLastPass)
{
    TProblemContext p;
    p.ProgressUnitScale = 2;
    p.ProgressUnitTotal = 4;
    p.TakeInProgressPass(1, false);
    p.UpdateProgressPercent();
    p.UpdateProgressPercent();
    EXPECT_FLOAT_EQ(p.ProgressPercent.load(), 25.0f);
    p.TakeInProgressPass(2, true);
    EXPECT_EQ(p.ProgressUnitTotal.load(), 4u);
    EXPECT_FLOAT_EQ(p.ProgressPercent.load(), 75.0f);
    p.UpdateProgressPercent();
    p.UpdateProgressPercent();
    EXPECT_FLOAT_EQ(p.ProgressPercent.load(), 100.0f);
    EXPECT_EQ(p.ProgressUnitsDone.load(), 8u);
}

// The count of the driver whose threads leave the decided first moves out of the later passes: a decided move
// counts for the passes it is spared, also those the scale takes in later; the figure never runs past 100 %,
// a scale that takes in a further pass lowers it, and the end of the passes is 100 %.
TEST(ProblemContext, ProgressOfPassesThatLeaveDecidedMovesOut)
{
    TProblemContext p;
    p.ProgressUnitScale = 4;
    p.ProgressUnitTotal = 3;
    p.CountFirstMoveSearch(1, true);
    EXPECT_EQ(p.ProgressUnitsDone.load(), 3u);
    EXPECT_FLOAT_EQ(p.ProgressPercent.load(), 25.0f);
    for (int i = 0; i < 3; ++i) p.CountFirstMoveSearch(1, false);
    EXPECT_FLOAT_EQ(p.ProgressPercent.load(), 50.0f);
    // A fourth pass the plan did not count: the decided move is spared it too.
    p.CountFirstMoveSearch(4, false);
    EXPECT_EQ(p.ProgressUnitTotal.load(), 4u);
    EXPECT_EQ(p.ProgressUnitsDone.load(), 8u);
    p.TakeInProgressPass(5, false);
    EXPECT_EQ(p.ProgressUnitsDone.load(), 9u);
    EXPECT_FLOAT_EQ(p.ProgressPercent.load(), 45.0f);  // the share of the larger plan, lower than before
    p.CountFirstMoveSearch(5, true);
    EXPECT_EQ(p.ProgressUnitsDone.load(), 10u);
    p.CompleteProgress();
    EXPECT_EQ(p.ProgressUnitsDone.load(), 20u);
    EXPECT_FLOAT_EQ(p.ProgressPercent.load(), 100.0f);

    // A new solve starts from nothing; the relaxation states of the last one are forgotten.
    p.RegisterProgressUnit(1, 2);
    const u64 total = p.ProgressUnitTotal.load();
    p.ResetProgress();
    EXPECT_EQ(p.ProgressUnitsDone.load(), 0u);
    EXPECT_EQ(p.ProgressPercent.load(), 0.0f);
    p.RegisterProgressUnit(1, 2);
    EXPECT_EQ(p.ProgressUnitTotal.load(), total + 1);
    EXPECT_FLOAT_EQ(p.ProgressPercent.load(), 0.0f);

    // An analysis that holds the percentage counts nothing, and ends nothing either.
    p.ContinuationAnalysisActive = p.ContinuationAnalysisPhase = 1;
    p.CountFirstMoveSearch(1, true);
    p.CompleteProgress();
    EXPECT_EQ(p.ProgressUnitsDone.load(), 0u);
    EXPECT_EQ(p.ProgressPercent.load(), 0.0f);
}

TEST(SpecialHeuristicNames, TableAndLookUp)
{
    EXPECT_STREQ(GetSpecialHeuristicName(1), "SH_AREKINGSNEAR");
    EXPECT_STREQ(GetSpecialHeuristicName(4096), "SH_KEYLINE");
    EXPECT_STREQ(GetSpecialHeuristicName(0x80000000u), "SH_ZUGZWANG");
    EXPECT_STREQ(GetSpecialHeuristicName(0x100), "...");
    EXPECT_STREQ(GetSpecialHeuristicName(3), "...");
    EXPECT_STREQ(GetSpecialHeuristicName(0), "...");
    int named = 0;
    std::set<std::string> names;
    for (int i = 0; i < 32; ++i) {
        const std::string name = GetSpecialHeuristicName(1u << i);
        if (name != "...") {
            ++named;
            names.insert(name);
        }
    }
    EXPECT_EQ(named, 29);
    EXPECT_EQ(names.size(), 29u);

    EXPECT_EQ(FindSpecialHeuristicByName("SH_KEYLINE"), 4096);
    EXPECT_EQ(FindSpecialHeuristicByName("sh_keyline"), 4096);
    EXPECT_EQ(FindSpecialHeuristicByName("SH_AREKINGSNEAR"), 1);
    EXPECT_EQ(FindSpecialHeuristicByName("sh_zugzwang"), (i32)0x80000000u);
    EXPECT_EQ(FindSpecialHeuristicByName("SH_NOTHING"), -1);
    EXPECT_EQ(FindSpecialHeuristicByName("..."), 0x100);  // the text of the unnamed bits gives the first of them
}

} // namespace
