// The FindForcedMate passes with the moves log over the soundness corpus: the logging roots answer, store and
// count as the plain ones on every first move at every level and group, and solves with FindForcedMate forced
// find the exact key sets with the log on, on one and on eight threads, each worker's file well formed. About
// six CPU minutes: labelled long, one test per corpus mate and level for the shares to split. The eight-thread
// test of the small mates is the one to run under ThreadSanitizer.
#include <regex>

#include "tests/search/forcedmate/FindForcedMateLogSupport.h"
#include "tests/support/GlobalGuard.h"

namespace {

const std::vector<u8> kAllLevels = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};

// Every line of a worker's file: the rule that opens it, the note of a worker that took over a file, or an
// indented move or result line.
void ExpectWellFormedLogs(const std::filesystem::path& folder, const std::string& where)
{
    static const std::regex line("-{52}|NextMultithreadingLevel analysis\\.\\.\\.|\\t+[0-9]+(\\.| \\.\\.\\.).*");
    const std::vector<std::filesystem::path> files = FilesIn(folder);
    EXPECT_FALSE(files.empty()) << where;
    for (const std::filesystem::path& file : files) {
        EXPECT_TRUE(std::regex_match(file.filename().string(), std::regex("MovesLogger_problem[0-9]+_thread-?[0-9]+\\.log"))) << file;
        const std::vector<std::string> lines = ReadLogLines(file);
        ASSERT_FALSE(lines.empty()) << file;
        EXPECT_EQ(lines[0], std::string(52, '-')) << file;
        for (size_t i = 0; i < lines.size(); ++i)
            if (!std::regex_match(lines[i], line)) {
                ADD_FAILURE() << where << ": " << file.filename() << " line " << i + 1 << ": " << lines[i];
                break;
            }
    }
}

// The solves of ExpectForcedFindForcedMateKeySets with the log on, in a scratch folder, each worker's file
// checked afterwards.
void ExpectKeySetsWithTheLog(const std::vector<TMateCase>& cases, const std::vector<u8>& levels, int threads)
{
    for (const TMateCase& c : cases)
        for (const u8 level : levels) {
            TTestFolder folder;
            const TGlobalGuard logMoves(EngineSettings.LogMoves, true);
            {
                const TWorkingFolder in(folder.Path());
                ExpectForcedFindForcedMateKeySets({c}, {level}, threads);
            }
            ExpectWellFormedLogs(folder.Path(), std::string(c.Fen) + " level " + std::to_string(level));
        }
}

// Eight threads, the log on, small mates (the two mates in three of the soundness test) at a shallow and a
// deep level: the key sets are those without the log and every worker's file is well formed.
TEST(FindForcedMateLogThreads, EightThreadsKeepTheKeySetsAndWriteWellFormedFiles)
{
    std::vector<TMateCase> cases;
    for (const TMateCase& c : kCorpusMates)
        if (c.N == 3 && cases.size() < 2) cases.push_back(c);
    ExpectKeySetsWithTheLog(cases, {2, 8}, 8);
}

// A share of a sweep: corpus mate `Corpus` of those with MinN <= N <= 4, at `Level`.
struct TLogSweepPart {
    int MinN;
    int Corpus;
    int Level;
};

std::vector<TLogSweepPart> LogSweepParts(int minN)
{
    std::vector<TLogSweepPart> parts;
    const size_t count = CorpusCasesUpTo(minN, 4).size();
    for (size_t i = 0; i < count; ++i)
        for (const u8 level : kAllLevels) parts.push_back({minN, (int)i, level});
    return parts;
}

TMateCase PartCase(const TLogSweepPart& part) { return CorpusCasesUpTo(part.MinN, 4).at(part.Corpus); }

std::string LogSweepPartName(const ::testing::TestParamInfo<TLogSweepPart>& info)
{
    const TMateCase c = PartCase(info.param);
    return "corpus_" + std::to_string(info.param.Corpus + 1) + "_mate_in_" + std::to_string(c.N) + "_level_" + std::to_string(info.param.Level);
}

class FindForcedMateLogRootSweep : public ::testing::TestWithParam<TLogSweepPart> {};

TEST_P(FindForcedMateLogRootSweep, LoggingRootsAsPlainOnEveryFirstMove)
{
    TTestFolder folder;
    const TWorkingFolder in(folder.Path());
    for (const u8 group : kFFMGroups) ExpectLoggingRootsAsPlain(PartCase(GetParam()), (u8)GetParam().Level, group);
}

INSTANTIATE_TEST_SUITE_P(FindForcedMateLogLong, FindForcedMateLogRootSweep, ::testing::ValuesIn(LogSweepParts(2)), LogSweepPartName);

class FindForcedMateLogKeySetSweep : public ::testing::TestWithParam<TLogSweepPart> {};

TEST_P(FindForcedMateLogKeySetSweep, KeySetsWithTheLogOnOneThread)
{
    ExpectKeySetsWithTheLog({PartCase(GetParam())}, {(u8)GetParam().Level}, 1);
}

TEST_P(FindForcedMateLogKeySetSweep, KeySetsWithTheLogOnEightThreads)
{
    ExpectKeySetsWithTheLog({PartCase(GetParam())}, {(u8)GetParam().Level}, 8);
}

INSTANTIATE_TEST_SUITE_P(FindForcedMateLogLong, FindForcedMateLogKeySetSweep, ::testing::ValuesIn(LogSweepParts(3)), LogSweepPartName);

// The key-set fixture's mates in three and four, every level, with the log on one thread.
TEST(FindForcedMateLogLong, KeySetFixtureWithTheLog)
{
    ExpectKeySetsWithTheLog(KeySetFileCases("more-direct-mates.tsv", 3, 4), kAllLevels, 1);
}

} // namespace
