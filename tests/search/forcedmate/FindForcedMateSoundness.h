// The soundness checks of the FindForcedMate passes: what a pass root answers 1 for is a key of the exact
// key set, what it writes into the register holds by the exact search, and a solve with FindForcedMate
// forced for the passes before the last finds exactly the exact key set, whatever the passes answer.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "bench/SolveCommands.h"
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "platform/EngineSettings.h"
#include "search/forcedmate/FindForcedMateDispatch.h"
#include "search/forcedmate/FindForcedMateRoots.h"
#include "search/shortsearches/HeuristicParams.h"
#include "tests/search/KeySetTestSupport.h"
#include "tests/support/CorpusMates.h"
#include "tests/support/RegisterAudit.h"

constexpr u8 kFFMGroups[] = {1, 0, 255};

// A root answer 1 as the audit hook saw it.
struct TRootProof {
    std::string Fen;  // empty: the position carries castling rights, which the audit's FEN cannot give
    u16 Plies = 0;
    TMove Kept{};
    u16 RegisterDepth = 0;
};

inline std::vector<TRootProof>& RootProofs()
{
    static std::vector<TRootProof> proofs;
    return proofs;
}

// The proofs come from every solve thread at once.
inline std::mutex& RootProofsLock()
{
    static std::mutex lock;
    return lock;
}

inline void RecordRootProof(const TChessboard& root, const TMove& kept, u16 registerDepth)
{
    TRootProof proof;
    if (!RegisterEntryFen(root.Fields, proof.Fen)) proof.Fen.clear();
    proof.Plies = root.PliesLeft;
    proof.Kept = kept;
    proof.RegisterDepth = registerDepth;
    std::lock_guard<std::mutex> lock(RootProofsLock());
    RootProofs().push_back(proof);
}

// Installs the audit hook for the scope of one check.
class TRootProofRecorder {
public:
    TRootProofRecorder()
    {
        RootProofs().clear();
        FindForcedMateRootAuditHook = &RecordRootProof;
    }
    ~TRootProofRecorder() { FindForcedMateRootAuditHook = nullptr; }
    TRootProofRecorder(const TRootProofRecorder&) = delete;
    TRootProofRecorder& operator=(const TRootProofRecorder&) = delete;
};

// Installs a stand-in for every pass for the scope of one check.
class TPassOverride {
public:
    explicit TPassOverride(bool (*pass)(TChessboard&)) { FindForcedMatePassOverride = pass; }
    ~TPassOverride() { FindForcedMatePassOverride = nullptr; }
    TPassOverride(const TPassOverride&) = delete;
    TPassOverride& operator=(const TPassOverride&) = delete;
};

// Re-checks every recorded root proof by the exact search: the kept move mates within the root's plies,
// and a register entry's position mates within its depth. Returns the number of facts checked.
inline size_t ExpectRootProofsHold(const char* context)
{
    size_t checked = 0;
    for (const TRootProof& proof : RootProofs()) {
        if (proof.Fen.empty()) continue;
        TSearchProblem p;
        std::string error;
        if (!p.SetUp(proof.Fen, (proof.Plies + 1) / 2, error)) continue;
        p.Problem.SafeMode = 0;
        EXPECT_EQ(p.FindMateWithFirstMove(proof.Kept), SR_MATE)
            << context << ": the pass proved " << MoveName(proof.Kept) << " in " << proof.Fen << " (" << proof.Plies << " plies)";
        ++checked;
        if (proof.RegisterDepth != 0) {
            TSearchProblem q;
            bool usable = false;
            EXPECT_TRUE(FreshSearchMates(q, proof.Fen, proof.RegisterDepth, usable))
                << context << ": register mate within " << proof.RegisterDepth << " plies of " << proof.Fen;
            ++checked;
        }
    }
    return checked;
}

