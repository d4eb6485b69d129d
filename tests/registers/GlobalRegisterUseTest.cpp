// The register's life of sub-registers: loads shared by threads, reference counts in every mode, unloading
// that waits for readers, types without data remembered and forgotten, and the cut-offs of the search's get.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "core/PlyStack.h"
#include "problems/ProblemContext.h"
#include "globalregister/GlobalRegisterLookups.h"
#include "globalregister/GlobalRegisterMateIndex.h"
#include "globalregister/SubregisterLoader.h"
#include "core/SpecialHeuristicNames.h"
#include "platform/EngineSettings.h"
#include "search/boardtests/GlobalRegisterCoverage.h"
#include "tests/registers/PrecalcTestSupport.h"
#include "tests/support/ThreadWaits.h"

namespace {

using GlobalRegisterUse = TPrecalcFixture;

TChessboard Board(const std::string& placement, u16 plies = 1)
{
    TChessboard board = BoardFromPlacement(placement);
    board.RecomputeFromSquares(false);
    board.PliesLeft = board.RootPliesLeft = plies;
    return board;
}

i32 UseCount(TGlobalRegister& reg, TGlobalSubregister* sub)
{
    std::map<std::string, TSubregisterListEntry> listing;
    reg.ListLoadedSubregisters(listing);
    for (const auto& [name, entry] : listing)
        if (entry.Subregister == sub) return entry.UseCount;
    return -1;
}

TEST_F(GlobalRegisterUse, BareKingsAndUnknownTypesGiveNothing)
{
    const TChessboard kings = Board("4k3/8/8/8/8/8/8/4K3", 21);
    EXPECT_EQ(GetOrLoadSubregisterUnfiltered(kings), nullptr);
    const TChessboard queen = Board("4k3/8/8/8/8/8/8/Q3K3", 21);
    EXPECT_EQ(GetOrLoadSubregisterUnfiltered(queen), nullptr) << "no data file";
    std::map<std::string, TSubregisterListEntry> listing;
    m_Register.ListLoadedSubregisters(listing);
    ASSERT_EQ(listing.count("Q"), 1u);
    EXPECT_EQ(listing["Q"].Size, -1);
    WriteGenerated("Q");
    EXPECT_EQ(GetOrLoadSubregisterUnfiltered(queen), nullptr) << "remembered as unavailable";
    UnloadSubregisterOfBoard(queen);
    TGlobalSubregister* sub = GetOrLoadSubregisterUnfiltered(queen);
    ASSERT_NE(sub, nullptr) << "tried again once forgotten";
    ReleaseGlobalSubregister(sub);
    GlobalRegisterInstance = nullptr;
    EXPECT_EQ(GetOrLoadSubregisterUnfiltered(queen), nullptr) << "no register";
}

// Caches of answers (the restricted mate memo) trust this count: every change of the filed types moves it,
// and asking a filed type again does not.
TEST_F(GlobalRegisterUse, TheCountOfFiledTypesMovesWithEveryChange)
{
    const TChessboard queen = Board("4k3/8/8/8/8/8/8/Q3K3", 21);
    u64 count = GlobalRegisterTypesVersion();
    auto moved = [&count] {
        const u64 now = GlobalRegisterTypesVersion();
        const bool changed = now != count;
        count = now;
        return changed;
    };
    EXPECT_EQ(GetOrLoadSubregisterUnfiltered(queen), nullptr);
    EXPECT_TRUE(moved()) << "a type found unavailable";
    EXPECT_EQ(GetOrLoadSubregisterUnfiltered(queen), nullptr);
    EXPECT_FALSE(moved()) << "the same type asked again";
    WriteGenerated("Q");
    UnloadSubregisterOfBoard(queen);
    EXPECT_TRUE(moved()) << "a type forgotten";
    TGlobalSubregister* sub = GetOrLoadSubregisterUnfiltered(queen);
    ASSERT_NE(sub, nullptr);
    EXPECT_TRUE(moved()) << "a type loaded";
    ReleaseGlobalSubregister(GetOrLoadSubregisterUnfiltered(queen));
    EXPECT_FALSE(moved()) << "a loaded type asked again";
    ReleaseGlobalSubregister(sub);
    UnloadSubregister(m_Register, sub, false);
    EXPECT_TRUE(moved()) << "a type unloaded";
}

TEST_F(GlobalRegisterUse, ThreadsAskingAtOnceShareOneLoad)
{
    WriteGenerated("R");
    const TChessboard board = Board("4k3/8/8/8/8/8/8/R3K3", 21);
    constexpr int Threads = 8;
    TGlobalSubregister* got[Threads] = {};
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t)
        threads.emplace_back([&, t] {
            while (!go) std::this_thread::yield();
            got[t] = GetOrLoadSubregister(board);
        });
    go = true;
    for (auto& t : threads) t.join();
    for (int t = 0; t < Threads; ++t) EXPECT_EQ(got[t], got[0]);
    ASSERT_NE(got[0], nullptr);
    EXPECT_EQ(UseCount(m_Register, got[0]), Threads);
    for (TGlobalSubregister* sub : got) ReleaseGlobalSubregister(sub);
    EXPECT_EQ(UseCount(m_Register, got[0]), 0);
    // A release of a pointer the register does not know changes nothing.
    ReleaseGlobalSubregister(got[0]);
    EXPECT_EQ(UseCount(m_Register, got[0]), 0);
}

