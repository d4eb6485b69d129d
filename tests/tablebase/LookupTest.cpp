// Look-ups against the loopback server: the gate, the one-request slot, the cache states of a position, the
// background thread and its callback, and the answer's way into the problem's cache file.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>

#include "platform/Files.h"
#include "platform/System.h"
#include "platform/Threads.h"
#include "problems/ProblemContext.h"
#include "solving/run/StartPositionLookup.h"
#include "tablebase/TablebaseCache.h"
#include "tablebase/TablebaseLookup.h"
#include "tests/tablebase/TablebaseTestServer.h"
#include "tests/tablebase/TablebaseTestSupport.h"

namespace {

const char* kPawnEnding = "4k3/8/8/8/8/8/4P3/3K4";
const char* kSevenMen = "6k1/5rp1/8/8/8/8/P7/1K1Q3R";
// A wait for the background threads that no busy machine outlasts (about 49 days): the test waits for the
// event, and a thread that never ends leaves it to the run's time limit.
constexpr uint32_t NoTimeLimit = 0xFFFFFFFFu;

// Collects the callbacks of background look-ups.
struct TCallbackLog {
    std::mutex Lock;
    std::condition_variable Changed;
    std::vector<std::pair<std::string, int>> Calls;

    TLiChessLookupCallback Callback()
    {
        return [this](const std::string& key, int code) {
            std::lock_guard guard(Lock);
            Calls.emplace_back(key, code);
            Changed.notify_all();
        };
    }
    // Waits for the count of callbacks, however long they take on a busy machine: one that never comes
    // leaves the test to the run's time limit.
    void WaitFor(size_t count)
    {
        std::unique_lock lock(Lock);
        Changed.wait(lock, [&] { return Calls.size() >= count; });
    }
};

class TablebaseLookup : public TTablebaseFolderTest {
protected:
    void SetUp() override
    {
        TTablebaseTestServer::GetPort();  // read in the test's own folder, before the scratch folder
        TTablebaseFolderTest::SetUp();
        TTablebaseTestServer::UseForTablebase();
        ReconnectLiChessClient();
        TTablebaseTestServer::SetMode("normal");
    }
    void TearDown() override
    {
        EXPECT_TRUE(WaitForTablebaseLookupThreads(NoTimeLimit));
        EXPECT_EQ(TablebaseRequestsInFlight.load(), 0);
        TTablebaseTestServer::SetMode("normal");
        TTablebaseFolderTest::TearDown();
    }

    // A board of a problem whose start position is the board itself.
    TChessboard ProblemBoard(const char* placement, bool whiteToMove = true)
    {
        TChessboard& start = *m_Problem.StartBoard;
        const TChessboard position = TablebaseBoard(placement, whiteToMove);
        std::memcpy(start.Fields, position.Fields, sizeof start.Fields);
        start.RecomputeFromSquares(true);
        start.PliesLeft = start.RootPliesLeft = position.PliesLeft;
        m_Start = start;
        TChessboard board = start;
        board.Problem = &m_Problem;
        return board;
    }

    TProblemContext m_Problem;
    TChessboard m_Start{};  // a copy of the problem's start board, for its cache file's name
};

TEST_F(TablebaseLookup, SyncLookupStoresTheAnswerAndItsFileRecord)
{
    const TChessboard board = ProblemBoard(kSevenMen);
    EXPECT_EQ(LiChessLookupSync(board), 0);
    EXPECT_EQ(TTablebaseTestServer::GetRequestCount(), 1);
    const auto entry = FindTablebaseCacheEntry(board);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->Result, 1);
    EXPECT_EQ(entry->Dtm, 21);
    ASSERT_EQ(entry->MoveCount, 4);

    // The same position again: nothing is sent.
    EXPECT_EQ(LiChessLookupSync(board), 0);
    EXPECT_EQ(TTablebaseTestServer::GetRequestCount(), 1);

