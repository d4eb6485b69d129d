// TKeyMoveRing: the ring through which an all-solutions solve publishes its key moves while it runs.
//
// The key-move recorder writes a move, then raises Count (release), so a reader that loads Count
// (acquire) sees every move below it. Readers are the search threads of the same solve.
#pragma once
#include <atomic>

#include "core/Types.h"

constexpr int KeyMoveRingCapacity = 255;

struct TKeyMoveRing {
    u8 WriteIndex = 0;
    std::atomic<u8> Count{0};
    u8 InUse = 0;
    u8 Spare = 0;
    TMove Moves[KeyMoveRingCapacity] = {};
};
