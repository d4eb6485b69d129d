#include "tablebase/TablebaseLookup.h"

#include <condition_variable>
#include <mutex>
#include <numeric>
#include <system_error>
#include <thread>

#include "platform/System.h"
#include "platform/Threads.h"
#include "problems/ProblemContext.h"
#include "tablebase/TablebaseCache.h"
#include "tablebase/TablebaseCacheFile.h"
#include "tablebase/TablebaseSettings.h"

std::atomic<int32_t> TablebaseRequestsInFlight{0};

namespace {

constexpr int kMaxTablebaseMen = 7;
constexpr int kYieldsBeforeSleeping = 4097;
constexpr uint32_t kSlotStepMs = 50;
constexpr uint32_t kSlotWaitMs = 1500;

// The look-up threads are detached, and the program's end waits for them only so long: one may still be
// ending when the process's static objects are destroyed. The lock and the condition it signals are therefore
// made once and never destroyed; destroyed under a thread that still signals them, they would be used after
// their end (a crash at the program's exit).
std::mutex& BackgroundLockOf()
{
    static std::mutex* const lock = new std::mutex;
    return *lock;
}
std::condition_variable& BackgroundDoneOf()
{
    static std::condition_variable* const done = new std::condition_variable;
    return *done;
}
int BackgroundRunning = 0;

std::atomic<TTablebaseThreadStarter> ThreadStarter{StartDetachedThread};

bool PassesGate(const TChessboard& board)
{
    const i16 problemLevels = board.Problem ? board.Problem->FileLichessLevels : -1;
    return EngineSettings.LichessLevels >= 0 || problemLevels >= 1;
}

bool ClaimSlot()
{
    int32_t expected = 0;
    return TablebaseRequestsInFlight.compare_exchange_strong(expected, 1);
}

void ReleaseSlot() { TablebaseRequestsInFlight.fetch_sub(1); }

// The solve the board belongs to was stopped: a look-up waits no longer.
bool IsSolveStopped(const TChessboard& board) { return board.Problem && board.Problem->SolveState.IsStopped(); }

// Yields first, then sleeps in steps of 50 ms, up to 30 of them (1.5 s); false once the wait is over without a
// free slot. A search's look-up also asks the board's solve before each sleep, because this project's rule is
// that a stop of the solve lands within 100 ms: the full wait of up to 1.5 s for the slot would overrun it,
// keeping a stopped search thread from returning for fifteen times as long. A stopped look-up gives up like one
// that found no slot, so nothing is asked and the search reads no answer (a stop never reads as an answer).
// The window's look-ups of the shown position wait the whole time: they are no search, and the solve state
// of the shown problem stays "stopped" after a stopped solve until its next solve begins, so asked there
// they would give up at once whenever the slot is busy, and the tablebase details of the positions shown
// after a stop would not come.
bool WaitForSlot(const TChessboard& board, TSlotWait wait)
{
    for (int i = 0; i < kYieldsBeforeSleeping && TablebaseRequestsInFlight.load() != 0; ++i) std::this_thread::yield();
    for (uint32_t waited = 0;;) {
        if (TablebaseRequestsInFlight.load() == 0 && ClaimSlot()) return true;
        if (wait == TSlotWait::EndsOnStop && IsSolveStopped(board)) return false;
        SleepMilliseconds(kSlotStepMs);
        waited += kSlotStepMs;
        if (waited >= kSlotWaitMs) return false;
    }
}

std::string CacheFileOfProblem(const TChessboard& board)
{
    const TChessboard* start = board.Problem ? board.Problem->StartBoard : nullptr;
    if (!start) return {};
    try {
        return GetTablebaseCacheFileName(*start);
    } catch (const std::string&) {
        return {};
    }
}

void CallBack(const TLiChessLookupCallback& callback, const std::string& key, int code)
{
    if (!callback) return;
    try {
        callback(key, code);
    } catch (...) {
    }
}

// Asks about a key the cache does not know yet. A failed request or a refused answer leaves the pending entry in
// the cache for good: the position reads as not answered and is not asked again until the cache is emptied. A
// key the cache knows ends the look-up under the cache's lock: the callback hears of it and the slot is released
// before the lock is (`finished` then tells the caller that both are done).
int AskAndStore(CLiChessHTTP& client, const std::string& key, const std::string& cacheFileName,
                const TLiChessLookupCallback& callback, bool& finished)
{
    TTablebaseCache& cache = GetTablebaseCache();
    const auto whileKnown = [&] {
        CallBack(callback, key, kLookupAlreadyKnown);
        ReleaseSlot();
        finished = true;
    };
    if (!cache.ClaimForRequest(key, whileKnown)) return kLookupAlreadyKnown;
    const TLiChessResult answer = RequestLiChessAnswer(client, key);
    if (!IsAcceptableLiChessAnswer(answer)) {
        std::this_thread::yield();
        return kLookupNothingNew;
    }
    cache.StoreAnswer(key, answer);
    if (!EngineSettings.Tablebase.IsSecondInstance && !cacheFileName.empty())
        AppendTablebaseCacheEntry(key, answer, cacheFileName);
    return kLookupAnswered;
}

}  // namespace

