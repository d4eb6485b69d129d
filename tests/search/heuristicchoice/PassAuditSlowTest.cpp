// Every verdict the passes of a default solve give a first move, re-checked against the complete key sets:
// the solve chooses its own special heuristics (and relaxes them pass by pass), and a pass under any of
// them may call a move a key only when it is one, and may never refute a key. Every key must also have been
// called a key by some pass. The mates in three to six of the corpus, in quick mode on one thread and on
// eight (the multithreaded driver's workers report their verdicts too).
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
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

struct TAuditCase {
    std::string Fen;
    int N;
    std::vector<std::string> Keys;  // sorted
};

std::vector<TAuditCase> AuditCases()
{
    std::vector<TAuditCase> cases;
    for (const TMateCase& c : kCorpusMates) {
        if (c.N < 3) continue;  // shorter mates run no heuristic pass
        std::vector<std::string> keys = std::string(c.Keys) == "-" ? std::vector<std::string>{} : SplitWords(c.Keys);
        std::sort(keys.begin(), keys.end());
        cases.push_back({c.Fen, c.N, keys});
    }
    for (const TKeySetCase& c : ReadKeySetFile(FixturePath("more-direct-mates.tsv"))) cases.push_back({c.Fen, c.N, c.Keys});
    return cases;
}

// Solves the case with the hook set and returns what failed, empty when every verdict holds.
std::string AuditSolve(const TAuditCase& c, int threads, int& heuristicVerdicts)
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

class PassAudit : public ::testing::TestWithParam<int> {};

TEST_P(PassAudit, EveryVerdictOfEveryPassHoldsAgainstTheKeySets)
{
    const int threads = GetParam();
    int heuristicVerdicts = 0;
    for (const TAuditCase& c : AuditCases()) {
        const std::string failures = AuditSolve(c, threads, heuristicVerdicts);
        EXPECT_TRUE(failures.empty()) << c.Fen << " #" << c.N << ":" << failures;
    }
    RecordProperty("HeuristicPassVerdicts", heuristicVerdicts);
}

INSTANTIATE_TEST_SUITE_P(Threads, PassAudit, ::testing::Values(1, 8),
                         [](const ::testing::TestParamInfo<int>& info) { return std::to_string(info.param) + "Threads"; });

}  // namespace