    // A restart: the cache is empty, the problem's file brings the answer back without a request.
    ClearTablebaseCache();
    EXPECT_FALSE(FindTablebaseCacheEntry(board));
    ASSERT_TRUE(LoadTablebaseCacheFile(TTablebaseMessageOwner::None, m_Start, true));
    const auto reloaded = FindTablebaseCacheEntry(board);
    ASSERT_TRUE(reloaded);
    EXPECT_EQ(reloaded->MoveCount, 4);
    EXPECT_EQ(reloaded->Moves[0].From, 3);
    EXPECT_EQ(LiChessLookupSync(board), 0);
    EXPECT_EQ(TTablebaseTestServer::GetRequestCount(), 1);
}

TEST_F(TablebaseLookup, GateAndMaterial)
{
    // Eight men: nothing is asked by either starter.
    const TChessboard eight = ProblemBoard("6k1/5rpp/8/8/8/8/P7/1K1Q3R");
    EXPECT_EQ(LiChessLookupSync(eight), 0);
    EXPECT_EQ(StartLiChessLookupAsync(eight, nullptr), kLookupNotApplicable);

    // Off for the program but on for the problem: the starters pass, the body sends nothing.
    EngineSettings.LichessLevels = -1;
    m_Problem.FileLichessLevels = 2;
    TCallbackLog log;
    const TChessboard board = ProblemBoard(kSevenMen);
    EXPECT_EQ(StartLiChessLookupAsync(board, log.Callback()), kLookupStarted);
    log.WaitFor(1);
    EXPECT_EQ(log.Calls[0].second, kLookupNothingNew);
    EXPECT_EQ(LiChessLookupSync(board), 0);

    // Off for both: the starters stop at the gate.
    m_Problem.FileLichessLevels = -1;
    EXPECT_EQ(StartLiChessLookupAsync(ProblemBoard(kSevenMen), log.Callback()), kLookupNotApplicable);
    EXPECT_TRUE(WaitForTablebaseLookupThreads(NoTimeLimit));
    EXPECT_EQ(log.Calls.size(), 1u);
    EXPECT_EQ(TTablebaseTestServer::GetRequestCount(), 0);
    EXPECT_FALSE(FindTablebaseCacheEntry(board));

    // 0 levels: look-ups on.
    EngineSettings.LichessLevels = 0;
    EXPECT_EQ(LiChessLookupSync(ProblemBoard(kSevenMen)), 0);
    EXPECT_EQ(TTablebaseTestServer::GetRequestCount(), 1);
}

TEST_F(TablebaseLookup, BackgroundLookupCallsBackOnce)
{
    TCallbackLog log;
    const TChessboard board = ProblemBoard(kSevenMen, false);
    ASSERT_EQ(StartLiChessLookupAsync(board, log.Callback()), kLookupStarted);
    log.WaitFor(1);
    EXPECT_EQ(log.Calls[0].first, "6k1/5rp1/8/8/8/8/P7/1K1Q3R_b_-_-_0_64");
    EXPECT_EQ(log.Calls[0].second, kLookupAnswered);
    const auto entry = FindTablebaseCacheEntry(board);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->Result, -1);

    ASSERT_EQ(StartLiChessLookupAsync(board, log.Callback()), kLookupStarted);
    log.WaitFor(2);
    EXPECT_EQ(log.Calls[1].second, kLookupAlreadyKnown);
    EXPECT_TRUE(WaitForTablebaseLookupThreads(NoTimeLimit));
    EXPECT_EQ(log.Calls.size(), 2u);
    EXPECT_EQ(TTablebaseTestServer::GetRequestCount(), 1);
}