// A count already at 0 is not lowered: the reference of the next reader still holds the table against the
// release of unused buffers and the memory quota.
TEST_F(GlobalRegisterUse, AReferenceGivenBackTwiceHidesNoLaterReader)
{
    WriteGenerated("Q");
    const TChessboard board = Board("7Q/8/8/8/2k5/8/8/K7", 21);
    TGlobalSubregister* sub = GetOrLoadSubregister(board);
    ASSERT_NE(sub, nullptr);
    ReleaseGlobalSubregister(sub);
    ReleaseGlobalSubregister(sub);
    EXPECT_EQ(UseCount(m_Register, sub), 0);
    TGlobalSubregister* reader = GetOrLoadSubregister(board);
    ASSERT_EQ(reader, sub);
    EXPECT_EQ(UseCount(m_Register, reader), 1);
    ReleaseGlobalRegisterBuffers(m_Register, true);
    EXPECT_TRUE(IsLoadedPlainSubregister(PosTypeToMaterialKey("Q")));
    EXPECT_FALSE(CheckSubregisterMemoryQuota(EngineSettings.PrecalcMemoryQuotaBytes - 1, PosTypeToMaterialKey("B")));
    EXPECT_TRUE(IsLoadedPlainSubregister(PosTypeToMaterialKey("Q"))) << "not unloaded to make room";
    ReleaseGlobalSubregister(reader);
    EXPECT_EQ(UseCount(m_Register, reader), 0);
}

TEST_F(GlobalRegisterUse, UnloadingWaitsForEveryReader)
{
    WriteGenerated("Q");
    const TChessboard board = Board("7Q/8/8/8/2k5/8/8/K7", 21);
    TGlobalSubregister* first = GetOrLoadSubregister(board);
    TGlobalSubregister* second = GetOrLoadSubregister(board);
    ASSERT_NE(first, nullptr);
    std::atomic<bool> unloaded{false};
    std::thread unloader([&] {
        UnloadSubregister(m_Register, first, false);
        unloaded = true;
    });
    // Taken out of the loaded map before the readers are gone: no new reader finds it, a new get loads the
    // type afresh. The unloader itself waits for both readers.
    WaitUntil([] { return !IsLoadedPlainSubregister(PosTypeToMaterialKey("Q")); });
    EXPECT_FALSE(unloaded);
    EXPECT_EQ(IsMateByIndex(first, board), IsMateByIndex(second, board)) << "still readable";
    ReleaseGlobalSubregister(first);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(unloaded);
    ReleaseGlobalSubregister(second);
    unloader.join();
    EXPECT_TRUE(unloaded);
    TGlobalSubregister* fresh = GetOrLoadSubregister(board);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(UseCount(m_Register, fresh), 1);
    ReleaseGlobalSubregister(fresh);
    // Given back first, then unloaded: another unload may have taken it meanwhile (here the release of the
    // unused buffers). The late unload must not free it a second time, nor touch the type loaded afresh.
    ReleaseGlobalRegisterBuffers(m_Register, true);
    EXPECT_FALSE(IsLoadedPlainSubregister(PosTypeToMaterialKey("Q")));
    TGlobalSubregister* again = GetOrLoadSubregister(board);
    ASSERT_NE(again, nullptr);
    ReleaseGlobalSubregister(again);
    if (again != fresh) {
        UnloadSubregister(m_Register, fresh, false);
        EXPECT_TRUE(IsLoadedPlainSubregister(PosTypeToMaterialKey("Q")));
    }
    UnloadSubregister(m_Register, again, false);
    EXPECT_FALSE(IsLoadedPlainSubregister(PosTypeToMaterialKey("Q")));
    UnloadSubregister(m_Register, again, false);
}

