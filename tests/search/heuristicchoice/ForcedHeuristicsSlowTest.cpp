// The longer sweep of the forced heuristics: each heuristic forced alone on every quick mate of the key-set
// fixture that solves in under a second, all-solutions and one-solution.
#include "tests/search/heuristicchoice/ForcedHeuristicsSupport.h"
#include "tests/search/QuickKeySets.h"

namespace {

class ForcedHeuristicSweep : public ::testing::TestWithParam<u32> {};

TEST_P(ForcedHeuristicSweep, LastPassFindsEveryKey)
{
    ExpectExactKeysWithForcedHeuristic(GetParam(), kQuickKeySets, std::size(kQuickKeySets));
}

TEST_P(ForcedHeuristicSweep, RegisterFactsOfHeuristicPassesHold)
{
    for (const TMateCase& c : kAuditCases) ExpectRegisterFactsHold(c, GetParam());
}

INSTANTIATE_TEST_SUITE_P(EachAlone, ForcedHeuristicSweep, ::testing::ValuesIn(NamedHeuristicBits()),
                         [](const ::testing::TestParamInfo<u32>& info) { return HeuristicTestName(info.param); });

// The forms the choice picks for the edge and surrounded-king heuristics, swept the same way.
class ForcedHeuristicFormSweep : public ::testing::TestWithParam<TForcedForm> {};

TEST_P(ForcedHeuristicFormSweep, LastPassFindsEveryKey)
{
    ExpectExactKeysWithForcedHeuristic(GetParam().Bit, kQuickKeySets, std::size(kQuickKeySets), GetParam().Forms);
}

TEST_P(ForcedHeuristicFormSweep, RegisterFactsOfHeuristicPassesHold)
{
    for (const TMateCase& c : kAuditCases) ExpectRegisterFactsHold(c, GetParam().Bit, GetParam().Forms);
}

INSTANTIATE_TEST_SUITE_P(EachForm, ForcedHeuristicFormSweep, ::testing::ValuesIn(kForcedForms),
                         [](const ::testing::TestParamInfo<TForcedForm>& info) { return ForcedFormTestName(info.param); });

} // namespace
