// The per-thread node tallies (search/searchstate/ThreadNodeTally.h).
#include "search/searchstate/ThreadNodeTally.h"

constinit thread_local u64 ThreadNodeTally = 0;