TEST_F(GlobalRegisterUse, ReleasingBuffersKeepsWhatIsInUse)
{
    WriteGenerated("Q");
    WriteGenerated("R");
    const TChessboard q = Board("7Q/8/8/8/2k5/8/8/K7", 21), r = Board("7R/8/8/8/2k5/8/8/K7", 21),
                      n = Board("7N/8/8/8/2k5/8/8/K7", 21);
    TGlobalSubregister* held = GetOrLoadSubregister(q);
    ReleaseGlobalSubregister(GetOrLoadSubregister(r));
    EXPECT_EQ(GetOrLoadSubregisterUnfiltered(n), nullptr);
    ReleaseGlobalRegisterBuffers(m_Register, true);
    std::map<std::string, TSubregisterListEntry> listing;
    m_Register.ListLoadedSubregisters(listing);
    EXPECT_EQ(listing.count("Q"), 1u);
    EXPECT_EQ(listing.count("R"), 0u);
    EXPECT_EQ(listing.count("N"), 1u) << "unavailable types stay";
    // Loaded again (often at the freed address), the type starts with its own single reference.
    TGlobalSubregister* again = GetOrLoadSubregister(r);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(UseCount(m_Register, again), 1);
    ReleaseGlobalSubregister(again);
    EXPECT_EQ(UseCount(m_Register, again), 0);
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ReleaseGlobalSubregister(held);
    });
    ReleaseGlobalRegisterBuffers(m_Register, false);  // waits for the held reference
    releaser.join();
    m_Register.ListLoadedSubregisters(listing);
    EXPECT_TRUE(listing.empty());
    EXPECT_TRUE(m_Register.m_mapReferences.empty());
}

TEST_F(GlobalRegisterUse, KeepEverythingModeStillCountsReferences)
{
    WriteGenerated("Q");
    const TChessboard q = Board("7Q/8/8/8/2k5/8/8/K7", 21);
    CountGlobalRegisterUse("Q", true);
    TGlobalSubregister* sub = GetOrLoadSubregister(q);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(UseCount(m_Register, sub), 1);
    ReleaseGlobalSubregister(sub);
    EXPECT_EQ(UseCount(m_Register, sub), 0);
    ReleaseGlobalRegisterBuffers(m_Register, true);
    EXPECT_TRUE(IsLoadedPlainSubregister(PosTypeToMaterialKey("Q"))) << "kept while the register keeps everything";
    EXPECT_FALSE(CheckSubregisterMemoryQuota(EngineSettings.PrecalcMemoryQuotaBytes, 2)) << "too large";
    CountGlobalRegisterUse("Q", false);
    EXPECT_EQ(m_Register.m_nKeepAllCount.load(), 0);
    EXPECT_TRUE(m_Register.m_mapUseCount.empty());
}

// A decrement without its increment leaves the keep-everything count at 0 (not round to 255, which would keep
// everything for the rest of the run): references are still counted and an unused table is still freed. The
// name's entry falls to -1 like any other decrement.
TEST_F(GlobalRegisterUse, AnUnmatchedDecrementKeepsNothing)
{
    WriteGenerated("Q");
    CountGlobalRegisterUse("Q", false);
    EXPECT_EQ(m_Register.m_nKeepAllCount.load(), 0);
    ASSERT_EQ(m_Register.m_mapUseCount.count("Q"), 1u);
    EXPECT_EQ(m_Register.m_mapUseCount.at("Q"), -1);
    TGlobalSubregister* sub = GetOrLoadSubregister(Board("7Q/8/8/8/2k5/8/8/K7", 21));
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(UseCount(m_Register, sub), 1);
    ReleaseGlobalSubregister(sub);
    EXPECT_EQ(UseCount(m_Register, sub), 0);
    ReleaseGlobalRegisterBuffers(m_Register, true);
    EXPECT_FALSE(IsLoadedPlainSubregister(PosTypeToMaterialKey("Q"))) << "an unused table is freed";
    CountGlobalRegisterUse("Q", true);
    EXPECT_EQ(m_Register.m_nKeepAllCount.load(), 1);
    CountGlobalRegisterUse("Q", false);
    m_Register.m_mapUseCount.clear();
}

