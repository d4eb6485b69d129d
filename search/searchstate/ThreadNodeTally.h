// Taking a probe's own nodes back off the problem's shared node counter.
#pragma once
#include "core/Types.h"
#include "problems/NodeCounter.h"

// The nodes this thread has added to its problems' node counters: a probe whose nodes are not the solve's
// work takes its own share back off the shared counter, leaving the other threads' counts alone. Taken back
// as the difference of the shared counter around the probe, the nodes other threads counted meanwhile would
// go too, and the solve's node count would come out short.
extern constinit thread_local u64 ThreadNodeTally;

// Takes this thread's nodes since `tally` (a value of ThreadNodeTally read before the probe) back off the
// shared counter, never below zero, and puts the tally back. The other threads' counts stay as they are.
inline void TakeBackOwnNodes(TNodeCounter& counter, u64 tally)
{
    counter.TakeBack(ThreadNodeTally - tally);
    ThreadNodeTally = tally;
}
