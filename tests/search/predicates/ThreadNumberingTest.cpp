// Context numbers of the workers a node starts: the numbering grows by (workers + 1) per full move
// from the root, a limit of the start board narrows the workers, and a node takes exactly its workers' numbers.
#include <vector>

#include "problems/ProblemContext.h"
#include "search/boardfacts/ThreadNumbering.h"
#include "tests/search/BoardPredicateTestSupport.h"

namespace {

struct TNumberingCase {
    const char* Name;
    int Moves;        // full moves since the root
    int Cap;          // ThreadCap
    u32 Limit;        // start board's ThreadsPerLevelLimit
    int Context;
    u32 Base;
    int Levels;       // MultithreadingLevels
    int AcceptFrom;   // accepted range of IsChildThreadIndex; AcceptFrom > AcceptTo: none
    int AcceptTo;
};

const TNumberingCase NumberingCases[] = {
    {"root, context 0", 0, 4, 0, 0, 4, 2, 4, 7},
    {"root, context 2", 0, 4, 0, 2, 12, 2, 12, 15},
    {"one move, same as the root", 1, 4, 0, 2, 12, 2, 12, 15},
    // Three workers, 19 to 21: 22 is the first worker of context 6.
    {"two moves with a limit of 3", 2, 4, 3, 5, 19, 3, 19, 21},
    {"a limit of 1 limits nothing", 0, 4, 1, 1, 8, 1, 8, 11},
    {"a limit above the cap", 1, 4, 8, 2, 12, 2, 12, 15},
    {"three moves, no limit", 3, 2, 0, 7, 2 * 3 * 3 + (7 - 6) * 2, 4, 20, 21},
    {"as deep as the levels: no workers", 2, 4, 0, 5, 4 * 5 + (5 - 4) * 4, 2, 1, 0},
    // A thread of the first level (a solve worker, 0..3) that reached the third level without a split
    // above: its number lies below the level's numbers. Unchecked, (0 - 4) * 4 + 20 wraps to the block
    // 4..7 of the root's workers, which would take their skips and stops.
    {"a number below its level's: no block", 2, 4, 0, 0, 0, 3, 1, 0},
    // Blocks past 65534 would alias 65535 (every thread) and wrap into other blocks.
    {"a block past 65534: none", 2, 64, 0, 32700, 0, 3, 1, 0},
    // The numbers above 32767 are given: 64 workers per level on three levels need them.
    {"a block above 32767", 2, 64, 0, 600, (600 - 64) * 64 + 64 * 65, 3, (600 - 64) * 64 + 64 * 65, (600 - 64) * 64 + 64 * 65 + 63},
    {"the last block below 65535", 2, 64, 0, 64 + (65535 - 4160) / 64 - 1, 4160 + ((65535 - 4160) / 64 - 1) * 64, 3,
     4160 + ((65535 - 4160) / 64 - 1) * 64, 4160 + ((65535 - 4160) / 64 - 1) * 64 + 63},
};

class ThreadNumbering : public testing::TestWithParam<TNumberingCase> {};

TEST_P(ThreadNumbering, NumbersTheWorkersOfANode)
{
    const TNumberingCase& c = GetParam();
    TProblemContext problem;
    if (c.Limit && !problem.IsStartBoardMultithreaded()) GTEST_SKIP() << "one core: no multithreaded start board";
    problem.Threads = 4;
    problem.MultithreadingLevels = (u8)c.Levels;
    if (problem.IsStartBoardMultithreaded()) {
        static_cast<TMultithreadedRootBoard*>(problem.StartBoard)->ThreadsPerLevelLimit = c.Limit;
        static_cast<TMultithreadedRootBoard*>(problem.StartBoard)->RootThreadCount = 4;
    }
    TFenBoard board("4k3/8/8/8/8/8/8/4K3 w - -", 21);
    board->Problem = &problem;
    board->PliesLeft = (u16)(board->RootPliesLeft - 2 * c.Moves);
    board->PlyStack->SearchState.Data.ThreadCap = (u8)c.Cap;
    board->PlyStack->SearchState.Data.ContextNumber = (u16)c.Context;
    EXPECT_EQ(GetChildThreadIndexBase(*board), c.Base);
    for (int index = 0; index < 40; ++index)
        EXPECT_EQ(IsChildThreadIndex(*board, (u16)index), index >= c.AcceptFrom && index <= c.AcceptTo) << index;
    // The block's ends and the numbers just outside it; 65535 (every thread) is no worker's.
    for (const int index : {c.AcceptFrom - 1, c.AcceptFrom, c.AcceptTo, c.AcceptTo + 1, 65535})
        if (index >= 0 && index <= 65535)
            EXPECT_EQ(IsChildThreadIndex(*board, (u16)index), c.AcceptFrom <= c.AcceptTo && index >= c.AcceptFrom && index <= c.AcceptTo) << index;
    // The node of the next context number on the same level owns the numbers that follow: no number is taken
    // by both, else one node would withdraw a skip or stop meant for the other's worker.
    std::vector<int> own;
    for (int index = 0; index < 400; ++index)
        if (IsChildThreadIndex(*board, (u16)index)) own.push_back(index);
    board->PlyStack->SearchState.Data.ContextNumber = (u16)(c.Context + 1);
    for (const int index : own) EXPECT_FALSE(IsChildThreadIndex(*board, (u16)index)) << "taken by both: " << index;
    board->Problem = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Table, ThreadNumbering, testing::ValuesIn(NumberingCases),
                         [](const testing::TestParamInfo<TNumberingCase>& info) {
                             std::string name;
                             for (const char* p = info.param.Name; *p; ++p) name += std::isalnum((unsigned char)*p) ? *p : '_';
                             return name;
                         });

// The start board's limit narrows the workers while the problem solves with more than one thread, whatever
// count the start board holds meanwhile.
TEST(ThreadNumberingLimit, AppliesWhileTheProblemSolvesOnSeveralThreads)
{
    const struct {
        u16 StartBoardThreads;
        u8 ProblemThreads;
        u32 Base;
    } rows[] = {{4, 4, 19}, {4, 1, 24}, {1, 4, 19}};
    for (const auto& r : rows) {
        TProblemContext problem;
        if (!problem.IsStartBoardMultithreaded()) GTEST_SKIP() << "one core: no multithreaded start board";
        problem.Threads = r.ProblemThreads;
        problem.MultithreadingLevels = 3;
        auto* root = static_cast<TMultithreadedRootBoard*>(problem.StartBoard);
        root->ThreadsPerLevelLimit = 3;
        root->RootThreadCount = r.StartBoardThreads;
        TFenBoard board("4k3/8/8/8/8/8/8/4K3 w - -", 21);
        board->Problem = &problem;
        board->PliesLeft = (u16)(board->RootPliesLeft - 4);
        board->PlyStack->SearchState.Data.ThreadCap = 4;
        board->PlyStack->SearchState.Data.ContextNumber = 5;
        EXPECT_EQ(GetChildThreadIndexBase(*board), r.Base) << r.StartBoardThreads << " / " << (int)r.ProblemThreads;
        board->Problem = nullptr;
    }
}

} // namespace

namespace {

// Forty full moves below the root the numbering space overflows 16 bits long before 32: no block, and no
// index counts as a child's (the wrapped numbers would alias other threads and 65535, every thread).
TEST(ThreadNumberingDeep, WrapsWithoutOverflow)
{
    TProblemContext problem;
    problem.MultithreadingLevels = 2;
    TFenBoard board("4k3/8/8/8/8/8/8/4K3 w - -", 81);
    board->Problem = &problem;
    board->PliesLeft = 1;
    board->PlyStack->SearchState.Data.ThreadCap = 64;
    board->PlyStack->SearchState.Data.ContextNumber = 65533;
    EXPECT_EQ(GetChildThreadIndexBase(*board), 0u);
    for (const u16 index : {(u16)0, (u16)1, (u16)64, (u16)65535, (u16)32767}) EXPECT_FALSE(IsChildThreadIndex(*board, index)) << index;
    board->Problem = nullptr;
}

} // namespace
