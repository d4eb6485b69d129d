// Key sets of long mates, solved all-solutions by the solve driver as `kvbench solve-fen ... --all`
// solves them: the mates in six that quick mode once reported unsolved, in quick and safe mode on one and
// eight threads, with the register checked after the quick solves; the mates in five and six of the
// key-set fixture in quick mode on one thread (those beyond the ordinary program's quick table, which
// solves the others); and a large sample of random positions against exhaustive play, in parts. Minutes of
// work, so the program is labelled slow (CTest runs it in shares, see CMakeLists.txt).
#include <fstream>
#include <set>

#include "tests/search/QuickKeySets.h"
#include "tests/search/RepetitionKeySetTest.h"
#include "tests/support/RegisterAudit.h"

namespace {

struct TRepetitionRun {
    int Case;
    TSolveMode Mode;
    int Threads;
};

std::string ThreadsText(int threads) { return std::to_string(threads) + (threads == 1 ? " thread" : " threads"); }

void PrintTo(const TRepetitionRun& run, std::ostream* out)
{
    *out << kRepetitionMates[run.Case].Fen << ", " << ModeName(run.Mode) << " mode, " << ThreadsText(run.Threads);
}

class RepetitionMates : public ::testing::TestWithParam<TRepetitionRun> {};

// Exactly the key; after a solve on one thread, the register of solved sub-problems holds only facts.
TEST_P(RepetitionMates, AllSolutionsFindExactlyTheKey)
{
    const TRepetitionRun run = GetParam();
    const TMateCase& c = kRepetitionMates[run.Case];
    TFenProblem problem;
    std::string error;
    ASSERT_TRUE(problem.SetUp(c.Fen, c.N, error)) << error;
    const TKeySetSolve solve = SolveProblemKeySet(problem.Problem(), run.Mode, run.Threads);
    EXPECT_EQ(solve.Keys, SplitWords(c.Keys)) << c.Fen << " #" << c.N << " " << ModeName(run.Mode) << " mode, " << ThreadsText(run.Threads)
                                              << ": " << solve.Result << ", keys " << JoinWords(solve.Keys);
    EXPECT_EQ(solve.Result, "mate") << c.Fen;
    // Every fact of up to five plies left in the register holds for its position (hundreds of thousands;
    // a line-dependent "no mate" of a White node lies two plies below the position it returned to, so a
    // mate in six has them at five plies too: before the mend, 20 here in the first position).
    if (run.Threads == 1 && problem.Problem().TemporaryRegister) {
        const TRegisterAuditReport audit = AuditTemporaryRegister(*problem.Problem().TemporaryRegister, 5);
        EXPECT_GT(audit.Checked, 0u);
        EXPECT_TRUE(audit.Wrong.empty()) << audit.Wrong.size() << " of " << audit.Checked << " facts are wrong:\n"
                                         << DescribeFindings(audit);
    }
}

std::vector<TRepetitionRun> RepetitionRuns()
{
    std::vector<TRepetitionRun> runs;
    for (int c = 0; c < (int)std::size(kRepetitionMates); ++c)
        for (const TSolveMode mode : {TSolveMode::Quick, TSolveMode::Safe})
            for (const int threads : {1, 8}) runs.push_back({c, mode, threads});
    return runs;
}

INSTANTIATE_TEST_SUITE_P(Table, RepetitionMates, ::testing::ValuesIn(RepetitionRuns()),
                         [](const ::testing::TestParamInfo<TRepetitionRun>& info) {
                             return SplitWords(kRepetitionMates[info.param.Case].Keys)[0] + "_" + ModeName(info.param.Mode) +
                                    "_" + std::to_string(info.param.Threads) + (info.param.Threads == 1 ? "_thread" : "_threads");
                         });

// The key-set fixture: 80 mates in five and six from games and studies, with every key.
constexpr int kFixtureCases = 80;

const std::vector<TKeySetCase>& FixtureCases()
{
    static const std::vector<TKeySetCase> cases = ReadKeySetFile(FixturePath("more-direct-mates.tsv"));
    return cases;
}

TEST(KeySetFixture, HoldsEveryCaseOfTheOrdinaryTable)
{
    ASSERT_EQ((int)FixtureCases().size(), kFixtureCases);
    std::set<std::string> lines;
    for (const TKeySetCase& c : FixtureCases()) lines.insert(c.Fen + " #" + std::to_string(c.N) + " " + JoinWords(c.Keys));
    for (const TMateCase& c : kQuickKeySets)
        EXPECT_EQ(lines.count(std::string(c.Fen) + " #" + std::to_string(c.N) + " " + JoinWords(SplitWords(c.Keys))), 1u) << c.Fen;
}

// The fixture's cases that the ordinary program's table does not hold (it solves those, with the same check,
// in every stage, and the test above keeps its table the fixture's): read when the tests are registered, and
// every case when the file does not open (the tests then say why).
std::vector<int> CasesBeyondTheQuickTable()
{
    std::vector<int> indices;
    const std::string path = FixturePath("more-direct-mates.tsv");
    if (!std::ifstream(path).good()) {
        for (int i = 0; i < kFixtureCases; ++i) indices.push_back(i);
        return indices;
    }
    std::set<std::string> quick;
    for (const TMateCase& c : kQuickKeySets) quick.insert(std::string(c.Fen) + " #" + std::to_string(c.N));
    const std::vector<TKeySetCase> cases = ReadKeySetFile(path);
    for (int i = 0; i < (int)cases.size(); ++i)
        if (!quick.count(cases[i].Fen + " #" + std::to_string(cases[i].N))) indices.push_back(i);
    return indices;
}

class KeySetFile : public ::testing::TestWithParam<int> {};

TEST_P(KeySetFile, QuickModeFindsExactlyTheKeys)
{
    ASSERT_LT(GetParam(), (int)FixtureCases().size());
    const TKeySetCase& c = FixtureCases()[GetParam()];
    const TKeySetSolve solve = SolveKeySet(c.Fen, c.N, TSolveMode::Quick, 1);
    EXPECT_EQ(solve.Keys, c.Keys) << c.Fen << " #" << c.N << " (" << c.Source << "): " << solve.Result << ", keys "
                                  << JoinWords(solve.Keys) << ", expected " << JoinWords(c.Keys) << ", " << solve.Milliseconds << " ms";
}

INSTANTIATE_TEST_SUITE_P(MoreDirectMates, KeySetFile, ::testing::ValuesIn(CasesBeyondTheQuickTable()),
                         [](const ::testing::TestParamInfo<int>& info) { return "case_" + std::to_string(info.param + 1); });

// Eight hundred random positions, in parts that CTest's shares run side by side.
class RandomRepetitionPositions : public ::testing::TestWithParam<TSamplePart> {};

TEST_P(RandomRepetitionPositions, SolvesAgreeWithExhaustivePlay)
{
    CompareRandomPositionsWithExhaustivePlay(20271217u, GetParam().First, GetParam().Count, {2, 3, 4, 4});
}

INSTANTIATE_TEST_SUITE_P(Sample, RandomRepetitionPositions, ::testing::ValuesIn(SampleParts(800, 50)), SamplePartName);

} // namespace
