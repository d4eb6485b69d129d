// The user's requests aimed at a launching thread alone, passed on to its workers.
//
// The workers of a launcher run under context numbers of their own, so a pause or a skip that the user aims
// at the launching thread (the thread line shown for it) does not address them, and the launcher itself only
// waits for them. Each launcher passes such requests on from its wait loop: a pause, or a hold of the
// launcher by a launcher or scheduler above it, holds its workers (their stop level 1) while it lasts; a skip
// of a move in the launcher's line either ends the launching node (the put-off move lies above it: the node
// leaves, its workers stopped, and a node above serves the skip) or goes to the running worker of lowest
// number, which searches that line on and serves it there. A skip handed to a worker that ends before
// serving it goes on to another running worker, and back to the launcher when none runs any more.
//
// Left at the launcher, neither request would take hold: the launcher searches nothing while its workers
// run, so a paused launching thread would go on searching through them (the pause the user asked for would
// not land at all), and a skipped move would be searched to its end by a worker before the launcher's next
// poll saw the request.
#pragma once
#include <algorithm>
#include <cstddef>

#include "core/Chessboard.h"
#include "platform/Threads.h"

// A pause aimed at the launching thread, or a hold of it from above.
bool IsLauncherHeld(const TChessboard& launcher);

// The launcher's workers: context numbers base .. base + count - 1; running[t] tells whether worker t still
// runs (at most 64 workers).
struct TLauncherWorkers {
    u16 Base = 0;
    int Count = 0;
    const bool* Running = nullptr;
};

// Passes on a skip aimed at the launching thread or at one of its ended workers (see above). True when the
// launching node is to leave: the caller stops its workers.
bool RouteLauncherSkip(TChessboard& launcher, const TLauncherWorkers& workers);

// After every worker ended: a skip still aimed at one of them goes back to the launching thread, whose node
// serves it.
void ReclaimLauncherSkip(TChessboard& launcher, const TLauncherWorkers& workers);

// The launcher's wait for its workers (`open`, with each one's slot number in `slotOf`, `remaining` of them):
// while not all have ended, the wait for any one of them polls `lookAtRequests` every millisecond (true: the
// launcher is to stop them all); a worker that ends is taken in, and when `endedWithMate`(its slot) says its
// mate, or another's, decides the node, the wait ends too. True when the caller is to stop the workers left
// in `open`; a failed wait names no worker and the next round begins with the wait for all.
template <class TLookAtRequests, class TEndedWithMate>
bool WaitForWorkersUntilAMate(TPlatformThread** open, size_t* slotOf, size_t& remaining, TLookAtRequests&& lookAtRequests,
                              TEndedWithMate&& endedWithMate)
{
    while (remaining > 0) {
        if (WaitForEveryThread(open, remaining, 0) != kWaitTimedOut) break;
        int r = kWaitTimedOut;
        bool stop = false;
        while (!stop && (r = WaitForAnyThread(open, remaining, 1)) == kWaitTimedOut) stop = lookAtRequests();
        if (stop) return true;
        if (r == kWaitFailed) continue;
        if (endedWithMate(slotOf[r])) return true;
        std::copy(open + r + 1, open + remaining, open + r);
        std::copy(slotOf + r + 1, slotOf + remaining, slotOf + r);
        --remaining;
    }
    return false;
}
