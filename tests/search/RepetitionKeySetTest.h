// The checks shared by the ordinary and the slow key-set programs: the mates in six that quick mode once
// missed, the register after a quick-mode solve, and the comparison of the solve driver and the core search
// with exhaustive play on small positions, fixed and seeded random.
#pragma once
#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <ostream>

#include "problems/ProblemRegisters.h"
#include "temporaryregister/TemporaryRegister.h"
#include "tests/search/KeySetTestSupport.h"
#include "tests/support/CorpusMates.h"

// Mates in six that an all-solutions solve in quick mode once reported as unsolved: a node refuted only
// by a repetition of a position above it was registered as "no mate" and read as a fact in other lines.
inline constexpr TMateCase kRepetitionMates[] = {
    {"r7/4b3/b4p2/1p6/2p1B3/8/p3K1R1/B6k w - - 0 1", 6, "g2f2"},
    {"8/2Np4/p1pP2B1/4B2p/K1kP1pp1/2p4r/2P2r1N/7b w - - 0 1", 6, "c7a8"},
    {"3B4/K1p2p2/2Pp1P2/3Pkq2/pN1R4/P3P1N1/8/1B6 w - - 0 1", 6, "b1e4"},
};

// Mates in four of a few men with keys whose every mate lets Black go back to the root position: quick mode
// once missed them (a return to the root was taken for a refutation of the first move). Found among random positions like those below; their key sets come from exhaustive
// play.
struct TSmallMate {
    const char* Fen;
    int N;
};
inline void PrintTo(const TSmallMate& c, std::ostream* out) { *out << c.Fen << " #" << c.N; }

inline constexpr TSmallMate kSmallRepetitionMates[] = {
    {"2K5/k7/8/6R1/3R4/8/8/8 w - - 0 1", 4},
    {"3k4/5R2/8/5K2/8/1R6/8/8 w - - 0 1", 4},
    {"3R4/5Kp1/7k/R7/8/8/8/8 w - - 0 1", 4},
    {"5k2/3Q4/2N5/6K1/8/8/8/8 w - - 0 1", 4},
    {"7k/4K3/8/5QnN/8/8/8/8 w - - 0 1", 4},
    {"8/8/8/8/8/K3P3/1n2Q3/k7 w - - 0 1", 4},
    {"2Knk3/8/2pB4/8/8/8/5Q2/8 w - - 0 1", 4},
    {"8/8/8/8/8/2P2KR1/7k/8 w - - 0 1", 4},
    {"8/8/k1K5/8/8/2R5/2N5/8 w - - 0 1", 4},
    {"8/7B/8/8/2RN4/6K1/8/7k w - - 0 1", 4},
};

// The keys of exhaustive play, and those of exhaustive play with quick mode's repetition cut.
struct TReferenceKeys {
    std::vector<std::string> All;
    std::vector<std::string> WithoutRepetitions;
};

inline TReferenceKeys ReferenceKeys(const std::string& fen, int n) { return {ExhaustiveKeys(fen, n), RepetitionCutKeys(fen, n)}; }

inline bool Includes(const std::vector<std::string>& outer, const std::vector<std::string>& inner)
{
    return std::includes(outer.begin(), outer.end(), inner.begin(), inner.end());
}

// Both modes find exactly the keys of exhaustive play: also the keys whose every mate lets Black go back to
// the root position (a return to the root refutes no first move).
inline void ExpectKeys(const std::vector<std::string>& got, TSolveMode mode, const TReferenceKeys& reference, const std::string& fen,
                       int n, const std::string& how)
{
    const std::string text = fen + " #" + std::to_string(n) + ", " + ModeName(mode) + " mode, " + how + ": keys " + JoinWords(got) +
                             "; exhaustive play " + JoinWords(reference.All) + "; without repetitions " +
                             JoinWords(reference.WithoutRepetitions);
    EXPECT_TRUE(got == reference.All) << text;
}

