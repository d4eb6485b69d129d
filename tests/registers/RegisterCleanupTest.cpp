// Clean-up of a full temporary register under a small quota, and the register information log.
#include <gtest/gtest.h>

#include "platform/Options.h"
#include "tests/registers/RegisterTestSupport.h"
#include "tests/support/GlobalGuard.h"

namespace {

// Fills a temporary register under quotas of 50 to 20000 entries, runs its clean-up and checks
// which results survive, which switches change and what the text log says. The helpers write the
// quota and the last clean-up tick straight into the register, then call the clean-up by hand; the
// first test reaches it through MakeRoomForEntry. TableCount covers the register's own results,
// DoubtfulElementsIn those filed under a key pair, and GetElementsCount returns their sum.
constexpr u32 HeurK = 8, ParamsK = 3;

class RegisterCleanupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PrepareRegister(Reg);
        EngineSettings.RegisterInfoLog = false;
    }
    void TearDown() override { EngineSettings.RegisterInfoLog = false; }

    void SetCapacity(u32 capacity) { Reg.Capacity.store(capacity); }
    // Entries with count n as the search makes them: room first, then the insertion.
    void Fill(u32 first, u32 count, u16 n, bool isMate)
    {
        for (u32 i = first; i < first + count; ++i) {
            // A failed ASSERT leaves Fill but not the calling test, which runs on with fewer
            // entries. No clean-up is due while filling up to the quota: entry 100 of 100 still
            // finds 99 in the table.
            ASSERT_TRUE(Reg.MakeRoomForEntry());
            Reg.InsertEntryInMode(n, MakePosition(i).data(), isMate, true);
        }
    }
    void Cleanup(u8 soft)
    {
        Reg.LastCleanupTick = 0;  // no spacing from an earlier clean-up
        EmptySomeDataWhenRegisterFull(Reg, soft);
    }
    bool Has(u32 index, u16 n) { return Reg.Find(n, MakePosition(index).data(), 0, 0) != TR_NO_ANSWER; }

    TScratchFolder Folder;
    TAggregatedTemporaryChessboardRegister Reg;
};

TEST_F(RegisterCleanupTest, FullRegisterDropsShortestResultsFirst)
{
    SetCapacity(1000);
    Fill(0, 500, 3, true);
    Fill(500, 300, 5, false);
    Fill(800, 200, 9, true);
    EXPECT_EQ(Reg.GetElementsCount(), 1000u);
    Reg.LastCleanupTick = 0;
    // With 1000 of 1000 places taken, this call runs the clean-up. It goes on past the 500 3-ply
    // results to the 300 5-ply ones, which leaves 200, or 201 after the insertion below.
    ASSERT_TRUE(Reg.MakeRoomForEntry());
    Reg.InsertEntryInMode(11, MakePosition(1000).data(), true, true);
    EXPECT_EQ(Reg.GetElementsCount(), 201u);
    EXPECT_FALSE(Has(0, 3));
    EXPECT_FALSE(Has(600, 5));
    EXPECT_TRUE(Has(900, 9));
    EXPECT_TRUE(Has(1000, 11));
    EXPECT_EQ(Reg.bStoreShortEntries.load(), 1) << "500 short results were a third of the capacity or more";
}

TEST_F(RegisterCleanupTest, NextCleanupWithin16MsReturnsAtOnce)
{
    SetCapacity(100);
    Fill(0, 100, 5, true);
    Cleanup(0);
    EXPECT_LT(Reg.GetElementsCount(), 100u);
    Fill(200, 50, 5, true);
    const u32 before = Reg.GetElementsCount();
    // Called directly because Cleanup() zeroes LastCleanupTick, which would lift the spacing under
    // test.
    EmptySomeDataWhenRegisterFull(Reg, 0);  // right after the first one ended
    EXPECT_EQ(Reg.GetElementsCount(), before);
}

TEST_F(RegisterCleanupTest, SoftModeLeavesARoomyRegisterAlone)
{
    SetCapacity(1000);
    Fill(0, 700, 5, true);
    // 300 of 1000 places are free, room enough for soft mode to drop nothing.
    Cleanup(1);
    EXPECT_EQ(Reg.GetElementsCount(), 700u);
}

TEST_F(RegisterCleanupTest, DoubtfulResultsGoFirstInHardModeShortOnesTooInSoftMode)
{
    SetCapacity(20000);
    for (u32 i = 0; i < 5000; ++i) Reg.Add(9, MakePosition(i).data(), HeurK, ParamsK);
    Reg.AddDoubtful(HeurK, ParamsK);
    // Releasing the key deletes nothing by itself: the 5000 entries still count towards the 20000
    // asserted below, until a clean-up takes them.
    Reg.RemoveDoubtful(HeurK, ParamsK);  // no pass holds the key any more
    Fill(10000, 15000, 3, true);
    ASSERT_EQ(Reg.GetElementsCount(), 20000u);
    Cleanup(0);
    EXPECT_EQ(Reg.DoubtfulElementsIn.load(), 0u);
    EXPECT_EQ(Reg.TableCount.load(), 15000u) << "hard mode keeps every 3-ply result after 5000 doubtful ones";

    for (u32 i = 0; i < 5000; ++i) Reg.Add(9, MakePosition(i).data(), HeurK, ParamsK);
    Cleanup(1);
    EXPECT_EQ(Reg.DoubtfulElementsIn.load(), 0u);
    EXPECT_EQ(Reg.TableCount.load(), 0u) << "5000 is too few for soft mode: the 3-ply results go too";
}

