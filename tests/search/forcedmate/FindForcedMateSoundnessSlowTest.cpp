// The soundness sweeps of the FindForcedMate passes over the corpus tables: every level and group. One test
// per corpus mate and level (and one for the key-set fixture's mates in the same range, every level), so that
// CTest's shares run them side by side.
#include "tests/search/forcedmate/FindForcedMateSoundness.h"

namespace {

const std::vector<u8> kAllLevels = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};

constexpr int CorpusCount(int minN, int maxN)
{
    int n = 0;
    for (const TMateCase& c : kCorpusMates) n += c.N >= minN && c.N <= maxN ? 1 : 0;
    return n;
}

// A test's share of a sweep: the corpus mate `Corpus` of those with MinN <= N <= 4 at `Level`, or with
// Corpus == -1 the key-set fixture's mates in that range at every level.
struct TSweepPart {
    int MinN;
    int Corpus;
    int Level;
};

std::vector<TMateCase> PartCases(const TSweepPart& part)
{
    if (part.Corpus >= 0) return {CorpusCasesUpTo(part.MinN, 4).at(part.Corpus)};
    return KeySetFileCases("more-direct-mates.tsv", part.MinN, 4);
}

std::vector<u8> PartLevels(const TSweepPart& part) { return part.Corpus >= 0 ? std::vector<u8>{(u8)part.Level} : kAllLevels; }

std::string PartName(const TSweepPart& part)
{
    if (part.Corpus < 0) return "fixture";
    const TMateCase c = CorpusCasesUpTo(part.MinN, 4).at(part.Corpus);
    return "corpus_" + std::to_string(part.Corpus + 1) + "_mate_in_" + std::to_string(c.N) + "_level_" + std::to_string(part.Level);
}

void PrintTo(const TSweepPart& part, std::ostream* out) { *out << PartName(part); }

std::vector<TSweepPart> SweepParts(int minN)
{
    std::vector<TSweepPart> parts;
    for (int i = 0; i < CorpusCount(minN, 4); ++i)
        for (const u8 level : kAllLevels) parts.push_back({minN, i, level});
    parts.push_back({minN, -1, -1});
    return parts;
}

std::string SweepPartName(const ::testing::TestParamInfo<TSweepPart>& info) { return PartName(info.param); }

class FindForcedMateRootSweep : public ::testing::TestWithParam<TSweepPart> {};

TEST_P(FindForcedMateRootSweep, RootAnswerOneIsAnExactKeyOnTheCorpus)
{
    for (const TMateCase& c : PartCases(GetParam()))
        for (const u8 level : PartLevels(GetParam()))
            for (const u8 group : kFFMGroups) ExpectRootAnswersAreKeys(c, level, group);
}

INSTANTIATE_TEST_SUITE_P(FindForcedMateSoundnessSlow, FindForcedMateRootSweep, ::testing::ValuesIn(SweepParts(2)), SweepPartName);

class FindForcedMateLastPassSweep : public ::testing::TestWithParam<TSweepPart> {};

TEST_P(FindForcedMateLastPassSweep, LastPassFindsEveryKeyOnTheCorpus)
{
    ExpectForcedFindForcedMateKeySets(PartCases(GetParam()), PartLevels(GetParam()));
}

TEST_P(FindForcedMateLastPassSweep, LastPassFindsEveryKeyOnTheCorpusOnEightThreads)
{
    ExpectForcedFindForcedMateKeySets(PartCases(GetParam()), PartLevels(GetParam()), 8);
}

INSTANTIATE_TEST_SUITE_P(FindForcedMateSoundnessSlow, FindForcedMateLastPassSweep, ::testing::ValuesIn(SweepParts(3)), SweepPartName);

} // namespace
