// The FindForcedMate passes never make a false key and never keep a key from the last pass: root answers
// against the exact key sets, the passes' proofs re-checked by the exact search, and the key sets of solves
// with FindForcedMate forced at every level and group, also when every pass answers 0 or doubtful. (The long
// sweeps over the whole corpus are the slow twins.)
#include "tests/search/forcedmate/FindForcedMateSoundness.h"

#include "search/forcedmaterequest/FFMRootCandidates.h"
#include "search/forcedmate/FindForcedMateRootBody.h"
#include "search/forcedmate/FindForcedMateStep.h"
#include "search/replyfilters/DefenderReplyFilters.h"

namespace {

// Two mates in three of the corpus (the slow twin sweeps the whole corpus).
std::vector<TMateCase> ShortCases()
{
    std::vector<TMateCase> cases;
    for (const TMateCase& c : kCorpusMates)
        if (c.N == 3 && cases.size() < 2) cases.push_back(c);
    return cases;
}

const std::vector<u8> kAllLevels = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};

TEST(FindForcedMateSoundness, RootAnswerOneIsAnExactKey)
{
    const std::vector<TMateCase> cases = ShortCases();
    for (const TMateCase& c : cases)
        for (const u8 level : kAllLevels)
            for (const u8 group : kFFMGroups) ExpectRootAnswersAreKeys(c, level, group);
}

// Every first move of a mate in six as the kept move of a pass: each proof the passes give (the mate at
// once among them, recorded with the root's plies) holds by the exact search.
TEST(FindForcedMateSoundness, ProofAuditOfEveryFirstMove)
{
    for (const u8 level : kAllLevels) {
        TRootProofRecorder recorder;
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp("4k3/8/4K3/8/8/8/8/R7 w - - 0 1", 6, error)) << error;
        p.Problem.SafeMode = 0;
        SetUpTemporaryRegisterForSolve(p.Problem);
        for (const TMove& move : p.LegalFirstMoves()) {
            TSearchStateData& s = p.State();
            s.KeptMove = s.FirstMove = move;
            s.FFMThreatLevel = level;
            s.VerifyHeuristics = 1;
            p.Root().Heur = SH_FINDFORCEDMATE;
            p.Root().HeurParams = ComputeHeurParams(p.Root());
            (void)DispatchFindForcedMatePass<false>(p.Root());
        }
        const std::vector<TRootProof> proofs = RootProofs();
        const auto mateAtOnce = std::find_if(proofs.begin(), proofs.end(), [](const TRootProof& r) { return MoveName(r.Kept) == "a1a8"; });
        ASSERT_NE(mateAtOnce, proofs.end()) << "level " << (int)level;
        EXPECT_EQ(mateAtOnce->RegisterDepth, 11) << "level " << (int)level;
        EXPECT_GE(ExpectRootProofsHold("rook mate"), 2u) << "level " << (int)level;
    }
}

TEST(FindForcedMateSoundness, LastPassFindsEveryKeyAtEveryLevelAndGroup)
{
    ExpectForcedFindForcedMateKeySets(ShortCases(), kAllLevels);
}

bool PassAlwaysZero(TChessboard&) { return false; }

// Callees of a root whose every reply list the filter calls doubtful.
struct TDoubtfulCallees {
    template <int Level, int Group>
    static u8 BuildCandidates(TChessboard& board, TMove* list, const TMove* kept, bool cycle)
    {
        return GenerateFFMRootCandidates<Level, Level != 0 && Group == 1>(board, list, kept, cycle);
    }
    template <int Level, int Group>
    static bool Step(TChessboard&, u16)
    {
        return false;
    }
    template <int Group>
    static bool PreCheckStep(TChessboard&, u16)
    {
        return false;
    }
    static int FilterReplies(TChessboard&, u8, TMove*) { return -1; }
    static TSearchResult FallbackMateSearch(TChessboard&) { return SR_DOUBTFUL; }
    static bool KnightCycle(const TChessboard&) { return false; }
    static bool HeuristicsFallbackEnabled(const TChessboard&) { return false; }
    static void Sleep(u32) {}
};

bool PassAlwaysDoubtful(TChessboard& board) { return FindForcedMateRootWith<3, 1, TDoubtfulCallees>(board); }

// A pass that proves exactly the keys of the case being solved.
const TMateCase*& OracleCase()
{
    static const TMateCase* c = nullptr;
    return c;
}
bool PassProvesExactKeys(TChessboard& board)
{
    const std::vector<std::string> keys = SortedExpectedKeys(*OracleCase());
    return std::find(keys.begin(), keys.end(), MoveName(board.PlyStack->SearchState.Data.KeptMove)) != keys.end();
}

// Whatever the passes answer short of a false mate, the last pass decides every open move exactly, and a key
// a pass proved is neither searched again nor reported twice.
TEST(FindForcedMateSoundness, LastPassIsExactUnderAdversarialPasses)
{
    std::vector<TMateCase> cases = ShortCases();
    cases.push_back(kCorpusMates[0]);
    for (const auto pass : {&PassAlwaysZero, &PassAlwaysDoubtful, &PassProvesExactKeys})
        for (const TMateCase& c : cases) {
            OracleCase() = &c;
            std::string result;
            EXPECT_EQ(SolveWithForcedFindForcedMate(c, pass, result), SortedExpectedKeys(c)) << c.Fen << ": " << result;
        }
    // The solve worker threads: their last pass is exact too.
    for (const auto pass : {&PassAlwaysZero, &PassProvesExactKeys})
        for (const TMateCase& c : cases) {
            OracleCase() = &c;
            std::string result;
            EXPECT_EQ(SolveWithForcedFindForcedMate(c, pass, result, 2), SortedExpectedKeys(c)) << c.Fen << " on two threads: " << result;
        }
}

// The register shared by the passes and the last pass (a mate in six): the key set is exact and every
// proof of the passes holds.
TEST(FindForcedMateSoundness, RegisterSharedWithTheLastPass)
{
    const TMateCase c{"4k3/2K5/4P1N1/8/4n1N1/8/8/8 w - - 0 1", 6, "c7c8"};
    ExpectForcedFindForcedMateKeySets({c}, {2, 7});
}

} // namespace
