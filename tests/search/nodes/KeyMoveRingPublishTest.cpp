// The key-move ring read while a solve publishes into it: a reader that sees the published count sees every
// move below it (the count is raised with release after the move is written, and read with acquire). The
// ThreadSanitizer stage reports the read of a move that the count does not order after its write.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "problems/ProblemContext.h"
#include "search/searchstate/FoundKeyMoves.h"
#include "search/searchstate/KeyMoveRing.h"
#include "search/boardmeasures/SearchNodeSupport.h"

namespace {

constexpr int Published = 200;

TMove NthMove(int i) { return TMove{(u8)(i % 64), (u8)(i / 64), (u8)(i / 64 == 0 ? 0 : FT_QUEEN), 0}; }

TEST(KeyMoveRingPublish, AReaderSeesEveryMoveBelowThePublishedCount)
{
    TProblemContext problem;
    problem.OptionFlags = 0;
    TKeyMoveRing* ring = AcquireKeyMoveRing();
    ASSERT_NE(ring, nullptr);
    problem.FoundKeyMoveBuffer = ring;

    std::atomic<int> wrongReads{0};
    std::thread reader([&] {
        int seen = 0;
        while (seen < Published) {
            const int n = ring->Count.load(std::memory_order_acquire);
            for (int i = seen; i < n; ++i) {
                const TMove m = NthMove(i);
                if (!IsMoveInShortList(ring, m)) wrongReads.fetch_add(1);
            }
            if (n > seen) seen = n;
            else std::this_thread::yield();
        }
    });
    for (int i = 0; i < Published; ++i) problem.RecordFoundKeyMove(NthMove(i));
    reader.join();

    EXPECT_EQ(wrongReads.load(), 0);
    EXPECT_EQ(ring->Count.load(), Published);
    EXPECT_FALSE(IsMoveInShortList(ring, TMove{63, 63, 0, 0}));
    problem.FoundKeyMoveBuffer = nullptr;
    ReleaseKeyMoveRing(ring);
}

} // namespace