int CountTablebaseMen(const TChessboard& board)
{
    const u8* counts = board.FigureCounts();
    return 2 + std::accumulate(counts, counts + 10, 0);
}

int LiChessLookupThread(CLiChessHTTP& client, const std::string& key, const std::string& cacheFileName,
                        const TLiChessLookupCallback& callback)
{
    if (EngineSettings.LichessLevels < 0) {
        ReleaseSlot();
        CallBack(callback, key, kLookupNothingNew);
        return kLookupNothingNew;
    }
    int code = kLookupNothingNew;
    bool finished = false;
    try {
        code = AskAndStore(client, key, cacheFileName, callback, finished);
    } catch (...) {
        // An error (a failed allocation) is nothing new; a pending entry it leaves stays like a refused answer's.
        code = kLookupNothingNew;
    }
    if (finished) return code;
    // The slot is still held while the callback runs: the callbacks only post work to the window or count a
    // wait down, and none of them starts a look-up (it would wait for the slot it holds itself).
    CallBack(callback, key, code);
    ReleaseSlot();
    return code;
}

namespace {

// The steps every look-up starts with: the gate, the request slot (held on success), the key and the
// cache file. False, with the answer to return in `refusal` and no slot held, when the request may not go.
bool PrepareLookup(const TChessboard& board, TSlotWait wait, std::string& key, std::string& fileName, int8_t& refusal)
{
    refusal = kLookupNotApplicable;
    if (!PassesGate(board) || CountTablebaseMen(board) > kMaxTablebaseMen) return false;
    if (!WaitForSlot(board, wait)) {
        refusal = kLookupNoSlot;
        return false;
    }
    try {
        key = MakeTablebaseKey(board);
        fileName = CacheFileOfProblem(board);
    } catch (...) {
        ReleaseSlot();
        return false;
    }
    return true;
}

}  // namespace

int8_t LiChessLookupSync(const TChessboard& board)
{
    std::string key, fileName;
    int8_t refusal;
    if (!PrepareLookup(board, TSlotWait::EndsOnStop, key, fileName, refusal)) return refusal;
    LiChessLookupThread(GetLiChessClient(), key, fileName, nullptr);
    return kLookupNotApplicable;
}

int8_t StartLiChessLookupAsync(const TChessboard& board, TLiChessLookupCallback callback, TSlotWait wait)
{
    std::string key, fileName;
    int8_t refusal;
    if (!PrepareLookup(board, wait, key, fileName, refusal)) return refusal;
    {
        std::lock_guard guard(BackgroundLockOf());
        ++BackgroundRunning;
    }
    auto body = [key, fileName, callback = std::move(callback)] {
        LiChessLookupThread(GetLiChessClient(), key, fileName, callback);
        std::lock_guard guard(BackgroundLockOf());
        --BackgroundRunning;
        BackgroundDoneOf().notify_all();
    };
    bool started = false;
    try {
        started = ThreadStarter.load()(std::move(body));
    } catch (...) {
        started = false;
    }
    // A thread that cannot be started is told by the code, not raised as an error: the starters are called by
    // search threads and by the window's message handling, neither of which has a handler for it, and an error
    // escaping them would end the program. The slot is released as for the error.
    if (!started) {
        ReleaseSlot();
        std::lock_guard guard(BackgroundLockOf());
        --BackgroundRunning;
        BackgroundDoneOf().notify_all();
        return kLookupThreadFailed;
    }
    return kLookupStarted;
}

bool WaitForTablebaseLookupThreads(uint32_t timeoutMs)
{
    std::unique_lock lock(BackgroundLockOf());
    return BackgroundDoneOf().wait_for(lock, std::chrono::milliseconds(timeoutMs), [] { return BackgroundRunning == 0; });
}

TTablebaseThreadStarter SetTablebaseThreadStarter(TTablebaseThreadStarter starter)
{
    return ThreadStarter.exchange(starter ? starter : StartDetachedThread);
}