// Doubtful entries counted on top of a full table: no free room at all, so even soft mode cleans up.
TEST_F(RegisterCleanupTest, CountAboveCapacityHasNoFreeRoom)
{
    SetCapacity(100);
    Reg.AddDoubtful(HeurK, ParamsK);  // a pass still needs these
    for (u32 i = 0; i < 20; ++i) Reg.Add(9, MakePosition(500 + i).data(), HeurK, ParamsK);
    Fill(0, 100, 5, true);  // the search's protocol weighs the table's own count only
    // Free room must count as zero here: in u32 arithmetic 100 - 120 wraps to 4294967276 and would
    // pass for a roomy register.
    ASSERT_EQ(Reg.GetElementsCount(), 120u);
    Cleanup(1);
    EXPECT_EQ(Reg.TableCount.load(), 0u);
    EXPECT_EQ(Reg.DoubtfulElementsIn.load(), 20u);
}

TEST_F(RegisterCleanupTest, FewShortResultsSwitchShortEntriesOffUntilClear)
{
    SetCapacity(1000);
    // Creates the sub-register whose switch is read below and takes one place, so that 1 + 100 +
    // 899 fills the quota.
    Reg.Add(9, MakePosition(5000).data(), HeurK, ParamsK);
    Fill(0, 100, 3, true);
    Fill(100, 899, 255, true);
    Cleanup(0);
    // 100 short results are under a third of 1000, so the clean-up turns the switch off, in the
    // sub-register as well.
    EXPECT_EQ(Reg.bStoreShortEntries.load(), 0);
    EXPECT_EQ(Reg.SubRegisters.begin()->second->bStoreShortEntries.load(), 0);
    EXPECT_FALSE(Reg.InsertEntryInMode(3, MakePosition(3000).data(), true, true));
    Reg.Clear(0, true);
    Reg.SetBucketCount(SmallRegisterBucketCount, true);
    EXPECT_EQ(Reg.bStoreShortEntries.load(), 1);
    EXPECT_TRUE(Reg.InsertEntryInMode(3, MakePosition(3000).data(), true, true));
}

TEST_F(RegisterCleanupTest, LongResultsOnlyLeaveTheRegisterFullAndLogTheFailure)
{
    const TGlobalGuard restoreRegisterInfoLog(EngineSettings.RegisterInfoLog);
    EngineSettings.RegisterInfoLog = true;
    SetCapacity(50);
    Fill(0, 50, 301, true);
    // Even hard mode keeps results of 301 plies, so no place is freed and MakeRoomForEntry has to
    // answer false.
    Cleanup(0);
    EXPECT_EQ(Reg.GetElementsCount(), 50u);
    EXPECT_FALSE(Reg.MakeRoomForEntry());
    const std::string log = TScratchFolder::ReadText("registerInfo.log");
    EXPECT_NE(log.find("!!!! EmptySomeDataWhenRegisterFull failed., msg params: 0, 0\n"), std::string::npos);
    // The closing line follows a failure too, so it does not prove that room was made.
    EXPECT_NE(log.find("EmptySomeDataWhenRegisterFull complete, msg params: 0, 0\n"), std::string::npos);
}

TEST_F(RegisterCleanupTest, InfoLogLinesAndSwitch)
{
    const TGlobalGuard restoreRegisterInfoLog(EngineSettings.RegisterInfoLog);
    SetCapacity(1000);
    Cleanup(1);
    EXPECT_FALSE(std::filesystem::exists("registerInfo.log")) << "the log is off by default";
    EngineSettings.RegisterInfoLog = true;
    Cleanup(1);
    // Comparing the whole file shows that soft mode on an empty register stops after the counts,
    // without a closing line.
    EXPECT_EQ(TScratchFolder::ReadText("registerInfo.log"),
              "EmptySomeDataWhenRegisterFull started, msg params: 1, 0\n\t\t\tElementsIn= 0, DoubtfulElementsIn=0\n");
    Reg.RemoveDoubtful(HeurK, ParamsK);
    const std::string log = TScratchFolder::ReadText("registerInfo.log");
    EXPECT_NE(log.find("RemoveDoubtful start., msg params: 8, 3\n"), std::string::npos);
    EXPECT_NE(log.find("RemoveDoubtful complete., msg params: 8, 3\n"), std::string::npos);
}

} // namespace