// Root soundness: on the case's position, every legal first move as the kept move of a pass of the level and
// group; an answer 1 must be an exact key.
inline void ExpectRootAnswersAreKeys(const TMateCase& c, u8 level, u8 group)
{
    TSearchProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp(c.Fen, c.N, error)) << c.Fen << ": " << error;
    p.Problem.SafeMode = 0;
    const std::vector<std::string> keys = std::string(c.Keys) == "-" ? std::vector<std::string>{} : SplitWords(c.Keys);
    for (const TMove& move : p.LegalFirstMoves()) {
        TChessboard& root = p.Root();
        TSearchStateData& s = p.State();
        s.KeptMove = s.FirstMove = move;
        s.FFMThreatLevel = level;
        s.VerifyHeuristics = group;
        s.PreliminaryPass = 0;
        s.CustomThreatLevel = 0;
        root.Heur = SH_FINDFORCEDMATE;
        root.HeurParams = ComputeHeurParams(root);
        if (DispatchFindForcedMatePass<false>(root)) {
            EXPECT_NE(std::find(keys.begin(), keys.end(), MoveName(move)), keys.end())
                << "level " << (int)level << " group " << (int)group << ": false key " << MoveName(move) << " in " << c.Fen << " #" << c.N;
        }
        root.Heur = 0;
        root.HeurParams = 0;
    }
}

// The level and group that every pass of a solve runs at (set by SolveWithForcedFindForcedMate), and the
// pass that puts them into the search state before the real roots run.
struct TForcedPassSettings {
    u8 Level = 2;
    u8 Group = 255;
};
inline TForcedPassSettings& ForcedPassSettings()
{
    static TForcedPassSettings settings;
    return settings;
}
inline bool PassAtForcedLevel(TChessboard& board)
{
    TSearchStateData& s = board.PlyStack->SearchState.Data;
    s.FFMThreatLevel = ForcedPassSettings().Level;
    s.VerifyHeuristics = ForcedPassSettings().Group;
    // The forced pass is the only heuristic pass: the relaxation after it goes straight to the exact pass (a
    // ladder that raised the level would meet the forced level again at every pass).
    s.bRelaxationEnabled = 0;
    bool (*const self)(TChessboard&) = FindForcedMatePassOverride;
    FindForcedMatePassOverride = nullptr;
    // The solve runs the logging path when the setting says so; its passes are the logging roots then.
    const bool mate = EngineSettings.LogMoves ? DispatchFindForcedMatePass<true>(board) : DispatchFindForcedMatePass<false>(board);
    FindForcedMatePassOverride = self;
    return mate;
}

// The same from any number of solve threads at once: the settings are only read, and the root is called
// without going through the pass override.
template <int Level, bool Log>
bool RootOfForcedGroupWithLog(TChessboard& board, u8 group)
{
    if (group == FFM_GROUP_YES) return FindForcedMateRoot<Level, FFM_GROUP_YES, Log>(board, 0x7FFF);
    if (group == FFM_GROUP_NO) return FindForcedMateRoot<Level, FFM_GROUP_NO, Log>(board, 0x7FFF);
    return FindForcedMateRoot<Level, FFM_GROUP_PARTIALLY, Log>(board, 0x7FFF);
}
template <int Level>
bool RootOfForcedGroup(TChessboard& board, u8 group)
{
    return EngineSettings.LogMoves ? RootOfForcedGroupWithLog<Level, true>(board, group) : RootOfForcedGroupWithLog<Level, false>(board, group);
}
inline bool PassAtForcedLevelOnAnyThread(TChessboard& board)
{
    TSearchStateData& s = board.PlyStack->SearchState.Data;
    const TForcedPassSettings settings = ForcedPassSettings();
    s.FFMThreatLevel = settings.Level;
    s.VerifyHeuristics = settings.Group;
    s.bRelaxationEnabled = 0;
    switch (settings.Level) {
    case 0: return RootOfForcedGroup<0>(board, settings.Group);
    case 1: return RootOfForcedGroup<1>(board, settings.Group);
    case 2: return RootOfForcedGroup<2>(board, settings.Group);
    case 3: return RootOfForcedGroup<3>(board, settings.Group);
    case 4: return RootOfForcedGroup<4>(board, settings.Group);
    case 5: return RootOfForcedGroup<5>(board, settings.Group);
    case 6: return RootOfForcedGroup<6>(board, settings.Group);
    case 7: return RootOfForcedGroup<7>(board, settings.Group);
    case 8: return RootOfForcedGroup<8>(board, settings.Group);
    default: return RootOfForcedGroup<9>(board, settings.Group);
    }
}

