// The step instances a FindForcedMate pass can reach: the instances the pass roots call, closed over the
// links between instances (FindForcedMateStep.h). Only these are built.
#pragma once
#include "search/forcedmate/FindForcedMateStep.h"

struct TFFMStepSet {
    static constexpr int Capacity = 128;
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

// The instances the family is meant to have: the 60 that the roots run, the 3 entry steps of the deep
// levels, the level-2 and level-3 steps with the 11-ply check that those and the heuristics fallback run,
// and the three steps of the position test.
constexpr TFFMStepSet FFMIntendedSteps()
{
    TFFMStepSet s;
    for (int level = 0; level <= 9; ++level)
        for (int group : FFMGroups)
            for (bool log : {false, true}) s.Add(TFFMStepKey{level, group, log, true, false, level <= 6 ? 9 : 11});
    for (int group : FFMGroups) {
        s.Add(TFFMStepKey{2, group, false, true, false, -11});
        s.Add(TFFMStepKey{2, group, false, true, false, 11});
        s.Add(TFFMStepKey{3, group, false, true, false, 11});
    }
    s.Add(TFFMStepKey{3, 0, false, true, false, 3});
    s.Add(TFFMStepKey{0, 0, false, true, true, 0});
    s.Add(TFFMStepKey{3, 0, false, true, true, 0});
    return s;
}

static_assert(FFMIntendedSteps().Count == 72);
static_assert(FFMReachableSteps() == FFMIntendedSteps(), "the links between step instances reach another set");
