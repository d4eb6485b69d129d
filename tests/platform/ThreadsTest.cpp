#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <stdexcept>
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