TEST_F(TablebaseLookup, PendingPositionIsNotAskedTwice)
{
    // The server holds the answer back until the test lets it go, so the slot stays held for longer than the
    // engine waits for it (30 sleeps of 50 ms) however slow the machine is; the answer then fails.
    TTablebaseTestServer::SetMode("hold");
    EngineSettings.Tablebase.Limits.TotalTimeoutMs = 600000;
    TCallbackLog log;
    const TChessboard board = ProblemBoard(kSevenMen);
    ASSERT_EQ(StartLiChessLookupAsync(board, log.Callback()), kLookupStarted);
    // The request is on its way (on a loaded machine the background thread may take a while to send it).
    while (TTablebaseTestServer::GetRequestCount() == 0) SleepMilliseconds(10);
    ASSERT_EQ(TTablebaseTestServer::GetRequestCount(), 1);
    EXPECT_EQ(LiChessLookupSync(board), kLookupNoSlot);
    {
        std::lock_guard guard(log.Lock);
        EXPECT_TRUE(log.Calls.empty());
    }
    TTablebaseTestServer::Release();
    log.WaitFor(1);
    EXPECT_EQ(log.Calls[0].second, kLookupNothingNew);
    EXPECT_EQ(TTablebaseTestServer::GetRequestCount(), 1);
    // Failed: still pending, nothing is sent.
    ASSERT_EQ(StartLiChessLookupAsync(board, log.Callback()), kLookupStarted);
    log.WaitFor(2);
    EXPECT_EQ(log.Calls[1].second, kLookupAlreadyKnown);
    EXPECT_EQ(TTablebaseTestServer::GetRequestCount(), 1);
    EXPECT_EQ(FindTablebaseCacheEntry(board)->MoveCount, -1);
}

// A long run of few men asks about its start position and waits for the answer: the answer ends the wait, and a
// wait that ended without it leaves nothing behind for the late answer to count down.
TEST_F(TablebaseLookup, StartPositionRunWaitsForItsOwnAnswer)
{
    ProblemBoard(kSevenMen);
    m_Problem.Plies = 17;
    m_Problem.OptionFlags |= PO_NOGLOBREG;
    ASSERT_TRUE(StartPositionLookupApplies(m_Problem));

    // The server holds the answer back: the run stops waiting after its limit and goes on.
    TTablebaseTestServer::SetMode("hold");
    EngineSettings.Tablebase.Limits.TotalTimeoutMs = 600000;
    LookUpStartPositionInTablebase(m_Problem, 300);
    EXPECT_EQ(m_Problem.PendingRequests.load(), 1);
    while (TTablebaseTestServer::GetRequestCount() == 0) SleepMilliseconds(10);
    TTablebaseTestServer::Release();
    EXPECT_TRUE(WaitForTablebaseLookupThreads(NoTimeLimit));
    // The late answer found no run waiting for it.
    EXPECT_EQ(m_Problem.PendingRequests.load(), 1);

    // The next run's answer comes: its wait ends with it, however long the limit.
    ClearTablebaseCache();
    TTablebaseTestServer::SetMode("normal");
    LookUpStartPositionInTablebase(m_Problem, NoTimeLimit);
    EXPECT_EQ(m_Problem.PendingRequests.load(), 1);
    ASSERT_TRUE(FindTablebaseCacheEntry(*m_Problem.StartBoard));
    EXPECT_EQ(FindTablebaseCacheEntry(*m_Problem.StartBoard)->MoveCount, 4);

    // An answer for a position no run waits for counts nothing down.
    OnStartPositionLookupAnswered("6k1/5rp1/8/8/8/8/P7/1K1Q3R_w_-_-_0_64");
    EXPECT_EQ(m_Problem.PendingRequests.load(), 1);
}