TEST_F(GlobalRegisterUse, RelatedTypeOfTheOneTypeInUse)
{
    const TGlobalSubregister rbr(PosTypeToMaterialKey("RBr")), rrr(PosTypeToMaterialKey("RRr")), qbq(PosTypeToMaterialKey("QBq"));
    EXPECT_EQ(FindRemovableLetterForRelatedPosType(rbr, "RBr"), 255) << "nothing in use";
    CountGlobalRegisterUse("RPr", true);
    EXPECT_EQ(FindRemovableLetterForRelatedPosType(rbr, "RBr"), 1);
    EXPECT_EQ(FindRemovableLetterForRelatedPosType(rrr, "RRr"), 255) << "neighbouring equal letters";
    EXPECT_EQ(FindRemovableLetterForRelatedPosType(qbq, "QBq"), 255);
    CountGlobalRegisterUse("Qp", true);
    EXPECT_EQ(FindRemovableLetterForRelatedPosType(rbr, "RBr"), 255) << "two types in use";
    CountGlobalRegisterUse("Qp", false);
    CountGlobalRegisterUse("RPr", false);
}

struct TCutOffCase {
    const char* Placement;
    u32 Heur;
    bool All;
    u16 Plies;
    bool Loads;
};

TEST_F(GlobalRegisterUse, CutOffsOfTheSearchesGet)
{
    // The sub-register is loaded only where the plies left pay for the load; nothing is loaded by a
    // refused get, so each case starts from an empty register.
    const TCutOffCase cases[] = {
        {"4k3/8/8/8/8/8/8/QRR1K3", 0, false, 18, false}, {"4k3/8/8/8/8/8/8/QRR1K3", 0, false, 15, false},
        {"4k3/8/8/8/8/8/8/QRR1K3", 0, false, 19, true},  {"4k3/8/8/8/8/8/8/QR2K3", 0, false, 15, true},
        {"4k3/8/8/8/8/8/8/QR2K3", 0, false, 14, false},  {"4k3/8/8/8/8/8/8/QRR1K3", SH_KEEPKINGONTHEEDGE, false, 18, false},
        {"4k3/8/8/8/8/8/8/QR2K3", SH_KEEPKINGONTHEEDGE, false, 19, true}, {"4k3/8/8/8/8/8/8/QRR1K3", SH_KEEPKINGONTHEEDGE, false, 20, false},
        {"4k3/8/8/8/8/8/8/QRR1K3", SH_KEEPKINGONTHEEDGE, false, 21, true}, {"4k3/8/8/8/8/8/8/QRR1K3", 0, true, 12, false},
        {"4k3/8/8/8/8/8/8/QRR1K3", 0, true, 13, true},   {"4k3/8/8/8/8/8/8/RR2K3", 0, true, 12, false},
        {"4k3/8/8/8/8/8/8/R3K3", 0, true, 13, true},     {"4k3/8/8/8/8/8/8/R3K3", 0, true, 12, false},
        {"4k3/8/8/8/8/8/8/R3K3", 0, false, 19, true},    {"4k3/8/8/8/8/8/8/R3K3", 0, false, 18, false},
    };
    TProblemContext problem;
    for (const TCutOffCase& c : cases) {
        ReleaseGlobalRegisterBuffers(m_Register, false);
        TChessboard board = Board(c.Placement, c.Plies);
        board.Heur = c.Heur;
        problem.SolvingMode = c.All ? SMF_ALLSOLUTIONS : SMF_SINGLESOLUTION;
        board.Problem = &problem;
        EXPECT_EQ(GetOrLoadSubregister(board), nullptr);  // no data files: a load is tried and fails
        std::map<std::string, TSubregisterListEntry> listing;
        m_Register.ListLoadedSubregisters(listing);
        EXPECT_EQ(listing.size(), c.Loads ? 1u : 0u) << c.Placement << " plies " << c.Plies << (c.All ? " all" : " one");
    }
    // A loaded type is answered for any plies.
    WriteGenerated("R");
    ReleaseGlobalRegisterBuffers(m_Register, false);
    TChessboard rook = Board("4k3/8/8/8/8/8/8/R3K3", 21);
    ReleaseGlobalSubregister(GetOrLoadSubregister(rook));
    rook.PliesLeft = 1;
    TGlobalSubregister* sub = GetOrLoadSubregister(rook);
    EXPECT_NE(sub, nullptr);
    ReleaseGlobalSubregister(sub);
}

