// Small searches on a reply position: can Black force a material gain within a few plies, and is
// there a short mate within the plies a probe may spend.
#pragma once
#include "core/Chessboard.h"

// Black forces a gain of at least `threshold` (pawn units) within `plies` plies, counted from the
// running `balance`. An even `plies` is a White node, an odd one a Black node. With `listed` the black
// moves that do it are written there (room for a full move list) and their number returned; without,
// 1 for success. 0 failure.
u8 SearchBlackMaterialGain(TChessboard& board, u8 plies, i16 threshold, i16 balance, TMove* listed);
// The answers of the mate probes below. They have codes of their own, not the depth-limited node's
// (0 proved, 1 or 2 not proved, 3 stopped): the probes also answer when they do not run at all (a nested
// probe, a mate-in-one skip, too few plies, a loaded global sub-register), and with the node's 0 for those
// answers a probe that never ran would read as a proved mate. So a proof has a code that nothing else
// gives, "nothing found" (a probe that did not run, or found no mate within its plies) says nothing about
// the position, and a search cut short by a stop, a skip or a repetition bound hands on a code of its own.
enum : u8 {
    MateProbeNothing = 0,
    MateProbeMate = 1,
    MateProbeRefuted = 2,   // the last depth searched showed no mate, without doubt
    MateProbeStopped = 3,
    MateProbeDoubtful = 4,  // the last depth searched found no mate, with doubt (moves set aside)
};
// The short mate probe of a reply position (White to move): a budget from the root depth, the plies
// left and the material, then the deepening: MateProbeMate for White's mate in one or a mate within the
// budget, MateProbeStopped when the deepening was cut short, MateProbeNothing when the probe does not run,
// else the failure of the depth that ended the deepening.
u8 FindMateWithinPlyBudget(TChessboard& board);
// The depth-limited mate search at depths first, first + 2, ... last. A proved depth goes on to the next;
// the deepening ends at its first depth without a proof, so its answer is MateProbeMate only when every
// depth that ran proved the mate. White's mate within three plies, found before depth 6, proves that depth
// and the ones above it; with `skipOnMateInOne` White's mate in one is the proof without a search.
// A depth that ends the deepening without a proof hands on MateProbeRefuted or MateProbeDoubtful as the
// search node told them apart; MateProbeNothing when no depth ran (a nested deepening, too few plies), so
// that nothing passes as proved without a search. Neither is a fact about the position.
// A search that a stop, a skip or a repetition bound cut short proves nothing either way: the answer is
// then MateProbeStopped, which no caller may read as "no mate".
u8 FindMateByIterativeDeepening(TChessboard& board, u16 first, u16 last, bool skipOnMateInOne);
// The white search node run on a copy of the board with `plies` plies: 1 mate, 0 none, 3 stopped.
u8 SearchWhiteNodeToDepth(TChessboard& board, u16 plies);
// The best value White wins by a capture (Black to move or White not in check).
u8 GetBestWhiteCaptureValue(const TChessboard& board);
