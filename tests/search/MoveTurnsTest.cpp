// The move shares of a one-thread solve: the order in which a node gives its moves their turns, the shares and
// their nesting, and solves in which nearly every turn is cut short. Those keep exactly the keys, and every fact
// that their register holds is re-checked by a fresh exact search.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/EngineSettings.h"
#include "search/searchstate/MoveRotation.h"
#include "search/searchstate/SolveStatePolling.h"
#include "tests/search/KeySetTestSupport.h"
#include "tests/support/RegisterAudit.h"

namespace {

// The search record of a thread, fresh: no share runs.
std::unique_ptr<TSearchState> FreshState() { return std::make_unique<TSearchState>(); }

// Polls until the running share is used up; the number of polls it took.
u64 PollsUntilShareEnds(TSearchStateData& s)
{
    u64 polls = 0;
    while (s.OwnStop == 0 && polls < 100000000) {
        ++polls;
        CountPollAgainstShare(s);
    }
    return polls;
}

TEST(MoveTurns, MovesTakeTurnsTwoAtATimeWithGrowingSharesAndALastTurnWithoutOne)
{
    auto state = FreshState();
    TSearchStateData& s = state->Data;
    TMoveRotation turns(s, 3, 10);
    // Every turn with a share uses it up, but for move 2, which ends at once; a last turn ends by itself.
    std::vector<int> order;
    std::vector<u64> shares;  // polls of each turn's share, 0 for a turn without one
    for (int i; (i = turns.Next()) >= 0 && order.size() < 20;) {
        order.push_back(i);
        turns.BeginShare();
        shares.push_back(s.ShareEnd == 0 ? 0 : s.ShareEnd - s.WorkPolls);
        if (s.ShareEnd != 0 && i != 2) EXPECT_EQ(PollsUntilShareEnds(s), shares.back());
        const TMoveRotation::TEnd end = turns.EndShare();
        EXPECT_EQ(end, shares.back() != 0 && i != 2 ? TMoveRotation::TEnd::PutOff : TMoveRotation::TEnd::Done)
            << "turn " << order.size();
        EXPECT_EQ(s.OwnStop, 0) << "the node lifts the share's stop";
    }
    // Move 2 joins only when a move has left the two in turns.
    EXPECT_EQ(order, (std::vector<int>{0, 1, 0, 1, 0, 2, 1}));
    EXPECT_EQ(shares, (std::vector<u64>{10, 10, 80, 80, 0, 10, 0}));
    EXPECT_EQ(s.ShareEnd, 0u) << "no share runs after the node";
}

TEST(MoveTurns, AnInnerShareEndsWithTheOuterOneAndTheInnerNodeLeaves)
{
    auto state = FreshState();
    TSearchStateData& s = state->Data;
    TMoveRotation outer(s, 2, 100);
    ASSERT_EQ(outer.Next(), 0);
    outer.BeginShare();
    {
        // The inner node's first share (1000) reaches beyond the outer one: it ends with it.
        TMoveRotation inner(s, 2, 1000);
        ASSERT_EQ(inner.Next(), 0);
        inner.BeginShare();
        EXPECT_EQ(PollsUntilShareEnds(s), 100u);
        EXPECT_EQ(inner.EndShare(), TMoveRotation::TEnd::Leave);
        EXPECT_EQ(s.OwnStop, OwnStopShareUsedUp) << "the stop stays for the nodes up to the outer one";
    }
    EXPECT_EQ(outer.EndShare(), TMoveRotation::TEnd::PutOff);
    EXPECT_EQ(s.OwnStop, 0);
    // The next turn of the outer node: an inner share inside it ends by itself and the outer share goes on.
    ASSERT_EQ(outer.Next(), 1);
    outer.BeginShare();
    {
        TMoveRotation inner(s, 1, 10);
        ASSERT_EQ(inner.Next(), 0);
        inner.BeginShare();
        EXPECT_EQ(PollsUntilShareEnds(s), 10u);
        EXPECT_EQ(inner.EndShare(), TMoveRotation::TEnd::PutOff);
        EXPECT_EQ(s.ShareEnd, s.WorkPolls + 90) << "the outer share's end is back";
    }
    EXPECT_EQ(outer.EndShare(), TMoveRotation::TEnd::Done);
}

TEST(MoveTurns, AUsedUpShareStopsOnlyItsOwnThreadAndACopiedStackStartsWithoutIt)
{
    auto state = FreshState();
    TSearchStateData& s = state->Data;
    TMoveRotation turns(s, 2, 5);
    turns.Next();
    turns.BeginShare();
    PollsUntilShareEnds(s);
    TSearchState copy(*state);
    EXPECT_EQ(copy.Data.ShareEnd, 0u);
    EXPECT_EQ(copy.Data.OwnStop, 0);
    EXPECT_EQ(turns.EndShare(), TMoveRotation::TEnd::PutOff);
}

// The settings of the solves in turns for one test, put back afterwards.
class TTinyShares {
public:
    TTinyShares(u32 polls, u16 minPlies) : Polls(EngineSettings.MoveSharePolls.load()), MinPlies(EngineSettings.MoveTurnsMinPlies.load())
    {
        EngineSettings.MoveSharePolls = polls;
        EngineSettings.MoveTurnsMinPlies = minPlies;
    }
    ~TTinyShares()
    {
        EngineSettings.MoveSharePolls = Polls;
        EngineSettings.MoveTurnsMinPlies = MinPlies;
    }

private:
    const u32 Polls;
    const u16 MinPlies;
};

// The corpus mates in three and four and every other mate in five or six of the key-set fixture.
std::vector<TKeySetCase> TurnsCases()
{
    std::vector<TKeySetCase> cases = CorpusKeySetCases(3);
    const std::vector<TKeySetCase> fixture = ReadKeySetFile(FixturePath("more-direct-mates.tsv"));
    for (size_t i = 0; i < fixture.size(); i += 2) cases.push_back(fixture[i]);
    return cases;
}

constexpr int kTurnsCases = 54;

class SolvesInTurns : public ::testing::TestWithParam<int> {};

// Shares of a few dozen polls from the mates in three on: nearly every turn of White's second and third moves
// is cut short and comes back. The keys stay exactly the keys, and no fact of the register rests on a turn
// that was cut short.
TEST_P(SolvesInTurns, TurnsCutShortKeepTheKeysAndTheRegisterFacts)
{
    static const std::vector<TKeySetCase> cases = TurnsCases();
    ASSERT_LT((size_t)GetParam(), cases.size());
    const TKeySetCase& c = cases[(size_t)GetParam()];
    const TTinyShares tiny(40, 5);
    TFenProblem problem;
    std::string error;
    ASSERT_TRUE(problem.SetUp(c.Fen, c.N, error)) << error;
    const TKeySetSolve solve = SolveProblemKeySet(problem.Problem(), TSolveMode::Quick, 1);
    EXPECT_EQ(solve.Keys, c.Keys) << c.Fen << " #" << c.N << ": " << solve.Result;
    ASSERT_NE(problem.Problem().TemporaryRegister, nullptr);
    const TRegisterAuditReport audit = AuditTemporaryRegister(*problem.Problem().TemporaryRegister, 7);
    EXPECT_TRUE(audit.Wrong.empty()) << c.Fen << "\n" << DescribeFindings(audit);
}

INSTANTIATE_TEST_SUITE_P(Cases, SolvesInTurns, ::testing::Range(0, kTurnsCases),
                         [](const ::testing::TestParamInfo<int>& info) { return "case_" + std::to_string(info.param + 1); });

// The solves above do give their moves in turns: with tiny shares a mate in five is searched in another order,
// over more nodes, than with none, and both find the same keys.
TEST(MoveTurns, TinySharesCutTurnsShortInASolve)
{
    const TKeySetCase c = TurnsCases()[14];
    ASSERT_EQ(c.N, 5);
    unsigned long long nodes[2] = {0, 0};
    std::vector<std::string> keys[2];
    for (int tinyShares = 0; tinyShares < 2; ++tinyShares) {
        const TTinyShares shares(tinyShares ? 40 : 0, 5);
        TFenProblem problem;
        std::string error;
        ASSERT_TRUE(problem.SetUp(c.Fen, c.N, error)) << error;
        TSolveRunOptions options;
        options.bAllSolutions = true;
        const TSolveRunReport report = SolveProblemForBench(problem.Problem(), options);
        nodes[tinyShares] = report.Nodes;
        keys[tinyShares] = SortedKeys(report.KeyMoves);
    }
    EXPECT_EQ(keys[0], c.Keys);
    EXPECT_EQ(keys[1], c.Keys);
    EXPECT_GT(nodes[1], nodes[0]);
}

TEST(MoveTurns, TheCasesFillTheTable)
{
    // 14 corpus mates from three moves on and 40 of the fixture's 80.
    EXPECT_EQ(TurnsCases().size(), (size_t)kTurnsCases);
}

} // namespace
