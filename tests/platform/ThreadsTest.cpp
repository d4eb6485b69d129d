#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/System.h"
#include "platform/Threads.h"

namespace {

// Uses about depth x 64 KB of stack; the result depends on every frame, so none can be optimised away.
[[gnu::noinline]] unsigned UseStack(int depth)
{
    volatile unsigned char frame[64 * 1024];
    std::memset(const_cast<unsigned char*>(frame), depth & 0xFF, sizeof(frame));
    unsigned below = depth > 0 ? UseStack(depth - 1) : 0;
    return below + frame[depth % sizeof(frame)] + frame[sizeof(frame) - 1];
}

} // namespace

TEST(PlatformThread, RunsWithTheRequestedStackSize)
{
    // 24 MB of frames: more than any platform's default thread stack (1 MB on Windows, 8 MB on Linux).
    std::atomic<unsigned> result{0};
    TPlatformThread thread;
    ASSERT_TRUE(thread.Start([&] { result = UseStack(384) + 1; }, 64u << 20, TThreadPriority::BelowNormal));
    ASSERT_TRUE(thread.Join());
    EXPECT_NE(result.load(), 0u);
    EXPECT_FALSE(thread.IsStarted());

    // Small requests are rounded up to what the platform accepts rather than failing.
    std::atomic<bool> bRan{false};
    ASSERT_TRUE(thread.Start([&] { bRan = true; }, 1, TThreadPriority::Normal));
    ASSERT_TRUE(thread.Join());
    EXPECT_TRUE(bRan.load());
}

// A size given as the committed stack is all there at the start: the thread has at least that much stack.
TEST(PlatformThread, ACommittedStackHoldsAtLeastItsSize)
{
    std::atomic<unsigned> result{0};
    TPlatformThread thread;
    ASSERT_TRUE(thread.StartWithCommittedStack([&] { result = UseStack(48) + 1; }, 4u << 20, TThreadPriority::BelowNormal));
    ASSERT_TRUE(thread.Join());
    EXPECT_NE(result.load(), 0u);
}

TEST(PlatformThread, JoinWaitsOnlyAsLongAsAsked)
{
    std::atomic<bool> bRelease{false};
    TPlatformThread thread;
    ASSERT_TRUE(thread.Start([&] {
        while (!bRelease.load())
            SleepMilliseconds(1);
    }));
    EXPECT_FALSE(thread.Start([] {})) << "one thread per object at a time";
    auto before = std::chrono::steady_clock::now();
    EXPECT_FALSE(thread.Join(30));
    EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(25));
    EXPECT_TRUE(thread.IsStarted());
    bRelease = true;
    // A join with a limit succeeds once the thread has ended; it is asked again until then, however long
    // the released thread takes on a busy machine.
    while (!thread.Join(1)) EXPECT_TRUE(thread.IsStarted());
    EXPECT_FALSE(thread.IsStarted());
}

TEST(PlatformThread, ReportsTheIdSeenInsideTheThread)
{
    std::atomic<uint64_t> inside{0};
    TPlatformThread thread;
    ASSERT_TRUE(thread.Start([&] { inside = GetOwnThreadId(); }));
    uint64_t id = thread.GetThreadId();
    ASSERT_TRUE(thread.Join());
    EXPECT_EQ(id, inside.load());
    EXPECT_NE(id, GetOwnThreadId());
    EXPECT_EQ(thread.GetThreadId(), 0u);
}

TEST(PlatformThread, KeepsAnEscapedExceptionForTheOwner)
{
    TPlatformThread thread;
    ASSERT_TRUE(thread.Start([] { throw std::runtime_error("worker failed"); }));
    ASSERT_TRUE(thread.Join());
    std::exception_ptr error = thread.TakeException();
    ASSERT_TRUE(error);
    EXPECT_THROW(std::rethrow_exception(error), std::runtime_error);
    EXPECT_FALSE(thread.TakeException());
}