// The core search in quick mode's final stage: every first move searched on its own, all over one
// register (as a solve does).
inline std::vector<std::string> QuickCoreSearchKeys(const std::string& fen, int n)
{
    TSearchProblem p;
    std::string error;
    if (!p.SetUp(fen, n, error)) {
        ADD_FAILURE() << fen << ": " << error;
        return {};
    }
    p.Problem.SafeMode = 0;
    p.Root().Pass = 2;
    SetTemporaryRegisterBucketCount(p.Problem, 1u << 16);
    p.Problem.TemporaryRegister->SetMemoryBudget(64ull << 20);
    std::vector<std::string> mates;
    for (const TMove& move : p.LegalFirstMoves())
        if (p.FindMateWithFirstMove(move) == SR_MATE) mates.push_back(MoveName(move));
    std::sort(mates.begin(), mates.end());
    return mates;
}

// The solve driver in both modes, each problem on a register of its own, on each of `threads`, and the
// quick-mode core search over one register, against the reference keys.
inline void ExpectSolvesAgreeWithExhaustivePlay(const std::string& fen, int n, const TReferenceKeys& reference,
                                                std::initializer_list<int> threads)
{
    for (const int t : threads)
        for (const TSolveMode mode : {TSolveMode::Quick, TSolveMode::Safe})
            ExpectKeys(SolveKeySet(fen, n, mode, t).Keys, mode, reference, fen, n, std::to_string(t) + (t == 1 ? " thread" : " threads"));
    ExpectKeys(QuickCoreSearchKeys(fen, n), TSolveMode::Quick, reference, fen, n, "core search, first moves one by one");
}

// Compares, on the random positions first .. first + count - 1 of the sample from `seed` (mates in n drawn
// from `moves`), the keys of plain exhaustive play and of exhaustive play with the repetition cut with those
// of the solve driver in both modes and of the quick-mode core search. The positions before `first` are
// drawn and passed over, so that a sample split into parts checks the same positions as the whole. (Below
// ten plies the search neither reads nor writes the register, so these mates test the search's rules; the
// register is tested on the long mates.)
inline void CompareRandomPositionsWithExhaustivePlay(unsigned seed, int first, int count, std::initializer_list<int> moves)
{
    TRepetitionPositions positions(seed);
    const std::vector<int> choices(moves);
    for (int i = 0; i < first; ++i) {
        (void)positions.Next();
        (void)positions.Uniform(choices.size());
    }
    int withKeys = 0, throughRepetitions = 0, byN[8] = {};
    for (int i = 0; i < count; ++i) {
        const std::string fen = positions.Next();
        const int n = choices[positions.Uniform(choices.size())];
        ++byN[n];
        const TReferenceKeys reference = ReferenceKeys(fen, n);
        if (!reference.All.empty()) ++withKeys;
        if (reference.All != reference.WithoutRepetitions) ++throughRepetitions;
        ExpectSolvesAgreeWithExhaustivePlay(fen, n, reference, {1});
    }
    std::printf("random positions %d to %d (mates in 2: %d, 3: %d, 4: %d), %d with keys, %d with keys that mate only "
                "through repetitions\n",
                first, first + count - 1, byN[2], byN[3], byN[4], withKeys, throughRepetitions);
    // The sample is no sample when hardly any position has a mate (each part of it on its own).
    EXPECT_GE(withKeys * 5, count);
}

// A part of a random sample: `Count` positions from position `First` on.
struct TSamplePart {
    int First;
    int Count;
};
inline void PrintTo(const TSamplePart& part, std::ostream* out) { *out << "positions " << part.First << " to " << part.First + part.Count - 1; }

// The sample of `count` positions in parts of `size`.
inline std::vector<TSamplePart> SampleParts(int count, int size)
{
    std::vector<TSamplePart> parts;
    for (int first = 0; first < count; first += size) parts.push_back({first, std::min(size, count - first)});
    return parts;
}

inline std::string SamplePartName(const ::testing::TestParamInfo<TSamplePart>& info)
{
    return "positions_" + std::to_string(info.param.First) + "_to_" + std::to_string(info.param.First + info.param.Count - 1);
}
