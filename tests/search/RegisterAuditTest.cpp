// Solves whose lines return to earlier positions, audited afterwards: every key is found in quick and
// safe mode, and every fact left in the register of solved sub-problems holds for its position when a
// search of its own, with no register and no line above it, asks the same question.
#include <cstdio>
#include <cstring>

#include "bench/SolveCommands.h"
#include "tests/support/RegisterAudit.h"

namespace {

struct TAuditCase {
    const char* Fen;
    int N;
    const char* Keys;
    bool Safe;
    int Threads;
};

// Mates in six whose keys a stored "no mate" of a line that returned to an earlier position once hid;
// each in both modes, on one and on eight threads.
const TAuditCase kCases[] = {
    {"r7/4b3/b4p2/1p6/2p1B3/8/p3K1R1/B6k w - - 0 1", 6, "g2f2", false, 1},
    {"r7/4b3/b4p2/1p6/2p1B3/8/p3K1R1/B6k w - - 0 1", 6, "g2f2", true, 1},
    {"r7/4b3/b4p2/1p6/2p1B3/8/p3K1R1/B6k w - - 0 1", 6, "g2f2", false, 8},
    {"r7/4b3/b4p2/1p6/2p1B3/8/p3K1R1/B6k w - - 0 1", 6, "g2f2", true, 8},
    {"8/2Np4/p1pP2B1/4B2p/K1kP1pp1/2p4r/2P2r1N/7b w - - 0 1", 6, "c7a8", false, 1},
    {"8/2Np4/p1pP2B1/4B2p/K1kP1pp1/2p4r/2P2r1N/7b w - - 0 1", 6, "c7a8", true, 1},
    {"8/2Np4/p1pP2B1/4B2p/K1kP1pp1/2p4r/2P2r1N/7b w - - 0 1", 6, "c7a8", false, 8},
    {"8/2Np4/p1pP2B1/4B2p/K1kP1pp1/2p4r/2P2r1N/7b w - - 0 1", 6, "c7a8", true, 8},
    {"3B4/K1p2p2/2Pp1P2/3Pkq2/pN1R4/P3P1N1/8/1B6 w - - 0 1", 6, "b1e4", false, 1},
    {"3B4/K1p2p2/2Pp1P2/3Pkq2/pN1R4/P3P1N1/8/1B6 w - - 0 1", 6, "b1e4", true, 1},
    {"3B4/K1p2p2/2Pp1P2/3Pkq2/pN1R4/P3P1N1/8/1B6 w - - 0 1", 6, "b1e4", false, 8},
    {"3B4/K1p2p2/2Pp1P2/3Pkq2/pN1R4/P3P1N1/8/1B6 w - - 0 1", 6, "b1e4", true, 8},
};

class RepetitionLines : public ::testing::TestWithParam<TAuditCase> {};

std::string CaseName(const ::testing::TestParamInfo<TAuditCase>& info)
{
    char name[48];
    std::snprintf(name, sizeof name, "P%zu_%s_%dthreads", info.index / 4, info.param.Safe ? "safe" : "quick", info.param.Threads);
    return name;
}

std::vector<std::string> SortedKeyTexts(const TSolveRunReport& report)
{
    std::vector<std::string> keys;
    for (const TMove& m : report.KeyMoves) keys.push_back(LongAlgebraic(m));
    std::sort(keys.begin(), keys.end());
    return keys;
}

TEST_P(RepetitionLines, EveryKeyAndOnlyTrueFactsInTheRegister)
{
    const TAuditCase& c = GetParam();
    TFenProblem fen;
    std::string error;
    ASSERT_TRUE(fen.SetUp(c.Fen, c.N, error)) << error;
    TSolveRunOptions options;
    options.bAllSolutions = true;
    options.bSafeMode = c.Safe;
    options.Threads = c.Threads;
    const TSolveRunReport report = SolveProblemForBench(fen.Problem(), options);
    EXPECT_EQ(SortedKeyTexts(report), SplitWords(c.Keys)) << c.Fen << (c.Safe ? " safe" : " quick") << " mode, " << c.Threads
                                                           << " threads: " << report.Result;
    // The facts of up to five plies (hundreds of thousands of them; the deeper ones would take minutes): a
    // line-dependent verdict of a White node lies two plies above the repetition and two below the
    // position it returned to, so a mate in six has them at five plies too (before the mend, 20 of them
    // here in the first position).
    if (c.Threads == 1 && fen.Problem().TemporaryRegister) {
        const TRegisterAuditReport audit = AuditTemporaryRegister(*fen.Problem().TemporaryRegister, 5);
        EXPECT_GT(audit.Checked, 0u);
        std::printf("register: %zu facts, %zu re-checked\n", audit.Entries, audit.Checked);
        EXPECT_TRUE(audit.Wrong.empty()) << audit.Wrong.size() << " of " << audit.Checked << " facts are wrong:\n"
                                         << DescribeFindings(audit);
    }
}

INSTANTIATE_TEST_SUITE_P(Audit, RepetitionLines, ::testing::ValuesIn(kCases), CaseName);

} // namespace
