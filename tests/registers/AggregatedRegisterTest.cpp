// The temporary register as the search sees it: own table, heuristic sub-registers, doubtful results,
// removals, clearing, bucket counts, swapping and the capacity.
#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <vector>

#include "platform/Options.h"
#include "tests/registers/RegisterTestSupport.h"
#include "tests/support/GlobalGuard.h"

namespace {

// The two pairs differ in both numbers, so the tests can also cross them, as {HeurK, ParamsOther},
// to get keys that share only one half.
constexpr u32 HeurK = 4096, ParamsK = 7;
constexpr u32 HeurOther = 1, ParamsOther = 0;

class AggregatedRegisterTest : public ::testing::Test {
protected:
    void SetUp() override { PrepareRegister(Reg); }

    // Gives 0 both for a key without a sub-register and for a sub-register that is empty; a test
    // that must tell the two apart looks at SubRegisters itself.
    u32 SubCount(u32 heur, u32 params)
    {
        const auto it = Reg.SubRegisters.find(TAggregatedTemporaryChessboardRegister::MakeHeuristicsKey(heur, params));
        return it == Reg.SubRegisters.end() ? 0 : it->second->TableCount.load();
    }

    TAggregatedTemporaryChessboardRegister Reg;
    TPosition P = MakePosition(10);
};

TEST(RegisterCapacity, FollowsTheBudget)
{
    TAggregatedTemporaryChessboardRegister reg;
    reg.SetMemoryBudget(1000ull << 20);
    // The figures fit 73 percent of the budget, 1048576000 * 0.73 = 765460480, and one entry for
    // each 96 bytes of it, rounded down: 765460480 / 96 = 7973546.
    EXPECT_EQ(reg.UsableMemory.load(), 765460480u);
    EXPECT_EQ(reg.Capacity.load(), 7973546u);
    // A budget too small for a single entry gives a capacity of 0, not a rounded-up 1.
    reg.SetMemoryBudget(95);
    EXPECT_EQ(reg.Capacity.load(), 0u);

    const TGlobalGuard quota(EngineSettings.TempRegMemoryQuotaMB, 1);
    // Recomputing takes the budget from the option again: the 95 bytes set by hand give way to the
    // quota of 1 MB.
    reg.ComputeCapacity();
    EXPECT_EQ(reg.MemoryBudget.load(), 1u << 20);
}

// A new sub-register takes its memory figures from the options, as every register does when it is built, not
// the budget the temporary register was given: the temporary register's budget bounds all its entries together.
TEST(RegisterCapacity, NewSubRegisterComputesItsOwnCapacity)
{
    const TGlobalGuard quota(EngineSettings.TempRegMemoryQuotaMB, 3);
    TAggregatedTemporaryChessboardRegister reg;
    // The budget of 1 MB differs from the quota of 3 MB on purpose, so the checks below can tell
    // which of the two a sub-register took.
    PrepareRegister(reg, SmallRegisterBucketCount, 1ull << 20);
    const TPosition p = MakePosition(1);
    reg.Add(9, p.data(), HeurK, ParamsK);
    ASSERT_EQ(reg.SubRegisters.size(), 1u);
    // A plain register built under the same quota serves as the yardstick, so the expected
    // capacity need not be written out as a number.
    const TChessboardRegister<bool> plain;
    EXPECT_EQ(plain.MemoryBudget.load(), 3u << 20);
    const auto& sub = *reg.SubRegisters.begin()->second;
    EXPECT_EQ(sub.MemoryBudget.load(), plain.MemoryBudget.load());
    EXPECT_EQ(sub.Capacity.load(), plain.Capacity.load());
    EXPECT_EQ(reg.MemoryBudget.load(), 1u << 20);
}

TEST(RegisterCapacity, ZeroCapacityStoresNothing)
{
    TAggregatedTemporaryChessboardRegister reg;
    PrepareRegister(reg, SmallRegisterBucketCount, 0);
    const TPosition p = MakePosition(1);
    reg.Add(9, p.data(), HeurK, ParamsK);
    // With a capacity of 0 there is no room to be made. Add gives up before it creates a
    // sub-register, so the map stays empty as well.
    EXPECT_FALSE(reg.MakeRoomForEntry());
    EXPECT_EQ(reg.GetElementsCount(), 0u);
    EXPECT_TRUE(reg.SubRegisters.empty());
}

TEST_F(AggregatedRegisterTest, OwnTableFirstThenSubRegisterOfTheBoardsHeuristics)
{
    Reg.InsertEntryInMode(5, P.data(), false, true);
    Reg.Add(9, P.data(), HeurK, ParamsK);
    // The own table knows "no mate within 5" and the sub-register "no mate within 9". Asked 5, the
    // own exact result answers; asked 7, it reaches too short and the sub-register answers, only
    // as doubtful; asked 11 lies beyond both. Other heuristics lead to another key, which has no
    // sub-register.
    EXPECT_EQ(Reg.Find(5, P.data(), HeurK, ParamsK), TR_NO_MATE);
    EXPECT_EQ(Reg.Find(7, P.data(), HeurK, ParamsK), TR_DOUBTFUL);
    EXPECT_EQ(Reg.Find(7, P.data(), HeurOther, ParamsOther), TR_NO_ANSWER);
    EXPECT_EQ(Reg.Find(11, P.data(), HeurK, ParamsK), TR_NO_ANSWER);
    const TChessboard board = MakeBoard(P, 7, HeurK, ParamsK);
    EXPECT_EQ(Reg.Find(7, board, board.Heur, board.HeurParams), TR_DOUBTFUL);
    // The same position counts twice, once in the own table and once in the sub-register.
    EXPECT_EQ(Reg.GetElementsCount(), 2u);
    EXPECT_EQ(Reg.GetDoubtfulElementsCount(), 1u);
}

// What the search gets from an entry whose counts contradict each other in the own table (two exact results
// disagree: nothing is taken from it, a sub-register's doubtful result still is) and from a sub-register
// entry whose first count lies at or below its second (both keep the largest value: its no-mate answers as
// doubtful, and a mate within the plies asked beyond the no-mate count is a heuristic mate in range).
TEST_F(AggregatedRegisterTest, ContradictoryOwnEntryAndOverlappingSubRegisterCounts)
{
    struct TCase {
        const char* Name;
        // The plies stored for the row's position; 0 means that this result is not stored at all.
        u16 OwnMate, OwnNoMate, SubFirst, SubSecond;
        u16 N, Bound;
        // The heuristics of the question only: the sub-register entries of every row are stored
        // under HeurK and ParamsK.
        u32 Heur, Params;
        i8 Find, FindWithinDepths;
        bool HeuristicMateInRange;
    };
    // The rows asked 11 show the range: with a sub mate in 5 and no mate within 9, 11 lies beyond
    // the 9, so no doubtful no-mate is given, and the mate in 5 counts from bound 5 but not from
    // bound 7. Asked 9, the no-mate count still covers the question, so the answer is doubtful and
    // no heuristic mate is reported.
    const TCase cases[] = {
        {"own no mate within 5, sub no mate within 9: asked 5", 0, 5, 0, 9, 5, 3, HeurK, ParamsK, TR_NO_MATE, TR_NO_MATE, false},
        {"own no mate within 5, sub no mate within 9: asked 7", 0, 5, 0, 9, 7, 3, HeurK, ParamsK, TR_DOUBTFUL, TR_DOUBTFUL, false},
        {"the same under other heuristics", 0, 5, 0, 9, 7, 3, HeurOther, ParamsOther, TR_NO_ANSWER, TR_NO_ANSWER, false},
        {"sub mate in 5, no mate within 9: asked 7", 0, 0, 5, 9, 7, 5, HeurK, ParamsK, TR_DOUBTFUL, TR_DOUBTFUL, false},
        {"sub mate in 5, no mate within 9: asked 9", 0, 0, 5, 9, 9, 5, HeurK, ParamsK, TR_DOUBTFUL, TR_DOUBTFUL, false},
        {"sub mate in 5, no mate within 9: asked 11", 0, 0, 5, 9, 11, 5, HeurK, ParamsK, TR_NO_ANSWER, TR_NO_ANSWER, true},
        {"sub mate in 5, no mate within 9: asked 11 from 7", 0, 0, 5, 9, 11, 7, HeurK, ParamsK, TR_NO_ANSWER, TR_NO_ANSWER, false},
        {"sub mate in 11, no mate within 9: asked 11", 0, 0, 11, 9, 11, 5, HeurK, ParamsK, TR_NO_ANSWER, TR_NO_ANSWER, true},
        {"sub mate in 9, no mate within 9: asked 9", 0, 0, 9, 9, 9, 5, HeurK, ParamsK, TR_DOUBTFUL, TR_DOUBTFUL, false},
        {"own mate in 7, no mate within 9: asked 7", 7, 9, 0, 0, 7, 3, HeurK, ParamsK, TR_NO_ANSWER, TR_NO_ANSWER, false},
        {"own mate in 7, no mate within 9: asked 11", 7, 9, 0, 0, 11, 3, 0, 0, TR_NO_ANSWER, TR_NO_ANSWER, false},
        {"own mate in 7, no mate within 9, sub no mate within 9: asked 7", 7, 9, 0, 9, 7, 3, HeurK, ParamsK, TR_DOUBTFUL, TR_DOUBTFUL, false},
        {"own mate in 7, no mate within 5: asked 7", 7, 5, 0, 9, 7, 3, HeurK, ParamsK, TR_MATE, TR_MATE, false},
    };
    // The rows store contradictory results on purpose, so the coherency check is switched off
    // while they run.
    const TGlobalGuard check(EngineSettings.CheckTempRegCoherency, false);
    u32 index = 200;
    for (const TCase& c : cases) {
        // Each row gets a position of its own, since all rows share one register and an entry left
        // by an earlier row would otherwise answer too.
        const TPosition p = MakePosition(index++);
        if (c.OwnNoMate) Reg.InsertEntryInMode(c.OwnNoMate, p.data(), false, true);
        if (c.OwnMate) Reg.InsertEntryInMode(c.OwnMate, p.data(), true, true);
        // Flag 0 fills the first count, the heuristic mate; the plain Add below fills the second,
        // the no-mate count.
        if (c.SubFirst) Reg.AddWithFlag(c.SubFirst, p.data(), HeurK, ParamsK, 0);
        if (c.SubSecond) Reg.Add(c.SubSecond, p.data(), HeurK, ParamsK);
        const TChessboard board = MakeBoard(p, c.N, c.Heur, c.Params);
        EXPECT_EQ(Reg.Find(c.N, p.data(), c.Heur, c.Params), c.Find) << c.Name;
        EXPECT_EQ(Reg.FindWithinDepths(c.N, c.Bound, p.data(), c.Heur, c.Params), c.FindWithinDepths) << c.Name;
        EXPECT_EQ(Reg.HasHeuristicMateInDepthRange(c.N, c.Bound, board, c.Heur, c.Params), c.HeuristicMateInRange) << c.Name;
    }
}

TEST_F(AggregatedRegisterTest, QuickestMate)
{
    Reg.InsertEntryInMode(5, P.data(), true, true);
    // No sub-register exists here, so every answer comes from the own table: a mate in 5 is also a
    // mate for any larger number of plies asked.
    for (u16 n : {5, 7, 9}) EXPECT_EQ(Reg.Find(n, P.data(), 0, 0), TR_MATE) << n;
    // The return value is the length of the stored mate, not the plies asked: 5 for a limit of 9.
    // A limit below the mate gives no answer.
    EXPECT_EQ(Reg.FindQuickestMate(9, P.data(), 0, 0), 5);
    EXPECT_EQ(Reg.FindQuickestMate(5, P.data(), 0, 0), 5);
    EXPECT_EQ(Reg.FindQuickestMate(3, P.data(), 0, 0), TR_NO_ANSWER);
    // The second argument decides here: the mate in 5 lies past a bound of 3 and is reported as a
    // longer mate, while with a bound of 5 it does not lie past it and nothing is reported.
    EXPECT_EQ(Reg.FindWithinDepths(3, 3, P.data(), 0, 0), TR_LONGER_MATE);
    EXPECT_EQ(Reg.FindWithinDepths(3, 5, P.data(), 0, 0), TR_NO_ANSWER);
}

TEST_F(AggregatedRegisterTest, AddDoubtfulHoldsBackOneRemoval)
{
    for (u32 i = 0; i < 3; ++i) Reg.Add(9, MakePosition(i).data(), HeurK, ParamsK);
    Reg.AddDoubtful(HeurK, ParamsK);
    // The first call only uses up the pending AddDoubtful and leaves the three entries in place;
    // the second finds nothing pending and removes them.
    EXPECT_EQ(Reg.RemoveDoubtful(HeurK, ParamsK), 0u);
    EXPECT_EQ(Reg.DoubtfulElementsIn.load(), 3u);
    EXPECT_EQ(Reg.RemoveDoubtful(HeurK, ParamsK), 3u);
    EXPECT_EQ(Reg.DoubtfulElementsIn.load(), 0u);
    EXPECT_EQ(Reg.SubRegisters.size(), 1u) << "the sub-register stays, empty";
    EXPECT_EQ(SubCount(HeurK, ParamsK), 0u);
}

TEST_F(AggregatedRegisterTest, RemoveAllDoubtfulSparesPendingKeysAndKeysWithoutCounter)
{
    Reg.Add(9, MakePosition(1).data(), HeurK, ParamsK);
    Reg.Add(9, MakePosition(2).data(), HeurOther, ParamsOther);
    Reg.Add(9, MakePosition(3).data(), 2, 2);
    Reg.AddDoubtful(HeurK, ParamsK);
    Reg.RemoveDoubtful(HeurK, ParamsK);  // counter back to 0
    Reg.AddDoubtful(HeurOther, ParamsOther);
    // The three keys are in three states: HeurK has a counter that is back at 0, HeurOther has one
    // removal pending, and (2, 2) never had a counter. Only the first loses its entry, which
    // leaves 3 - 1 = 2 doubtful entries.
    EXPECT_EQ(Reg.RemoveAllDoubtful(), 1u);
    EXPECT_EQ(SubCount(HeurK, ParamsK), 0u);
    EXPECT_EQ(SubCount(HeurOther, ParamsOther), 1u);
    EXPECT_EQ(SubCount(2, 2), 1u);
    EXPECT_EQ(Reg.DoubtfulElementsIn.load(), 2u);
}

TEST_F(AggregatedRegisterTest, RemoveNMoversPerTable)
{
    const TPosition own = MakePosition(1), subA = MakePosition(2), subB = MakePosition(3);
    Reg.InsertEntryInMode(3, own.data(), true, false);
    Reg.InsertEntryInMode(1, own.data(), false, false);
    Reg.AddWithFlag(3, subA.data(), HeurK, ParamsK, 0);
    Reg.AddWithFlag(1, subA.data(), HeurK, ParamsK, 1);
    Reg.Add(3, subB.data(), HeurK, ParamsK);
    Reg.InsertEntryInMode(7, P.data(), true, true);
    // The two entries with a mate in 3 go, one from the own table and one from the sub-register.
    // The entry of subB holds 3 as a no-mate count and stays, as does the mate in 7 in the own
    // table.
    EXPECT_EQ(Reg.RemoveNMovers(3), 2u);
    EXPECT_EQ(Reg.TableCount.load(), 1u);
    EXPECT_EQ(Reg.DoubtfulElementsIn.load(), 1u);
    EXPECT_EQ(Reg.Find(3, subB.data(), HeurK, ParamsK), TR_DOUBTFUL);
    EXPECT_EQ(Reg.Find(3, own.data(), 0, 0), TR_NO_ANSWER);
}

TEST_F(AggregatedRegisterTest, ClearModes)
{
    Reg.InsertEntryInMode(5, P.data(), true, true);
    Reg.Add(9, P.data(), HeurK, ParamsK);
    // Mode 1 empties the own table but keeps its buckets and the sub-registers. Asked 7, the own
    // mate in 5 would have answered before; now the doubtful result behind it shows.
    Reg.Clear(1, true);
    EXPECT_EQ(Reg.TableCount.load(), 0u);
    EXPECT_TRUE(Reg.Table.HasBuckets());
    EXPECT_EQ(Reg.SubRegisters.size(), 1u);
    EXPECT_EQ(Reg.Find(7, P.data(), HeurK, ParamsK), TR_DOUBTFUL);

    // Mode -1 drops the sub-registers themselves, not just their entries, and the total of
    // doubtful entries must follow.
    Reg.Clear(-1, true);
    EXPECT_TRUE(Reg.SubRegisters.empty());
    EXPECT_EQ(Reg.DoubtfulElementsIn.load(), 0u);

    // Mode 0 also gives up the buckets, so an insertion is refused, not fatal, until
    // SetBucketCount provides new ones.
    Reg.Clear(0, true);
    EXPECT_FALSE(Reg.Table.HasBuckets());
    EXPECT_FALSE(Reg.InsertEntryInMode(5, P.data(), true, true)) << "no buckets until the next SetBucketCount";
    Reg.SetBucketCount(SmallRegisterBucketCount, true);
    EXPECT_TRUE(Reg.InsertEntryInMode(5, P.data(), true, true));
}

TEST_F(AggregatedRegisterTest, ShortDoubtfulResultsWhenShortEntriesAreOff)
{
    Reg.bStoreShortEntries.store(0);
    // With the switch off, Add turns a result of 3 plies away before a sub-register is made for
    // it, while AddWithFlag below gets past the switch of the temporary register.
    Reg.Add(3, P.data(), HeurK, ParamsK);
    EXPECT_TRUE(Reg.SubRegisters.empty());
    Reg.AddWithFlag(3, P.data(), HeurK, ParamsK, 0);
    EXPECT_EQ(SubCount(HeurK, ParamsK), 1u);
    // The sub-register has a switch of its own, and this is the one AddWithFlag obeys. The new
    // position matters: if it were stored, the count would rise to 2.
    Reg.SubRegisters.begin()->second->bStoreShortEntries.store(0);
    Reg.AddWithFlag(3, MakePosition(99).data(), HeurK, ParamsK, 0);
    EXPECT_EQ(SubCount(HeurK, ParamsK), 1u);
}

TEST_F(AggregatedRegisterTest, SetBucketCountKeepsOrDropsEntries)
{
    Reg.InsertEntryInMode(5, P.data(), true, true);
    Reg.Add(9, P.data(), HeurK, ParamsK);
    // The flag keeps entries only while the bucket count stays the same. With false they go even
    // then, and the change to the large count further down drops them despite true.
    Reg.SetBucketCount(SmallRegisterBucketCount, true);
    EXPECT_EQ(Reg.GetElementsCount(), 2u);
    Reg.SetBucketCount(SmallRegisterBucketCount, false);
    EXPECT_EQ(Reg.GetElementsCount(), 0u);
    Reg.InsertEntryInMode(5, P.data(), true, true);
    Reg.Add(9, P.data(), HeurK, ParamsK);
    Reg.SetBucketCount(LargeRegisterBucketCount, true);
    EXPECT_EQ(Reg.GetElementsCount(), 0u);
    EXPECT_EQ(Reg.Table.GetBucketCount(), LargeRegisterBucketCount);
    // The sub-register outlives the change and is resized together with the own table.
    EXPECT_EQ(Reg.SubRegisters.begin()->second->Table.GetBucketCount(), LargeRegisterBucketCount);
}

TEST_F(AggregatedRegisterTest, SwapHandsOverEntriesAndSubRegisters)
{
    Reg.InsertEntryInMode(5, P.data(), true, true);
    Reg.Add(9, P.data(), HeurK, ParamsK);
    TAggregatedTemporaryChessboardRegister local;
    PrepareRegister(local, 16384);
    local.Swap(Reg);
    EXPECT_EQ(Reg.GetElementsCount(), 0u);
    // Asked 7, the own mate in 5 answers first; asked 3, that mate is too long, and the
    // sub-register's no mate within 9 gives the doubtful answer. Both tables have thus changed
    // hands.
    EXPECT_EQ(local.Find(7, P.data(), HeurK, ParamsK), TR_MATE);
    EXPECT_EQ(local.Find(3, P.data(), HeurK, ParamsK), TR_DOUBTFUL);
    ASSERT_EQ(local.SubRegisters.size(), 1u);
    // The owner must be set anew on a swap, because a sub-register counts its new entries at its
    // owner.
    EXPECT_EQ(local.SubRegisters.begin()->second->Owner, &local);
    // New doubtful entries of the handed-over sub-register are counted by its new holder.
    local.Add(9, MakePosition(77).data(), HeurK, ParamsK);
    EXPECT_EQ(local.DoubtfulElementsIn.load(), 2u);
    EXPECT_EQ(Reg.DoubtfulElementsIn.load(), 0u);
    Reg.Swap(local);
    // One own entry and two doubtful ones, the second added while the other register held them.
    EXPECT_EQ(Reg.GetElementsCount(), 3u);
    EXPECT_EQ(Reg.SubRegisters.begin()->second->Owner, &Reg);
}

// Every look-up of a thread reuses the sub-register it found last for the same key while the map stays as it
// was: over random runs of additions, clears, bucket changes and exchanges of two registers, each answer stays
// the one the map itself gives for the key (a sub-register of the key with the position's no-mate count, or
// none), looked up in both registers after every step, for every key and position, in an order that changes.
TEST(SubRegisterLookUp, AnswersAsTheMapAfterEveryChange)
{
    // Several keys share one half with another, so a remembered sub-register matched by heuristics
    // or parameters alone would give wrong answers.
    const struct {
        u32 Heur, Params;
    } keys[] = {{HeurK, ParamsK}, {HeurOther, ParamsOther}, {HeurK, ParamsOther}, {HeurOther, ParamsK}, {0, 0}};
    std::vector<TPosition> positions;
    for (u32 i = 0; i < 6; ++i) positions.push_back(MakePosition(100 + i));
    // Both registers come to hold the same keys, so the remembered sub-register must also be tied
    // to its register.
    TAggregatedTemporaryChessboardRegister regs[2];
    for (auto& reg : regs) PrepareRegister(reg);
    // The fixed seed makes a failing step repeatable.
    std::mt19937 random(1);
    // Goes to the map directly and so past anything remembered. Only Add stores entries in this
    // test, so the own tables stay empty and doubtful or no answer are the only outcomes.
    const auto expected = [&](const TAggregatedTemporaryChessboardRegister& reg, u16 n, const TPosition& p, u32 heur, u32 params) -> i8 {
        const auto it = reg.SubRegisters.find(TAggregatedTemporaryChessboardRegister::MakeHeuristicsKey(heur, params));
        if (it == reg.SubRegisters.end()) return TR_NO_ANSWER;
        return it->second->FindNoMate(n, p.data(), ChessboardHash(p.data())) == 0 ? TR_DOUBTFUL : TR_NO_ANSWER;
    };
    int doubtful = 0;
    for (int step = 0; step < 400; ++step) {
        TAggregatedTemporaryChessboardRegister& reg = regs[random() % 2];
        const auto& key = keys[random() % std::size(keys)];
        const TPosition& first = positions[random() % positions.size()];
        // The thread's last look-up, the one it remembers, is of the key and register the step changes.
        ASSERT_EQ(reg.Find(7, first.data(), key.Heur, key.Params), expected(reg, 7, first, key.Heur, key.Params)) << "step " << step;
        switch (random() % 8) {
        case 0: reg.Clear(-1, true); break;
        case 1: reg.Clear(0, true); break;
        // The reference reg stays with its place in the array, so after the swap the same question
        // must be answered from the other register's former sub-registers.
        case 2: regs[0].Swap(regs[1]); break;
        case 3: reg.SetBucketCount(random() % 2 ? SmallRegisterBucketCount : 1024, random() % 2 != 0); break;
        // Half of the draws add an entry. Its no-mate count is 5, 7, 9 or 11, and against the 7
        // plies asked only the 5 falls short.
        default: reg.Add((u16)(5 + 2 * (random() % 4)), positions[random() % positions.size()].data(), key.Heur, key.Params); break;
        }
        // The same question again with no other look-up in between: a sub-register remembered from
        // before the change would be used right here.
        ASSERT_EQ(reg.Find(7, first.data(), key.Heur, key.Params), expected(reg, 7, first, key.Heur, key.Params)) << "step " << step;
        for (int round = 0; round < 2; ++round)
            for (size_t k = 0; k < std::size(keys); ++k) {
                // The start moves with step and round: at step 3 the first round asks keys 3, 4,
                // 0, 1, 2 and the second 4, 0, 1, 2, 3.
                const auto& asked = keys[(k + step + round) % std::size(keys)];
                for (const auto& r : regs)
                    for (const TPosition& p : positions) {
                        const i8 answer = r.Find(7, p.data(), asked.Heur, asked.Params);
                        ASSERT_EQ(answer, expected(r, 7, p, asked.Heur, asked.Params)) << "step " << step;
                        doubtful += answer == TR_DOUBTFUL;
                    }
            }
    }
    // Keeps the comparison from passing on empty registers: of the 400 * 2 * 5 * 2 * 6 = 48000
    // look-ups counted, more than 1000 must have found an entry.
    EXPECT_GT(doubtful, 1000);
}

} // namespace
