// The one long problem of the corpus, a mate in six with castling rights: every first move searched
// on its own over one temporary register, as a solve does, in safe and in quick mode. Exactly the key
// mates. It runs for about a minute, so its program is labelled slow.
#include <algorithm>

#include "problems/ProblemRegisters.h"
#include "temporaryregister/TemporaryRegister.h"
#include "tests/search/SearchTestSupport.h"

namespace {

constexpr const char* kFen = "4k3/1pp2pp1/8/b1B1pB2/rp6/p5N1/3R4/R2bK3 w Q - 0 1";  // BEISPIEL/castling.inp#11
constexpr int kMoves = 6;
const std::vector<std::string> kKeys = {"g3h5"};

class LongCorpusMate : public ::testing::TestWithParam<bool> {};

TEST_P(LongCorpusMate, OnlyTheKeyMates)
{
    TSearchProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp(kFen, kMoves, error)) << error;
    p.Problem.SafeMode = GetParam() ? 1 : 0;
    if (!GetParam()) p.Root().Pass = 2;  // quick mode answers exactly in the final pass stage
    SetTemporaryRegisterBucketCount(p.Problem, 1u << 20);
    p.Problem.TemporaryRegister->SetMemoryBudget(256ull << 20);
    std::vector<std::string> mates;
    for (const TMove& move : p.LegalFirstMoves()) {
        const TSearchResult r = p.FindMateWithFirstMove(move);
        ASSERT_TRUE(r == SR_MATE || r == SR_NOMATE || r == SR_REPETITION) << MoveName(move) << " gave " << (int)r;
        if (r == SR_MATE) mates.push_back(MoveName(move));
    }
    std::sort(mates.begin(), mates.end());
    EXPECT_EQ(mates, kKeys);
}

INSTANTIATE_TEST_SUITE_P(Modes, LongCorpusMate, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Safe" : "Quick"; });

}  // namespace
