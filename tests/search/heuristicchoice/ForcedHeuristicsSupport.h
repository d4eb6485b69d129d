// Solves with special heuristics forced for the passes before the last (as `kvbench solve-fen ...
// --heuristics NAME` solves), and the audit hook that keeps the register's exact facts written by those
// passes for a re-check by the exact search.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/SpecialHeuristicNames.h"
#include "problems/ProblemContext.h"
#include "tests/search/KeySetTestSupport.h"
#include "tests/support/CorpusMates.h"
#include "tests/support/RegisterAudit.h"

// Every named heuristic bit.
inline std::vector<u32> NamedHeuristicBits()
{
    std::vector<u32> bits;
    for (int i = 0; i < 32; ++i)
        if (std::string(GetSpecialHeuristicName(1u << i)) != "...") bits.push_back(1u << i);
    return bits;
}

inline std::string HeuristicTestName(u32 bit)
{
    std::string name = GetSpecialHeuristicName(bit);
    for (char& c : name)
        if (!std::isalnum((unsigned char)c)) c = '_';
    return name;
}

inline std::vector<std::string> ExpectedKeys(const TMateCase& c)
{
    return std::string(c.Keys) == "-" ? std::vector<std::string>{} : SplitWords(c.Keys);
}

// The register facts as they stood before the last further pass of the solve (single-threaded driver).
inline std::vector<TRegisterFact>& FactsBeforeFurtherPass()
{
    static std::vector<TRegisterFact> facts;
    return facts;
}

inline void CollectFactsHook(TProblemContext& problem)
{
    if (problem.TemporaryRegister) FactsBeforeFurtherPass() = CollectRegisterFacts(*problem.TemporaryRegister);
}

struct TForcedSolve {
    std::vector<std::string> Keys;  // sorted
    std::string Result;
};

// Solves the case in quick mode on one thread with `heuristics` forced; with `audit` the hook keeps the
// register's facts before the last further pass.
inline TForcedSolve SolveWithForcedHeuristics(const TMateCase& c, u32 heuristics, bool allSolutions, bool audit = false,
                                              u8 forms = 0)
{
    TFenProblem problem;
    std::string error;
    if (!problem.SetUp(c.Fen, c.N, error)) {
        ADD_FAILURE() << c.Fen << ": " << error;
        return {};
    }
    TProblemContext& p = problem.Problem();
    p.SafeMode = 0;
    p.ForcedChoiceFlags = forms;
    FactsBeforeFurtherPass().clear();
    if (audit) p.PassHook = &CollectFactsHook;
    TSolveRunOptions options;
    options.bAllSolutions = allSolutions;
    options.ForcedHeuristics = heuristics;
    const TSolveRunReport report = SolveProblemForBench(p, options);
    return {SortedKeys(report.KeyMoves), report.Result + (report.Error.empty() ? "" : " " + report.Error)};
}

// For one heuristic forced alone on each case: every key in all-solutions mode, and a key of the set (or
// none when there is none) in one-solution mode.
// `forms`: the forms of the forced heuristics (FCF_ bits).
inline void ExpectExactKeysWithForcedHeuristic(u32 bit, const TMateCase* cases, size_t count, u8 forms = 0)
{
    for (size_t i = 0; i < count; ++i) {
        const TMateCase& c = cases[i];
        const std::vector<std::string> expected = ExpectedKeys(c);
        const TForcedSolve all = SolveWithForcedHeuristics(c, bit, true, false, forms);
        EXPECT_EQ(all.Keys, expected) << GetSpecialHeuristicName(bit) << " " << c.Fen << " #" << c.N << ": " << all.Result;
        const TForcedSolve one = SolveWithForcedHeuristics(c, bit, false, false, forms);
        if (expected.empty()) {
            EXPECT_TRUE(one.Keys.empty()) << GetSpecialHeuristicName(bit) << " " << c.Fen << ": " << JoinWords(one.Keys);
        } else {
            ASSERT_EQ(one.Keys.size(), 1u) << GetSpecialHeuristicName(bit) << " " << c.Fen << ": " << one.Result;
            EXPECT_NE(std::find(expected.begin(), expected.end(), one.Keys[0]), expected.end())
                << GetSpecialHeuristicName(bit) << " " << c.Fen << ": false key " << one.Keys[0];
        }
    }
}

// The forms of the edge and surrounded-king heuristics that the choice picks, each with its heuristic.
struct TForcedForm {
    u32 Bit;
    u8 Forms;  // FCF_ bits
};

inline constexpr TForcedForm kForcedForms[] = {
    {SH_ASSERTBLACKKINGSURROUNDED, FCF_SURROUNDED_STRICT},
    {SH_KEEPKINGWITHINEXTEDGE, FCF_EXT_EDGE_STRICT},
    {SH_KEEPKINGONTHEEDGE, FCF_KEEP_KING_NORMAL},
    {SH_KEEPKINGONTHEEDGE, FCF_KEEP_KING_EXCEPTIONS},
};

inline std::string ForcedFormTestName(const TForcedForm& form)
{
    return HeuristicTestName(form.Bit) + "_" + std::to_string(form.Forms);
}

inline u32 AllNamedHeuristics()
{
    u32 all = 0;
    for (const u32 bit : NamedHeuristicBits()) all |= bit;
    return all;
}

// Quick mates in six of the key-set fixture (the register serves problems from six moves on).
inline constexpr TMateCase kAuditCases[] = {
    {"1b6/8/4pp2/1pQbkp2/5p2/5P2/4K3/8 w - - 0 1", 6, "e2d2"},
    {"4k3/2K5/4P1N1/8/4n1N1/8/8/8 w - - 0 1", 6, "c7c8"},
};

// Solves the case all-solutions with the heuristics forced and re-checks, by the exact search, the facts of
// up to five plies that the register's own table held before the last further pass; returns how many
// (none where the heuristic passes store nothing there, as the FindForcedMate passes).
inline size_t ExpectRegisterFactsHold(const TMateCase& c, u32 heuristics, u8 forms = 0)
{
    const TForcedSolve solve = SolveWithForcedHeuristics(c, heuristics, true, true, forms);
    EXPECT_EQ(solve.Keys, ExpectedKeys(c)) << std::hex << heuristics << std::dec << " " << c.Fen << ": " << solve.Result;
    const TRegisterAuditReport report = AuditRegisterFacts(FactsBeforeFurtherPass(), 5);
    EXPECT_TRUE(report.Wrong.empty()) << std::hex << heuristics << std::dec << " " << c.Fen << ": " << report.Wrong.size() << " of "
                                      << report.Checked << " facts are wrong:\n" << DescribeFindings(report);
    return report.Checked;
}