// All solutions in quick mode on one thread, FindForcedMate forced for the passes before the last; `pass`
// answers every pass (PassAtForcedLevel: the real roots at the forced level and group; one thread only).
inline std::vector<std::string> SolveWithForcedFindForcedMate(const TMateCase& c, bool (*pass)(TChessboard&), std::string& result,
                                                              int threads = 1)
{
    TFenProblem problem;
    std::string error;
    if (!problem.SetUp(c.Fen, c.N, error)) {
        ADD_FAILURE() << c.Fen << ": " << error;
        return {};
    }
    problem.Problem().SafeMode = 0;
    TSolveRunOptions options;
    options.bAllSolutions = true;
    options.ForcedHeuristics = SH_FINDFORCEDMATE;
    options.Threads = threads;
    TPassOverride override(pass);
    const TSolveRunReport report = SolveProblemForBench(problem.Problem(), options);
    result = report.Result + (report.Error.empty() ? "" : " " + report.Error);
    return SortedKeys(report.KeyMoves);
}

inline std::vector<std::string> SortedExpectedKeys(const TMateCase& c)
{
    std::vector<std::string> keys = std::string(c.Keys) == "-" ? std::vector<std::string>{} : SplitWords(c.Keys);
    std::sort(keys.begin(), keys.end());
    return keys;
}

// Last-pass completeness at every level and group, with the proofs of the passes audited.
inline void ExpectForcedFindForcedMateKeySets(const std::vector<TMateCase>& cases, const std::vector<u8>& levels, int threads = 1)
{
    for (const TMateCase& c : cases) {
        for (const u8 level : levels)
            for (const u8 group : kFFMGroups) {
                ForcedPassSettings() = {level, group};
                TRootProofRecorder recorder;
                std::string result;
                const std::vector<std::string> keys =
                    SolveWithForcedFindForcedMate(c, threads > 1 ? &PassAtForcedLevelOnAnyThread : &PassAtForcedLevel, result, threads);
                EXPECT_EQ(keys, SortedExpectedKeys(c))
                    << threads << " thread(s), level " << (int)level << " group " << (int)group << " " << c.Fen << " #" << c.N << ": " << result;
                ExpectRootProofsHold(c.Fen);
            }
    }
}

// The built-in corpus mates with minN <= N <= maxN.
inline std::vector<TMateCase> CorpusCasesUpTo(int minN, int maxN)
{
    std::vector<TMateCase> cases;
    for (const TMateCase& c : kCorpusMates)
        if (c.N >= minN && c.N <= maxN) cases.push_back(c);
    return cases;
}

// The cases of a key-set file of the corpus, as mate cases (the texts live as long as the program).
inline std::vector<TMateCase> KeySetFileCases(const std::string& name, int minN, int maxN)
{
    static std::vector<std::unique_ptr<std::string>> texts;
    std::vector<TMateCase> cases;
    for (const TKeySetCase& k : ReadKeySetFile(FixturePath(name))) {
        if (k.N < minN || k.N > maxN) continue;
        texts.push_back(std::make_unique<std::string>(k.Fen));
        const char* fen = texts.back()->c_str();
        texts.push_back(std::make_unique<std::string>(k.Keys.empty() ? "-" : JoinWords(k.Keys)));
        cases.push_back({fen, k.N, texts.back()->c_str()});
    }
    return cases;
}