// Inside a deepening search the nodes' coverage has no ply minimum and loads unfiltered; a search root's coverage
// after its choice keeps the 11-ply minimum all the same: with 10 plies it loads nothing and is covered only by
// a plain sub-register that is in memory already.
TEST_F(GlobalRegisterUse, ARootInADeepeningKeepsTheElevenPlyMinimum)
{
    WriteGenerated("Q");
    EngineSettings.MaxMemRatioForPrecalculatedData = 20;
    const struct {
        bool Root;
        bool LoadedBefore;
        bool Covered;
        const char* What;
    } cases[] = {
        {false, false, true, "a node in the deepening loads the type"},
        {true, false, false, "the root loads nothing with 10 plies"},
        {true, true, true, "the root is covered by the loaded type"},
    };
    for (const auto& c : cases) {
        ReleaseGlobalRegisterBuffers(m_Register, false);
        TChessboard board = Board("8/8/8/8/8/2k5/8/K6Q", 10);
        TGlobalSubregister* held = c.LoadedBefore ? GetOrLoadSubregisterUnfiltered(board) : nullptr;
        if (c.LoadedBefore) ASSERT_NE(held, nullptr) << c.What;
        TPlyStack stack(&board);
        TPlyStack* const ownStack = board.PlyStack;
        board.PlyStack = &stack;
        stack.SearchState.Data.InDeepeningSearch = 1;
        stack.SearchState.Data.DeepeningDepth = 10;
        board.NodeFlags = (u16)(c.Covered ? board.NodeFlags & ~NF_GLOBAL_REGISTER_COVERED : board.NodeFlags | NF_GLOBAL_REGISTER_COVERED);
        if (c.Root) ComputeRootGlobalRegisterCoverage(board);
        else ComputeGlobalRegisterCoverage(board);
        board.PlyStack = ownStack;
        EXPECT_EQ((board.NodeFlags & NF_GLOBAL_REGISTER_COVERED) != 0, c.Covered) << c.What;
        std::map<std::string, TSubregisterListEntry> listing;
        m_Register.ListLoadedSubregisters(listing);
        EXPECT_EQ(listing.count("Q") == 1 && listing["Q"].Size > 0, c.Covered) << c.What;
        if (held) ReleaseGlobalSubregister(held);
    }
}

// Inside a defender-reply filter the search's get loads small types only: five men with the kings only while
// packed data are read with random access, six men never; outside a filter the same boards load.
// A table read from disk covers a node only with more than 12 plies to go, unless the node lies below a
// deepening search: its unfiltered look-up covers it whatever its plies. A search root keeps the 12-ply rule
// inside a deepening search as well.
TEST_F(GlobalRegisterUse, ATableOnDiskCoversADeepNodeAndAnyNodeOfADeepening)
{
    WriteGenerated("Q");
    EngineSettings.MaxMemRatioForPrecalculatedData = 20;
    EngineSettings.GlobalRegisterForceDiskAccess = true;
    const struct {
        bool Root;
        bool Deepening;
        u16 Plies;
        bool Covered;
        const char* What;
    } cases[] = {
        {false, true, 10, true, "a node below a deepening search"},
        {true, true, 10, false, "a root inside a deepening search"},
        {false, false, 21, true, "a node with 21 plies"},
        {true, false, 21, true, "a root with 21 plies"},
    };
    for (const auto& c : cases) {
        ReleaseGlobalRegisterBuffers(m_Register, false);
        TChessboard board = Board("8/8/8/8/8/2k5/8/K6Q", c.Plies);
        TPlyStack stack(&board);
        TPlyStack* const ownStack = board.PlyStack;
        board.PlyStack = &stack;
        stack.SearchState.Data.InDeepeningSearch = c.Deepening ? 1 : 0;
        stack.SearchState.Data.DeepeningDepth = c.Deepening ? 10 : 0;
        board.NodeFlags = (u16)(c.Covered ? board.NodeFlags & ~NF_GLOBAL_REGISTER_COVERED : board.NodeFlags | NF_GLOBAL_REGISTER_COVERED);
        const bool found = c.Root ? ComputeGlobalRegisterCoverageFindingSubregister(board) : (ComputeGlobalRegisterCoverage(board), true);
        board.PlyStack = ownStack;
        EXPECT_TRUE(found) << c.What;
        EXPECT_EQ((board.NodeFlags & NF_GLOBAL_REGISTER_COVERED) != 0, c.Covered) << c.What;
    }
}

