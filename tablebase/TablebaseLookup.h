// Look-ups of positions of at most seven men in the online tablebase: in the calling thread, or on a
// background thread that reports through a callback. One request runs at a time; a position already cached
// or being asked is not asked again.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "core/Chessboard.h"
#include "tablebase/LiChessClient.h"

// Codes of a look-up body (also given to the callback).
enum : int {
    kLookupNothingNew = 0,   // switched off, failed, refused, or an error
    kLookupAnswered = 1,     // a new answer was accepted and stored
    kLookupAlreadyKnown = 2, // cached or pending (also after a failed request): nothing was sent
};

// Results of the starters.
enum : int8_t {
    kLookupStarted = 1,          // asynchronous only: the callback will be called once
    kLookupNotApplicable = 0,    // also the synchronous starter's result after its look-up
    kLookupNoSlot = -1,          // the request slot did not become free in time
    kLookupThreadFailed = -2,    // the background thread could not be started; nothing was asked
};

using TLiChessLookupCallback = std::function<void(const std::string& key, int code)>;

// Look-ups that hold the request slot (0 or 1).
extern std::atomic<int32_t> TablebaseRequestsInFlight;

// Men on the board, kings included.
int CountTablebaseMen(const TChessboard& board);

// How a starter waits for the request slot: a search's look-up gives up as soon as the board's solve is
// stopped; the window's look-ups of the shown position wait the whole time, whatever that solve state says.
enum class TSlotWait : uint8_t { EndsOnStop, Whole };

int8_t LiChessLookupSync(const TChessboard& board);
int8_t StartLiChessLookupAsync(const TChessboard& board, TLiChessLookupCallback callback, TSlotWait wait = TSlotWait::EndsOnStop);

// The look-up body: asks about the key unless it is known, stores an accepted answer in the cache and appends it
// to the cache file (when named). Calls the callback (if any) exactly once and releases the slot after it (before
// it when the look-ups are switched off). For a position the cache knows, the callback runs and the slot is
// released under the cache's lock, so a callback must not take that lock; every other callback runs with no lock
// held. The slot is held while the callback runs, so a callback must not start a look-up. Never throws.
int LiChessLookupThread(CLiChessHTTP& client, const std::string& key, const std::string& cacheFileName,
                        const TLiChessLookupCallback& callback);

// Waits until no background look-up runs (at shut-down, before the objects they use go); true when none runs.
bool WaitForTablebaseLookupThreads(uint32_t timeoutMs);

// How a background look-up gets its thread; false when none could be started. Replaceable for tests.
using TTablebaseThreadStarter = bool (*)(std::function<void()> body);
TTablebaseThreadStarter SetTablebaseThreadStarter(TTablebaseThreadStarter starter);
