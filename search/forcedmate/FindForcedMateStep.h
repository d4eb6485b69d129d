// The FindForcedMate step: the recursive node of a FindForcedMate pass, White to move.
//
// One template over six compile-time values: the threat level (0-9), the heuristics group (1 yes, 0 no,
// 255 partially), the moves log, the use of the temporary register, the depth cap after a queen move and
// the form of the quicker-mate check (9, 11, or -11 for the entry step of the deep levels; 3 and 0, the short
// check and none, in the steps that the position test of the special heuristics runs). The links
// from one instance to another (child, relaxation, heuristics fallback, launcher) are constexpr
// functions of these values below, so that the set of instances a pass can reach is known at compile
// time (FindForcedMateStepInstances.h).
#pragma once
#include <atomic>

#include "core/Chessboard.h"

// (board, depth in full moves): true when White forces mate within the board's plies still to search,
// playing only the candidate moves of the threat level against the filtered Black replies. A true answer
// is a mate that the step proved; a stop, a skip, or a thread that did not start never reads as one.
template <int FFMThreatLevel, int VerifyHeuristics, bool LogMoves, bool bUseTemporaryRegister, bool bCapDepthAfterQueenMove,
          int LookForQuickerMateDepth>
bool FindForcedMateThreadLevel(TChessboard& board, u16 depth);

// The six values of one step instance.
struct TFFMStepKey {
    int Level;
    int Group;
    bool LogMoves;
    bool UseRegister;
    bool CapDepth;
    int QuickDepth;

    constexpr bool operator==(const TFFMStepKey& o) const
    {
        return Level == o.Level && Group == o.Group && LogMoves == o.LogMoves && UseRegister == o.UseRegister &&
               CapDepth == o.CapDepth && QuickDepth == o.QuickDepth;
    }
};

// The quicker-mate form of the instances a pass root of threat level `level` runs on its children.
constexpr int FFMRootStepQuickDepth(int level) { return level <= 6 ? 9 : 11; }
// The entry step of the deep levels: what the pass roots of levels 7 to 9 run on their own position.
constexpr TFFMStepKey FFMDeepLevelEntryStep(int group) { return {2, group, false, true, false, -11}; }
constexpr bool IsFFMDeepLevelEntryStep(const TFFMStepKey& k) { return k.QuickDepth == -11; }

// The instance that searches each child (the position after Black's reply).
constexpr TFFMStepKey FFMChildStep(const TFFMStepKey& k)
{
    return IsFFMDeepLevelEntryStep(k) ? TFFMStepKey{2, k.Group, false, true, false, 11} : k;
}
// Levels 0 to 2 search a child that their own level does not mate once more at level 3 while their line
// goes round in a knight-check cycle.
constexpr bool FFMHasRelaxation(const TFFMStepKey& k) { return k.Level <= 2; }
constexpr TFFMStepKey FFMRelaxationStep(const TFFMStepKey& k)
{
    return IsFFMDeepLevelEntryStep(k) ? TFFMStepKey{3, k.Group, false, true, false, 11}
                                      : TFFMStepKey{3, k.Group, k.LogMoves, k.UseRegister, k.CapDepth, k.QuickDepth};
}
// Levels 7 to 9 first search a position in which White has just taken a black queen at level 2.
constexpr bool FFMHasHeuristicsFallback(const TFFMStepKey& k) { return k.Level >= 7; }
constexpr TFFMStepKey FFMHeuristicsFallbackStep(const TFFMStepKey& k)
{
    return {2, k.Group, false, k.UseRegister, false, k.QuickDepth};
}

// White's candidates of a step: the generator of its threat level, with the special-heuristics test of the
// group Yes above the checking moves of level 0 (those are the same in every group). A node that repeats a
// position of its line, or whose grandparent does, raises the level by 2 or 1 (SelectFFMCandidateGenerator,
// verifying as RaisedVerify says).
struct TFFMGeneratorChoice {
    int Level;
    bool Verify;
    bool RaisedVerify;
};
constexpr TFFMGeneratorChoice FFMCandidateGenerator(const TFFMStepKey& k)
{
    return {k.Level, k.Level != 0 && k.Group == 1, k.Group == 1};
}
// Levels 0 to 2 watch for a knight-check cycle in the line, the condition of their level-3 relaxation.
constexpr bool FFMWatchesKnightCheckCycle(const TFFMStepKey& k) { return FFMHasRelaxation(k); }

// --- test hooks (null in the program) ---

// Called with every true answer of a step (kind FFMProofAnswer, plies = the board's plies still to search)
// and every mate a step writes into the temporary register (kind FFMProofRecord, plies = the recorded
// length), so that a test can check each of them with an exact search.
enum : int { FFMProofAnswer = 0, FFMProofRecord = 1 };
using TFFMProofAudit = void (*)(const TChessboard& board, int kind, u16 plies);
extern std::atomic<TFFMProofAudit> FFMProofAuditHook;

// Callees of the step that a test may replace; a null entry is the real routine.
struct TFFMStepCallees {
    // White's candidates in place of the generators (the hand-over and PrepareWhiteMoveList still apply).
    u8 (*GenerateCandidates)(TChessboard& board, TMove* list) = nullptr;
    // In place of PrepareWhiteMoveList: the count to try, with the tablebase answer.
    u8 (*PrepareMoves)(TChessboard& board, u8 count, TMove* list, i32* tablebaseAnswer) = nullptr;
    // The first search of a child (and its relaxation) in place of the step instances.
    bool (*SearchChild)(TChessboard& child, u16 depth) = nullptr;
    // The quicker-mate search in place of the deepening searches: (board, ply cap) -> mate found.
    bool (*QuickerMate)(TChessboard& board, int plies) = nullptr;
    // The core search of the capture fallback: a result above 0 is a mate.
    i8 (*FallbackSearch)(TChessboard& child) = nullptr;
};
extern TFFMStepCallees FFMStepCallees;
