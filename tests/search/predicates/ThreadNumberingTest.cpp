// Context numbers of the workers a node starts: the numbering grows by (workers + 1) per full move
// from the root, and a limit of the start board narrows the workers but widens the accepted range.
#include "problems/ProblemContext.h"
#include "search/predicates/ThreadNumbering.h"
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
    {"root, context 0", 0, 4, 0, 0, 4, 2, 4, 4},
    {"root, context 2", 0, 4, 0, 2, 12, 2, 12, 12},
    {"one move, same as the root", 1, 4, 0, 2, 12, 2, 12, 12},
    {"two moves with a limit of 3", 2, 4, 3, 5, 19, 3, 19, 22},
    {"a limit of 1 widens only the range", 0, 4, 1, 1, 8, 1, 8, 9},
    {"three moves, no limit", 3, 2, 0, 7, 2 * 3 * 3 + (7 - 6) * 2, 4, 20, 20},
    {"as deep as the levels: no workers", 2, 4, 0, 5, 4 * 5 + (5 - 4) * 4, 2, 1, 0},
};

class ThreadNumbering : public testing::TestWithParam<TNumberingCase> {};

TEST_P(ThreadNumbering, NumbersTheWorkersOfANode)
{
    const TNumberingCase& c = GetParam();
    TProblemContext problem;
    if (c.Limit && !problem.IsStartBoardMultithreaded()) GTEST_SKIP() << "one core: no multithreaded start board";
    problem.Threads = 4;
    problem.MultithreadingLevels = (u8)c.Levels;
    if (problem.IsStartBoardMultithreaded())
        static_cast<TMultithreadedRootBoard*>(problem.StartBoard)->ThreadsPerLevelLimit = c.Limit;
    TFenBoard board("4k3/8/8/8/8/8/8/4K3 w - -", 21);
    board->Problem = &problem;
    board->PliesLeft = (u16)(board->RootPliesLeft - 2 * c.Moves);
    board->PlyStack->SearchState.Data.ThreadCap = (u8)c.Cap;
    board->PlyStack->SearchState.Data.ContextNumber = (i16)c.Context;
    EXPECT_EQ(GetChildThreadIndexBase(*board), c.Base);
    for (int index = -2; index < 40; ++index)
        EXPECT_EQ(IsChildThreadIndex(*board, (i16)index), index >= c.AcceptFrom && index <= c.AcceptTo) << index;
    board->Problem = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Table, ThreadNumbering, testing::ValuesIn(NumberingCases),
                         [](const testing::TestParamInfo<TNumberingCase>& info) {
                             std::string name;
                             for (const char* p = info.param.Name; *p; ++p) name += std::isalnum((unsigned char)*p) ? *p : '_';
                             return name;
                         });

} // namespace

namespace {

// Forty full moves below the root the numbering space overflows 32 bits; it wraps (callers use the
// low 16 bits) instead of overflowing a signed product.
TEST(ThreadNumberingDeep, WrapsWithoutOverflow)
{
    TProblemContext problem;
    problem.MultithreadingLevels = 2;
    TFenBoard board("4k3/8/8/8/8/8/8/4K3 w - -", 81);
    board->Problem = &problem;
    board->PliesLeft = 1;
    board->PlyStack->SearchState.Data.ThreadCap = 64;
    board->PlyStack->SearchState.Data.ContextNumber = -3;
    u32 a = 64, before = 0;
    for (int i = 1; i < 40; ++i) before = a, a *= 65;
    EXPECT_EQ(GetChildThreadIndexBase(*board), ((u32)-3 - before) * 64u + a);
    EXPECT_FALSE(IsChildThreadIndex(*board, 0));
    board->Problem = nullptr;
}

} // namespace