TEST(PlatformThread, WaitForAllThreadsCollectsEveryPriority)
{
    const TThreadPriority priorities[] = {TThreadPriority::Idle,   TThreadPriority::Lowest,      TThreadPriority::BelowNormal,
                                          TThreadPriority::Normal, TThreadPriority::AboveNormal, TThreadPriority::Highest};
    std::atomic<int> finished{0};
    std::vector<std::unique_ptr<TPlatformThread>> threads;
    std::vector<TPlatformThread*> list;
    for (TThreadPriority priority : priorities) {
        threads.push_back(std::make_unique<TPlatformThread>());
        ASSERT_TRUE(threads.back()->Start([&] { ++finished; }, 1u << 20, priority));
        list.push_back(threads.back().get());
    }
    // Asked again until every thread has ended, however long they take on a busy machine.
    while (!WaitForAllThreads(list.data(), list.size(), 1)) {
    }
    EXPECT_EQ(finished.load(), 6);

    std::atomic<bool> bRelease{false};
    TPlatformThread blocked;
    ASSERT_TRUE(blocked.Start([&] {
        while (!bRelease.load())
            SleepMilliseconds(1);
    }));
    TPlatformThread* const one[] = {&blocked};
    EXPECT_FALSE(WaitForAllThreads(one, 1, 20));
    bRelease = true;
    EXPECT_TRUE(WaitForAllThreads(one, 1));
}

// A wait on many threads names the lowest position of a thread that has returned, and waits only as long as
// asked. The list's entries: 'R' runs until released, 'E' has returned (not joined), 'N' null, 'U' not started.
struct TWaitAnyCase {
    const char* Entries;
    uint32_t TimeoutMs;
    int Expected;
};

const TWaitAnyCase WaitAnyCases[] = {
    {"RER", 0, 1},
    {"REE", kInfiniteWait, 1},
    {"EE", 0, 0},
    {"RR", 20, -1},
    {"R", 0, -1},
    {"NR", 0, -1},
    {"NE", 0, 1},
    {"RNU", 0, 2},
    {"NN", kInfiniteWait, -1},
    {"", kInfiniteWait, -1},
};

class PlatformWaitForAny : public testing::TestWithParam<TWaitAnyCase> {};

TEST_P(PlatformWaitForAny, NamesTheLowestReturnedThread)
{
    const TWaitAnyCase& c = GetParam();
    const size_t count = std::strlen(c.Entries);
    std::atomic<bool> bRelease{false};
    std::vector<std::unique_ptr<TPlatformThread>> threads;
    std::vector<TPlatformThread*> list;
    // The running threads are let go before they are joined, also when a check below ends the test early.
    struct TRelease {
        std::atomic<bool>& Flag;
        ~TRelease() { Flag = true; }
    } release{bRelease};
    for (size_t i = 0; i < count; ++i) {
        const char kind = c.Entries[i];
        threads.push_back(std::make_unique<TPlatformThread>());
        TPlatformThread& thread = *threads.back();
        list.push_back(kind == 'N' ? nullptr : &thread);
        if (kind == 'R') {
            ASSERT_TRUE(thread.Start([&] {
                while (!bRelease.load())
                    SleepMilliseconds(1);
            }));
        } else if (kind == 'E') {
            ASSERT_TRUE(thread.Start([] {}));
            // Waited for alone until it has returned, however long that takes on a busy machine.
            TPlatformThread* const alone[] = {&thread};
            ASSERT_EQ(WaitForAnyThread(alone, 1), 0);
        }
    }
    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(WaitForAnyThread(list.data(), list.size(), c.TimeoutMs), c.Expected);
    if (c.Expected < 0 && c.TimeoutMs != kInfiniteWait)
        EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(c.TimeoutMs * 3 / 4));
    // The named thread is not joined by the wait: its own Join returns at once.
    if (c.Expected >= 0 && c.Entries[c.Expected] == 'E') {
        EXPECT_TRUE(list[(size_t)c.Expected]->IsStarted());
        EXPECT_TRUE(list[(size_t)c.Expected]->Join(0));
    }
    bRelease = true;
    EXPECT_TRUE(WaitForAllThreads(list.data(), list.size()));
}

