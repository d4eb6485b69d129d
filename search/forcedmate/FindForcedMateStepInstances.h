// The grid of FindForcedMate step instances. A worker of a FindForcedMate launcher picks its step by the six
// values of its slot (DispatchFFMThreadLevel), so the grid holds every combination the dispatch accepts:
// threat levels 0 to 9, the three heuristics groups, with and without the moves log, the temporary
// register and the depth cap after a queen move, and the quicker-mate checks of 9 and 11 plies; besides
// them, the entry steps of the deep levels and the three steps of the position test. The instances a pass
// can reach (FFMReachableSteps: what the pass roots call, closed over the links between instances,
// FindForcedMateStep.h) are a part of it.
#pragma once
#include "search/forcedmate/FindForcedMateStep.h"

struct TFFMStepSet {
    static constexpr int Capacity = 512;
    TFFMStepKey Keys[Capacity] = {};
    int Count = 0;

    constexpr bool Contains(const TFFMStepKey& k) const
    {
        for (int i = 0; i < Count; ++i)
            if (Keys[i] == k) return true;
        return false;
    }
    constexpr void Add(const TFFMStepKey& k)
    {
        if (!Contains(k) && Count < Capacity) Keys[Count++] = k;
    }
    constexpr bool operator==(const TFFMStepSet& o) const
    {
        if (Count != o.Count) return false;
        for (int i = 0; i < Count; ++i)
            if (!o.Contains(Keys[i])) return false;
        return true;
    }
};

constexpr int FFMGroups[3] = {1, 0, 255};

// What the pass roots call: at every level and group, with and without the moves log, the step of the
// root's quicker-mate form, the level-3 relaxation of the roots of levels 0 to 2, and the entry step of
// the deep levels for the roots of levels 7 to 9.
constexpr TFFMStepSet FFMStepsCalledByRoots()
{
    TFFMStepSet s;
    for (int level = 0; level <= 9; ++level)
        for (int group : FFMGroups)
            for (bool log : {false, true}) {
                const TFFMStepKey step{level, group, log, true, false, FFMRootStepQuickDepth(level)};
                s.Add(step);
                if (level <= 2) s.Add(TFFMStepKey{3, group, log, true, false, FFMRootStepQuickDepth(3)});
                if (level >= 7) s.Add(FFMDeepLevelEntryStep(group));
            }
    return s;
}

// What the position test of the special heuristics calls: a level-3 step with a short quicker-mate check
// and a checks-only step with the depth cap after a queen move and no quicker-mate check (its level-3
// relaxation is reached through the links).
constexpr TFFMStepKey FFMPositionTestThreatStep{3, 0, false, true, false, 3};
constexpr TFFMStepKey FFMPositionTestCheckingStep{0, 0, false, true, true, 0};

constexpr TFFMStepSet FFMReachableSteps()
{
    TFFMStepSet s = FFMStepsCalledByRoots();
    s.Add(FFMPositionTestThreatStep);
    s.Add(FFMPositionTestCheckingStep);
    for (int i = 0; i < s.Count; ++i) {
        const TFFMStepKey k = s.Keys[i];
        s.Add(FFMChildStep(k));
        if (FFMHasRelaxation(k)) s.Add(FFMRelaxationStep(k));
        if (FFMHasHeuristicsFallback(k)) s.Add(FFMHeuristicsFallbackStep(k));
    }
    return s;
}

// The rows of the grid, as X(level, group, log, register, depth cap, quicker-mate depth): the 48 of one threat
// level, the six besides the dispatch, and all of them.
#define KV_FFM_GRID_ROWS_OF_GROUP_LOG(X, t, g, log)                                                                 \
    X(t, g, log, true, true, 9) X(t, g, log, true, true, 11) X(t, g, log, true, false, 9) X(t, g, log, true, false, 11) \
    X(t, g, log, false, true, 9) X(t, g, log, false, true, 11) X(t, g, log, false, false, 9) X(t, g, log, false, false, 11)
#define KV_FFM_GRID_ROWS_OF_GROUP(X, t, g) KV_FFM_GRID_ROWS_OF_GROUP_LOG(X, t, g, false) KV_FFM_GRID_ROWS_OF_GROUP_LOG(X, t, g, true)
#define KV_FFM_GRID_ROWS_OF_LEVEL(X, t) KV_FFM_GRID_ROWS_OF_GROUP(X, t, 1) KV_FFM_GRID_ROWS_OF_GROUP(X, t, 0) KV_FFM_GRID_ROWS_OF_GROUP(X, t, 255)
#define KV_FFM_EXTRA_GRID_ROWS(X)                                                                                   \
    X(2, 1, false, true, false, -11) X(2, 0, false, true, false, -11) X(2, 255, false, true, false, -11)             \
    X(3, 0, false, true, false, 3) X(0, 0, false, true, true, 0) X(3, 0, false, true, true, 0)
#define KV_FFM_ALL_GRID_ROWS(X)                                                                                     \
    KV_FFM_GRID_ROWS_OF_LEVEL(X, 0) KV_FFM_GRID_ROWS_OF_LEVEL(X, 1) KV_FFM_GRID_ROWS_OF_LEVEL(X, 2)                \
    KV_FFM_GRID_ROWS_OF_LEVEL(X, 3) KV_FFM_GRID_ROWS_OF_LEVEL(X, 4) KV_FFM_GRID_ROWS_OF_LEVEL(X, 5)                \
    KV_FFM_GRID_ROWS_OF_LEVEL(X, 6) KV_FFM_GRID_ROWS_OF_LEVEL(X, 7) KV_FFM_GRID_ROWS_OF_LEVEL(X, 8)                \
    KV_FFM_GRID_ROWS_OF_LEVEL(X, 9) KV_FFM_EXTRA_GRID_ROWS(X)

// The quicker-mate depths a slot may name: the dispatch has a step for these alone.
constexpr bool IsFFMDispatchQuickDepth(int q) { return q == 9 || q == 11; }

#define KV_FFM_ADD_ROW(t, g, log, reg, cap, q) s.Add(TFFMStepKey{t, g, log, reg, cap, q});
constexpr TFFMStepSet FFMBuiltSteps()
{
    TFFMStepSet s;
    KV_FFM_ALL_GRID_ROWS(KV_FFM_ADD_ROW)
    return s;
}
#undef KV_FFM_ADD_ROW

constexpr bool IsFFMGridClosed()
{
    constexpr TFFMStepSet built = FFMBuiltSteps();
    for (int i = 0; i < built.Count; ++i) {
        const TFFMStepKey k = built.Keys[i];
        if (!built.Contains(FFMChildStep(k))) return false;
        if (FFMHasRelaxation(k) && !built.Contains(FFMRelaxationStep(k))) return false;
        if (FFMHasHeuristicsFallback(k) && !built.Contains(FFMHeuristicsFallbackStep(k))) return false;
    }
    return true;
}

constexpr bool IsFFMReachablePartOfGrid()
{
    constexpr TFFMStepSet reachable = FFMReachableSteps(), built = FFMBuiltSteps();
    for (int i = 0; i < reachable.Count; ++i)
        if (!built.Contains(reachable.Keys[i])) return false;
    return true;
}

static_assert(FFMBuiltSteps().Count == 10 * 48 + 6);
static_assert(FFMReachableSteps().Count == 72);
static_assert(IsFFMGridClosed(), "a link of a step instance leads out of the grid");
static_assert(IsFFMReachablePartOfGrid(), "a step a pass can reach is missing from the grid");