TEST_F(GlobalRegisterUse, InsideAReplyFilterOnlySmallTypesLoad)
{
    struct TFilterCase {
        const char* Placement;
        u8 PackedUse;  // UseDataPackedForRandomAccess
        bool LoadsInFilter;
    };
    const TFilterCase cases[] = {
        {"4k3/8/8/8/8/8/8/QR2K3", 1, true},  {"4k3/8/8/8/8/8/8/QRR1K3", 1, false},
        {"4k3/8/8/8/8/8/8/QRR1K3", 2, true}, {"4k3/8/8/8/8/8/8/QRRBK3", 2, false},
        {"4k3/8/8/8/8/8/8/QRRBK3", 1, false},
    };
    TChessboard host;
    std::memset(static_cast<void*>(&host), 0, sizeof host);
    host.InitEmpty(true);
    TProblemContext problem;
    problem.SolvingMode = SMF_SINGLESOLUTION;
    for (const TFilterCase& c : cases) {
        EngineSettings.UseDataPackedForRandomAccess = c.PackedUse;
        for (const bool inFilter : {true, false}) {
            ReleaseGlobalRegisterBuffers(m_Register, false);
            TChessboard board = Board(c.Placement, 21);
            board.Problem = &problem;
            board.PlyStack = host.PlyStack;
            host.PlyStack->SearchState.Data.ReplyFilterRunning = inFilter ? 1 : 0;
            EXPECT_EQ(GetOrLoadSubregister(board), nullptr);  // no data files: a load is tried and fails
            std::map<std::string, TSubregisterListEntry> listing;
            m_Register.ListLoadedSubregisters(listing);
            EXPECT_EQ(listing.size(), !inFilter || c.LoadsInFilter ? 1u : 0u)
                << c.Placement << " option " << (int)c.PackedUse << (inFilter ? " in a filter" : "");
        }
    }
    host.ReleasePlyStack();
}

TEST_F(GlobalRegisterUse, ReferenceHolderGivesItsReferenceBack)
{
    WriteGenerated("Q");
    const TChessboard q = Board("7Q/8/8/8/2k5/8/8/K7", 21);
    TGlobalSubregister* seen = nullptr;
    try {
        TSubregisterReference holder;
        GlobalRegisterLookup(q, &holder);
        seen = holder.Get();
        ASSERT_NE(seen, nullptr);
        EXPECT_EQ(UseCount(m_Register, seen), 1);
        throw 1;
    } catch (int) {
    }
    EXPECT_EQ(UseCount(m_Register, seen), 0);
}

TEST_F(GlobalRegisterUse, ManyThreadsReadWhileTablesComeAndGo)
{
    WriteGenerated("Q");
    WriteGenerated("R");
    const TChessboard q = Board("7Q/8/8/8/2k5/8/8/K7", 21), r = Board("7R/8/8/8/2k5/8/8/K7", 21);
    const u16 qv = 2 * SharedGenerator().Find("Q")->White[40580] - 1;
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t)
        readers.emplace_back([&] {
            while (!stop) {
                TGlobalSubregister* sub = GetOrLoadSubregister(q);
                if (sub && IsMateByIndex(sub, q) != qv) ++wrong;
                ReleaseGlobalSubregister(sub);
                ReleaseGlobalSubregister(GetOrLoadSubregister(r));
            }
        });
    for (int i = 0; i < 30; ++i) {
        ReleaseGlobalRegisterBuffers(m_Register, i % 2 == 0);
        UnloadSubregisterOfBoard(r);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    stop = true;
    for (auto& t : readers) t.join();
    EXPECT_EQ(wrong.load(), 0);
}

} // namespace
