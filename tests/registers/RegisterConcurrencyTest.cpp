// Eight search threads on one temporary register: insertions, look-ups, doubtful results and clean-ups
// at once under a small quota. Every answer is checked against the known truth of its position, so a
// lost update or a wrong hit shows as a false mate or no-mate answer; the counts are checked at the end.
// Run it in the sanitizer builds (address and thread sanitizer) to find races.
#include <atomic>
#include <filesystem>
#include <map>
#include <random>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/registers/RegisterTestSupport.h"

namespace {

constexpr u32 PositionCount = 4000;
constexpr int ThreadCount = 8;
constexpr int OperationsPerThread = 6000;

// The true mate length of position i in plies (odd), 0 when White cannot mate within 41 plies.
u16 TrueMate(u32 i) { return i % 4 == 0 ? 0 : (u16)(1 + 2 * (i % 20)); }

u32 CountTable(const TRegisterCombinedMap& table)
{
    u32 n = 0;
    table.ForEachEntry([&](const TChessboardRegisterItem&, TRegisterCounts) { return ++n, true; });
    return n;
}

TEST(RegisterConcurrency, EightThreadsInsertFindAndCleanUp)
{
    TAggregatedTemporaryChessboardRegister reg;
    PrepareRegister(reg, 1024);
    reg.Capacity.store(2500);
    std::vector<TPosition> positions;
    for (u32 i = 0; i < PositionCount; ++i) positions.push_back(MakePosition(i));
    std::atomic<int> wrongAnswers{0};

    auto worker = [&](int threadIndex) {
        std::mt19937 random(1000 + threadIndex);
        for (int op = 0; op < OperationsPerThread; ++op) {
            const u32 i = random() % PositionCount;
            const u16 mate = TrueMate(i);
            const u16 n = (u16)(1 + 2 * (random() % 21));
            const u8* p = positions[i].data();
            const u32 heur = random() % 3, params = 0;
            switch (random() % 16) {
            case 0: case 1: case 2: case 3: case 4:
                if (reg.MakeRoomForEntry()) reg.InsertEntryInMode(n, p, mate != 0 && n >= mate, false);
                break;
            case 5:
                if (mate == 0 || n < mate) reg.Add(n, p, heur, params);
                break;
            case 6:
                reg.AddDoubtful(heur, params);
                break;
            case 7:
                reg.RemoveDoubtful(heur, params);
                break;
            case 8:
                EmptySomeDataWhenRegisterFull(reg, (u8)(random() % 2));
                break;
            case 9:
                if (random() % 8 == 0) reg.RemoveNMovers(5);
                break;
            case 10:
                if (random() % 64 == 0) reg.Clear(-1, true);
                else if (random() % 64 == 0) reg.Clear(1, true);  // the main window's clear during a solve
                break;
            default: {
                const i8 answer = reg.Find(n, p, heur, params);
                const bool wrong = (answer == TR_MATE && (mate == 0 || n < mate)) ||
                                   ((answer == TR_NO_MATE || answer == TR_DOUBTFUL) && mate != 0 && n >= mate);
                if (wrong) ++wrongAnswers;
                const i32 quickest = reg.FindQuickestMate(n, p, heur, params);
                if (quickest >= 1 && (mate == 0 || quickest < mate)) ++wrongAnswers;
                break;
            }
            }
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < ThreadCount; ++t) threads.emplace_back(worker, t);
    for (auto& thread : threads) thread.join();

    EXPECT_EQ(wrongAnswers.load(), 0);
    EXPECT_EQ(reg.TableCount.load(), CountTable(reg.Table));
    u32 doubtful = 0;
    for (const auto& [key, sub] : reg.SubRegisters) {
        EXPECT_EQ(sub->TableCount.load(), CountTable(sub->Table));
        doubtful += sub->TableCount.load();
    }
    EXPECT_EQ(reg.DoubtfulElementsIn.load(), doubtful);
    EXPECT_EQ(reg.TableLock.Readers.load(), 0);
    EXPECT_EQ(reg.Lock.Locked.load(), 0u);
    // Every stored own-table result is true.
    std::map<TChessboardRegisterItem, u32> indexOf;
    for (u32 i = 0; i < PositionCount; ++i) indexOf[TChessboardRegisterItem::FromFields(positions[i].data())] = i;
    reg.Table.ForEachEntry([&](const TChessboardRegisterItem& item, TRegisterCounts c) {
        const auto it = indexOf.find(item);
        EXPECT_NE(it, indexOf.end());
        const u32 index = it == indexOf.end() ? 0 : it->second;
        const u16 mate = TrueMate(index);
        EXPECT_TRUE(c.MovesMate == 0 || (mate != 0 && c.MovesMate >= mate)) << index;
        EXPECT_TRUE(c.MovesNoMate == 0 || mate == 0 || c.MovesNoMate < mate) << index;
        return true;
    });
}

// The solved-problem register: analysis threads record results (now and then rewriting the ".cspdb"
// file) while other threads look positions up. Every answer must be true and the count exact.
TEST(RegisterConcurrency, SolvedProblemRegisterInsertsAndLookUps)
{
    TScratchFolder folder;
    std::filesystem::create_directory("SolvedProblemsDB");
    TChessboardRegister<bool> reg;
    reg.SetMemoryBudget(64ull << 20);
    reg.SetPositionAndLoad(MakePosition(999).data());
    constexpr u32 Positions = 300;
    std::vector<TPosition> positions;
    for (u32 i = 0; i < Positions; ++i) positions.push_back(MakePosition(i));
    // White to move mates in TrueMate plies; with Black to move the position is mated in TrueMate + 1.
    std::atomic<int> wrongAnswers{0}, contradictions{0};

    auto worker = [&](int threadIndex) {
        std::mt19937 random(77 + threadIndex);
        for (int op = 0; op < 1500; ++op) {
            const u32 i = random() % Positions;
            const u16 mate = TrueMate(i);
            const u8* p = positions[i].data();
            const u16 odd = (u16)(1 + 2 * (random() % 12)), even = (u16)(odd + 1);
            const bool whiteMates = mate != 0 && odd >= mate;
            const bool blackHolds = mate == 0 || even < mate + 1;
            try {
                if (threadIndex < 3 && op % 2 == 0) {
                    const bool save = random() % 64 == 0;
                    if (random() % 2) reg.Insert(odd, p, whiteMates, nullptr, save);
                    else reg.InsertDefence(even, p, blackHolds, nullptr, save);
                    continue;
                }
            } catch (const std::string&) {
                ++contradictions;
            }
            const u8 answer = reg.Find(odd, p);
            if (answer != ProbeNoAnswer && (answer == 1) != whiteMates) ++wrongAnswers;
            const u8 defence = reg.FindDefence(even, p, nullptr);
            if (defence != ProbeNoAnswer && (defence == 1) != blackHolds) ++wrongAnswers;
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < ThreadCount; ++t) threads.emplace_back(worker, t);
    for (auto& thread : threads) thread.join();

    EXPECT_EQ(wrongAnswers.load(), 0);
    EXPECT_EQ(contradictions.load(), 0);
    u32 odd = 0;
    for (const auto& [depth, map] : reg.DepthMaps)
        if (depth & 1) odd += (u32)map.size();
    EXPECT_EQ(reg.GetElementsCount(), odd);
    // The last save holds a consistent register: another register loads it without a contradiction.
    ASSERT_TRUE(reg.SaveSolvedProblemFile());
    TChessboardRegister<bool> reader;
    reader.SetMemoryBudget(64ull << 20);
    EXPECT_NO_THROW(reader.SetPositionAndLoad(MakePosition(999).data()));
    EXPECT_EQ(reader.GetElementsCount(), odd);
}

} // namespace
