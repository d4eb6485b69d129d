// The soundness sweeps of the FindForcedMate passes over the corpus tables: every level and group.
#include "tests/search/forcedmate/FindForcedMateSoundness.h"

namespace {

const std::vector<u8> kAllLevels = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};

std::vector<TMateCase> AllCorpusCases(int minN, int maxN)
{
    std::vector<TMateCase> cases = CorpusCasesUpTo(minN, maxN);
    for (const TMateCase& c : KeySetFileCases("more-direct-mates.tsv", minN, maxN)) cases.push_back(c);
    return cases;
}

TEST(FindForcedMateSoundnessSlow, RootAnswerOneIsAnExactKeyOnTheCorpus)
{
    for (const TMateCase& c : AllCorpusCases(2, 4))
        for (const u8 level : kAllLevels)
            for (const u8 group : kFFMGroups) ExpectRootAnswersAreKeys(c, level, group);
}

TEST(FindForcedMateSoundnessSlow, LastPassFindsEveryKeyOnTheCorpus)
{
    ExpectForcedFindForcedMateKeySets(AllCorpusCases(3, 4), kAllLevels);
}

TEST(FindForcedMateSoundnessSlow, LastPassFindsEveryKeyOnTheCorpusOnEightThreads)
{
    ExpectForcedFindForcedMateKeySets(AllCorpusCases(3, 4), kAllLevels, 8);
}

} // namespace
