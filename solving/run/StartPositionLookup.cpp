#include "solving/run/StartPositionLookup.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <mutex>
#include <string>

#include "core/Fen.h"
#include "platform/EngineSettings.h"
#include "platform/Threads.h"
#include "problems/ProblemContext.h"
#include "tablebase/TablebaseCache.h"
#include "tablebase/TablebaseCacheFile.h"
#include "tablebase/TablebaseLookup.h"

namespace {
// The problems whose runs wait for a start-position answer. The callback, on the tablebase's thread, finds a
// problem by its position; the run takes its problem out again whenever its wait ends without the answer, so
// the list never holds a problem whose run has gone on.
std::mutex PendingStartPositionLookupsLock;
std::deque<TProblemContext*> PendingStartPositionLookups;

void RemovePendingStartPositionLookup(TProblemContext& problem)
{
    std::lock_guard<std::mutex> lock(PendingStartPositionLookupsLock);
    const auto found = std::find(PendingStartPositionLookups.begin(), PendingStartPositionLookups.end(), &problem);
    if (found != PendingStartPositionLookups.end()) PendingStartPositionLookups.erase(found);
}

// Takes the problem out of the list when the look-up's wait ends, however it ends (an answer has taken it out
// already; a throw must not leave it behind).
struct TPendingStartPositionLookup {
    TProblemContext& Problem;
    bool bAdded = false;
    ~TPendingStartPositionLookup()
    {
        if (bAdded) RemovePendingStartPositionLookup(Problem);
    }
};
}  // namespace

void OnStartPositionLookupAnswered(const std::string& key)
{
    const size_t cut = key.find('_');
    const std::string placement = cut == std::string::npos ? key : key.substr(0, cut);
    try {
        std::lock_guard<std::mutex> lock(PendingStartPositionLookupsLock);
        for (auto it = PendingStartPositionLookups.begin(); it != PendingStartPositionLookups.end(); ++it) {
            TProblemContext& problem = **it;
            if (!problem.StartBoard) continue;
            if (GetFENString(*problem.StartBoard, false).compare(0, placement.size(), placement) != 0) continue;
            --problem.PendingRequests;
            PendingStartPositionLookups.erase(it);
            return;
        }
    } catch (...) {
        // Runs on the tablebase's thread, which must not end by a throw: a run whose answer is lost waits
        // out its time limit.
    }
}

bool StartPositionLookupApplies(const TProblemContext& problem)
{
    return problem.StartBoard && problem.Plies > 14 && CountTablebaseMen(*problem.StartBoard) < 8;
}

uint64_t LookUpStartPositionInTablebase(TProblemContext& problem, uint32_t maxWaitMs)
{
    if (!StartPositionLookupApplies(problem)) return 0;
    // The precalculated data answer the position themselves when they cover it: the start board's
    // global-register flag is decided by the rule the engine applies to its root. With NOGLOBREG nothing
    // is decided: the rule does not look at the option, and the loader, given this problem's budget of 0,
    // does not refuse the sub-register but keeps it on disk and reads the precalculated files the user
    // switched off for this problem. A covered answer would then leave the start position to data the run
    // does not use, without asking the tablebase.
    if (!(problem.OptionFlags & PO_NOGLOBREG)) {
        problem.StartBoard->UpdateGlobalRegisterCoverage();
        if (problem.StartBoard->NodeFlags & NF_GLOBAL_REGISTER_COVERED) return 0;
    }
    LoadTablebaseCacheFile(TTablebaseMessageOwner::None, *problem.StartBoard, true);
    TPendingStartPositionLookup pending{problem};
    {
        std::lock_guard<std::mutex> lock(PendingStartPositionLookupsLock);
        PendingStartPositionLookups.push_back(&problem);
        pending.bAdded = true;
    }
    // A run that stopped waiting before its answer came left the count up: the wait compares the count
    // with what this run read, not with 0.
    const u16 before = problem.PendingRequests++;
    // The time not counted as solve time runs from the start of the look-up to the end of its wait; the
    // coverage decision before it is part of the run.
    const auto start = std::chrono::steady_clock::now();
    if (StartLiChessLookupAsync(*problem.StartBoard, [](const std::string& key, int) { OnStartPositionLookupAnswered(key); }) != kLookupStarted)
        return 0;
    // The wait also ends on a stop: a stop lands within 100 ms, and a run that went on waiting for the
    // answer would hold the stopped solve for up to the whole wait.
    for (uint32_t waited = 0; waited < maxWaitMs && problem.PendingRequests > before && !problem.SolveState.IsStopped(); waited += 100)
        SleepMilliseconds(100);
    return (uint64_t)std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

bool IsTablebaseAnswerAtHand(const TProblemContext& problem)
{
    if (!problem.StartBoard) return false;
    if (EngineSettings.LichessLevels.load() <= 0 && problem.FileLichessLevels <= 0) return true;
    try {
        TChessboard probe = *problem.StartBoard;
        // With NOGLOBREG the run does not use the precalculated data, so their coverage does not make it
        // independent of the tablebase (the run's own look-up decides the same way): such a run taken as
        // covered would be solved without the answer its requirement names, a result the test cannot rely on.
        if (!(problem.OptionFlags & PO_NOGLOBREG)) {
            probe.UpdateGlobalRegisterCoverage();
            if (probe.NodeFlags & NF_GLOBAL_REGISTER_COVERED) return true;
        }
        if (CountTablebaseMen(*problem.StartBoard) > 7) return true;
        // Showing the problem fills the cache from its file only when the window changes problem, and the
        // batch run before emptied the cache: a problem that was current already would read as unanswered
        // although its file holds the answer that its run loads itself. Reading the file again adds nothing
        // else.
        LoadTablebaseCacheFile(TTablebaseMessageOwner::None, *problem.StartBoard, true);
        const std::optional<TLiChessResult> answer = FindTablebaseCacheEntry(*problem.StartBoard);
        return answer && !answer->IsFailed();
    } catch (...) {
        return false;
    }
}
