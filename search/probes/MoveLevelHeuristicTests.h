// The test that sets a White move aside under the special heuristics, after the move is made and
// found legal and before the defender node is asked about it.
#pragma once
#include "core/Chessboard.h"
#include "core/SpecialHeuristicNames.h"

// FreeFieldsOfLiftedBlackKing of the board, answered from the thread's last question when the board's
// record is byte for byte the one asked about then (the moves of one node ask about the same board).
int MemoisedFreeFieldsOfLiftedBlackKing(const TChessboard& board);

// The heuristics that have a move-level test.
inline constexpr u32 MoveLevelHeuristicMask = SH_SWEEPINGWHITEROOK | SH_KEEPKINGONTHEEDGE | SH_DONTLEAVEMAINDIAGONAL |
                                              SH_DONTLETFIGUREUNBLOCK | SH_DONTLETPROMOTEDQUEENMOVE |
                                              SH_ASSERTBLACKKINGSURROUNDED | SH_DONTLETPROMOTEDFIGUREMOVE;
static_assert(MoveLevelHeuristicMask == 0x20808A6u);

// (board before the move, child after it): true when the move passes; the tests run in the heuristic
// pass (pass stage 1) only. A move set aside counts as doubtful for its node; *reasonBit then receives
// the SH_ bit that decided (for the moves log). The test may drop SH_SWEEPINGWHITEROOK from the child
// or mark it.
// The same tests whatever the pass: each runs whenever its own SH_ bit is set (the depth-limited search,
// whose own answers are probes under the board's heuristics). A move set aside only costs a proof there,
// and an exact pass runs without any of these bits.
bool PassesMoveLevelHeuristicTestsInAnyPass(const TChessboard& board, TChessboard& child, u32* reasonBit);
// Inline: every move of the core search asks, and outside the heuristic pass, or without any of the
// bits, the answer needs no call.
inline bool PassesMoveLevelHeuristicTests(const TChessboard& board, TChessboard& child, u32* reasonBit)
{
    if (board.Pass != 1 || !(child.Heur & MoveLevelHeuristicMask)) return true;
    return PassesMoveLevelHeuristicTestsInAnyPass(board, child, reasonBit);
}
