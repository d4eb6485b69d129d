// Stand-ins: these sub-generators append no candidate yet.
#include "search/multithreading/CandidateSubGenerators.h"

// Handing back the incoming count leaves the list as the caller had it: with 7 moves listed, the
// answer is 7 and the caller's next append goes to index 7. Returning 0 would lose the moves that
// earlier appenders listed.
u8 AppendFFMExceptionCandidates(TChessboard&, u8 count, TMove*) { return count; }
u8 AppendCapturesNearBlackKing(TChessboard&, u8 count, TMove*) { return count; }
u8 AppendCapturesOfLoneBlackQueen(TChessboard&, u8 count, TMove*) { return count; }

// The body lives in this source, not in the header, so other sources can link only the levels
// instantiated below.
template <int Level>
u8 AppendPawnAdvancesAfterQueenCapture(TChessboard&, u8 count, TMove*)
{
    return count;
}
// Levels 3 to 9 match the range noted at the declaration; a call with level 2 would compile
// against the header and then fail at link time.
template u8 AppendPawnAdvancesAfterQueenCapture<3>(TChessboard&, u8, TMove*);
template u8 AppendPawnAdvancesAfterQueenCapture<4>(TChessboard&, u8, TMove*);
template u8 AppendPawnAdvancesAfterQueenCapture<5>(TChessboard&, u8, TMove*);
template u8 AppendPawnAdvancesAfterQueenCapture<6>(TChessboard&, u8, TMove*);
template u8 AppendPawnAdvancesAfterQueenCapture<7>(TChessboard&, u8, TMove*);
template u8 AppendPawnAdvancesAfterQueenCapture<8>(TChessboard&, u8, TMove*);
template u8 AppendPawnAdvancesAfterQueenCapture<9>(TChessboard&, u8, TMove*);

// A caller of a first-found form can tell a find only by the count having grown, so an unchanged
// count reads as "no candidate exists".
u8 FindFirstSafeCaptureCandidate(TChessboard&, u8 count, TMove*) { return count; }
u8 FindFirstPawnPushThreatCandidate(TChessboard&, u8 count, TMove*) { return count; }
u8 FindFirstSafeBishopCandidate(TChessboard&, u8 count, TMove*) { return count; }
u8 FindFirstBlackQueenCaptureCandidate(TChessboard&, u8 count, TMove*) { return count; }
u8 FindFirstFFMExceptionCandidate(TChessboard&, u8 count, TMove*) { return count; }
u8 FindFirstMoveRestrictingBlack(TChessboard&, u8 count, TMove*) { return count; }

template <bool bVerifyHeuristics>
u8 FindFirstFFMThreatCandidate(TChessboard&, u8 count, TMove*)
{
    return count;
}
// Both values of the flag are needed, because the two are separate functions to the linker.
template u8 FindFirstFFMThreatCandidate<true>(TChessboard&, u8, TMove*);
template u8 FindFirstFFMThreatCandidate<false>(TChessboard&, u8, TMove*);

template <int Level, bool bVerifyHeuristics>
u8 FindFirstFFMThreatCandidateForLevel(TChessboard&, u8 count, TMove*)
{
    return count;
}
// Five levels times two flag values give ten functions. Level 6 is left out on purpose of the
// declared set (4, 5, 7, 8 and 9).
template u8 FindFirstFFMThreatCandidateForLevel<4, true>(TChessboard&, u8, TMove*);
template u8 FindFirstFFMThreatCandidateForLevel<4, false>(TChessboard&, u8, TMove*);
template u8 FindFirstFFMThreatCandidateForLevel<5, true>(TChessboard&, u8, TMove*);
template u8 FindFirstFFMThreatCandidateForLevel<5, false>(TChessboard&, u8, TMove*);
template u8 FindFirstFFMThreatCandidateForLevel<7, true>(TChessboard&, u8, TMove*);
template u8 FindFirstFFMThreatCandidateForLevel<7, false>(TChessboard&, u8, TMove*);
template u8 FindFirstFFMThreatCandidateForLevel<8, true>(TChessboard&, u8, TMove*);
template u8 FindFirstFFMThreatCandidateForLevel<8, false>(TChessboard&, u8, TMove*);
template u8 FindFirstFFMThreatCandidateForLevel<9, true>(TChessboard&, u8, TMove*);
template u8 FindFirstFFMThreatCandidateForLevel<9, false>(TChessboard&, u8, TMove*);
