// Every verdict the passes of a default solve give a first move, re-checked against the complete key sets:
// the solve chooses its own special heuristics (and relaxes them pass by pass), and a pass under any of
// them may call a move a key only when it is one, and may never refute a key. Every key must also have been
// called a key by some pass. The mates in three to six of the corpus, in quick mode on one thread and on
// eight (the multithreaded driver's workers report their verdicts too).
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "problems/ProblemContext.h"
#include "tests/search/KeySetTestSupport.h"
#include "tests/support/CorpusMates.h"

namespace {

struct TVerdict {
    std::string Move;
    int Result;
    u32 Heur;
};

std::mutex VerdictsLock;
std::vector<TVerdict> Verdicts;

void CollectVerdict(TProblemContext&, const TMove& move, i8 result, u32 heur)
{
    std::lock_guard<std::mutex> guard(VerdictsLock);
    Verdicts.push_back({MoveName(move), result, heur});
}

// The corpus mates from three moves on (shorter mates run no heuristic pass), then the key-set fixture's 80
// mates in five and six (KeySetSlowTest.cpp checks that count).
constexpr int kCorpusAuditCases = [] {
    int n = 0;
    for (const TMateCase& c : kCorpusMates) n += c.N >= 3 ? 1 : 0;
    return n;
}();
constexpr int kFixtureCases = 80;

const std::vector<TKeySetCase>& AuditCases()
{
    static const std::vector<TKeySetCase> cases = [] {
        std::vector<TKeySetCase> all = CorpusKeySetCases(3);
        for (const TKeySetCase& c : ReadKeySetFile(FixturePath("more-direct-mates.tsv"))) all.push_back(c);
        return all;
    }();
    return cases;
}

// Solves the case with the hook set and returns what failed, empty when every verdict holds.
std::string AuditSolve(const TKeySetCase& c, int threads, int& heuristicVerdicts)
{
    {
        std::lock_guard<std::mutex> guard(VerdictsLock);
        Verdicts.clear();
    }
    TFenProblem problem;
    std::string error;
    if (!problem.SetUp(c.Fen, c.N, error)) return "set-up: " + error;
    problem.Problem().FirstMoveVerdictHook = &CollectVerdict;
    const TKeySetSolve solve = SolveProblemKeySet(problem.Problem(), TSolveMode::Quick, threads);
    std::string failures;
    if (solve.Keys != c.Keys) failures += " keys [" + JoinWords(solve.Keys) + "] expected [" + JoinWords(c.Keys) + "];";
    const std::set<std::string> keys(c.Keys.begin(), c.Keys.end());
    std::set<std::string> calledKeys;
    std::lock_guard<std::mutex> guard(VerdictsLock);
    for (const TVerdict& v : Verdicts) {
        const bool isKey = keys.count(v.Move) != 0;
        if (v.Heur != 0 && v.Result >= 0) ++heuristicVerdicts;
        if (v.Result == 1) {
            calledKeys.insert(v.Move);
            if (!isKey) failures += " " + v.Move + " called a key (Heur " + std::to_string(v.Heur) + ");";
        } else if (v.Result == 0 && isKey) {
            failures += " key " + v.Move + " refuted (Heur " + std::to_string(v.Heur) + ");";
        } else if (v.Result == 0 && v.Heur != 0) {
            failures += " " + v.Move + " refuted for good by a heuristic pass (Heur " + std::to_string(v.Heur) + ");";
        }
    }
    for (const std::string& key : c.Keys)
        if (!calledKeys.count(key)) failures += " key " + key + " never called a key by a pass;";
    return failures;
}

struct TAuditRun {
    int Case;  // index into AuditCases()
    int Threads;
};

std::string AuditRunName(const TAuditRun& run)
{
    const std::string which = run.Case < kCorpusAuditCases ? "corpus_" + std::to_string(run.Case + 1)
                                                           : "fixture_case_" + std::to_string(run.Case - kCorpusAuditCases + 1);
    return which + "_" + std::to_string(run.Threads) + "Threads";
}

void PrintTo(const TAuditRun& run, std::ostream* out) { *out << AuditRunName(run); }

std::vector<TAuditRun> AuditRuns()
{
    std::vector<TAuditRun> runs;
    for (const int threads : {1, 8})
        for (int c = 0; c < kCorpusAuditCases + kFixtureCases; ++c) runs.push_back({c, threads});
    return runs;
}

// One test per case and thread count, so that CTest's shares run them side by side.
class PassAudit : public ::testing::TestWithParam<TAuditRun> {};

TEST_P(PassAudit, EveryVerdictOfEveryPassHoldsAgainstTheKeySets)
{
    ASSERT_EQ((int)AuditCases().size(), kCorpusAuditCases + kFixtureCases) << "the audit's table of runs misses cases";
    const TKeySetCase& c = AuditCases()[GetParam().Case];
    int heuristicVerdicts = 0;
    const std::string failures = AuditSolve(c, GetParam().Threads, heuristicVerdicts);
    EXPECT_TRUE(failures.empty()) << c.Fen << " #" << c.N << ":" << failures;
    RecordProperty("HeuristicPassVerdicts", heuristicVerdicts);
}

INSTANTIATE_TEST_SUITE_P(Threads, PassAudit, ::testing::ValuesIn(AuditRuns()),
                         [](const ::testing::TestParamInfo<TAuditRun>& info) { return AuditRunName(info.param); });

}  // namespace