INSTANTIATE_TEST_SUITE_P(Table, PlatformWaitForAny, testing::ValuesIn(WaitAnyCases),
                         [](const testing::TestParamInfo<TWaitAnyCase>& info) {
                             std::string name = "case" + std::to_string(info.index) + "_";
                             for (const char* p = info.param.Entries; *p; ++p) name += *p;
                             return name;
                         });

// A wait without limit returns as soon as one of the threads ends, named by its position; more threads than
// one wait takes are refused.
TEST(PlatformThread, WaitForAnyThreadWakesOnAThreadsEnd)
{
    std::atomic<bool> bReleaseFirst{false}, bReleaseSecond{false};
    TPlatformThread first, second;
    ASSERT_TRUE(first.Start([&] {
        while (!bReleaseFirst.load())
            SleepMilliseconds(1);
    }));
    ASSERT_TRUE(second.Start([&] {
        while (!bReleaseSecond.load())
            SleepMilliseconds(1);
    }));
    TPlatformThread* const list[] = {&first, &second};
    TPlatformThread releaser;
    ASSERT_TRUE(releaser.Start([&] {
        SleepMilliseconds(20);
        bReleaseSecond = true;
    }));
    EXPECT_EQ(WaitForAnyThread(list, 2), 1);
    EXPECT_TRUE(first.IsStarted());
    bReleaseFirst = true;
    EXPECT_TRUE(WaitForAllThreads(list, 2));
    EXPECT_TRUE(releaser.Join());

    std::vector<TPlatformThread*> many(kMaxWaitThreads + 1, nullptr);
    EXPECT_THROW(WaitForAnyThread(many.data(), many.size(), 0), std::invalid_argument);
    EXPECT_EQ(WaitForAnyThread(many.data(), kMaxWaitThreads, 0), -1);
}

// The wait for every thread answers a time-out while one still runs and 0 once all have returned, joining none
// of them; a list without a started thread is answered at once, and more threads than one wait takes are refused.
TEST(PlatformThread, WaitForEveryThreadAnswersOnlyWhenAllHaveReturned)
{
    std::atomic<bool> bRelease{false};
    TPlatformThread quick, slow;
    ASSERT_TRUE(quick.Start([] {}));
    ASSERT_TRUE(slow.Start([&] {
        while (!bRelease.load())
            SleepMilliseconds(1);
    }));
    TPlatformThread* const list[] = {&quick, nullptr, &slow};
    EXPECT_EQ(WaitForEveryThread(list, 3, 0), kWaitTimedOut);
    EXPECT_EQ(WaitForEveryThread(list, 3, 5), kWaitTimedOut);
    TPlatformThread releaser;
    ASSERT_TRUE(releaser.Start([&] {
        SleepMilliseconds(20);
        bRelease = true;
    }));
    EXPECT_EQ(WaitForEveryThread(list, 3), 0);
    EXPECT_TRUE(quick.IsStarted());
    EXPECT_TRUE(slow.IsStarted());
    EXPECT_TRUE(WaitForAllThreads(list, 3));
    EXPECT_TRUE(releaser.Join());
    TPlatformThread* const none[] = {nullptr, nullptr};
    EXPECT_EQ(WaitForEveryThread(none, 2, 0), 0);
    std::vector<TPlatformThread*> many(kMaxWaitThreads + 1, nullptr);
    EXPECT_THROW(WaitForEveryThread(many.data(), many.size(), 0), std::invalid_argument);
}

// Every detached body runs, one after the other as the lookups of a solve start them (each waited for before
// the next starts), and a body that throws ends only its own thread.
TEST(DetachedThread, EveryStartedBodyRuns)
{
    constexpr int Starts = 300;
    for (int i = 0; i < Starts; ++i) {
        auto ran = std::make_shared<std::atomic<bool>>(false);
        ASSERT_TRUE(StartDetachedThread([ran, i] {
            ran->store(true);
            if (i % 50 == 0) throw std::runtime_error("a failing body");
        }));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!ran->load() && std::chrono::steady_clock::now() < deadline) SleepMilliseconds(1);
        ASSERT_TRUE(ran->load()) << "start " << i << " never ran its body";
    }
    EXPECT_FALSE(StartDetachedThread(nullptr));
}
