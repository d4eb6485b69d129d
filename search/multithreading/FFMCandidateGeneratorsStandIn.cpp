// Stand-ins of the candidate generators by threat level, their threat tests and threat appenders,
// until they are built. A FindForcedMate look-ahead that gets fewer candidates finds fewer mates,
// never a false one.
#include "search/multithreading/FFMCandidateGenerators.h"

#include "search/predicates/CandidateListAppend.h"
#include "search/predicates/LegalityFilters.h"
#include "search/probes/PassProbes.h"

namespace {

// The legal checking moves, which every level's candidates include.
u8 LegalChecks(TChessboard& board, TMove* list)
{
    // The raw moves go into a local array first, so the caller's list receives only moves that
    // passed the legality filter.
    TMove moves[MaxMovesPerPosition];
    const u8 n = board.GenerateWhiteMovesWithCastling(moves);
    // The filter works in place: the moves it keeps are read back from the front of the array,
    // indices 0 to legal - 1. With nothing generated it is not called at all.
    const u8 legal = n ? KeepLegalWhiteMoves(board, moves, n) : 0;
    u8 count = 0;
    for (int i = 0; i < legal; ++i) count = AppendCandidate(list, count, moves[i]);
    return count;
}

} // namespace

// Stand-in: the legal checks only.
template <int Level, bool Group>
u8 GenerateFFMCandidates(TChessboard& board, TMove* list, u8)
{
    // Level, Group and the threat flag do not affect the result, so all instantiations give the
    // same list for the same board. The count restarts at 0, so whatever the list held before is
    // overwritten.
    return LegalChecks(board, list);
}

// Stand-in: the legal checks only, nothing above level 12.
template <bool Group>
u8 SelectFFMCandidateGenerator(TChessboard& board, u8 level, TMove* list, u8)
{
    // Level 12 still generates, level 13 returns 0 without touching the list. Levels 10 to 12
    // agree with level 9 because they share one generator.
    return level > 12 ? 0 : LegalChecks(board, list);
}

// Stand-ins: no threat seen.
bool HasMateThreatWithinRemainingPlies(TChessboard&) { return false; }
// The tests keep the plain form bool(TChessboard&), since each is also passed as the `Test`
// argument of the renewal template below; changing one signature breaks its instantiation.
bool IsMateThreatWithMakeMoveAfterBlackPass(TChessboard&) { return false; }
bool IsMateInTwoExtendedThreatAfterBlackPass(TChessboard&) { return false; }
bool IsMateInThreeThreatAfterBlackPass(TChessboard&) { return false; }
bool IsNinePlyMateThreatAfterBlackPass(TChessboard&) { return false; }
// `Test` is a compile-time argument, so each threat test yields its own function and needs its own
// instantiation at the end of the file. It is not called here.
template <bool (*Test)(TChessboard&)>
bool CanWhiteRenewThreatAfterEveryBlackMove(TChessboard&) { return false; }

// Stand-ins: append nothing.
u8 AppendSafeCaptureCandidates(TChessboard&, u8 count, TMove*) { return count; }
u8 AppendPawnPushThreatCandidates(TChessboard&, u8 count, TMove*) { return count; }
u8 AppendSafeBishopCandidates(TChessboard&, u8 count, TMove*) { return count; }
u8 AppendBlackQueenCaptureCandidates(TChessboard&, u8 count, TMove*) { return count; }
// Group cannot be deduced from the arguments, so callers must name it explicitly.
template <bool Group>
u8 AppendFFMThreatCandidates(TChessboard&, u8 count, TMove*) { return count; }
template <int Level, bool Group>
u8 AppendFFMThreatCandidatesForLevel(TChessboard&, u8 count, TMove*) { return count; }

// Lists what one heuristics group needs: ten level generators, the run-time selector, the general
// threat appender and five appenders by level, 17 functions in all. A level added to the header's
// templates has to be added here too, or its callers will not link. The threat flag appears as a
// plain u8 because its default value belongs to the declaration.
#define KV_FFM_GROUP(G)                                                                                        \
    template u8 GenerateFFMCandidates<0, G>(TChessboard&, TMove*, u8);                                         \
    template u8 GenerateFFMCandidates<1, G>(TChessboard&, TMove*, u8);                                         \
    template u8 GenerateFFMCandidates<2, G>(TChessboard&, TMove*, u8);                                         \
    template u8 GenerateFFMCandidates<3, G>(TChessboard&, TMove*, u8);                                         \
    template u8 GenerateFFMCandidates<4, G>(TChessboard&, TMove*, u8);                                         \
    template u8 GenerateFFMCandidates<5, G>(TChessboard&, TMove*, u8);                                         \
    template u8 GenerateFFMCandidates<6, G>(TChessboard&, TMove*, u8);                                         \
    template u8 GenerateFFMCandidates<7, G>(TChessboard&, TMove*, u8);                                         \
    template u8 GenerateFFMCandidates<8, G>(TChessboard&, TMove*, u8);                                         \
    template u8 GenerateFFMCandidates<9, G>(TChessboard&, TMove*, u8);                                         \
    template u8 SelectFFMCandidateGenerator<G>(TChessboard&, u8, TMove*, u8);                                  \
    template u8 AppendFFMThreatCandidates<G>(TChessboard&, u8, TMove*);                                        \
    template u8 AppendFFMThreatCandidatesForLevel<4, G>(TChessboard&, u8, TMove*);                             \
    template u8 AppendFFMThreatCandidatesForLevel<5, G>(TChessboard&, u8, TMove*);                             \
    template u8 AppendFFMThreatCandidatesForLevel<7, G>(TChessboard&, u8, TMove*);                             \
    template u8 AppendFFMThreatCandidatesForLevel<8, G>(TChessboard&, u8, TMove*);                             \
    template u8 AppendFFMThreatCandidatesForLevel<9, G>(TChessboard&, u8, TMove*);
// The macro ends its last line with a semicolon, so its uses take none. The two groups together
// make 34 functions.
KV_FFM_GROUP(true)
KV_FFM_GROUP(false)
#undef KV_FFM_GROUP
template bool CanWhiteRenewThreatAfterEveryBlackMove<IsMateThreatWithMakeMoveAfterBlackPass>(TChessboard&);
// This test is not declared in the generators' own header, so its name has to arrive through one
// of the other includes.
template bool CanWhiteRenewThreatAfterEveryBlackMove<IsMateInTwoThreatAfterBlackPass>(TChessboard&);
template bool CanWhiteRenewThreatAfterEveryBlackMove<IsMateInTwoExtendedThreatAfterBlackPass>(TChessboard&);
template bool CanWhiteRenewThreatAfterEveryBlackMove<IsMateInThreeThreatAfterBlackPass>(TChessboard&);
template bool CanWhiteRenewThreatAfterEveryBlackMove<HasMateThreatWithinRemainingPlies>(TChessboard&);
// A further threat test used with the renewal template needs a line of its own here.
template bool CanWhiteRenewThreatAfterEveryBlackMove<IsNinePlyMateThreatAfterBlackPass>(TChessboard&);