// A failed request or a refused answer leaves the position pending: it reads as not answered, is not asked again
// however long ago it failed, and is asked once more only after the cache was emptied.
TEST_F(TablebaseLookup, RejectedPositionIsNotAskedAgainUntilTheCacheIsCleared)
{
    const TChessboard board = ProblemBoard(kSevenMen);
    const std::string fileName = GetTablebaseCacheFileName(m_Start);
    for (const char* mode : {"status500", "garbage", "truncated", "manymoves"}) {
        ClearTablebaseCache();
        TTablebaseTestServer::SetMode(mode);
        EXPECT_EQ(LiChessLookupSync(board), 0) << mode;
        EXPECT_EQ(TTablebaseTestServer::GetRequestCount(), 1) << mode;
        const auto entry = FindTablebaseCacheEntry(board);
        ASSERT_TRUE(entry) << mode;
        EXPECT_EQ(entry->MoveCount, -1) << mode;
        EXPECT_FALSE(DoesFileExist(fileName)) << mode;

        // The service answers again: the position stays pending and nothing is sent.
        TTablebaseTestServer::SetMode("normal");
        TCallbackLog log;
        ASSERT_EQ(StartLiChessLookupAsync(board, log.Callback()), kLookupStarted) << mode;
        log.WaitFor(1);
        EXPECT_EQ(log.Calls[0].second, kLookupAlreadyKnown) << mode;
        EXPECT_EQ(LiChessLookupSync(board), 0) << mode;
        EXPECT_EQ(TTablebaseTestServer::GetRequestCount(), 0) << mode;
        EXPECT_EQ(FindTablebaseCacheEntry(board)->MoveCount, -1) << mode;
        EXPECT_TRUE(WaitForTablebaseLookupThreads(NoTimeLimit));
    }
    ClearTablebaseCache();
    EXPECT_EQ(LiChessLookupSync(board), 0);
    EXPECT_EQ(TTablebaseTestServer::GetRequestCount(), 1);
    EXPECT_EQ(FindTablebaseCacheEntry(board)->MoveCount, 4);
    EXPECT_TRUE(DoesFileExist(fileName));
}

// The callback runs while the look-up still holds the request slot; the slot is free once the body returns.
TEST_F(TablebaseLookup, CallbackRunsBeforeTheSlotIsReleased)
{
    struct TCase {
        const char* what;
        int levels;
        int code;
        int32_t slotsDuringCallback;
    } cases[] = {
        {"answered", 1, kLookupAnswered, 1},
        {"already known", 1, kLookupAlreadyKnown, 1},
        {"switched off: released first", -1, kLookupNothingNew, 0},
    };
    const TChessboard board = ProblemBoard(kSevenMen);
    for (const TCase& c : cases) {
        EngineSettings.LichessLevels = (int16_t)c.levels;
        int seenCode = -1;
        int32_t seenSlots = -1;
        ASSERT_TRUE(TablebaseRequestsInFlight.exchange(1) == 0) << c.what;  // what a starter claims
        const TLiChessLookupCallback callback = [&](const std::string&, int k) {
            seenCode = k;
            seenSlots = TablebaseRequestsInFlight.load();
        };
        const int code = LiChessLookupThread(GetLiChessClient(), MakeTablebaseKey(board), "", callback);
        EXPECT_EQ(code, c.code) << c.what;
        EXPECT_EQ(seenCode, c.code) << c.what;
        EXPECT_EQ(seenSlots, c.slotsDuringCallback) << c.what;
        EXPECT_EQ(TablebaseRequestsInFlight.load(), 0) << c.what;
    }
}

// A position the cache knows ends the look-up under the cache's lock: the callback hears of it while a reader of
// the cache waits.
TEST_F(TablebaseLookup, KnownPositionCallsBackUnderTheCacheLock)
{
    const TChessboard board = ProblemBoard(kSevenMen);
    const std::string key = MakeTablebaseKey(board);
    ASSERT_TRUE(GetTablebaseCache().ClaimForRequest(key));
    bool readerWaited = false;
    std::future<size_t> reader;
    ASSERT_TRUE(TablebaseRequestsInFlight.exchange(1) == 0);
    const int code = LiChessLookupThread(GetLiChessClient(), key, "", [&](const std::string&, int) {
        reader = std::async(std::launch::async, [] { return GetTablebaseCache().GetSize(); });
        readerWaited = reader.wait_for(std::chrono::milliseconds(50)) == std::future_status::timeout;
    });
    EXPECT_EQ(code, kLookupAlreadyKnown);
    EXPECT_TRUE(readerWaited) << "the reader finished while the callback ran";
    EXPECT_EQ(reader.get(), 1u);
    EXPECT_EQ(TablebaseRequestsInFlight.load(), 0);
    EXPECT_EQ(TTablebaseTestServer::GetRequestCount(), 0);
}

