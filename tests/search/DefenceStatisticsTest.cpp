// The statistics guard of the best-defence analysis: what it records when it goes out of scope, what a
// discarded guard and a unique list leave out, and the 32-bit millisecond difference across a wrap.
#include <gtest/gtest.h>

#include "platform/System.h"
#include "problems/ProblemContext.h"
#include "search/searchstate/DefenceStatistics.h"

namespace {

TEST(DefenceStatistics, GuardRecordsNodesOfTheReplyUnlessDiscardedOrKnown)
{
    TProblemContext problem;
    TDefenceResultList list;
    list.bUnique = 1;
    const TMove reply{52, 44, 0, 9};
    {
        TFirstMoveStatsGuardPtr guard = MakeFirstMoveStatsGuard(reply, problem, list);
        ASSERT_TRUE(guard);
        guard->Flag = 3;
        problem.DefenceNodeCounter.fetch_add(1234);
    }
    ASSERT_EQ(list.Results.size(), 1u);
    EXPECT_EQ(list.Results[0].Count, 1234);
    EXPECT_EQ(list.Results[0].Flag, 3);
    EXPECT_EQ(list.Results[0].Move & 0xFFFF, 52u | (44u << 8));
    {
        // The same reply again (another sort key): the list keeps its first record.
        TFirstMoveStatsGuardPtr again = MakeFirstMoveStatsGuard(TMove{52, 44, 0, 1}, problem, list);
        problem.DefenceNodeCounter.fetch_add(5);
    }
    {
        TFirstMoveStatsGuardPtr discarded = MakeFirstMoveStatsGuard(TMove{51, 43, 0, 0}, problem, list);
        discarded->Discard = 1;
    }
    EXPECT_EQ(list.Results.size(), 1u);
    list.bUnique = 0;
    { TFirstMoveStatsGuardPtr twice = MakeFirstMoveStatsGuard(reply, problem, list); }
    EXPECT_EQ(list.Results.size(), 2u);
    RecordFirstMoveStats(nullptr);
}

// The milliseconds are the 32-bit difference of the tick counts: a start 20 ms back gives about 20 ms,
// also when the low 32 bits of the tick count wrapped in between.
TEST(DefenceStatistics, MillisecondsAreTheDifferenceOf32BitTicks)
{
    TProblemContext problem;
    TDefenceResultList list;
    TFirstMoveStatsGuardPtr guard = MakeFirstMoveStatsGuard(TMove{1, 2, 0, 0}, problem, list);
    guard->StartTime -= 20;
    guard.reset();
    ASSERT_EQ(list.Results.size(), 1u);
    EXPECT_GE(list.Results[0].Value, 20u);
    EXPECT_LT(list.Results[0].Value, 20u + 60000u);
}

} // namespace
