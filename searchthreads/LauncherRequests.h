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
#include "core/Chessboard.h"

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