// A search's look-up of a stopped solve waits no longer for the slot, and nothing is asked; a solve that runs
// waits the 30 sleeps of 50 ms (a little less on a coarse clock). The window's look-ups of the shown position
// wait the whole time even when the shown problem's solve state reads "stopped" (as it does after a stopped
// solve, until the next one begins). How soon the stopped look-up ends is for the benchmarks to show: under Wine
// on a loaded machine even a look-up that never sleeps can take seconds.
TEST_F(TablebaseLookup, AStoppedSolveAsksNothingAndARunningOneWaitsForTheSlot)
{
    struct TCase {
        const char* what;
        bool stopped;
        bool window;  // the window's background look-up, else the search's synchronous one
        uint64_t atLeastMs, belowMs;
    } cases[] = {
        {"running", false, false, 1200, 600000},
        {"stopped", true, false, 0, 600000},
        {"window, running", false, true, 1200, 600000},
        {"window, stopped", true, true, 1200, 600000},
    };
    for (const TCase& c : cases) {
        const TChessboard board = ProblemBoard(kSevenMen);
        if (c.stopped) m_Problem.SolveState.RequestStop();
        else m_Problem.SolveState.BeginSolve();
        ASSERT_TRUE(TablebaseRequestsInFlight.exchange(1) == 0) << c.what;  // a request of someone else
        TCallbackLog log;
        const uint64_t start = GetTickCountMs();
        const int8_t result = c.window ? StartLiChessLookupAsync(board, log.Callback(), TSlotWait::Whole) : LiChessLookupSync(board);
        EXPECT_EQ(result, kLookupNoSlot) << c.what;
        const uint64_t took = GetTickCountMs() - start;
        TablebaseRequestsInFlight.store(0);
        EXPECT_GE(took, c.atLeastMs) << c.what;
        EXPECT_LT(took, c.belowMs) << c.what;
        EXPECT_TRUE(log.Calls.empty()) << c.what;
        EXPECT_EQ(TTablebaseTestServer::GetRequestCount(), 0) << c.what;
    }
}

TEST_F(TablebaseLookup, FailedThreadStartIsReported)
{
    const TTablebaseThreadStarter previous = SetTablebaseThreadStarter([](std::function<void()>) { return false; });
    TCallbackLog log;
    EXPECT_EQ(StartLiChessLookupAsync(ProblemBoard(kSevenMen), log.Callback()), kLookupThreadFailed);
    SetTablebaseThreadStarter(previous);
    EXPECT_EQ(TablebaseRequestsInFlight.load(), 0);
    {
        std::lock_guard guard(log.Lock);
        EXPECT_TRUE(log.Calls.empty());
    }
    EXPECT_EQ(TTablebaseTestServer::GetRequestCount(), 0);
    // The slot is free again: the next look-up runs.
    EXPECT_EQ(LiChessLookupSync(ProblemBoard(kSevenMen)), 0);
    EXPECT_EQ(TTablebaseTestServer::GetRequestCount(), 1);
}

TEST_F(TablebaseLookup, SecondInstanceKeepsAnswersInMemoryOnly)
{
    EngineSettings.Tablebase.IsSecondInstance = true;
    const TChessboard board = ProblemBoard(kPawnEnding);
    EXPECT_EQ(LiChessLookupSync(board), 0);
    ASSERT_TRUE(FindTablebaseCacheEntry(board));
    EXPECT_EQ(FindTablebaseCacheEntry(board)->MoveCount, 4);
    EXPECT_FALSE(DoesFileExist(GetTablebaseCacheFileName(m_Start)));
}

TEST_F(TablebaseLookup, ManyThreadsShareOneSlot)
{
    const TChessboard board = ProblemBoard(kPawnEnding);
    std::vector<std::thread> threads;
    std::atomic<int> noSlot{0};
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] {
            if (LiChessLookupSync(board) == kLookupNoSlot) ++noSlot;
            EXPECT_TRUE(FindTablebaseCacheEntry(board));
        });
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(TTablebaseTestServer::GetRequestCount(), 1);
    EXPECT_EQ(noSlot.load(), 0);
}

}  // namespace
