// The moves log in the FindForcedMate tests: the logging searches write into the working folder, which a
// test makes a scratch folder while they run.
#pragma once
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "search/forcedmate/FindForcedMateStep.h"
#include "tests/search/forcedmate/FindForcedMateSoundness.h"
#include "tests/support/TestFolder.h"

inline std::vector<std::string> ReadLogLines(const std::filesystem::path& file)
{
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The files of a folder, by name.
inline std::vector<std::filesystem::path> FilesIn(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// A pass at the level and group for the kept move on the problem's root, as the solve driver sets it up.
inline void PrepareForcedMatePass(TSearchProblem& p, const TMove& kept, u8 level, u8 group)
{
    TSearchStateData& s = p.State();
    s.KeptMove = s.FirstMove = kept;
    s.FFMThreatLevel = level;
    s.VerifyHeuristics = group;
    s.PreliminaryPass = 0;
    s.CustomThreatLevel = 0;
    s.DoubtfulReason = 0;
    p.Root().Heur = SH_FINDFORCEDMATE;
    p.Root().HeurParams = ComputeHeurParams(p.Root());
}

// What the roots of one level and group do on every first move of a case: their answers, the facts they
// stored (the roots' and the steps' register entries, by position and length) and the nodes they searched.
struct TRootSweep {
    std::vector<bool> Answers;
    std::vector<std::string> Stored;
    u64 Nodes = 0;
};

inline std::vector<std::string>*& StoredFacts()
{
    static std::vector<std::string>* facts = nullptr;
    return facts;
}

inline void RecordStoredFact(const TChessboard& board, int kind, u16 plies)
{
    if (kind != FFMProofRecord || !StoredFacts()) return;
    std::string fen;
    if (!RegisterEntryFen(board.Fields, fen)) fen = "?";
    StoredFacts()->push_back(fen + " " + std::to_string(plies));
}

// `moves`: the first moves to sweep, in the order of the legal-move list, the key first (0: all).
template <bool Log>
TRootSweep SweepRoots(const TMateCase& c, u8 level, u8 group, size_t moves)
{
    TRootSweep sweep;
    TSearchProblem p;
    std::string error;
    EXPECT_TRUE(p.SetUp(c.Fen, c.N, error)) << c.Fen << ": " << error;
    p.Problem.SafeMode = 0;
    SetUpTemporaryRegisterForSolve(p.Problem);
    TRootProofRecorder recorder;
    StoredFacts() = &sweep.Stored;
    FFMProofAuditHook = &RecordStoredFact;
    std::vector<TMove> firstMoves = p.LegalFirstMoves();
    std::stable_partition(firstMoves.begin(), firstMoves.end(), [&c](const TMove& m) { return MoveName(m) == c.Keys; });
    if (moves != 0 && firstMoves.size() > moves) firstMoves.resize(moves);
    for (const TMove& move : firstMoves) {
        PrepareForcedMatePass(p, move, level, group);
        sweep.Answers.push_back(DispatchFindForcedMatePass<Log>(p.Root()));
    }
    FFMProofAuditHook = nullptr;
    StoredFacts() = nullptr;
    for (const TRootProof& proof : RootProofs())
        if (proof.RegisterDepth != 0) sweep.Stored.push_back(proof.Fen + " root " + std::to_string(proof.RegisterDepth));
    sweep.Nodes = p.Problem.NodeCounter.load();
    return sweep;
}

// The logging roots answer, store and count as the plain ones (the working folder takes their logs), on the
// first `moves` first moves (0: every one). Returns the number of facts stored.
inline size_t ExpectLoggingRootsAsPlain(const TMateCase& c, u8 level, u8 group, size_t moves = 0)
{
    const TRootSweep plain = SweepRoots<false>(c, level, group, moves);
    const TRootSweep logged = SweepRoots<true>(c, level, group, moves);
    const std::string where = std::string(c.Fen) + " #" + std::to_string(c.N) + " level " + std::to_string(level) + " group " + std::to_string(group);
    EXPECT_EQ(logged.Answers, plain.Answers) << where;
    EXPECT_EQ(logged.Stored, plain.Stored) << where;
    EXPECT_EQ(logged.Nodes, plain.Nodes) << where;
    return plain.Stored.size();
}
