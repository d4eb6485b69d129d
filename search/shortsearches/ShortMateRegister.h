// The register use that the short, register-backed mate searches of the position test share: when a
// position may be looked up, what a look-up answers, and how a result is stored.
//
// What they store: a result proved with no special heuristic in force (Heur 0) goes into the register's
// own table as a fact, but only when every step it rests on is exact: the full move lists of both sides
// where the result needs them, the core mate-in-one test, and make-move refusing only illegal moves. A
// Black reply that make-move answers with -1 (White can no longer mate: the draw tests of light material,
// which are judgements, not proofs) refutes a White move without a proof; a "no mate" that rests on one,
// or on a restricted move list, is stored as doubtful: in the sub-register of the board's
// (Heur, HeurParams), which answers no fact. A result under special heuristics (Heur not 0) holds only
// for them (make-move refuses some legal moves under them) and goes into that sub-register too.
#pragma once
#include "core/Chessboard.h"

// 1 a mate within `limit` plies is known, 0 no mate within `limit` plies is known, -1 nothing that
// answers (or the position may not be looked up). `mateOnly`: a known "no mate" answers -1 too.
int ProbeShortMateRegister(const TChessboard& board, u16 limit, bool mateOnly = false);

// Stores a result for `depth` plies (see above for `exact`); nothing when the register may not speak for
// the board, is off, or the thread is being called back or stopped.
void StoreShortMateResult(const TChessboard& board, u16 depth, bool isMate, bool exact);
