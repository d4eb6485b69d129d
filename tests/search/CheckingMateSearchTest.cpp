// The checking-line search: it proves long mates by checks, never proves a first move that is no key,
// and proves nothing once its budget is spent or a stop came.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bench/SolveCommands.h"
#include "platform/EngineSettings.h"
#include "search/shortsearches/CheckingMateSearch.h"
#include "tests/search/KeySetTestSupport.h"
#include "tests/search/SearchTestSupport.h"

namespace {

struct TProof {
    std::vector<std::string> Keys;  // the moves proved, sorted
    bool EndedEarly = false;
    u64 Nodes = 0;
};

TProof ProveByChecks(TSearchProblem& p, u64 budget, bool firstOnly = false)
{
    const std::vector<TMove> moves = p.LegalFirstMoves();
    TCheckingMateSearch search(p.Root(), budget);
    bool proved[MaxMovesPerPosition] = {};
    search.ProveFirstMoves(moves.data(), (int)moves.size(), proved, firstOnly);
    TProof proof;
    for (size_t i = 0; i < moves.size(); ++i)
        if (proved[i]) proof.Keys.push_back(MoveName(moves[i]));
    std::sort(proof.Keys.begin(), proof.Keys.end());
    proof.EndedEarly = search.EndedEarly();
    proof.Nodes = search.Nodes();
    return proof;
}

struct TCheckingCase {
    const char* Fen;
    int N;
    const char* Key;  // a key that mates by checks alone
};

// Long mates whose every White move gives check; the full search took more than ten seconds on both.
constexpr TCheckingCase kCheckingMates[] = {
    {"2B3kn/1r2B1pp/1P2p3/pN6/7R/7b/2Q1R1p1/K2n1q2 w - - 0 1", 19, "c8e6"},
    {"1R6/8/8/8/6K1/6b1/2p3Q1/kq6 w - - 0 1", 15, "g2a8"},
};

TEST(CheckingMateSearch, ProvesLongMatesByChecks)
{
    for (const TCheckingCase& c : kCheckingMates) {
        SCOPED_TRACE(c.Fen);
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp(c.Fen, c.N, error)) << error;
        const TProof proof = ProveByChecks(p, 4000000, true);
        EXPECT_EQ(proof.Keys, std::vector<std::string>{c.Key});
        EXPECT_FALSE(proof.EndedEarly);
    }
}

// Every move it proves on the corpus mates and the key-set fixture is one of their complete keys, and it
// proves keys on a good share of them.
TEST(CheckingMateSearch, ProvesOnlyKeys)
{
    std::vector<TKeySetCase> cases = CorpusKeySetCases(1);
    const std::vector<TKeySetCase> fixture = ReadKeySetFile(FixturePath("more-direct-mates.tsv"));
    cases.insert(cases.end(), fixture.begin(), fixture.end());
    ASSERT_GE(cases.size(), 100u);
    int provedPositions = 0;
    for (const TKeySetCase& c : cases) {
        SCOPED_TRACE(c.Fen + " #" + std::to_string(c.N));
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp(c.Fen, c.N, error)) << error;
        const TProof proof = ProveByChecks(p, 200000);
        for (const std::string& k : proof.Keys) EXPECT_NE(std::find(c.Keys.begin(), c.Keys.end(), k), c.Keys.end()) << k << " is no key";
        if (!proof.Keys.empty()) ++provedPositions;
    }
    EXPECT_GE(provedPositions, 5);
}

TEST(CheckingMateSearch, ProvesNothingWithoutTheMovesItNeeds)
{
    const TCheckingCase& c = kCheckingMates[0];
    struct TRow {
        const char* Name;
        int N;
        u64 Budget;
        bool Stopped;
        bool EndsEarly;
    } rows[] = {
        {"too few moves", 6, 4000000, false, false},
        {"budget spent", 19, 5000, false, true},
        {"stopped", 19, 4000000, true, true},
    };
    for (const TRow& r : rows) {
        SCOPED_TRACE(r.Name);
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp(c.Fen, r.N, error)) << error;
        if (r.Stopped) p.Problem.SolveState.RequestStop();
        const TProof proof = ProveByChecks(p, r.Budget);
        EXPECT_TRUE(proof.Keys.empty());
        EXPECT_EQ(proof.EndedEarly, r.EndsEarly);
        if (r.Stopped) EXPECT_LE(proof.Nodes, 4096u);
    }
}

} // namespace
