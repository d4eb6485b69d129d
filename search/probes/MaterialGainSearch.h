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
// left and the material, then the deepening (skipped as below when an equal probe found nothing):
// MateProbeMate for a mate within the budget, MateProbeStopped when the deepening was cut short, else
// MateProbeNothing.
u8 FindMateWithinPlyBudget(TChessboard& board);
// Where the deepening ends. The probes end at their first answer (AtFirstAnswer): a proved depth ends it
// with MateProbeMate, a depth that proves no mate with its failure, handing on "not proved" (the depth's
// failure is in the register, and the next depth would search the same position two plies deeper).
// Going on after a proof could only lose it to a deeper search that filters more replies and cuts more
// moves, and the probe would then report no mate for a position whose mate it had proved.
// The heuristic choice's trial asks more of its deepening (EveryDepthProves): it goes on after each proved
// depth and ends at the first depth that proves no mate, so that the trial passes only when the search
// under the trial's heuristics finds the mate at every depth from the first to the one the trial chose;
// White's mate within three plies, found before depth 6, stands for that depth and the ones above it.
// The answer is then MateProbeMate only when every depth that ran proved the mate; a deepening in which
// no depth ran proved nothing, and answers MateProbeNothing, so that no trial passes without a search.
enum class TDeepeningEnd : u8 { AtFirstAnswer, EveryDepthProves };
// The depth-limited mate search at depths first, first + 2, ... last: MateProbeMate at its first proved mate
// (with EveryDepthProves: when every depth that ran proved it).
// A depth that ends the deepening without a proof hands on MateProbeRefuted or MateProbeDoubtful as the
// search node told them apart; MateProbeNothing when no depth ran. Neither is a fact about the position.
// A search that a stop, a skip or a repetition bound cut short proves nothing either way: the answer is
// then MateProbeStopped, which no caller may read as "no mate".
u8 FindMateByIterativeDeepening(TChessboard& board, u16 first, u16 last, bool skipOnMateInOne,
                                TDeepeningEnd end = TDeepeningEnd::AtFirstAnswer);
// The same for the callers whose probes decide nothing and only leave register entries behind: an equal
// probe (see BarrenSearchMemo.h) that ran to its end without a mate is not run again, MateProbeNothing.
u8 FindMateByIterativeDeepeningUnlessBarren(TChessboard& board, u16 first, u16 last, bool skipOnMateInOne);
// The white search node run on a copy of the board with `plies` plies: 1 mate, 0 none, 3 stopped.
u8 SearchWhiteNodeToDepth(TChessboard& board, u16 plies);
// The best value White wins by a capture (Black to move or White not in check).
u8 GetBestWhiteCaptureValue(const TChessboard& board);
